// The UI module's classes, and what a rectangle transform asks of scripts.
#include "runtime/gui/canvas/UIModule.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
// Managed exceptions of the handler are ignored: the rectangle stays as laid out.
void SendReapplyDrivenPropertiesToScripts(RectTransform& rect)
{
    if (MonoManagerPointer() == nullptr)
        return;
    ScriptingMethod method = RecordedBuiltinMethod(kBuiltinSendReapplyDrivenProperties);
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.PushObject(GetOrCreateManagedWrapper(&rect));
    invocation.logExceptions = 0;
    invocation.Call();
}
} // namespace

void RegisterUIClassCallbacks(void*)
{
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_RectTransform();
    RegisterClass_Canvas();
    Registered<RectTransformSlots>().SendReapplyDrivenProperties = SendReapplyDrivenPropertiesToScripts;
}
