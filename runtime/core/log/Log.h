// The engine's single log entry and the console printers.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstdarg>

// What the scripting layer's log callback receives.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Console type: the first argument of PrintConsoleV and of the console print hook.
enum ConsoleType
{
    kConsoleError = 0,
    kConsoleAssert = 1,
    kConsoleWarning = 2,
    kConsoleLog = 3,
    kConsolePlain = 5,
};

// Mode flags that callers pass to EmitLogMessage.
enum LogMode
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeMessage = 0x4,
    kLogModeWarning = 0x200,
    kLogModeCorruptedFile = 0x11,
    kLogModeAssemblyLoadFailed = 0x44,
    kLogModeScriptCache = 0x804,
    kLogModeFatal = 0x8011,
    kLogModeNotAttached = 0x40001,
    kLogModeNotificationWarning = 0x40200,
    kLogModeScriptLog = 0x4400,
    kLogModeScriptWarning = 0x4200,
    kLogModeScriptError = 0x4100,
    kLogModeScriptException = 0x20104,
};

// The two independent readings of a mode: what scripts are told, and which
// console printer writes the message.
LogType LogTypeFromMode(int mode);
int ConsoleTypeFromMode(int mode);

void EmitLogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

void DispatchLogMessage(const char* message, const char* stackTrace, const char* consoleStackTrace, int errorNumber,
                        const char* file, int line, int mode, int instanceID, int identifier);

// The common case: a message with no file, line 0, error number 0, optionally about one object.
void LogString(int mode, const char* message, int instanceID = 0);
void LogStringFormat(int mode, int instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));

void PrintConsoleV(int consoleType, const char* format, va_list arguments);
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Long texts (shader sources) one console line at a time; width -1 means 1023.
void PrintTextByLines(const char* text, int width);

// The log's receivers. They are plain function pointers, set and cleared by
// their owners, usually from the main thread.
typedef void (*ScriptLogCallback)(const char* message, const char* stackTrace, LogType type);
// The hook may fill both stack traces and rewrite the file and the line.
typedef void (*PreLogHook)(TempString& message, TempString& stackTrace, TempString& consoleStackTrace, int errorNumber,
                           TempString& file, int* line, int mode, int instanceID);
// A result of 1 lets the default print to standard output follow.
typedef int (*ConsolePrintHook)(int consoleType, const char* format, va_list arguments);
typedef void (*LogEntryHandler)(const char* fullText, int errorNumber, const char* file, int line, int mode,
                                int instanceID, int identifier);
typedef void (*LogListener)(int logType, const char* format, va_list arguments);
typedef int (*AssemblyReloadLogHook)(int value);

// With callableFromAnyThread false the callback only hears messages logged on
// the main thread.
void SetScriptLogCallback(ScriptLogCallback callback, bool callableFromAnyThread);
void SetPreLogHook(PreLogHook hook);
void SetConsolePrintHook(ConsolePrintHook hook);
void SetLogEntryHandler(LogEntryHandler handler);
void SetAssemblyReloadLogHook(AssemblyReloadLogHook hook);
// Returns the value unchanged when no hook is set.
int CallAssemblyReloadLogHook(int value);

EngineString ConsoleLogPath();

// Listeners may be added and removed on any thread while others log; once
// RemoveLogListener returns, the listener is not called again. Callbacks run
// under the list's lock: a listener may log or change the list from inside
// its callback, but must not wait for another thread that logs.
// ClearLogListeners frees the list at engine shut-down.
void AddLogListener(LogListener listener);
void RemoveLogListener(LogListener listener);
void ClearLogListeners();
void BroadcastLogToListeners(int logType, const char* format, ...) __attribute__((format(printf, 2, 3)));
