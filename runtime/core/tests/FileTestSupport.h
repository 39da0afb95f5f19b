// Test support for file tests: a fresh temporary folder per fixture, and the
// console output captured while a block runs (where log messages appear).
#pragma once

#include "runtime/core/files/DirectoryUtility.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/qorta-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        m_Path = made ? made : "";
    }
    ~TemporaryFolder()
    {
        if (!m_Path.empty())
            DeleteTreeAtPath(m_Path);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // Writes a file (creating it) with the given bytes.
    void WriteFile(const std::string& name, const std::string& contents) const
    {
        int descriptor = open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0) << name;
        ASSERT_EQ(write(descriptor, contents.data(), contents.size()), (ssize_t)contents.size()) << name;
        close(descriptor);
    }

private:
    std::string m_Path;
};

// Everything the log and console printed while it was alive.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    std::string Finish()
    {
        if (!m_Finished)
        {
            m_Text = testing::internal::GetCapturedStderr();
            m_Text += testing::internal::GetCapturedStdout();
            m_Finished = true;
        }
        return m_Text;
    }
    ~ConsoleCapture() { Finish(); }

private:
    bool m_Finished = false;
    std::string m_Text;
};
