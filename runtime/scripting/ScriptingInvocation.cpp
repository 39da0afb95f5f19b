// Calls into managed code: signature validation, the invoke, and the
// exception kept in the record and logged with the record's log context.
#include "runtime/scripting/ScriptingInvocation.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <typeinfo>

MonoObject* ScriptingInvocationNoArgs::InvokeWith(InvocationArgumentList& arguments, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    exception = nullptr;
    MonoObject* result = ScriptMethodInvoke(method.method, target, arguments, exceptionOut);
    if (*exceptionOut == nullptr)
        return result;
    exception = *exceptionOut;
    if (logExceptions)
        LogManagedException(exception, logContext, "");
    return nullptr;
}

namespace
{
// The runtime's unmanaged entry of a parameterless method, for the methods
// whose entry has the invoke's own result: nothing, or a reference in the
// return register. Entries are looked up once per method and thread in a
// small direct-mapped table, so the call takes no lock.
struct NoArgsEntry
{
    MonoMethod* method;
    void* thunk;
    bool returnsVoid;
};
const int kNoArgsEntryCount = 64;
__thread NoArgsEntry tNoArgsEntries[kNoArgsEntryCount];

// The table miss: the method's entry worked out and kept. Out of line so that
// the hit, taken on every call but the first, needs no frame of its own.
__attribute__((noinline)) const NoArgsEntry& FillNoArgsEntry(NoArgsEntry& entry, MonoMethod* method)
{
    MonoType* result = ScriptMethodGetReturnType(method);
    const bool returnsVoid = result != nullptr && mono_type_get_type(result) == MONO_TYPE_VOID;
    const bool eligible = result != nullptr && ScriptMethodGetParamCount(method) == 0 &&
                          !ScriptClassIsValueType(mono_method_get_class(method)) &&
                          (returnsVoid || !ScriptClassIsValueType(mono_class_from_mono_type(result)));
    entry = NoArgsEntry{method, eligible ? mono_method_get_unmanaged_thunk(method) : nullptr, returnsVoid};
    return entry;
}

// The entry of a method on an attached thread, or null when the call must go
// through the runtime's invoke (detached thread, no thunk for the method).
inline const NoArgsEntry* NoArgsEntryFor(MonoMethod* method)
{
    if (!ScriptCurrentThreadIsAttachedCached())
        return nullptr;
    NoArgsEntry& entry = tNoArgsEntries[((uintptr_t)method >> 4) % kNoArgsEntryCount];
    const NoArgsEntry& found = entry.method == method ? entry : FillNoArgsEntry(entry, method);
    return found.thunk != nullptr ? &found : nullptr;
}

typedef MonoObject* (*InstanceNoArgsThunk)(MonoObject* self, MonoException** exception);
typedef MonoObject* (*StaticNoArgsThunk)(MonoException** exception);

} // namespace

MonoObject* ScriptingInvocationNoArgs::Call(MonoObject** exceptionOut) { return CallNoArgs(exceptionOut); }

// Through the runtime's invoke: the frame for its empty argument list is only
// paid on this path.
__attribute__((noinline)) MonoObject* ScriptingInvocationNoArgs::InvokeNoArgs(MonoObject** exceptionOut)
{
    InvocationArgumentList none;
    return InvokeWith(none, exceptionOut);
}

__attribute__((noinline)) void ScriptingInvocationNoArgs::KeepThrown(MonoObject* thrown)
{
    exception = thrown;
    if (logExceptions)
        LogManagedException(exception, logContext, "");
}

inline MonoObject* ScriptingInvocationNoArgs::CallNoArgs(MonoObject** exceptionOut)
{
    const NoArgsEntry* entry = method.IsNull() ? nullptr : NoArgsEntryFor(method.method);
    if (entry == nullptr)
        return InvokeNoArgs(exceptionOut);
    MonoException* thrown = nullptr;
    MonoObject* result = method.isInstance ? reinterpret_cast<InstanceNoArgsThunk>(entry->thunk)(target, &thrown)
                                           : reinterpret_cast<StaticNoArgsThunk>(entry->thunk)(&thrown);
    *exceptionOut = reinterpret_cast<MonoObject*>(thrown);
    if (thrown == nullptr)
    {
        exception = nullptr;
        return entry->returnsVoid ? nullptr : result;
    }
    KeepThrown(reinterpret_cast<MonoObject*>(thrown));
    return nullptr;
}

MonoObject* ScriptingInvocationNoArgs::Call()
{
    MonoObject* thrown = nullptr;
    return Call(&thrown);
}

bool ScriptingInvocationNoArgs::Validate() { return ValidateNoArgs(); }

bool ScriptingInvocationNoArgs::ValidateNoArgs()
{
    if (method.IsNull())
    {
        LogString(kLogModeError, "Failed to call function because it was null");
        return false;
    }
    if (method.isInstance && target == nullptr)
    {
        LogStringFormat(kLogModeError, logContext, "Failed to call instance function %s because the no object was provided",
                        mono_method_get_name(method.method));
        return false;
    }
    if (!method.isInstance && target != nullptr)
    {
        LogStringFormat(kLogModeError, logContext, "Failed to call static function %s because an object was provided",
                        mono_method_get_name(method.method));
        return false;
    }
    return true;
}

__attribute__((noinline)) bool ScriptingInvocationNoArgs::CallIfValidVirtual()
{
    MonoObject* thrown = nullptr;
    if (!Validate())
        return false;
    Call(&thrown);
    return true;
}

bool ScriptingInvocationNoArgs::CallIfValid()
{
    // A record with arguments checks and calls through its own overrides.
    if (typeid(*this) != typeid(ScriptingInvocationNoArgs))
        return CallIfValidVirtual();
    // A plain record (most callers): the checks ValidateNoArgs makes, inline;
    // a failing record goes to it for its message.
    if (method.IsNull() || (method.isInstance != 0) != (target != nullptr))
        return ValidateNoArgs();
    MonoObject* thrown = nullptr;
    CallNoArgs(&thrown);
    return true;
}

bool ScriptingInvocationNoArgs::CallReturnsTrue(MonoObject** exceptionOut)
{
    MonoObject* result = Call(exceptionOut);
    return *exceptionOut == nullptr && ScriptObjectIsBoxedTrue(result);
}

bool ScriptingInvocationNoArgs::CallReturnsTrue()
{
    MonoObject* thrown = nullptr;
    return CallReturnsTrue(&thrown);
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyFileName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocation(FindScriptClassByName(assemblyFileName, nameSpace, className), methodName)
{
}

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs(ScriptClassFindMethodByName(klass, methodName, -1))
{
}

MonoObject* ScriptingInvocation::Call(MonoObject** exceptionOut)
{
    return InvokeWith(arguments, exceptionOut);
}

bool ScriptingInvocation::Validate()
{
    if (!ScriptingInvocationNoArgs::Validate())
        return false;
    MonoMethodSignature* signature = mono_method_signature(method.method);
    if (signature == nullptr || (int)mono_signature_get_param_count(signature) != arguments.Count())
        return false;
    void* iterator = nullptr;
    for (int i = 0; i < arguments.Count(); ++i)
    {
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (arguments.KindAt(i) != kArgumentObject || arguments.AddressSlotAt(i) == nullptr)
            continue;
        MonoClass* argumentClass = mono_object_get_class(static_cast<MonoObject*>(arguments.AddressSlotAt(i)));
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        if (argumentClass != parameterClass && !mono_class_is_subclass_of(argumentClass, parameterClass, 0))
            return false;
    }
    return true;
}

MonoObject* ScriptingInvocation::CallIgnoringException()
{
    MonoObject* thrown = nullptr;
    return Call(&thrown);
}

void ScriptingInvocation::TruncateArgumentsToMethod()
{
    int parameters = ScriptMethodGetParamCount(method.method);
    if (parameters < arguments.Count())
        arguments.SetCount(parameters);
}

MonoObject* InvokeStaticMethodLogged(MonoMethod* method, void** arguments, MonoObject** exception)
{
    *exception = nullptr;
    MonoObject* result = ScriptMethodInvokeArgs(method, nullptr, arguments, exception);
    if (*exception == nullptr)
        return result;
    LogManagedException(*exception, 0, "");
    return nullptr;
}

MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments)
{
    ScriptingMethod method = ScriptClassFindMethodByName(klass, methodName, -1);
    if (method.IsNull())
    {
        LogStringFormat(kLogModeError, 0, "Couldn't call method %s in class %s because it wasn't found.", methodName,
                        klass != nullptr ? mono_class_get_name(klass) : "");
        return nullptr;
    }
    MonoObject* exception = nullptr;
    return InvokeStaticMethodLogged(method.method, arguments, &exception);
}

MonoObject* CallEngineStaticMethod(const char* className, const char* methodName, void** arguments)
{
    ScriptingMethod method = FindEngineStaticMethod(className, methodName);
    if (method.IsNull())
    {
        LogStringFormat(kLogModeError, 0, "Couldn't call method %s because the class %s or method couldn't be found.",
                        methodName, className);
        return nullptr;
    }
    MonoObject* exception = nullptr;
    return InvokeStaticMethodLogged(method.method, arguments, &exception);
}
