// Internal calls of the managed MonoBehaviour class: coroutines, invokes and
// the GUI layout switch of a script's own component. Argument checks come
// before the behaviour lookup.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptInvoke.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// The native behaviour is created by the engine, never by the managed constructor.
void MonoBehaviour_CUSTOM_ctor(MonoObject*) {}

// Acts on every pending invoke of the behaviour without naming a method. When the lookup gives
// null the call does nothing.
void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    if (MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self))
        CancelAllInvokes(*behaviour);
}

// Reports through IsInvokingAny, so one pending invoke of whatever name is enough for 1.
MonoBoolean MonoBehaviour_CUSTOM_Internal_IsInvokingAll(MonoObject* self)
{
    MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self);
    // The conditional binds more loosely than &&, so this reads as (found and invoking) ? 1 : 0. A
    // failed lookup gives 0, and the null test must stay first because the behaviour is
    // dereferenced after it.
    return behaviour != nullptr && IsInvokingAny(*behaviour) ? 1 : 0;
}

// Shared body of Invoke and InvokeRepeating, which differ only in the repeat rate they pass. It is
// not in the row table itself.
void InvokeOrRaise(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self);
    // With no behaviour nothing is scheduled, and the repeat rate error below is not raised on top
    // of the failed lookup.
    if (behaviour == nullptr)
        return;
    // InvokeDelayed reports a refused request by returning false, and this is where that becomes a
    // managed exception. The temporary string lives until the end of the full expression, so the
    // char pointer is valid during the call only.
    if (!InvokeDelayed(*behaviour, ScriptingStringToStdString(methodName).c_str(), time, repeatRate))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Invoke repeat rate has to be larger than 0.00001F)"));
}

// A one-shot invoke is a request with repeat rate 0, so InvokeDelayed sees 0.0f from here.
void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    InvokeOrRaise(self, methodName, time, 0.0f);
}

// Passes the script's repeat rate on unchanged; the check on it is made by InvokeDelayed and
// raised in InvokeOrRaise.
void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    InvokeOrRaise(self, methodName, time, repeatRate);
}

// Narrower than Internal_CancelInvokeAll: the method name selects which invokes of this behaviour
// go.
void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    if (MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self))
        CancelInvokeByName(*behaviour, ScriptingStringToStdString(methodName).c_str());
}

// Asks about one method name, where Internal_IsInvokingAll asks about them all. A failed lookup
// answers 0.
MonoBoolean MonoBehaviour_CUSTOM_IsInvoking(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self);
    return behaviour != nullptr && IsInvokingName(*behaviour, ScriptingStringToStdString(methodName).c_str()) ? 1 : 0;
}

// Starts a coroutine from an enumerator object the script has already made. The returned managed
// object comes straight from StartCoroutineManaged.
MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // A null routine ends the call here with nullptr as its result, so the behaviour is not even
    // looked up.
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(routine, nullptr);
    MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self);
    if (behaviour == nullptr)
        return nullptr;
    return StartCoroutineManaged(*behaviour, routine);
}

// Starts a coroutine by method name, with value handed on as its argument. Only the name is
// checked for null, so value may be null and reaches StartCoroutineByNameManaged as it is.
MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(methodName, nullptr);
    MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self);
    if (behaviour == nullptr)
        return nullptr;
    return StartCoroutineByNameManaged(*behaviour, ScriptingStringToStdString(methodName).c_str(), value);
}

// The by-name form of stopping; the two _Auto calls below take an object in place of the name.
void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    if (MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self))
        StopCoroutineByName(*behaviour, ScriptingStringToStdString(methodName).c_str());
}

// Stops by the enumerator the coroutine was started from, so the managed object is passed through
// without first being turned into a native Coroutine.
void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(MonoObject* self, MonoObject* routine)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(routine);
    if (MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self))
        StopCoroutineByEnumerator(*behaviour, routine);
}

// Stops by the managed coroutine object, which has to be mapped to its native record first.
void MonoBehaviour_CUSTOM_StopCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(routine);
    Coroutine* coroutine = CoroutineOfManagedObject(routine);
    // The second check covers a managed object that is not null but has no native record; it is
    // reported in the same way as a null argument.
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(coroutine);
    if (MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self))
        StopCoroutineRecord(*behaviour, coroutine);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    if (MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self))
        StopAllCoroutines(*behaviour);
}

// A failed lookup reads as 0, the same answer as a behaviour with the GUI layout switched off.
MonoBoolean MonoBehaviour_Get_Custom_PropUseGUILayout(MonoObject* self)
{
    MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self);
    return behaviour != nullptr && behaviour->GetUseGUILayout() ? 1 : 0;
}

// Any nonzero byte from managed code counts as true, so the setter receives a real bool.
void MonoBehaviour_Set_Custom_PropUseGUILayout(MonoObject* self, MonoBoolean value)
{
    if (MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(self))
        behaviour->SetUseGUILayout(value != 0);
}

// Pairs each managed method name with its native function. Mono passes arguments as the managed
// declaration states them, so a function's parameters and return type must change together with
// that declaration, and the text before and after the double colon must match the class and method
// exactly.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::.ctor", &MonoBehaviour_CUSTOM_ctor),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::Internal_CancelInvokeAll", &MonoBehaviour_CUSTOM_Internal_CancelInvokeAll),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::Internal_IsInvokingAll", &MonoBehaviour_CUSTOM_Internal_IsInvokingAll),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::Invoke", &MonoBehaviour_CUSTOM_Invoke),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_CUSTOM_InvokeRepeating),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CUSTOM_CancelInvoke),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_CUSTOM_IsInvoking),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_CUSTOM_StartCoroutine),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_CUSTOM_StopCoroutine),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", &MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::StopCoroutine_Auto", &MonoBehaviour_CUSTOM_StopCoroutine_Auto),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::StopAllCoroutines", &MonoBehaviour_CUSTOM_StopAllCoroutines),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::get_useGUILayout", &MonoBehaviour_Get_Custom_PropUseGUILayout),
    INTERNAL_CALL_ROW("QortaEngine.MonoBehaviour::set_useGUILayout", &MonoBehaviour_Set_Custom_PropUseGUILayout),
};
} // namespace

// The table and its functions are local to this file, so this is the way to reach them. kRows has
// static storage and outlives the returned group.
InternalCallGroup MonoBehaviourBindingRows() { return MakeInternalCallGroup(kRows); }
