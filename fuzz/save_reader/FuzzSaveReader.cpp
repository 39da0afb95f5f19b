// The save-game reader on outside bytes, in the embedded managed runtime: the
// input is handed to ReadAll and GetTags (SaveReaderFuzz.cs). A failure other
// than the save format's own errors reaches here as a managed exception and
// is reported by aborting. Game objects the reads make (stored transforms) are
// destroyed after each input.
//
// Seeds: saves the writer makes, plain and encrypted both ways, with values,
// collections, transforms and an older header form.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/gameobject/GameObject.h"
#include "runtime/core/gameobject/Transform.h"
#include "runtime/core/object/ClassRegistry.h"
#include "runtime/core/tags/TagManager.h"
#include "runtime/player/DestroyRules.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// This target hosts scripts: the script manager is one of its classes.
void RegisterFuzzTargetClasses()
{
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
const char kAssembly[] = "SaveReaderFuzz.dll";

typedef int32_t (*CountThunk)(MonoException** exception);
typedef int32_t (*ReadThunk)(MonoArray* bytes, MonoException** exception);
typedef MonoArray* (*SeedThunk)(int32_t index, MonoException** exception);

struct Harness
{
    ReadThunk read = nullptr;
    CountThunk seedCount = nullptr;
    SeedThunk seed = nullptr;
};

[[noreturn]] void Fault(const char* what, MonoException* exception)
{
    ScriptExceptionInfo info;
    if (exception != nullptr)
        ExtractScriptExceptionInfo(reinterpret_cast<MonoObject*>(exception), info);
    fprintf(stderr, "save reader fault: %s %s\n", what, info.message.c_str());
    abort();
}

void* Thunk(MonoClass* klass, const char* name, int arguments)
{
    ScriptingMethod method = ScriptClassFindMethodByName(klass, name, arguments);
    if (method.IsNull())
        Fault("missing managed body", nullptr);
    return mono_method_get_unmanaged_thunk(method.method);
}

const Harness& TheHarness()
{
    static Harness harness;
    static bool started = false;
    if (started)
        return harness;
    started = true;

    // Stored transforms carry the built-in tag names.
    TagManager::RegisterDefaultTagsAndLayers();
    EngineString data = QORTA_SAVE_FUZZ_DATA;
    EngineString managed = data + "/Managed";
    SetBaseDirectory(data);
    if (!InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed))
        Fault("the managed runtime did not start", nullptr);
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    manager->SetAssemblyNames({"QortaEngine.dll", "", kAssembly});
    if (manager->ReloadAssembly() != kReloadSucceeded)
        Fault("the save assemblies did not load", nullptr);
    MonoClass* klass = manager->FindClass(kAssembly, "Fuzz", "SaveReaderFuzz");
    if (klass == nullptr)
        Fault("the harness class is missing", nullptr);
    harness.read = reinterpret_cast<ReadThunk>(Thunk(klass, "Read", 1));
    harness.seedCount = reinterpret_cast<CountThunk>(Thunk(klass, "SeedCount", 0));
    harness.seed = reinterpret_cast<SeedThunk>(Thunk(klass, "Seed", 1));
    MonoException* exception = nullptr;
    if (reinterpret_cast<CountThunk>(Thunk(klass, "Prepare", 0))(&exception) != 1 || exception != nullptr)
        Fault("the handlers were not registered", exception);
    return harness;
}

// Only the game objects the reads made: the script manager stays.
void DestroyGameObjects()
{
    std::vector<int> gameObjects;
    Object::FindAllDerivedObjects(kClassGameObject, &gameObjects, 0);
    for (int instanceID : gameObjects)
    {
        Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->FindTransformComponent();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyGameObjectHierarchy(*gameObject);
    }
}
} // namespace

void WriteFuzzSeeds()
{
    const Harness& harness = TheHarness();
    MonoException* exception = nullptr;
    int32_t count = harness.seedCount(&exception);
    if (exception != nullptr)
        Fault("the seeds were not written", exception);
    for (int32_t i = 0; i < count; ++i)
    {
        MonoArray* bytes = harness.seed(i, &exception);
        if (exception != nullptr || bytes == nullptr)
            Fault("a seed was not written", exception);
        std::string seed(mono_array_addr(bytes, char, 0), mono_array_length(bytes));
        FuzzSeeds::Add("save" + std::to_string(i), seed);
    }
    DestroyGameObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Harness& harness = TheHarness();
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), size);
    if (size > 0)
        memcpy(mono_array_addr(bytes, char, 0), data, size);
    MonoException* exception = nullptr;
    harness.read(bytes, &exception);
    if (exception != nullptr)
        Fault("an error outside the save format's own:", exception);
    DestroyGameObjects();
    return 0;
}
