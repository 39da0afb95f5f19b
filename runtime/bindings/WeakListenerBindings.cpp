// Invoking the methods of a weakly held event listener: each method of the
// handle's array runs on the target in order, and one that throws is logged
// without stopping the rest. The runtime's invoke trusts its argument vector,
// so a method whose target or parameters do not fit what was passed is logged
// and skipped rather than run on the wrong memory.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/log/Log.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

namespace
{
const int kMaximumArguments = 16;

// The handle must name an array of runtime method handles.
MonoArray* MethodHandleArray(int methodsHandle)
{
    MonoObject* methods = mono_gchandle_get_target((uint32_t)methodsHandle);
    if (methods == nullptr)
        return nullptr;
    static MonoClass* const handleClass = mono_class_from_name(mono_get_corlib(), "System", "RuntimeMethodHandle");
    MonoClass* klass = mono_object_get_class(methods);
    if (mono_class_get_rank(klass) != 1 || mono_class_get_element_class(klass) != handleClass)
        return nullptr;
    return reinterpret_cast<MonoArray*>(methods);
}

// Fills the argument vector when the target and each argument fit the method.
bool BindArguments(MonoMethod* method, MonoObject* target, MonoArray* parameters, int parameterCount, void** arguments)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr || (int)mono_signature_get_param_count(signature) != parameterCount)
        return false;
    if (mono_signature_is_instance(signature) && mono_object_isinst(target, mono_method_get_class(method)) == nullptr)
        return false;
    void* iterator = nullptr;
    for (int a = 0; a < parameterCount; ++a)
    {
        MonoType* type = mono_signature_get_params(signature, &iterator);
        if (type == nullptr || mono_type_is_byref(type))
            return false;
        MonoClass* parameterClass = mono_class_from_mono_type(type);
        MonoObject* argument = ScriptArrayGetObject(parameters, a);
        if (argument == nullptr)
        {
            // Null has no value to unbox.
            if (mono_class_is_valuetype(parameterClass))
                return false;
            arguments[a] = nullptr;
            continue;
        }
        if (mono_object_isinst(argument, parameterClass) == nullptr)
            return false;
        // Value types go to the invocation unboxed.
        arguments[a] = mono_class_is_valuetype(parameterClass) ? mono_object_unbox(argument) : argument;
    }
    return true;
}

void WeakListenerBindings_CUSTOM_InvokeCallbacks(MonoObject* target, int methodsHandle, MonoArray* parameters)
{
    if (target == nullptr)
        return;
    MonoArray* methods = MethodHandleArray(methodsHandle);
    if (methods == nullptr)
        return;
    const int count = ScriptArrayLength(methods);
    const int parameterCount = parameters != nullptr ? ScriptArrayLength(parameters) : 0;
    for (int i = 0; i < count; ++i)
    {
        // Runtime method handles: each element is the runtime's method pointer.
        MonoMethod* method = *static_cast<MonoMethod**>(ScriptArrayElementAddress(methods, i, sizeof(void*)));
        if (method == nullptr)
            continue;
        void* arguments[kMaximumArguments];
        if (parameterCount > kMaximumArguments || !BindArguments(method, target, parameters, parameterCount, arguments))
        {
            LogStringFormat(kLogModeError, 0, "Error Invoking QortaEvent: %s does not take the given target and arguments",
                            mono_method_get_name(method));
            continue;
        }
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, target, arguments, &exception);
        if (exception != nullptr)
            LogManagedException(exception, 0, "Error Invoking QortaEvent");
    }
}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.WeakListenerBindings::InvokeCallbacks", &WeakListenerBindings_CUSTOM_InvokeCallbacks),
};
} // namespace

InternalCallGroup WeakListenerBindingRows() { return MakeInternalCallGroup(kRows); }
