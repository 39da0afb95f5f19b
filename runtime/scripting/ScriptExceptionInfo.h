// Turning a managed exception into the text the log shows: message, processed
// and raw stack trace, and the script file and line it was thrown at.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/ScriptingTypes.h"

struct ScriptExceptionInfo
{
    EngineString message;
    EngineString processedStackTrace;
    EngineString rawStackTrace;
    int32_t errorNumber = 0;
    EngineString file;
    int32_t line = -1;
};

// False when the extraction itself threw (the info is then left unfilled).
bool ExtractScriptExceptionInfo(MonoObject* exception, ScriptExceptionInfo& info);
// The file and line of the first "(at file:line" entry; unchanged without one.
void ParseStackTraceLocation(const char* stackTrace, int& line, EngineString& file);
// Runs the engine's managed stack-trace post-processing; the output is left
// unchanged when the manager or the method is missing or the method throws.
void PostprocessManagedStacktrace(const char* stackTrace, EngineString& output);
void PostprocessStackTrace(const char* stackTrace, EngineString& output);
// Logs the exception as an exception entry about the object (0 for none),
// with the prefix in front of its message.
void LogManagedException(MonoObject* exception, int instanceID, const char* prefix);
