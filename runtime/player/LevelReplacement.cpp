// The loaded level: its index and name, the keep list of objects that survive
// a scene change, the replacement of the current scene when a new one is
// activated, and the file names of a level.
#include "runtime/core/utility/Registration.h"
#include "runtime/player/PlayerStartup.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/player/LevelLoading.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scene/transfer/IDCollectorFunctor.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace
{
const char kBundleLevelPrefix[] = "BuildPlayer-";
const char kBundleSharedAssetsSuffix[] = ".sharedAssets";
const char kSharedAssetsFormat[] = "sharedassets%d.assets";
const char kLevelNotInBuildFormat[] =
    "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
    "To add a level to the build settings use the menu File->Build Settings...";
const int kDelayedCallLevelLoadedMode = 16;
const int kPhysicsAwakeMode = 0;
const int kReleaseUnusedAge = 0;

// An index of -1 means that no level from the build list is loaded; isBundleScene then tells a
// bundle scene from no level at all.
struct LoadedLevelState
{
    int index = -1;
    // Holds the same IDs as keptIDs, so every insertion, removal and clear must change both.
    DynamicArray<int> keepList{kMemFile};
    // The list's IDs, so that asking to keep an object again is one lookup
    // however long the list has grown.
    std::unordered_set<int, std::hash<int>, std::equal_to<int>, StlAllocator<int, kMemFile>> keptIDs;
    bool isBundleScene = false;
    EngineString loadedName;
    // Set by ResolveLevelFiles when it finds a bundle level and moved to loadedName by
    // ReplaceLevel, so the reported name doesn't change until the scene does.
    EngineString pendingBundleName;
};

LoadedLevelState& LevelState()
{
    static LoadedLevelState state;
    return state;
}

// The keep-on-load bit lies in the hide-flags field of the object's flags.
// Only this object's own field: a game object's override would copy all of its
// hide flags onto its components, each of which is marked on its own anyway.
void SetKeepOnLoad(Object& object, bool keep)
{
    // The flag is a bit of the whole flags word, while GetHideFlags returns only the field, so it
    // is shifted down to the field's own numbering. The other hide flags are carried over
    // unchanged.
    const int keepHideFlag = (int)(kKeepOnLoadFlag >> Object::kHideFlagsShift);
    int hideFlags = object.GetHideFlags();
    object.Object::ApplyHideFlags(keep ? hideFlags | keepHideFlag : hideFlags & ~keepHideFlag);
}

// Prunes the destroyed entries and marks every live kept object and what it
// references; returns the objects whose bit this load set.
std::vector<int> MarkKeptObjects()
{
    DynamicArray<int>& keepList = LevelState().keepList;
    InstanceIDSet collected;
    // The index advances only past live entries. A dead one is overwritten by the last entry,
    // which then has to be tested in the same place: in 10, 11, 12 with 10 destroyed, the list
    // becomes 12, 11 and index 0 is looked at again. The order of the list is therefore not kept.
    for (size_t i = 0; i < keepList.size();)
    {
        Object* object = PPtrResolve(keepList[i]);
        if (object == nullptr)
        {
            // The ID must leave the set before the next line overwrites it in the list.
            LevelState().keptIDs.erase(keepList[i]);
            keepList[i] = keepList.back();
            keepList.pop_back();
            continue;
        }
        CollectReferencedObjects(*object, collected);
        ++i;
    }
    std::vector<int> marked;
    for (int instanceID : collected)
    {
        Object* object = Object::InstanceIDToObjectNoLock(instanceID);
        // Objects that already carry the bit are left out of the result, so the caller's clean-up
        // doesn't take it from them.
        if (object != nullptr && (object->GetFlags() & kKeepOnLoadFlag) == 0)
        {
            marked.push_back(instanceID);
            SetKeepOnLoad(*object, true);
        }
    }
    return marked;
}
} // namespace

// Drops the keep requests and any pending bundle name along with the old level, so nothing asked
// for earlier affects the next load.
void ResetLoadedLevelState(int levelIndex)
{
    LoadedLevelState& state = LevelState();
    state.index = levelIndex;
    state.keepList.clear();
    state.keptIDs.clear();
    state.isBundleScene = false;
    state.loadedName.clear();
    state.pendingBundleName.clear();
}

// A set: a script that asks every frame must not grow the list until the next load.
void KeepObjectOnLoad(Object& object)
{
    LoadedLevelState& state = LevelState();
    const int instanceID = object.GetInstanceID();
    if (state.keptIDs.insert(instanceID).second)
        state.keepList.push_back(instanceID);
}

// Returns a copy, so the caller can walk it while scripts add to the list. It may hold IDs of
// destroyed objects, as those are pruned only when a level is replaced.
std::vector<int> KeptObjectIDs()
{
    const DynamicArray<int>& keepList = LevelState().keepList;
    return std::vector<int>(keepList.begin(), keepList.end());
}

int GetLoadedLevelIndex() { return LevelState().index; }

// A build level takes its name from the build settings and a bundle scene from the name stored at
// its load. With neither, or without build settings, the result is empty.
EngineString GetLoadedLevelName()
{
    const LoadedLevelState& state = LevelState();
    if (state.index >= 0)
    {
        BuildSettings* build = BuildSettingsInstance();
        return build != nullptr ? build->LevelName(state.index) : EngineString();
    }
    return state.isBundleScene ? state.loadedName : EngineString();
}

int GetLevelCount()
{
    BuildSettings* build = BuildSettingsInstance();
    return build != nullptr ? (int)build->GetLevels().size() : 0;
}

bool IsLoadingLevel() { return PreloadManagerInstance().IsBusy(); }

void ReplaceLevel(int levelIndex, const char* levelPath, LoadedObjectQueues& queues)
{
    CallSlot(Registered<KeyboardSlots>().HideOnScreenKeyboard);
    // The bits must be set before DestroyPreviousSceneObjects runs, since that function reads them
    // to decide what stays.
    std::vector<int> marked = MarkKeptObjects();

    if (IAudio* audio = IAudioInstance())
        audio->PauseVideoTextures();
    DestroyPreviousSceneObjects();
    // The bit is temporary. If it stayed, the object would survive the next load even when nothing
    // had asked to keep it.
    for (int instanceID : marked)
        if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
            SetKeepOnLoad(*object, false);

    LoadedLevelState& state = LevelState();
    // The index and name change before integration, so scripts woken by it that ask for the loaded
    // level are told the new one.
    state.index = levelIndex;
    if (levelIndex < 0)
    {
        state.isBundleScene = true;
        state.loadedName = state.pendingBundleName;
        state.pendingBundleName.clear();
    }
    else
        state.isBundleScene = false;

    IntegrateReplacementLevel(levelPath, queues);

    MessageData data;
    data.SetInt(levelIndex);
    // Sent only after the new objects are woken, and it reaches active survivors of the old scene
    // too. For a bundle scene the index is negative.
    SendMessageToEveryActiveGameObject(kLevelWasLoaded, data);
    EventHookList::Invoke(EngineEventHooksInstance().lists[kHookLevelLoaded]);
    if (TimeManager* time = TimeManagerInstance())
        time->DidLoadLevel();
}

void AfterReplacementLevelLoaded()
{
    CallSlot(Registered<UnloadUnusedAssetsSlots>().UnloadUnusedAssets, true);
    CallSlot(Registered<GUISlots>().ClearCachedTextMeshes);
    CallSlot(Registered<TempRenderTexturePoolSlots>().ReleaseOld, kReleaseUnusedAge);
    // The device state can be reset only when a current graphics device exists.
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().InvalidateState();
    CollectAllManagedGarbage();
    ParticleSlots& particles = Registered<ParticleSlots>();
    CallSlot(particles.ParticleSystemUpdateAll);
    CallSlot(particles.ParticleSystemFinishUpdateAll);
    CallSlot(particles.ParticleEmitterUpdateAll);
    // The particle jobs are waited for before the renderer update list is processed, so the list
    // isn't handled while they still run.
    CallSlot(particles.ParticleSystemWaitForUpdateJobs);
    CallSlot(Registered<RendererSceneSlots>().ProcessUpdateList);
    // From here on the steps match the end of IntegrateFirstLevel: physics, then delayed calls,
    // then the quality level, each skipped when its manager is absent.
    if (GameManager* physics = GlobalManagerAt(kPhysicsManagerSlot))
        physics->AwakeAfterLoad(kPhysicsAwakeMode);
    if (DelayedCallManager* delayedCalls = DelayedCallManagerInstance())
        delayedCalls->Update(kDelayedCallLevelLoadedMode);
    if (QualitySettings* quality = QualitySettingsPointer())
        quality->ApplySettings(-1, false);
}

// A bundle level counts as available when its stream is loaded: for a level named Arena that is
// BuildPlayer-Arena. Before the persistent manager exists the answer is false.
bool HasBundleLevel(const EngineString& levelName)
{
    PersistentManager* persistent = PersistentManagerPointer();
    return persistent != nullptr && persistent->IsStreamNameLoaded(kBundleLevelPrefix + levelName);
}

bool ResolveLevelFiles(const EngineString& levelName, int levelIndex, EngineString& levelPath,
                       EngineString& sharedAssetsPath, int& resolvedIndex)
{
    // The outputs are cleared first, so a failed call leaves both paths empty and the index at -1.
    levelPath.clear();
    sharedAssetsPath.clear();
    resolvedIndex = -1;
    // Bundles are tried only for a load by name, and a loaded bundle level wins over a build level
    // of the same name. resolvedIndex stays -1, and ReplaceLevel treats a negative index as a
    // bundle scene.
    if (levelIndex == -1 && HasBundleLevel(levelName))
    {
        levelPath = kBundleLevelPrefix + levelName;
        sharedAssetsPath = levelPath + kBundleSharedAssetsSuffix;
        LevelState().pendingBundleName = levelName;
        return true;
    }

    BuildSettings* build = BuildSettingsInstance();
    if (levelIndex == -1 && build != nullptr)
        levelIndex = build->LevelIndexByName(levelName.c_str());
    EngineString path = build != nullptr ? build->LevelFileName(levelIndex) : EngineString();
    // Being listed in the build settings isn't enough: the level's file must also exist on disk,
    // or the load is refused here with the error below.
    if (!path.empty() && IsExistingFile(MakeAbsolutePath(path)))
    {
        levelPath = path;
        resolvedIndex = levelIndex;
        char shared[64];
        // Build index 3 gives sharedassets3.assets. Even the longest int fits easily in the 64
        // bytes.
        snprintf(shared, sizeof(shared), kSharedAssetsFormat, levelIndex);
        sharedAssetsPath = shared;
        return true;
    }
    char message[512];
    // A very long level name is cut at the end of the buffer. The index shown is the one after the
    // lookup by name, not always the one passed in.
    snprintf(message, sizeof(message), kLevelNotInBuildFormat, levelName.c_str(), levelIndex);
    EmitLogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0, 0);
    return false;
}
