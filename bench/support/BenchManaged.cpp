// The shared managed set-up of the scripting benchmarks.
#include "bench/support/BenchManaged.h"

#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/bindings/InstallEngineRegistrations.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/TextAsset.h"

#include <string>

bool StartBenchScriptingRuntime()
{
    return StartBenchScriptingRuntimeOver(BenchFixtureDataFolder());
}

bool StartBenchScriptingRuntimeOver(const std::string& data)
{
    EngineString managed = (data + "/Managed").c_str();
    SetBaseDirectory(data);
    InstallEngineRegistrations();
    return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
}

void StartBenchPlayerEngine()
{
    Object::InitializeRegistry();
    // Registered ahead of InitializeEngine, so that the script manager's class is among those it
    // sets up.
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    InitializeEngine();
    PostInitializeAllClasses();
    BuildMessageHandlerTable();
    InstallGlobalManager<TagManager>(kClassTagManager, kTagManagerSlot);
    TagManager::CreateTables();
    TagManager::RegisterDefaultTagsAndLayers();
}

// Relies on the caller having initialized the registry and added its own class callbacks, since
// neither happens here.
void FinishBenchClassRegistration()
{
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    CreateMessageHandlerTable();
    RegisterAllClasses();
    InitializeAllClasses();
    BuildMessageHandlerTable();
}

// The runtime starts before the manager is made, so a missing runtime ends the load early with
// null. The class must be named Fixture; only its assembly and namespace vary.
MonoClass* LoadBenchGameFixture(const char* folder, const char* assembly, const char* nameSpace)
{
    if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside(folder)))
        return nullptr;
    auto* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    // The empty name occupies index 1, leaving the game assembly at 2 and the fixture's at 3;
    // LoadBenchFixtureAssembly has its fixture at 2.
    manager->SetAssemblyNames({"QortaEngine.dll", "", "Assembly-CSharp.dll", assembly});
    manager->ReloadAssembly();
    return manager->FindClass(assembly, nameSpace, "Fixture");
}

MonoClass* BenchFixtureOrSkip(benchmark::State& state, MonoClass* fixture, const char* missing)
{
    // SkipWithError marks the state but does not leave the calling function, so the null result is
    // the caller's cue to return.
    if (fixture == nullptr)
        state.SkipWithError(missing);
    return fixture;
}

// Starts no runtime, unlike LoadBenchGameFixture: the caller does that first, and registers the
// manager's class.
MonoManager* LoadBenchFixtureAssembly(const char* assembly)
{
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    manager->SetAssemblyNames({"QortaEngine.dll", "", assembly});
    manager->ReloadAssembly();
    return manager;
}

void RegisterScriptComponentClasses()
{
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterClassCallbacks(kClassTextAsset, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClass_MonoBehaviour();
    RegisterAllClasses();
    InitializeAllClasses();
    BuildComponentRequirementTable();
}

// Stops at registration: unlike RegisterScriptComponentClasses, it initializes no classes. The
// calling thread becomes the main one.
void RegisterScriptManagerClassOnly()
{
    SetCurrentThreadAsMain();
    StartupAttachAllocatorRouter();
    Object::InitializeRegistry();
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
}

std::string BenchDataFolderBeside(const char* folder)
{
    const std::string fixtures = BenchFixtureDataFolder();
    // Cuts at the last "/fixtures/", so an earlier folder of that name in the path is kept. For
    // example, "/b/fixtures/Data" with folder "gui" is cut to "/b" and gives "/b/gui/Data".
    return fixtures.substr(0, fixtures.rfind("/fixtures/")) + "/" + folder + "/Data";
}

MonoMethod* BenchFixtureMethod(MonoClass* fixture, const char* name, int arguments)
{
    return mono_class_get_method_from_name(fixture, name, arguments);
}

int CallBenchInt(MonoMethod* method, int argument)
{
    if (method == nullptr)
        return -1;
    // Mono takes value-type arguments by address, so the array holds a pointer to the local int.
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    // A managed exception arrives through the out parameter and is turned into -1, so a method
    // that itself returns -1 looks the same as a failed call.
    if (exception != nullptr || result == nullptr)
        return -1;
    // The result is read as an int without a type check, so the method must return one.
    return *static_cast<int*>(mono_object_unbox(result));
}
