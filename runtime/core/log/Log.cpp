// The log entry and its dispatch: mode flags become a script log type and a
// console printer, and every receiver hears the message once, guarded per
// thread against messages logged from inside the dispatch.
#include "runtime/core/log/Log.h"

#include "runtime/core/threads/ThreadID.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <pthread.h>

namespace
{
std::atomic<ScriptLogCallback> gScriptLogCallback{nullptr};
std::atomic<bool> gScriptCallbackFromAnyThread{false};
std::atomic<PreLogHook> gPreLogHook{nullptr};
std::atomic<LogEntryHandler> gLogEntryHandler{nullptr};
std::atomic<AssemblyReloadLogHook> gAssemblyReloadLogHook{nullptr};

// The per-thread "inside the dispatch" flag lives under a thread-local key
// made at program start. Messages logged by other modules' static
// initializers may come first, so the key is also made on first use. Once it
// is deleted at exit (or could not be made) the dispatch runs unguarded.
enum ReentryKeyState { kKeyNotCreated, kKeyCreated, kKeyUnavailable };
pthread_key_t gReentryKey;
ReentryKeyState gReentryKeyState = kKeyNotCreated;

bool EnsureReentryKey()
{
    if (gReentryKeyState == kKeyNotCreated)
        gReentryKeyState = pthread_key_create(&gReentryKey, nullptr) == 0 ? kKeyCreated : kKeyUnavailable;
    return gReentryKeyState == kKeyCreated;
}

struct ReentryKeyLifetime
{
    ReentryKeyLifetime() { EnsureReentryKey(); }
    ~ReentryKeyLifetime()
    {
        if (gReentryKeyState == kKeyCreated)
            pthread_key_delete(gReentryKey);
        gReentryKeyState = kKeyUnavailable;
    }
} gReentryKeyLifetime;

// A message followed by "\n" and a stack trace. Short texts stay on the stack
// so that reports from inside the allocators need no allocation of their own.
class MessageWithTrace
{
public:
    MessageWithTrace(const char* message, const char* trace)
    {
        size_t messageLength = strlen(message);
        size_t traceLength = strlen(trace);
        if (messageLength + 1 + traceLength < sizeof(m_Inline))
        {
            memcpy(m_Inline, message, messageLength);
            m_Inline[messageLength] = '\n';
            memcpy(m_Inline + messageLength + 1, trace, traceLength + 1);
            m_Text = m_Inline;
        }
        else
        {
            m_Long.reserve(messageLength + 1 + traceLength);
            m_Long.append(message, messageLength).append(1, '\n').append(trace, traceLength);
            m_Text = m_Long.c_str();
        }
    }
    const char* Text() const { return m_Text; }

private:
    char m_Inline[1024];
    TempString m_Long;
    const char* m_Text;
};

// The console line goes through the one variadic printer so that a console
// print hook sees exactly the format and the arguments of the line.
void PrintConsoleTyped(int consoleType, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintConsoleV(consoleType, format, arguments);
    va_end(arguments);
}

void PrintLogToConsole(int consoleType, const char* consoleText, int errorNumber, const char* file, int line)
{
    const bool multiLine = strchr(consoleText, '\n') != nullptr;
    const char* printFormat;
    if (errorNumber == 0)
        printFormat = multiLine ? "%s \n(Filename: %s Line: %li)\n\n" : "%s (Filename: %s Line: %li)\n";
    else
        printFormat = multiLine ? "%s \n(Error: %li Filename: %s Line: %li)\n\n" : "%s (Error: %li Filename: %s Line: %li)\n";

    if (errorNumber == 0)
        PrintConsoleTyped(consoleType, printFormat, consoleText, file, (long)line);
    else
        PrintConsoleTyped(consoleType, printFormat, consoleText, (long)errorNumber, file, (long)line);
}
} // namespace

LogType LogTypeFromMode(int mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

int ConsoleTypeFromMode(int mode)
{
    if (mode & 0x404)
        return kConsoleLog;
    if (mode & 0x280)
        return kConsoleWarning;
    if (mode & 0x2)
        return kConsoleAssert;
    return kConsoleError;
}

void EmitLogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID, int identifier)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    TempString stackTrace;
    TempString consoleStackTrace;
    TempString fileString;
    if (PreLogHook hook = gPreLogHook.load(std::memory_order_acquire))
    {
        fileString = file;
        TempString messageCopy(message);
        hook(messageCopy, stackTrace, consoleStackTrace, errorNumber, fileString, &line, mode, instanceID);
        file = fileString.c_str();
    }
    DispatchLogMessage(message, stackTrace.c_str(), consoleStackTrace.c_str(), errorNumber, file, line, mode, instanceID,
                       identifier);
}

void DispatchLogMessage(const char* message, const char* stackTrace, const char* consoleStackTrace, int errorNumber,
                        const char* file, int line, int mode, int instanceID, int identifier)
{
    if (message == nullptr)
        message = "";
    if (stackTrace == nullptr)
        stackTrace = "";
    if (file == nullptr)
        file = "";

    const LogType logType = LogTypeFromMode(mode);

    const bool guarded = EnsureReentryKey();
    if (guarded)
    {
        if (pthread_getspecific(gReentryKey) != nullptr)
            return;
        pthread_setspecific(gReentryKey, reinterpret_cast<void*>(1));
    }

    ScriptLogCallback scriptCallback = gScriptLogCallback.load(std::memory_order_acquire);
    if (scriptCallback != nullptr &&
        (gScriptCallbackFromAnyThread.load(std::memory_order_acquire) || CurrentThreadIsMainThread()))
        scriptCallback(message, stackTrace, logType);

    if (errorNumber != 0)
        BroadcastLogToListeners(logType, "%s (Error: %d)\n\n", message, errorNumber);
    else
        BroadcastLogToListeners(logType, "%s\n\n", message);

    if (consoleStackTrace != nullptr)
        PrintLogToConsole(ConsoleTypeFromMode(mode), MessageWithTrace(message, consoleStackTrace).Text(), errorNumber,
                          file, line);
    else
        PrintLogToConsole(ConsoleTypeFromMode(mode), message, errorNumber, file, line);

    if (LogEntryHandler handler = gLogEntryHandler.load(std::memory_order_acquire))
    {
        if (consoleStackTrace != nullptr)
            handler(MessageWithTrace(message, stackTrace).Text(), errorNumber, file, line, mode, instanceID, identifier);
        else
            handler(message, errorNumber, file, line, mode, instanceID, identifier);
    }

    if (guarded)
        pthread_setspecific(gReentryKey, nullptr);
}

void LogString(int mode, const char* message, int instanceID)
{
    EmitLogMessage(message, 0, "", 0, mode, instanceID, 0);
}

void LogStringFormat(int mode, int instanceID, const char* format, ...)
{
    char buffer[10240];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    LogString(mode, buffer, instanceID);
}

void SetScriptLogCallback(ScriptLogCallback callback, bool callableFromAnyThread)
{
    gScriptCallbackFromAnyThread.store(callableFromAnyThread, std::memory_order_release);
    gScriptLogCallback.store(callback, std::memory_order_release);
}

void SetPreLogHook(PreLogHook hook)
{
    gPreLogHook.store(hook, std::memory_order_release);
}

void SetLogEntryHandler(LogEntryHandler handler)
{
    gLogEntryHandler.store(handler, std::memory_order_release);
}

void SetAssemblyReloadLogHook(AssemblyReloadLogHook hook)
{
    gAssemblyReloadLogHook.store(hook, std::memory_order_release);
}

int CallAssemblyReloadLogHook(int value)
{
    AssemblyReloadLogHook hook = gAssemblyReloadLogHook.load(std::memory_order_acquire);
    return hook != nullptr ? hook(value) : value;
}
