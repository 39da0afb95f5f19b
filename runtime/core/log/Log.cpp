// Provisional log: prints every message to standard output; replaced by the
// full dispatch.
#include "runtime/core/log/Log.h"

#include <cstdio>

void EmitLogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID, int identifier)
{
    DispatchLogMessage(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
}

void DispatchLogMessage(const char* message, const char*, const char*, int errorNumber, const char* file, int line, int, int, int)
{
    if (errorNumber != 0)
        printf("%s \n(Error: %li Filename: %s Line: %li)\n\n", message, (long)errorNumber, file, (long)line);
    else
        printf("%s \n(Filename: %s Line: %li)\n\n", message, file, (long)line);
    fflush(stdout);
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

void PrintConsoleV(int, const char* format, va_list arguments)
{
    vfprintf(stdout, format, arguments);
    fflush(stdout);
}

#define DEFINE_PRINTER(name, type)            \
    void name(const char* format, ...)        \
    {                                         \
        va_list arguments;                    \
        va_start(arguments, format);          \
        PrintConsoleV(type, format, arguments); \
        va_end(arguments);                    \
    }
DEFINE_PRINTER(PrintConsole, kConsolePlain)
DEFINE_PRINTER(PrintConsoleError, kConsoleError)
DEFINE_PRINTER(PrintConsoleAssert, kConsoleAssert)
DEFINE_PRINTER(PrintConsoleWarning, kConsoleWarning)
DEFINE_PRINTER(PrintConsoleLog, kConsoleLog)
