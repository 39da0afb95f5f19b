// Test support for file tests: a fresh temporary folder per fixture, and the
// console output captured while a block runs (where log messages appear).
// Written over the host's file system alone, so that the platform layers'
// tests use it as well as the engine's.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <utility>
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
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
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

// The whole file; false, with `contents` left as it was, when it cannot be
// opened or read to its end.
inline bool ReadTestFile(const std::string& path, std::string& contents)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // In blocks: byte by byte, a player's recorded mix took seconds under the
    // sanitizers.
    std::string read;
    char block[1 << 16];
    while (file.read(block, sizeof(block)) || file.gcount() > 0)
        read.append(block, size_t(file.gcount()));
    if (file.bad())
        return false;
    contents = std::move(read);
    return true;
}

// Every entry of a folder, hidden ones too; -1 when it cannot be listed.
inline int CountFolderEntries(const std::string& path)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(path, error);
    if (error)
        return -1;
    int count = 0;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error))
    {
        if (error)
            return -1;
        ++count;
    }
    return count;
}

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
