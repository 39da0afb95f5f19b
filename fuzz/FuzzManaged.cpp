/*
 * Feeds fuzz inputs to a reader written in managed code, through an embedded Mono runtime that is
 * started once per process. Starting the harness brings up the runtime, finds the harness class
 * and keeps unmanaged thunks to its methods in one shared struct; writing seeds and running inputs
 * both call through those thunks, so the harness must be started first. A managed exception comes
 * back through a thunk's last argument, and any failure ends in an abort with the earlier SIGABRT
 * handler back in place.
 */
#include "fuzz/FuzzManaged.h"

#include "fuzz/FuzzProcess.h"
#include "runtime/bindings/InstallEngineRegistrations.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A target that links this file hosts scripts: the script manager is one of its classes.
void RegisterFuzzTargetClasses()
{
    // This definition replaces the weak empty one in fuzz/FuzzProcess.cpp. It runs during process
    // start, before RegisterAllClasses, so the class is known by the time StartManagedFuzzRuntime
    // creates the manager by its ID.
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
// A Mono unmanaged thunk takes the method's own parameters and then a slot for the exception,
// which is stored there instead of unwinding through the native caller.
typedef int32_t (*CountThunk)(MonoException** exception);
typedef int32_t (*ReadThunk)(MonoArray* bytes, MonoException** exception);
typedef MonoArray* (*SeedThunk)(int32_t index, MonoException** exception);

struct Harness
{
    bool started = false;
    ReadThunk read = nullptr;
    CountThunk seedCount = nullptr;
    SeedThunk seed = nullptr;
};

Harness gHarness;

// libFuzzer keeps the input of a crash from its SIGABRT handler. The runtime
// installs a handler of its own as it starts, which reports a native crash
// and ends the process without chaining, so the input of a fault would be
// lost: the handler from before the runtime's start is put back once it runs.
struct sigaction gAbortBeforeRuntime;
// Stays false until a handler has been read successfully, so a restore before that changes
// nothing.
bool gAbortKept = false;

void KeepAbortHandler() { gAbortKept = sigaction(SIGABRT, nullptr, &gAbortBeforeRuntime) == 0; }

void RestoreAbortHandler()
{
    if (gAbortKept)
        sigaction(SIGABRT, &gAbortBeforeRuntime, nullptr);
}

// Also called before the runtime is up, hence the null exception, which prints the reason alone.
// The handler is put back just before abort() so that the signal reaches the one that keeps the
// input.
[[noreturn]] void Fault(const char* what, MonoException* exception)
{
    ScriptExceptionInfo info;
    if (exception != nullptr)
        ExtractScriptExceptionInfo(reinterpret_cast<MonoObject*>(exception), info);
    fprintf(stderr, "managed reader fault: %s %s\n", what, info.message.c_str());
    RestoreAbortHandler();
    abort();
}

// The argument count is part of the lookup: Read is found only with one parameter. A missing
// method ends the process here, so callers need no check of their own.
void* Thunk(MonoClass* klass, const char* name, int arguments)
{
    ScriptingMethod method = ScriptClassFindMethodByName(klass, name, arguments);
    if (method.IsNull())
        Fault("missing managed body", nullptr);
    return mono_method_get_unmanaged_thunk(method.method);
}
} // namespace

MonoManager& StartManagedFuzzRuntime(const char* dataFolder, const char* assembly)
{
    static MonoManager* manager = nullptr;
    // Later calls ignore their arguments: the first folder and assembly stay for the life of the
    // process.
    if (manager != nullptr)
        return *manager;

    EngineString data = dataFolder;
    EngineString managed = data + "/Managed";
    // Takes the place of the scratch folder that the process start set as base directory.
    SetBaseDirectory(data);
    InstallEngineRegistrations();
    // Must come before the runtime starts, or the handler saved would be the runtime's own.
    KeepAbortHandler();
    if (!InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed))
        Fault("the managed runtime did not start", nullptr);
    RestoreAbortHandler();
    manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    // Without an assembly of its own a target runs over the engine's alone.
    if (assembly != nullptr && assembly[0] != '\0')
        manager->SetAssemblyNames({"QortaEngine.dll", "", assembly});
    else
        manager->SetAssemblyNames({"QortaEngine.dll", ""});
    if (manager->ReloadAssembly() != kReloadSucceeded)
        Fault("the target's assemblies did not load", nullptr);
    // Put back a second time, in case loading the assemblies changed the handler again.
    RestoreAbortHandler();
    return *manager;
}

void StartManagedFuzzHarness(const char* dataFolder, const char* assembly, const char* harnessClass)
{
    if (gHarness.started)
        return;
    // Can be set before the work is done, since every failure below ends the process and no
    // half-started harness is left behind.
    gHarness.started = true;

    MonoClass* klass = StartManagedFuzzRuntime(dataFolder, assembly).FindClass(assembly, "Fuzz", harnessClass);
    if (klass == nullptr)
        Fault("the harness class is missing", nullptr);
    gHarness.read = reinterpret_cast<ReadThunk>(Thunk(klass, "Read", 1));
    gHarness.seedCount = reinterpret_cast<CountThunk>(Thunk(klass, "SeedCount", 0));
    gHarness.seed = reinterpret_cast<SeedThunk>(Thunk(klass, "Seed", 1));
    MonoException* exception = nullptr;
    // Prepare must return exactly 1 and throw nothing. It is called this once, so its thunk is not
    // kept.
    if (reinterpret_cast<CountThunk>(Thunk(klass, "Prepare", 0))(&exception) != 1 || exception != nullptr)
        Fault("the harness was not prepared", exception);
}

void WriteManagedFuzzSeeds(const char* prefix)
{
    MonoException* exception = nullptr;
    int32_t count = gHarness.seedCount(&exception);
    if (exception != nullptr)
        Fault("the seeds were not written", exception);
    // One exception slot serves the whole loop: a set one ends the process, so it is still null at
    // each call. A count of 0 writes no seeds.
    for (int32_t i = 0; i < count; ++i)
    {
        MonoArray* bytes = gHarness.seed(i, &exception);
        if (exception != nullptr || bytes == nullptr)
            Fault("a seed was not written", exception);
        // Copied by length, so zero bytes inside a seed survive. With the prefix "a", the third
        // seed is stored as "a2".
        std::string seed(mono_array_addr(bytes, char, 0), mono_array_length(bytes));
        FuzzSeeds::Add(prefix + std::to_string(i), seed);
    }
}

void RunManagedFuzzInput(const uint8_t* data, size_t size)
{
    // An empty input still reaches Read as an array of length 0, not as null; only the copy is
    // skipped.
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), size);
    if (size > 0)
        memcpy(mono_array_addr(bytes, char, 0), data, size);
    MonoException* exception = nullptr;
    // The returned number is ignored; only an exception counts as a fault.
    gHarness.read(bytes, &exception);
    if (exception != nullptr)
        Fault("an error outside the reader's own:", exception);
}
