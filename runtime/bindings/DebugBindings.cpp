// Internal calls of the managed Debug class: script log entries, each with
// the instance ID of its context object.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/scripting/ScriptingConversions.h"

namespace
{
const char* const kScriptLogFile = "QortaEngineDebug";
const int kScriptLogLine = 56;

int ScriptLogMode(int level)
{
    switch (level)
    {
    case 0: return kLogModeScriptLog;
    case 1: return kLogModeScriptWarning;
    default: return kLogModeScriptError;
    }
}

void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    EmitLogMessage(ScriptingStringToStdString(message).c_str(), 0, kScriptLogFile, kScriptLogLine, ScriptLogMode(level),
                   ScriptingObjectToInstanceID(context), 0);
}

const InternalCallRow kRows[] = {
    {"QortaEngine.Debug::Internal_Log", (const void*)&Debug_CUSTOM_Internal_Log},
};
} // namespace

InternalCallGroup DebugBindingRows() { return MakeInternalCallGroup(kRows); }
