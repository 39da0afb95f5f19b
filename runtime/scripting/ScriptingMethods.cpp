// Managed methods: handles, signatures, search by name with the filter, and
// the one invoke through which every call into managed code passes; threads
// and collector handles.
#include "runtime/scripting/ScriptingGlue.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/InvocationArgumentList.h"

#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>

#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

// Exported by the runtime without a public declaration: the generic parameter
// container of a generic method definition, null for any other method.
extern "C" void* mono_method_get_generic_container(MonoMethod* method);

// The runtime's collector, exported without a public header: its table of
// known threads, and the thread's allocation lists, which it sets up for every
// thread it registers. Its lock is looked up (ScriptCollectorLock), never
// named here.
extern "C" {
extern __thread void* GC_thread_tls;
void* GC_lookup_thread(pthread_t thread);
void GC_delete_thread(pthread_t thread);
}

namespace
{
const int kNotAttachedLine = 441;
const char kThreadNotAttached[] = "Thread is not attached to scripting runtime";
} // namespace

void LogThreadNotAttached()
{
    EmitLogMessage(kThreadNotAttached, 0, "", kNotAttachedLine, kLogModeNotAttached, 0, 0);
}

bool ScriptingMethodPassesFilter(int filter, bool isInstance, int parameterCount)
{
    if ((filter & 1) != 0 && !isInstance)
        return false;
    if ((filter & 2) != 0 && isInstance)
        return false;
    if ((filter & 4) != 0 && parameterCount != 0)
        return false;
    return true;
}

ScriptingMethod MakeScriptMethodHandle(MonoMethod* method)
{
    if (method == nullptr)
        return kNullScriptingMethod;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        // This runtime keeps no public loader error to turn into an exception.
        LogStringFormat(kLogModeError, 0, "Error looking up signature for method %s.%s",
                        mono_class_get_name(mono_method_get_class(method)), mono_method_get_name(method));
        return kNullScriptingMethod;
    }
    return ScriptingMethod{method, (uint8_t)(mono_signature_is_instance(signature) ? 1 : 0)};
}

bool ScriptMethodHandleIsInstance(const ScriptingMethod& handle) { return handle.isInstance != 0; }
const char* ScriptMethodGetName(MonoMethod* method) { return mono_method_get_name(method); }

int ScriptMethodGetParamCount(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    return signature != nullptr ? (int)mono_signature_get_param_count(signature) : 0;
}

MonoType* ScriptMethodGetReturnType(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    return signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
}

MonoType* ScriptMethodGetParamType(MonoMethod* method, int index)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr || index < 0)
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type;
}

MonoClass* ScriptMethodGetClass(MonoMethod* method) { return mono_method_get_class(method); }

bool ScriptMethodHasAttribute(MonoMethod* method, MonoClass* attributeClass)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
    if (attributes == nullptr)
        return false;
    bool found = attributeClass != nullptr && mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

ScriptingMethod ScriptClassFindMethodByName(MonoClass* klass, const char* name, int parameterCount)
{
    return ScriptClassFindMethodByNameFiltered(klass, name, parameterCount, 0);
}

ScriptingMethod ScriptClassFindMethodByNameFiltered(MonoClass* klass, const char* name, int parameterCount, int filter)
{
    if (klass == nullptr || name == nullptr)
        return kNullScriptingMethod;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        const char* methodName = mono_method_get_name(method);
        if (methodName[0] != name[0] || strcmp(methodName, name) != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        int count = signature != nullptr ? (int)mono_signature_get_param_count(signature) : -1;
        if (parameterCount != -1 && count != parameterCount)
            continue;
        if (mono_method_get_generic_container(method) != nullptr)
            continue;
        if (filter != 0 && !ScriptingMethodPassesFilter(filter, signature != nullptr && mono_signature_is_instance(signature), count))
            continue;
        return MakeScriptMethodHandle(method);
    }
    return kNullScriptingMethod;
}

ScriptingMethod ScriptObjectVirtualMethod(MonoObject* object, MonoMethod* method)
{
    return MakeScriptMethodHandle(mono_object_get_virtual_method(object, method));
}

MonoObject* ScriptMethodInvokeArgs(MonoMethod* method, MonoObject* object, void** arguments, MonoObject** exception)
{
    if (!ScriptCurrentThreadIsAttachedCached())
    {
        LogThreadNotAttached();
        return nullptr;
    }
    return mono_runtime_invoke(method, object, arguments, exception);
}

MonoObject* ScriptMethodInvoke(MonoMethod* method, MonoObject* object, InvocationArgumentList& arguments, MonoObject** exception)
{
    return ScriptMethodInvokeArgs(method, object, arguments.AddressSlots(), exception);
}

MonoDomain* ScriptCurrentDomain() { return mono_domain_get(); }

// A thread the runtime does not know has no current domain.
bool ScriptCurrentThreadIsAttached() { return mono_domain_get() != nullptr; }

__thread bool gScriptThreadSeenAttached = false;

bool ScriptCurrentThreadAttachedSlow()
{
    gScriptThreadSeenAttached = mono_domain_get() != nullptr;
    return gScriptThreadSeenAttached;
}

pthread_mutex_t* ScriptCollectorLock()
{
    // The runtime's library binds its own symbols to itself: a reference to
    // the lock from the program would get the program's copy of it (a copy
    // relocation), which the collector never takes. The library is asked.
    static pthread_mutex_t* const lock = []() -> pthread_mutex_t* {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&GC_lookup_thread), &info) == 0 || info.dli_fname == nullptr)
            return nullptr;
        void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return nullptr;
        void* symbol = dlsym(library, "GC_allocate_ml");
        dlclose(library);
        return static_cast<pthread_mutex_t*>(symbol);
    }();
    return lock;
}

namespace
{
// The runtime makes its own threads through its collector's pthread_create
// but joins them with the plain pthread_join, so the collector keeps each
// finished thread's record under its id. glibc hands a joined thread's cached
// stack, and so its pthread_t, to the next thread made with a stack that
// fits; attaching that thread, the collector finds the old record, answers
// "already registered" and never sets up the thread's allocation lists, so
// the first allocation of the attach dereferences null (and the thread's
// stack would not be scanned). A thread the collector has not set up has no
// record of its own: every one found under its id is a dead thread's, and goes.
void ForgetFinishedThreadUnderCurrentId()
{
    if (GC_thread_tls != nullptr)
        return;
    pthread_mutex_t* lock = ScriptCollectorLock();
    if (lock == nullptr)
        return;
    const pthread_t self = pthread_self();
    pthread_mutex_lock(lock);
    // Runtime threads made one after another on the same cached stack leave
    // one record each.
    while (GC_lookup_thread(self) != nullptr)
        GC_delete_thread(self);
    pthread_mutex_unlock(lock);
}
} // namespace

MonoThread* ScriptAttachCurrentThread(MonoDomain* domain)
{
    ForgetFinishedThreadUnderCurrentId();
    return mono_thread_attach(domain);
}

void ScriptDetachThread(MonoThread* thread)
{
    gScriptThreadSeenAttached = false;
    mono_thread_detach(thread);
}
uint32_t ScriptGCHandleNewPinned(MonoObject* object) { return mono_gchandle_new(object, 1); }
uint32_t ScriptGCHandleNewWeak(MonoObject* object) { return mono_gchandle_new_weakref(object, 0); }
void ScriptGCHandleFree(uint32_t handle) { mono_gchandle_free(handle); }
MonoObject* ScriptGCHandleTarget(uint32_t handle) { return mono_gchandle_get_target(handle); }
