// Invoking the methods of a weakly held event listener: each method of the
// handle's array runs on the target in order, and one that throws is logged
// without stopping the rest.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

namespace
{
void WeakListenerBindings_CUSTOM_InvokeCallbacks(MonoObject* target, int methodsHandle, MonoArray* parameters)
{
    if (target == nullptr)
        return;
    MonoArray* methods = reinterpret_cast<MonoArray*>(mono_gchandle_get_target((uint32_t)methodsHandle));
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
        void* arguments[16];
        for (int a = 0; a < parameterCount && a < 16; ++a)
        {
            MonoObject* argument = ScriptArrayGetObject(parameters, a);
            // Value types go to the invocation unboxed.
            arguments[a] = argument != nullptr && mono_class_is_valuetype(mono_object_get_class(argument))
                               ? mono_object_unbox(argument)
                               : argument;
        }
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, target, arguments, &exception);
        if (exception != nullptr)
            LogManagedException(exception, 0, "Error Invoking QortaEvent");
    }
}

const InternalCallRow kRows[] = {
    {"QortaEngine.WeakListenerBindings::InvokeCallbacks", (const void*)&WeakListenerBindings_CUSTOM_InvokeCallbacks},
};
} // namespace

InternalCallGroup WeakListenerBindingRows() { return MakeInternalCallGroup(kRows); }
