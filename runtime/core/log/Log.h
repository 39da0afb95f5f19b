// The engine's single log entry and the console printers.
#pragma once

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
