// Each call looks its method up by name; no managed runtime or no such
// method makes it a no-op.
#include "runtime/gui/IMGUI/GUIManagedCalls.h"

#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/ScriptingGlue.h"

void InvokeMakeMasterEventCurrent()
{
    ScriptingMethod method = FindEngineStaticMethod("Event", "Internal_MakeMasterEventCurrent");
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
    ScriptingMethod method = FindEngineStaticMethod("GUI", "CallWindowDelegate");
    if (method.IsNull())
        return;
    void* arguments[] = {function, &id, skin, &forceRect, &width, &height, style};
    ScriptMethodInvokeArgs(method.method, nullptr, arguments, exception);
}
