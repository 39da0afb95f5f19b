// Level integration on the main thread. A scene's objects arrive read and
// sorted into load queues; they are entered in the object map, the scene
// managers registered, and everything woken in queue order.
#include "runtime/player/LevelLoading.h"

#include "runtime/core/log/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/settings/QualitySettings.h"

#include <set>
#include <vector>

namespace
{
const char kFirstLevelPath[] = "mainData";
// These number the load queues: the code below looks for lightmap settings in queue 0, renderers
// in 4 and script behaviours in 7. They must agree with how LoadedObjectQueues sorts objects, or
// the searches silently find nothing.
const int kManagerQueue = 0;
const int kComponentQueue = 4;
const int kBehaviourQueue = 7;
// Delayed calls of this mode wait for the first scene.
const int kDelayedCallFirstLevelMode = 16;

// Yields 0 both when the slot is empty and when no lightmap settings are registered; the caller
// takes 0 as nothing to shift.
int CurrentLightmapCount()
{
    int (*count)(Object*) = Registered<LightmapSettingsSlots>().LightmapCount;
    GameManager* current = GlobalManagerAt(kLightmapSettingsSlot);
    return count != nullptr && current != nullptr ? count(current) : 0;
}

void RunPostLoadStep()
{
    if (void (*postLoad)() = Registered<PlayerStartupSlots>().PostLoadStep)
        postLoad();
}
} // namespace

// A mode outside 0 to 3 gives an empty string, so the merge warning can print a mode it does not
// know without indexing past the table.
const char* LightmapsModeName(int mode)
{
    static const char* const kNames[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};
    return mode >= 0 && mode < 4 ? kNames[mode] : "";
}

void FinishLoadedLevelFile(const char* levelPath, LoadedObjectQueues& queues)
{
    // A scene's objects are never read from its file again.
    PersistentManager& persistent = PersistentManagerInstance();
    if (!persistent.IsStreamNameLoaded(levelPath))
        persistent.CloseStream(levelPath);
    // Callers must have run RegisterAll before this, so that objects being woken can find one
    // another by instance ID.
    queues.AwakeAll(kDidLoadThreaded);
}

void IntegrateReplacementLevel(const char* levelPath, LoadedObjectQueues& queues)
{
    queues.RegisterAll();
    // Managers are registered before anything is woken, so an object asking for a scene manager
    // while it wakes gets the loaded one. The old managers need no removal here, because
    // ReplaceLevel has already destroyed them through DestroyPreviousSceneObjects.
    CollectLevelManagers(queues);
    FinishLoadedLevelFile(levelPath, queues);
    RunPostLoadStep();
}

void IntegrateFirstLevel(LoadedObjectQueues& queues)
{
    // No previous scene is torn down on this path, so the managers in place have to be removed
    // here before the loaded ones are collected.
    DestroyLevelManagers();
    queues.RegisterAll();
    CollectLevelManagers(queues);
    FinishLoadedLevelFile(kFirstLevelPath, queues);
    if (GameManager* physics = GlobalManagerAt(kPhysicsManagerSlot))
        physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
    if (DelayedCallManager* delayedCalls = DelayedCallManagerInstance())
        delayedCalls->Update(kDelayedCallFirstLevelMode);
    if (QualitySettings* quality = QualitySettingsPointer())
        quality->ApplySettings(-1, false);
}

// Does not call CollectLevelManagers, so the current scene's managers stay registered. The merge
// reads the queues after AwakeAll has run, so their entries must outlast the waking.
void IntegrateAdditiveLevel(const char* levelPath, LoadedObjectQueues& queues)
{
    queues.RegisterAll();
    FinishLoadedLevelFile(levelPath, queues);
    MergeLoadedLightmapSettings(queues);
}

void MergeLoadedLightmapSettings(LoadedObjectQueues& queues)
{
    Object* loaded = nullptr;
    // The first live LightmapSettings in the queue is taken and the search stops; IDs that no
    // longer resolve are passed over.
    for (const LoadedObjectQueues::Entry& entry : queues.Queue(kManagerQueue))
    {
        Object* object = Object::InstanceIDToObjectNoLock(entry.instanceID);
        if (object != nullptr && object->IsDerivedFrom(kClassLightmapSettings))
        {
            loaded = object;
            break;
        }
    }
    // A level without lightmap settings brings no list to append, so its renderers keep their
    // indices.
    if (loaded == nullptr)
        return;

    const LightmapSettingsSlots& lightmaps = Registered<LightmapSettingsSlots>();
    const int loadedCount = lightmaps.LightmapCount != nullptr ? lightmaps.LightmapCount(loaded) : 0;
    if (loadedCount > 0)
    {
        GameManager* current = GlobalManagerAt(kLightmapSettingsSlot);
        if (current != nullptr && lightmaps.LightmapsMode != nullptr)
        {
            const int currentMode = lightmaps.LightmapsMode(current);
            const int loadedMode = lightmaps.LightmapsMode(loaded);
            // A difference in mode only warns. The lists are still joined, and the current
            // settings keep their own mode.
            if (currentMode != loadedMode)
                LogStringFormat(kLogModeWarning, 0,
                                "The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                "Loaded: %s. Will use: %s.",
                                LightmapsModeName(currentMode), LightmapsModeName(loadedMode),
                                LightmapsModeName(currentMode));
        }
        // The shift must come before the append, because the offset is the length of the current
        // list. With 3 current and 2 loaded lightmaps, loaded index 1 becomes 4, the second
        // appended entry. After the append the count would be 5 and the same index would become 6,
        // past the end.
        OffsetLoadedLightmapIndices(queues);
        if (current != nullptr && lightmaps.AppendLightmaps != nullptr)
            lightmaps.AppendLightmaps(current, loaded);
    }
    // The current scene's settings stay the one LightmapSettings.
    DestroyObjectWithChecks(loaded, 0);
}

void OffsetLoadedLightmapIndices(LoadedObjectQueues& queues)
{
    const int offset = CurrentLightmapCount();
    // With no current lightmaps the loaded ones start at 0, so the indices are already right.
    if (offset == 0)
        return;

    const RendererSlots& renderers = Registered<RendererSlots>();
    if (renderers.LightmapIndex != nullptr && renderers.SetLightmapIndex != nullptr)
        for (const LoadedObjectQueues::Entry& entry : queues.Queue(kComponentQueue))
        {
            Object* object = Object::InstanceIDToObjectNoLock(entry.instanceID);
            if (object == nullptr || !object->IsDerivedFrom(kClassRenderer))
                continue;
            const int index = renderers.LightmapIndex(object);
            // Only indices that name a lightmap move. With an offset of 3, index 0 becomes 3,
            // while -1 and 254 stay as they are.
            if (index >= 0 && index < kFirstNonLightmapIndex)
                renderers.SetLightmapIndex(object, index + offset);
        }

    // Terrains keep their lightmap indices in script behaviours.
    bool (*runsTerrain)(Object*) = Registered<MonoBehaviourSlots>().RunsBuiltinTerrainScript;
    if (runsTerrain == nullptr)
        return;
    for (const LoadedObjectQueues::Entry& entry : queues.Queue(kBehaviourQueue))
    {
        Object* object = Object::InstanceIDToObjectNoLock(entry.instanceID);
        if (object == nullptr || !object->IsDerivedFrom(kClassMonoBehaviour) || !runsTerrain(object))
            continue;
        MessageData data;
        data.SetInt(offset);
        // The message carries the offset, not a finished index, because the current index is held
        // by the script and is not read here.
        SendMessageToObject(object, kShiftLightmapIndex, data);
    }
}

void DestroyPreviousSceneObjects()
{
    const double start = MonotonicSeconds();

    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 0);
    std::vector<int> instanceIDs;
    // Instance IDs are stored instead of pointers because destroying one object also destroys its
    // children, which may be later in this list. A stored pointer could then dangle, while a stale
    // ID simply fails to resolve.
    for (Object* object : gameObjects)
        if ((object->GetFlags() & (kKeepOnLoadFlag | Object::kPersistentBit)) == 0)
            instanceIDs.push_back(object->GetInstanceID());

    // Roots first: each takes its children with it. What is left has a parent
    // that stays (it was kept), and goes on its own in the second pass.
    for (int instanceID : instanceIDs)
    {
        Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->FindTransformComponent();
        // An object without a transform has no parent to go with, so it counts as a root.
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectWithChecks(gameObject, 0);
    }
    // For example, a child without the keep flag under a kept parent is skipped above because it
    // has a parent, and is destroyed here. Children that went with their roots no longer resolve.
    if (!instanceIDs.empty())
        for (int instanceID : instanceIDs)
            if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
                DestroyObjectWithChecks(object, 0);

    std::vector<int> managerIDs;
    // The scene managers go after the game objects, so they still exist while components are being
    // torn down.
    CollectLevelManagerIDs(managerIDs);
    for (int instanceID : managerIDs)
        if (Object* manager = Object::InstanceIDToObjectNoLock(instanceID))
            DestroyObjectWithChecks(manager, 0);

    // Handlers run when the old objects and managers are already destroyed, so they can't look
    // anything up in the old scene. Their own time is part of the printed figure.
    EventHookList::Invoke(EngineEventHooksInstance().lists[kHookSceneUnloaded]);

    // The time is cut to whole nanoseconds before it is turned back into seconds: 0.0125 s becomes
    // 12500000 ns and prints as about 12.5 ms.
    const uint64_t elapsedNanoseconds = (uint64_t)((MonotonicSeconds() - start) * 1.0e9);
    const float elapsedSeconds = (float)((double)elapsedNanoseconds * 1.0e-9);
    PrintConsole("UnloadTime: %f ms\n", elapsedSeconds * 1000.0f);
}

void UnloadAllObjectsOfFile(const char* fileName)
{
    PersistentManager& persistent = PersistentManagerInstance();
    std::set<int> instanceIDs;
    // The IDs must be gathered before ForgetFileInstanceIDs drops them, or there would be nothing
    // left to delete by.
    persistent.CollectLiveInstanceIDsOfFile(fileName, instanceIDs);
    // The lock is held across the whole loop because the lookup takes no lock itself and the
    // delete expects its caller to hold it. An early exit added to the loop would have to unlock
    // first.
    LockObjectMap();
    for (int instanceID : instanceIDs)
        if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
            Object::DeleteObjectCallerLocked(object);
    UnlockObjectMap();
    persistent.ForgetFileInstanceIDs(fileName);
}
