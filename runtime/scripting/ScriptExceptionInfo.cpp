// The log's view of a managed exception: its text comes from the engine's
// managed stack-trace utility, its location from the first "(at " entry.
#include "runtime/scripting/ScriptExceptionInfo.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Turns an exception into one log entry in stages: a managed method yields its message and stack
// trace, a second one post-processes the trace, and the first location in the result gives file
// and line. Both managed calls can throw in turn, and that exception stops here: a failed
// extraction logs an error in place of the entry, a failed post-processing only leaves the
// processed trace empty.
const int kExtractionFailedLine = 446;
} // namespace

bool ExtractScriptExceptionInfo(MonoObject* exception, ScriptExceptionInfo& info)
{
    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    MonoManager* manager = MonoManagerPointer();
    MonoMethod* textMethod = manager != nullptr ? manager->ExceptionTextMethod() : nullptr;
    if (textMethod != nullptr)
    {
        // The message and the trace come back through the addresses of the two locals. Without the
        // text method both stay null, and the function still returns true, with empty traces and
        // line -1.
        void* arguments[3] = {exception, &message, &stackTrace};
        MonoObject* thrown = nullptr;
        ScriptMethodInvokeArgs(textMethod, nullptr, arguments, &thrown);
        if (thrown != nullptr)
        {
            EngineString text = "Couldn't extract exception string from exception (another exception of class '";
            text += mono_class_get_name(mono_object_get_class(thrown));
            text += "' was thrown while processing the stack trace)";
            EmitLogMessage(text.c_str(), 0, "", kExtractionFailedLine, kLogModeError, 0, 0);
            return false;
        }
    }

    EngineString processed;
    EngineString raw;
    EngineString file;
    int line = -1;
    if (stackTrace != nullptr)
    {
        raw = ScriptStringToUTF8String(stackTrace);
        if (!raw.empty())
        {
            // The location is read from the processed text, so when post-processing yields
            // nothing, the file stays empty and the line -1 while the raw trace is kept.
            PostprocessStackTrace(raw.c_str(), processed);
            ParseStackTraceLocation(processed.c_str(), line, file);
        }
    }
    info.message = ScriptStringToUTF8String(message);
    info.processedStackTrace = processed;
    info.rawStackTrace = raw;
    info.errorNumber = 0;
    info.file = file;
    info.line = line;
    return true;
}

void ParseStackTraceLocation(const char* stackTrace, int& line, EngineString& file)
{
    const char* at = stackTrace != nullptr ? strstr(stackTrace, "(at ") : nullptr;
    if (at == nullptr)
        return;
    // Steps over the four characters of "(at ". From "(at Assets/Foo.cs:12)" the file becomes
    // "Assets/Foo.cs", and atoi stops at the parenthesis and gives 12.
    at += 4;
    const char* colon = strchr(at, ':');
    if (colon == nullptr)
        return;
    file.assign(at, (size_t)(colon - at));
    ConvertBackslashesToSlashes(file);
    line = atoi(colon + 1);
}

void PostprocessManagedStacktrace(const char* stackTrace, EngineString& output)
{
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return;
    const ScriptingMethod& method = manager->GetBuiltins().Method(kBuiltinPostprocessStacktrace);
    if (method.IsNull())
        return;
    // Must come before the string is created below: allocating managed objects and invoking
    // methods both need a thread attached to the runtime.
    if (!ScriptCurrentThreadIsAttached())
    {
        LogThreadNotAttached();
        return;
    }
    mono_bool keepEngineFrames = 1;
    // The string is passed as the object itself, the flag by its address, as the runtime's invoke
    // expects for value types.
    void* arguments[2] = {ScriptStringNewUTF8(stackTrace), &keepEngineFrames};
    MonoObject* thrown = nullptr;
    MonoObject* result = ScriptMethodInvokeArgs(method.method, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    output = ScriptStringToUTF8String(reinterpret_cast<MonoString*>(result));
}

void PostprocessStackTrace(const char* stackTrace, EngineString& output)
{
    PostprocessManagedStacktrace(stackTrace, output);
}

void LogManagedException(MonoObject* exception, int instanceID, const char* prefix)
{
    ScriptExceptionInfo info;
    if (!ExtractScriptExceptionInfo(exception, info))
        return;
    EngineString message = prefix != nullptr && prefix[0] != '\0' ? EngineString(prefix) + info.message : info.message;
    DispatchLogMessage(message.c_str(), info.processedStackTrace.c_str(), info.rawStackTrace.c_str(), 0, info.file.c_str(),
                       info.line, kLogModeScriptException, instanceID, 0);
}
