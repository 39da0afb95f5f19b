// Engine start-up from a Data folder, the first scene, quit and the
// destruction of every object at the end of the run.
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/core/utility/Registration.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/device/PlayerPrefs.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/shaders/Shader.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/CoreClassList.h"
#include "runtime/player/CursorState.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/player/LevelLoading.h"
#include "runtime/player/GenericSlowGarbageCollector.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/serialize/GlobalManagerLoading.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/settings/PlayerSettings.h"

#include <vector>

namespace
{
const char kMainDataFileName[] = "mainData";
const char kFirstSharedAssetsFileName[] = "sharedassets0.assets";
// The build of this engine; printed after the version at graphics start-up.
const char kEngineVersionText[] = "4.6.3f1 (d4c1e07a2b35)";
// The builtin resource files and where they live in the bundle.
const char kBundleDefaultResourcesPath[] = "Data/qorta default resources";
const char kBuiltinExtraPath[] = "Resources/qorta_builtin_extra";
const float kLoadingPollSeconds = 0.02f;

bool gGraphicsInitialized = false;

void ReplaceLevelFromLoad(const char* levelPath, LoadedObjectQueues& queues, int levelIndex)
{
    ReplaceLevel(levelIndex, levelPath, queues);
}

bool IsStoredInFile(Object& object) { return (object.GetFlags() & Object::kPersistentBit) != 0; }
bool IsKeptOnLoad(Object& object) { return (object.GetFlags() & kKeepOnLoadFlag) != 0; }

std::vector<int> AllLiveObjectIDs()
{
    std::vector<int> instanceIDs;
    Object::FindAllDerivedObjects(kClassObject, &instanceIDs, 0);
    return instanceIDs;
}

// One destroy pass over a fresh list of every live object; each ID is looked
// up again, since destroying one object may take others with it.
template<class Predicate, class Action>
void ForEachLiveObject(Predicate predicate, Action action)
{
    for (int instanceID : AllLiveObjectIDs())
        if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
            if (predicate(*object))
                action(object);
}
} // namespace

const char* EngineVersionText() { return kEngineVersionText; }
bool IsEngineGraphicsInitialized() { return gGraphicsInitialized; }

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& bundlePath)
{
    if (!IsExistingFile(JoinPath(dataFolder, kMainDataFileName)))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    PathNamePersistentManager::Create();
    SetBaseDirectory(dataFolder);
    PersistentManager& persistent = PersistentManagerInstance();
    persistent.SetPathRemap(ToLowerAsciiCopy(kDefaultResourcesPath), JoinPath(bundlePath, kBundleDefaultResourcesPath));
    persistent.SetPathRemap(ToLowerAsciiCopy(kBuiltinExtraPath), MakeAbsolutePath(kBuiltinExtraPath));

    InitializeEngine();

    EngineString error;
    PreloadGlobalManagers(error, kMainDataFileName);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool InitializeEngine()
{
    SetCurrentThreadAsMain();
    ResetPlayerState();
    ObjectDestroyStartupHook(nullptr);
    Object::InitializeRegistry();
    RegisterCoreClassCallbacks();
    // The scripting manager's class comes with the running scripting runtime:
    // only then is the manager stored in the first data file loaded (and its
    // assemblies with it).
    if (IsScriptingRuntimeRunning())
        RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    CreateMessageHandlerTable();
    GlobalManagerTable::SetupClassIDs();
    CallSlot(Registered<TempRenderTexturePoolSlots>().Create);
    CreatePlatformScreenManager();
    // Before any texture loads: decoded images and mip chains go through it.
    RegisterImageBlitter();
    CallSlot(Registered<GUISlots>().CreateDispatcher);
    InitializeAllClasses();
    InstallPlayerStartupSlots();
    return true;
}

void InstallPlayerStartupSlots()
{
    PlayerStartupSlots& startup = Registered<PlayerStartupSlots>();
    startup.ReplaceLevel = ReplaceLevelFromLoad;
    startup.PostLoadStep = AfterReplacementLevelLoaded;
    Registered<RenderPluginSlots>().InvokeRenderPluginEvents = DispatchNativeRenderPluginEvent;
    Registered<UnloadUnusedAssetsSlots>().UnloadUnusedAssets = UnloadUnusedAssets;
    InstallCursorStateSlots();
    Registered<MonoBehaviourSlots>().BuiltinScriptNamed = BuiltinScriptNamed;
    Registered<MonoBehaviourSlots>().RunsBuiltinTerrainScript = RunsBuiltinTerrainScript;
    ParticleSlots& particles = Registered<ParticleSlots>();
    particles.ParticleSystemUpdateAll = ParticleSystem::UpdateAll;
    particles.ParticleSystemFinishUpdateAll = ParticleSystem::FinishUpdateAll;
    particles.ParticleSystemWaitForUpdateJobs = ParticleSystem::WaitForUpdateJobs;
    particles.ParticleEmitterUpdateAll = ParticleEmitter::UpdateAll;
}

bool PlayerInitEngineGraphics()
{
    InitializeEngineGraphics();
    CallSlot(Registered<HardwareStatsSlots>().StartReport);
    EngineString error;
    PlayerLoadGlobalManagers(error, kMainDataFileName);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // The scripting manager loaded its assemblies as it woke: a game whose
    // code failed to load (or the engine's) does not run, as one without its
    // settings does not. A listed script assembly that is absent is only
    // left out.
    if (MonoManager* scripts = MonoManagerPointer(); scripts != nullptr && scripts->AnyAssemblyFailed())
        return false;
    CallSlot(Registered<GUISlots>().SetDefaultFont);
    return true;
}

bool InitializeEngineGraphics()
{
    if (gGraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", kEngineVersionText);
    CreateJobScheduler();
    Tintwork::InitializeModule();
    PostInitializeAllClasses();
    BuildMessageHandlerTable();
    InitializeBuiltinResources();
    CallSlot(Registered<ShaderSlots>().LoadErrorShader);
    gGraphicsInitialized = true;
    EventHookList::Invoke(EngineEventHooksInstance().lists[kHookGraphicsInitialized]);
    return true;
}

void PlayerLoadFirstScene()
{
    LoadedObjectQueues queues;
    queues.Init(kMemSerialization);
    CollectLevelManagers(queues);

    ResetLoadedLevelState(0);
    PreloadLevelOperation* operation = PreloadLevelOperation::Create(
        kMainDataFileName, kFirstSharedAssetsFileName, 0, PreloadLevelOperation::kLoadMainData, true);
    PreloadManagerInstance().WaitUntilIdle();
    operation->DropReference();
    if (TimeManager* time = TimeManagerInstance())
        time->ResetState();
    queues.ClearAll();
}

void ApplyStartupScreenOrientation()
{
    PlayerSettings* settings = PlayerSettingsPointer();
    ScreenManager* screen = ScreenManagerPointer();
    if (settings == nullptr || screen == nullptr)
        return;
    bool allowed[4];
    for (int orientation = 0; orientation < 4; ++orientation)
        allowed[orientation] = settings->GetAutoRotationAllowed(orientation);
    screen->InitOrientationRequests(allowed);
    const int kAutoRotationIndex = 4;
    if (settings->m_DefaultScreenOrientation == kAutoRotationIndex)
        screen->RequestOrientation(kAutoRotation);
    else
        screen->ApplyDefaultOrientationSetting(settings->m_DefaultScreenOrientation);
}

bool PlayerRequestQuit(bool force)
{
    if (!HasGlobalManager(kPlayerSettingsSlot))
        return true;
    InputManager* input = InputManagerInstance();
    if (input != nullptr)
        input->SetShouldQuit(true);
    MessageData data;
    SendMessageToEveryActiveGameObject(kOnApplicationQuit, data);
    // A script's CancelQuit clears the flag from the message above.
    if (!force && (input == nullptr || !input->GetShouldQuit()))
        return false;

    if (IAudio* audio = IAudioInstance())
        audio->StopVideoTextures();
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        if (GameManager* manager = GlobalManagerAt(slot))
            manager->QuitHook(0);
    if (ScreenManager* screen = ScreenManagerPointer())
        screen->SetAllowCursorLock(false);
    StopPreloadManager();
    return true;
}

bool PlayerQuit(bool fullCleanup, bool force)
{
    // Directly, without the pause message: nothing is to run while quitting.
    SetPlayerPauseQuietly(kPlayerPaused);
    if (!PlayerRequestQuit(force))
    {
        SetPlayerPauseQuietly(kPlayerRunning);
        return false;
    }
    PreloadManager::DestroyInstance();
    PlayerPrefs::Save();
    CallSlot(Registered<InputStartupSlots>().ShutdownInput);
    if (fullCleanup)
    {
        CleanupEngine();
        CleanupScriptingRuntime();
    }
    PersistentManager::DestroyGlobal();
    CallSlot(Registered<HardwareStatsSlots>().ReleaseReport);
    return true;
}

void CleanupEngine()
{
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().WaitForGpuIdle();
    CallSlot(Registered<GUISlots>().ClearCachedTextMeshes);
    DestroyAllObjectsAtQuit();
    DestroyMessageIdentifierList();
    CleanupAllClasses();
    // The built-in error form belongs to no shader object: it goes here, while
    // the device that made its programs is still there, with the global sheet.
    ShutdownShaders();
    CallSlot(Registered<TempRenderTexturePoolSlots>().Destroy);
    CallSlot(Registered<GUISlots>().DestroyDispatcher);
    DestroyJobScheduler();
    CallSlot(Registered<CursorManagerSlots>().Destroy);
    DestroyScreenManager();
    ClearLogListeners();
    // The pause state stays as the quit left it (paused): a frame that the
    // shell still runs after clean-up must find nothing to run. A new start
    // in the same process resets it.
    ResetLoadedLevelState(-1);
    Registered<PlayerStartupSlots>() = {};
    Registered<RenderPluginSlots>() = {};
    Registered<UnloadUnusedAssetsSlots>() = {};
    Registered<ParticleSlots>() = {};
    Registered<MonoBehaviourSlots>().BuiltinScriptNamed = nullptr;
    Registered<MonoBehaviourSlots>().RunsBuiltinTerrainScript = nullptr;
    gGraphicsInitialized = false;
}

void DestroyAllObjectsAtQuit()
{
    auto sceneObjectNotKept = [](Object& object) {
        return !IsStoredInFile(object) && object.IsDerivedFrom(kClassGameObject) && !IsKeptOnLoad(object);
    };
    auto sceneObject = [](Object& object) { return !IsStoredInFile(object) && object.IsDerivedFrom(kClassGameObject); };
    auto destroyWithChecks = [](Object* object) { DestroyObjectWithChecks(object, 0); };
    ForEachLiveObject(sceneObjectNotKept, destroyWithChecks);
    ForEachLiveObject(sceneObject, destroyWithChecks);

    LockObjectMap();
    CallSlot(Registered<GUISlots>().ClearCachedTextMeshes);
    CallSlot(Registered<TempRenderTexturePoolSlots>().ReleaseAll);
    CallSlot(Registered<ShaderSlots>().ClearGlobalCache);

    auto deleteLocked = [](Object* object) { Object::DeleteObjectCallerLocked(object); };
    ForEachLiveObject([](Object& object) { return !object.IsDerivedFrom(kClassGameManager) && !IsKeptOnLoad(object); },
                      deleteLocked);
    ForEachLiveObject([](Object& object) { return !object.IsDerivedFrom(kClassGameManager); }, deleteLocked);
    // Slot 0 (the player settings) is still read while the rest goes.
    PersistentManager* persistent = PersistentManagerPointer();
    for (int slot = kGlobalManagerSlotCount - 1; slot >= 1; --slot)
    {
        GameManager* manager = GlobalManagerAt(slot);
        if (manager == nullptr)
            continue;
        if (persistent != nullptr)
            persistent->DetachObjectFromFile(manager->GetInstanceID(), 0);
        Object::DeleteObjectCallerLocked(manager);
        SetGlobalManagerSlot(slot, nullptr);
    }
    ForEachLiveObject([](Object&) { return true; }, deleteLocked);
    SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
    CallSlot(Registered<ShaderSlots>().ResetMaterialPropertySheets);

    CallSlot(Registered<ScreenshotSlots>().WaitForScreenshotWriter);
    UnlockObjectMap();
    ObjectDestroyCleanupHook();
}

void DispatchNativeRenderPluginEvent(int eventID)
{
    // No plug-in registers render callbacks on this platform: the registry
    // stays empty, and only a device makes the call meaningful.
    (void)eventID;
}

void SleepBetweenLoadingPolls() { Thread::SleepSeconds((double)kLoadingPollSeconds); }
