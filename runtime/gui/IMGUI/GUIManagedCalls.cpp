// Each call takes its method from the scripting manager's record of builtin
// methods (the repaint makes these calls every frame) or, where the record
// has none, looks it up by name; no managed runtime or no such method makes
// it a no-op.
#include "runtime/gui/IMGUI/GUIManagedCalls.h"

#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
ScriptingMethod RecordedOrFound(BuiltinMethod entry, const char* className, const char* methodName)
{
    if (const MonoManager* manager = MonoManagerPointer())
    {
        const ScriptingMethod& recorded = manager->GetBuiltins().Method(entry);
        if (!recorded.IsNull())
            return recorded;
    }
    return FindEngineStaticMethod(className, methodName);
}
} // namespace

void InvokeMakeMasterEventCurrent()
{
    ScriptingMethod method = RecordedOrFound(kBuiltinMakeMasterEventCurrent, "Event", "Internal_MakeMasterEventCurrent");
    if (method.IsNull())
        return;
    MonoObject* exception = nullptr;
    ScriptMethodInvokeArgs(method.method, nullptr, nullptr, &exception);
}

bool InvokeEndGUIFromException(MonoObject* exception)
{
    ScriptingMethod method = FindEngineStaticMethod("GUIUtility", "EndGUIFromException");
    if (method.IsNull())
        return false;
    void* arguments[] = {exception};
    MonoObject* thrown = nullptr;
    return ScriptObjectIsBoxedTrue(ScriptMethodInvokeArgs(method.method, nullptr, arguments, &thrown));
}

void InvokeCallWindowDelegate(MonoObject* function, int id, MonoObject* skin, int forceRect, float width, float height,
                              MonoObject* style, MonoObject** exception)
{
    *exception = nullptr;
    ScriptingMethod method = RecordedOrFound(kBuiltinCallWindowDelegate, "GUI", "CallWindowDelegate");
    if (method.IsNull())
        return;
    void* arguments[] = {function, &id, skin, &forceRect, &width, &height, style};
    ScriptMethodInvokeArgs(method.method, nullptr, arguments, exception);
}
