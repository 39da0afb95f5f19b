// The engine's own Mono host for managed tests: starts the engine as the
// player does (classes, message table, global managers, the time manager on
// the tests' clock, a null graphics device so that frames run), registers the
// test internal calls, loads the test assembly as a script assembly (after
// the game's, when it is in the Managed folder) and hands it to NUnit's own
// runner (ManagedTestRunner.cs) in this domain, which prints the results and
// "N passed, N failed". The engine's console is held while the tests run and
// printed for the tests that fail (HeldConsole.h). The exit status is the
// runner's: 0 only when every test passed and at least one ran.
// Usage: qorta_managed_test_host <Managed folder> <test assembly file name>
//        [--class-library <folder>]
#include "managed/host/HeldConsole.h"
#include "managed/host/TestInternalCalls.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/bindings/InstallEngineRegistrations.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
const char* const kRunnerAssembly = "QortaTestRunner.dll";
const char* const kRunnerNamespace = "QortaEngine.Testing";
const char* const kRunnerClass = "ManagedTestRunner";
const char* const kGameAssembly = "Assembly-CSharp.dll";

int Fail(const char* reason)
{
    printf("0 passed, 1 failed (%s)\n", reason);
    fflush(stdout);
    return 1;
}

// The device's folders (preferences, saves, caches, documents) of this run
// alone, removed at its end: suites run side by side, and in other checkouts,
// would otherwise share the user's one container and read, replace or delete
// each other's saves. Children the tests start inherit it; a root the caller
// names is used as given and kept.
class RunDeviceRoot
{
public:
    RunDeviceRoot()
    {
        const char* chosen = getenv(DeviceContainer::kRootEnvironmentVariable);
        if (chosen != nullptr && *chosen != '\0')
        {
            m_Usable = true;
            return;
        }
        const char* temporary = getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/qorta-managed-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_Made = pattern;
        m_Usable = setenv(DeviceContainer::kRootEnvironmentVariable, m_Made.c_str(), 1) == 0;
    }
    ~RunDeviceRoot()
    {
        std::error_code ignored;
        if (!m_Made.empty())
            std::filesystem::remove_all(m_Made, ignored);
    }
    RunDeviceRoot(const RunDeviceRoot&) = delete;
    RunDeviceRoot& operator=(const RunDeviceRoot&) = delete;

    bool Usable() const { return m_Usable; }

private:
    std::string m_Made;
    bool m_Usable = false;
};

// The script assemblies as the player lists them, then the test assembly:
// the game's own assembly comes first when the tests reference it, because
// the script-field serializer stores records only of classes from the
// manager's assemblies; left out, a game record would be dropped by every
// clone and load in the tests while the player keeps it.
std::vector<EngineString> ScriptAssemblyNames(const EngineString& managedFolder, const char* testAssembly)
{
    std::vector<EngineString> names = {"QortaEngine.dll", ""};
    if (strcmp(testAssembly, kGameAssembly) != 0 && IsExistingFile(managedFolder + "/" + kGameAssembly))
        names.push_back(kGameAssembly);
    names.push_back(testAssembly);
    return names;
}

int RunTestsWith(MonoManager* manager, const EngineString& managedFolder, const char* testAssembly)
{
    size_t slash = managedFolder.rfind('/');
    SetBaseDirectory(slash == EngineString::npos ? EngineString(".") : managedFolder.substr(0, slash));
    const std::vector<EngineString> names = ScriptAssemblyNames(managedFolder, testAssembly);
    const int testIndex = (int)names.size() - 1;
    manager->SetAssemblyNames(names);
    if (manager->ReloadAssembly() != kReloadSucceeded || manager->GetImage(testIndex) == nullptr)
        return Fail("the test assembly did not load");

    EngineString runnerPath = managedFolder + "/" + kRunnerAssembly;
    MonoAssembly* runner = mono_domain_assembly_open(mono_domain_get(), runnerPath.c_str());
    MonoClass* runnerClass = runner != nullptr ? ScriptClassFromName(mono_assembly_get_image(runner), kRunnerNamespace, kRunnerClass) : nullptr;
    if (runnerClass == nullptr)
        return Fail("the NUnit runner assembly did not load");

    // NUnit finds the assembly the manager loaded by its path: one copy, whose
    // internal calls resolve to the ones registered at start-up.
    ScriptingInvocation call(runnerClass, "Run");
    call.arguments.PushString(MakeAbsolutePath(manager->AssemblyPath(testIndex)).c_str());
    call.logExceptions = 0;
    // The runner writes to the standard output's descriptor itself.
    fflush(stdout);
    MonoObject* exception = nullptr;
    MonoObject* result = call.Call(&exception);
    fflush(stdout);
    if (exception != nullptr || result == nullptr)
    {
        ScriptExceptionInfo info;
        if (exception != nullptr)
            ExtractScriptExceptionInfo(exception, info);
        printf("%s\n", info.message.c_str());
        return Fail("the NUnit runner threw");
    }
    return *static_cast<int32_t*>(ScriptObjectUnbox(result));
}

GameManager* CreateManager(ClassID classID, int slot)
{
    GameManager* manager = static_cast<GameManager*>(Object::CreateByClassID(classID, 0, kMemBaseObject, 0));
    SetGlobalManagerSlot(slot, manager);
    return manager;
}

// The engine as the player brings it up before the first scene, minus the
// Data folder: every class, the message table, the frame's global managers
// with default settings, and a device that accepts every frame.
void StartEngine()
{
    Object::InitializeRegistry();
    // The player's script manager comes from its Data folder; here the host makes it.
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    InitializeEngine();
    PostInitializeAllClasses();
    BuildMessageHandlerTable();
    SetTimeManagerClock(TestClockSeconds);
    // A player always has its persistent manager (over its Data folder): the
    // loads, web caches and bundles that tests reach read through it.
    PathNamePersistentManager::Create();
    CreateManager(kClassTagManager, kTagManagerSlot);
    // The player reads its tags with the stored manager; the host names the built-in ones.
    TagManager::CreateTables();
    TagManager::RegisterDefaultTagsAndLayers();
    // The user tags a built Data folder stores, as the player reads them.
    for (size_t i = 0; i < sizeof(kDataFolderUserTags) / sizeof(kDataFolderUserTags[0]); ++i)
        TagManager::RegisterTag(uint32_t(kFirstUserTag + i), kDataFolderUserTags[i]);
    CreateManager(kClassInputManager, kInputManagerSlot);
    CreateManager(kClassTimeManager, kTimeManagerSlot);
    // A running player is past its clock's first frames (the first adds no
    // time, the second a nominal step, and only the third reads the clock):
    // tests start after them, so what a test's frames add never depends on
    // whether another test ran frames before it.
    for (int frame = 0; frame < 3; ++frame)
        TimeManagerInstance()->Update();
    CreateManager(kClassDelayedCallManager, kDelayedCallManagerSlot);
    CreateManager(kClassPhysicsManager, kPhysicsManagerSlot)->AwakeAfterLoad(0);
    CreateManager(kClassNetworkManager, kNetworkManagerSlot)->AwakeAfterLoad(0);
    SetCurrentGfxDevice(NewRecordingTestDevice());
}

// The manager goes before the runtime, so that the exit status is the run's
// alone: the leak checker of sanitized builds fails a process that keeps it.
int RunTests(const EngineString& managedFolder, const char* testAssembly)
{
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    int result = RunTestsWith(manager, managedFolder, testAssembly);
    // A level load of the tests leaves the loading thread attached to the
    // runtime; it ends first, as at the player's quit.
    StopPreloadManager();
    DestroyObjectNoChecks(manager);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s <Managed folder> <test assembly> [--class-library <folder>]\n", argv[0]);
        return 2;
    }
    RunDeviceRoot deviceRoot;
    if (!deviceRoot.Usable())
        return Fail("no device folder of the run's own");
    SetCurrentThreadAsMain();
    StartupAttachAllocatorRouter();
    RunStartupHooks();
    InstallEngineRegistrations();

    ScriptingHostInstallation installation = GetScriptingHostInstallation();
    if (argc >= 5 && strcmp(argv[3], "--class-library") == 0)
        installation.classLibraryDirectory = installation.assemblyRoot = argv[4];
    SetScriptingHostInstallation(installation);

    StartEngine();

    EngineString managedFolder = argv[1];
    if (!InitializeScriptingRuntime({managedFolder, installation.classLibraryDirectory}, managedFolder))
    {
        printf("mono intialization failed\n");
        fflush(stdout);
        return 1;
    }
    // After the engine's own calls; bound on first use, so before any test runs.
    RegisterTestInternalCalls();
    HoldConsoleOutput();
    int result = RunTests(managedFolder, argv[2]);
    ReleaseHeldConsole();
    CleanupScriptingRuntime();
    return result;
}
