// Internal calls of the managed Debug class: script log entries and logged
// exceptions, each with the instance ID of its context object.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/serialize/BuildSettings.h"

namespace
{
// Carries script logging into the engine's log and answers the managed side's debug queries. The
// table at the end ties each managed name to a function here: log text leaves through
// EmitLogMessage and exceptions through LogManagedException. Log entries share the fixed file and
// line below, because no script position is passed in. Requests the player cannot serve share one
// empty function.
const char* const kScriptLogFile = "QortaEngineDebug";
const int kScriptLogLine = 56;

int ScriptLogMode(int level)
{
    // Level 0 is a plain log and 1 a warning. Any other number, 2 or -1 alike, counts as an error,
    // so an unexpected level still reaches the log.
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

void Debug_CUSTOM_Internal_LogException(MonoObject* exception, MonoObject* context)
{
    LogManagedException(exception, ScriptingObjectToInstanceID(context), nullptr);
}

// The player has no debug lines, breaks or developer console.
void Debug_CUSTOM_Nothing() {}
MonoBoolean Debug_Get_Custom_PropDeveloperConsoleVisible() { return 0; }

MonoBoolean Debug_Get_Custom_PropIsDebugBuild()
{
    BuildSettings* build = BuildSettingsInstance();
    // The conditional applies to the whole && test, so missing build settings answer 0 just as a
    // release build does.
    return build != nullptr && build->m_IsDebugBuild ? 1 : 0;
}

void Debug_CUSTOM_OpenConsoleFile() { LogString(kLogModeError, "Opening Console File is not supported on this platform."); }

// Mono looks an internal call up by its namespace, class and method name, so these strings must
// change together with the managed declarations.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Debug::Internal_Log", &Debug_CUSTOM_Internal_Log),
    INTERNAL_CALL_ROW("QortaEngine.Debug::Internal_LogException", &Debug_CUSTOM_Internal_LogException),
    INTERNAL_CALL_ROW("QortaEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Debug::Break", &Debug_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Debug::DebugBreak", &Debug_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Debug::ClearDeveloperConsole", &Debug_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Debug::get_developerConsoleVisible", &Debug_Get_Custom_PropDeveloperConsoleVisible),
    INTERNAL_CALL_ROW("QortaEngine.Debug::set_developerConsoleVisible", &Debug_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Debug::get_isDebugBuild", &Debug_Get_Custom_PropIsDebugBuild),
    INTERNAL_CALL_ROW("QortaEngine.Debug::OpenConsoleFile", &Debug_CUSTOM_OpenConsoleFile),
};
} // namespace

InternalCallGroup DebugBindingRows() { return MakeInternalCallGroup(kRows); }
