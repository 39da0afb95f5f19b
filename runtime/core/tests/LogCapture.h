// Test support: records what the log prints and dispatches while it lives,
// and keeps the console lines off standard output unless asked otherwise.
#pragma once

#include "runtime/core/log/Log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

struct CapturedConsoleLine
{
    int type;
    std::string format;
    std::string firstArgument; // the text behind a leading "%s"
    std::string text;          // the whole formatted line
};

class LogCapture
{
public:
    // hookResult is what the console print hook answers: 1 lets the default
    // print to standard output follow.
    explicit LogCapture(int hookResult = 0) : m_HookResult(hookResult)
    {
        Active() = this;
        SetConsolePrintHook(&ConsoleHook);
        SetLogEntryHandler(&EntryHandler);
    }
    ~LogCapture()
    {
        SetConsolePrintHook(nullptr);
        SetLogEntryHandler(nullptr);
        Active() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedConsoleLine> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }
    // Full texts handed to the log entry handler, one per dispatched message.
    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages;
    }

private:
    static LogCapture*& Active()
    {
        static LogCapture* active = nullptr;
        return active;
    }

    static int ConsoleHook(int type, const char* format, va_list arguments)
    {
        CapturedConsoleLine line{type, format, "", ""};
        va_list copy;
        va_copy(copy, arguments);
        char buffer[16384];
        vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        line.text = buffer;
        if (strncmp(format, "%s", 2) == 0)
        {
            va_copy(copy, arguments);
            line.firstArgument = va_arg(copy, const char*);
            va_end(copy);
        }
        LogCapture* self = Active();
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Lines.push_back(line);
        return self->m_HookResult;
    }

    static void EntryHandler(const char* fullText, int, const char*, int, int, int, int)
    {
        LogCapture* self = Active();
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Messages.push_back(fullText);
    }

    int m_HookResult;
    std::mutex m_Mutex;
    std::vector<CapturedConsoleLine> m_Lines;
    std::vector<std::string> m_Messages;
};

// Whether any console line printed so far holds the text.
inline bool HasText(LogCapture& log, const std::string& wanted)
{
    for (const CapturedConsoleLine& line : log.Lines())
        if (line.text.find(wanted) != std::string::npos)
            return true;
    return false;
}

