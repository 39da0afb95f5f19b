// Runtime start-up and shut-down. On this host the runtime's own folders (its
// class library, native helpers and configuration) are the installed ones;
// the engine's directories form the assembly search path in front of them.
#include "runtime/scripting/ScriptingRuntime.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/ManagedHeapLiveness.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstdlib>

// Exported by the runtime's JIT without a public declaration.
extern "C" void mono_set_defaults(int verboseLevel, uint32_t optimizations);
extern "C" uint32_t mono_parse_default_optimizations(const char* text);

#ifndef QORTA_MONO_CLASS_LIBRARY
#define QORTA_MONO_CLASS_LIBRARY "/usr/lib/mono/4.5"
#endif
#ifndef QORTA_MONO_ASSEMBLY_ROOT
#define QORTA_MONO_ASSEMBLY_ROOT "/usr/lib"
#endif
#ifndef QORTA_MONO_CONFIG_ROOT
#define QORTA_MONO_CONFIG_ROOT "/etc"
#endif

namespace
{
const char kRootDomainName[] = "Qorta Root Domain";
const char kRuntimeVersion[] = "v2.0.50727";
const char kMovingCollector[] = "The scripting runtime's collector moves objects; the engine needs the non-moving build of the runtime.";
const char kDomainConfigFileName[] = "Assembly-CSharp.dll.config";
// The profile folder the runtime loads its core library from under its root.
const char kClassLibraryProfile[] = "mono/4.5";
const char kCoreLibraryName[] = "mscorlib.dll";
// How long the shut-down waits for the root domain's finalizers.
const uint32_t kShutdownFinalizeMilliseconds = 2000;

ScriptingDirectoryList* gAssemblyDirectories = nullptr;
bool gRuntimeRunning = false;
// The runtime cannot start again in a process whose runtime was cleaned up:
// a second start crashes inside the runtime instead of failing.
bool gRuntimeEnded = false;

ScriptingHostInstallation& HostInstallation()
{
    static ScriptingHostInstallation installation{QORTA_MONO_CLASS_LIBRARY, QORTA_MONO_ASSEMBLY_ROOT, QORTA_MONO_CONFIG_ROOT};
    return installation;
}

// The runtime ends the process when it cannot load its core library, so the
// start-up looks where the runtime will look before it asks it to start.
bool CoreLibraryIsReachable(const ScriptingDirectoryList& directories)
{
    for (const EngineString& directory : directories)
        if (IsExistingFile(JoinPath(directory, kCoreLibraryName)))
            return true;
    const ScriptingHostInstallation& host = HostInstallation();
    return IsExistingFile(JoinPath(JoinPath(host.assemblyRoot, kClassLibraryProfile), kCoreLibraryName));
}

// Raises the domain's process-exit event for the handlers scripts added, as
// the runtime's own tear-down would; a handler's exception is logged.
void RaiseProcessExit()
{
    MonoClass* appDomain = mono_class_from_name(mono_get_corlib(), "System", "AppDomain");
    MonoMethod* current = appDomain != nullptr ? mono_class_get_method_from_name(appDomain, "get_CurrentDomain", 0) : nullptr;
    MonoClassField* event = appDomain != nullptr ? mono_class_get_field_from_name(appDomain, "ProcessExit") : nullptr;
    if (current == nullptr || event == nullptr)
        return;
    MonoObject* exception = nullptr;
    MonoObject* domain = mono_runtime_invoke(current, nullptr, nullptr, &exception);
    MonoObject* handlers = nullptr;
    if (domain != nullptr && exception == nullptr)
        mono_field_get_value(domain, event, &handlers);
    if (handlers == nullptr)
        return;
    void* arguments[] = {domain, nullptr};
    mono_runtime_delegate_invoke(handlers, arguments, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, "");
}

mono_bool PlatformAssemblyHook(const char* imageName)
{
    return PlatformAssemblyCallback(imageName) ? 1 : 0;
}
} // namespace

const ScriptingHostInstallation& GetScriptingHostInstallation() { return HostInstallation(); }
void SetScriptingHostInstallation(const ScriptingHostInstallation& installation) { HostInstallation() = installation; }
const ScriptingDirectoryList* ScriptingAssemblyDirectories() { return gAssemblyDirectories; }
bool IsScriptingRuntimeRunning() { return gRuntimeRunning; }

bool InitializeScriptingRuntime(const ScriptingDirectoryList& directories, const EngineString& configDirectory)
{
    if (gRuntimeRunning || gRuntimeEnded || directories.empty())
        return false;

    for (size_t i = 0; i < directories.size(); ++i)
        PrintConsole("Mono path[%d] = '%s'\n", (int)i, directories[i].c_str());
    PrintConsole("Mono config path = '%s'\n", configDirectory.c_str());

    if (!CoreLibraryIsReachable(directories))
        return false;

    if (gAssemblyDirectories == nullptr)
        gAssemblyDirectories = QORTA_NEW(ScriptingDirectoryList, kMemString)();
    const ScriptingHostInstallation& host = HostInstallation();
    mono_set_dirs(host.assemblyRoot.c_str(), host.configRoot.c_str());

    EngineString searchPath;
    for (const EngineString& directory : directories)
    {
        if (!searchPath.empty())
            searchPath += ":";
        searchPath += directory;
    }
    mono_set_assemblies_path(searchPath.c_str());
    *gAssemblyDirectories = directories;

    // The engine calls into the runtime from native frames at any time (the
    // collector from the assembly loader, invocations from engine loops) the way
    // the runtime it was written for allowed: threads are suspended by signal,
    // not cooperatively at safe points that native engine code never reaches.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    mono_config_parse(nullptr);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));

    // The heap walk listens to every collection from the start.
    InstallManagedHeapLivenessListener();
    // A fault outside managed code goes to the handler the process had
    // before the runtime started (the player's, a sanitizer's) instead of the
    // runtime's crash report, which forks and allocates and so hangs when the
    // fault came with the allocator's lock held. Faults in managed code stay
    // the runtime's (null references become exceptions).
    mono_set_signal_chaining(1);
    MonoDomain* domain = mono_jit_init_version(kRootDomainName, kRuntimeVersion);
    if (domain == nullptr)
        return false;
    // The update dispatch keeps raw addresses into managed arrays it does not
    // pin: only a collector that never moves objects may run under it. The
    // non-moving build has one generation; the moving one has a nursery.
    if (mono_gc_max_generation() != 0)
    {
        LogString(kLogModeError, kMovingCollector);
        return false;
    }
    mono_thread_set_main(mono_thread_current());
    // The class library's networking (TLS streams, web requests, proxies)
    // reads the application's configuration on first use and fails when the
    // domain names no configuration file; a file that is not there reads as
    // empty.
    EngineString configFile = configDirectory + "/" + kDomainConfigFileName;
    mono_domain_set_config(domain, configDirectory.c_str(), configFile.c_str());
    // This runtime has no unhandled-exception policy switch: an exception that
    // escapes a managed thread is reported by the runtime itself.

    CallSlot(Registered<ScriptingRuntimeRegistration>().RegisterInternalCalls);
    gRuntimeRunning = true;
    return true;
}

void CleanupScriptingRuntime()
{
    if (!gRuntimeRunning)
        return;
    SetPreLogHook(nullptr);
    mono_runtime_set_shutting_down();
    RaiseProcessExit();
    // The runtime runs the root domain's finalizers and is then left to the
    // process's end rather than torn down: the non-moving build's tear-down
    // (mono_jit_cleanup) stops its finalizer thread and then waits two
    // seconds for that thread to be listed as joinable, which this build never
    // records ("Waiting on threads to park on joinable thread list timed
    // out."). The runtime is stopped once, as the process ends, so nothing is
    // lost but memory the process gives back. Its tear-down also raised the
    // domain's process-exit event, which is raised here instead.
    mono_domain_finalize(mono_get_root_domain(), kShutdownFinalizeMilliseconds);
    // Managed objects still alive now are never finalized: the coroutine
    // records they refer to are let go here, as no delayed-call pass comes
    // any more to take the releases their finalizers queued.
    ReleaseCoroutinesHeldByScripts();
    gRuntimeRunning = false;
    gRuntimeEnded = true;
    QORTA_DELETE(gAssemblyDirectories, kMemString);
    gAssemblyDirectories = nullptr;
}

void CollectAllManagedGarbage()
{
    if (gRuntimeRunning)
        mono_gc_collect(mono_gc_max_generation());
}

bool PlatformAssemblyCallback(const char* assemblyFileName)
{
    EngineString path = assemblyFileName != nullptr ? assemblyFileName : "";
    ConvertBackslashesToSlashes(path);
    EngineString directory = PathWithoutLastComponent(path);

    bool found = false;
    if (gAssemblyDirectories != nullptr)
        for (const EngineString& candidate : *gAssemblyDirectories)
            found = found || candidate == directory;
    if (found)
        PrintConsole("Platform assembly: %s (this message is harmless)\n", assemblyFileName);
    else
        PrintConsole("Non platform assembly: %s (this message is harmless)\n", assemblyFileName);
    return found;
}

void ConfigureRuntimeAssemblyPolicy()
{
    // Security stays off (the core security model is never enabled); the
    // callback only answers when it is.
    mono_security_set_core_clr_platform_callback(PlatformAssemblyHook);
}
