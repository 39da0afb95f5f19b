// A named pipe where a file is expected, with a writer that answers a reader
// that opens it: a read that blocks on the pipe gets the given bytes instead
// of hanging, so a test sees what such a read made of them.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoFeeder
{
public:
    FifoFeeder(const std::string& path, const std::string& contents)
    {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        m_Writer = std::thread([this, path, contents] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!m_Stop && std::chrono::steady_clock::now() < deadline)
            {
                // Opens only while a reader has the pipe open.
                int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (descriptor >= 0)
                {
                    struct stat status;
                    // Once the pipe has been replaced, nothing is written into the new file.
                    if (fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode))
                        (void)!write(descriptor, contents.data(), contents.size());
                    close(descriptor);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FifoFeeder() { Stop(); }

    void Stop()
    {
        m_Stop = true;
        if (m_Writer.joinable())
            m_Writer.join();
    }

private:
    std::atomic<bool> m_Stop{ false };
    std::thread m_Writer;
};
