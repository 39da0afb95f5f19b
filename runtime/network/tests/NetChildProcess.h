// A child process of the networking tests (the headless peer or our loopback
// services): its standard input (closing it stops the child) and its JSON
// lines. The tests stop only the processes they started, each by its own id.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace nettest
{
class NetPeer
{
public:
    explicit NetPeer(const std::vector<std::string>& arguments, const std::string& program = QORTA_NETPEER)
    {
        int in[2], out[2];
        // Close-on-exec, so that a peer started later holds no copy of this one's input.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            std::string path = program;
            argv.push_back(path.data());
            std::vector<std::string> copies = arguments;
            for (std::string& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_Input = in[1];
        m_Output = out[0];
    }
    ~NetPeer()
    {
        Stop();
        if (m_Output >= 0)
            close(m_Output);
    }
    // Waits for a line holding `part` (up to a generous limit, so that a
    // missing event fails the test instead of hanging it).
    // The lines passed over on the way land in `skipped`.
    bool WaitFor(const std::string& part, std::string* line = nullptr, std::vector<std::string>* skipped = nullptr)
    {
        for (int spins = 0; spins < 600; ++spins)
        {
            size_t end;
            while ((end = m_Buffer.find('\n')) != std::string::npos)
            {
                std::string next = m_Buffer.substr(0, end);
                m_Buffer.erase(0, end + 1);
                if (next.find(part) != std::string::npos)
                {
                    if (line != nullptr)
                        *line = next;
                    return true;
                }
                if (skipped != nullptr)
                    skipped->push_back(next);
            }
            pollfd wait{m_Output, POLLIN, 0};
            if (poll(&wait, 1, 100) > 0)
            {
                char chunk[512];
                ssize_t got = read(m_Output, chunk, sizeof(chunk));
                if (got <= 0)
                    return false;
                m_Buffer.append(chunk, size_t(got));
            }
        }
        return false;
    }
    int Port()
    {
        std::string line;
        if (!WaitFor("\"port\":", &line))
            return 0;
        size_t guid = line.find("\"guid\":\"");
        if (guid != std::string::npos)
            m_Guid = line.substr(guid + 8, line.find('"', guid + 8) - guid - 8);
        size_t at = line.find("\"port\":");
        return at == std::string::npos ? 0 : atoi(line.c_str() + at + 7);
    }
    void Kill()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
            m_Pid = -1;
        }
    }
    void Stop()
    {
        if (m_Input >= 0)
        {
            close(m_Input);
            m_Input = -1;
        }
        if (m_Pid > 0)
        {
            // Closing its input stops it; a peer that does not stop is killed.
            for (int i = 0; i < 100; ++i)
            {
                if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid)
                {
                    m_Pid = -1;
                    return;
                }
                usleep(50000);
            }
            Kill();
        }
    }

    // A line of commands for the child.
    bool Send(const std::string& text)
    {
        return m_Input >= 0 && write(m_Input, text.data(), text.size()) == ssize_t(text.size());
    }

    const std::string& Guid() const { return m_Guid; }

private:
    std::string m_Guid;
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Output = -1;
    std::string m_Buffer;
};
} // namespace nettest
