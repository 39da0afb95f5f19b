// The manager table: slots, class IDs by name, loading from the global
// settings file, creation of missing managers, checks and scene managers.
#include "runtime/core/managers/GlobalManagerTable.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/managers/GameManager.h"
#include "runtime/core/object/ClassRegistry.h"
#include "runtime/player/DestroyRules.h"
#include "runtime/serialize/LoadedObjectQueues.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SerializedFile.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
const char* const kSlotClassNames[kGlobalManagerSlotCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshLayers",
    "Physics2DSettings", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings", "NavMeshSettings",
};

// Read before graphics start: what the engine needs to choose its set-up.
const int kEarlySlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                           kQualitySettingsSlot};

GlobalManagerTable gTable = {{}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
// The global managers stored in a file: (class ID, instance ID) pairs.
typedef std::vector<std::pair<ClassID, int>, StlAllocator<std::pair<ClassID, int>, kMemTempAlloc>> GlobalManagerCandidates;

// The file's objects in table order, read under the persistent manager's lock
// so that the table cannot change underneath. Of two managers of one class
// in a file, either may be the one found.
GlobalManagerCandidates CollectGlobalManagerObjects(const char* fileName)
{
    GlobalManagerCandidates candidates;
    PersistentManager* persistentManager = PersistentManagerPointer();
    if (persistentManager == nullptr)
        return candidates;
    persistentManager->EnterLock();
    if (AssetFileStream* stream = persistentManager->StreamForPath(fileName))
    {
        std::vector<int32_t> localIDs;
        stream->CollectCreatableObjects(localIDs);
        for (int32_t localID : localIDs)
        {
            ClassID classID = stream->ClassIdOfObject(localID);
            if (Object::IsDerivedFromClassID(classID, kClassGlobalGameManager))
                candidates.emplace_back(classID, persistentManager->InstanceIdFor(fileName, localID));
        }
    }
    persistentManager->LeaveLock();
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return candidates;
}

GameManager* AsGameManager(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassGameManager) ? static_cast<GameManager*>(object) : nullptr;
}

GameManager* FindGlobalManagerCandidate(const GlobalManagerCandidates& candidates, ClassID classID)
{
    auto found = std::lower_bound(candidates.begin(), candidates.end(), classID,
                                  [](const auto& pair, ClassID id) { return pair.first < id; });
    if (found == candidates.end() || found->first != classID)
        return nullptr;
    return AsGameManager(InstanceIDToObjectOrLoad(found->second));
}

GameManager* CreateManagerFromCode(int slot)
{
    ClassID classID = gTable.classIDs[slot];
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetToDefaults();
    object->AwakeAfterLoad(kDefaultAwakeFromLoad);
    object->SetObjectName(kSlotClassNames[slot]);
    return AsGameManager(object);
}
} // namespace

void GlobalManagerTable::SetupClassIDs()
{
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        gTable.classIDs[slot] = Object::ClassIDForName(kSlotClassNames[slot]);
}

GlobalManagerTable& GlobalManagerTableInstance() { return gTable; }
const char* GlobalManagerClassName(int slot) { return kSlotClassNames[slot]; }
GameManager* GlobalManagerByIndex(int slot) { return gTable.managers[slot]; }
GameManager* GlobalManagerByIndexCopy(int slot) { return gTable.managers[slot]; }
GameManager* GlobalManagerAt(int slot) { return gTable.managers[slot]; }
bool HasGlobalManager(int slot) { return gTable.managers[slot] != nullptr; }
void SetGlobalManagerSlot(int slot, GameManager* manager) { gTable.managers[slot] = manager; }

bool PlayerRunningFlag() { return true; }

Object* InstanceIDToObjectOrLoad(int instanceID)
{
    Object* object = Object::InstanceIDToObjectNoLock(instanceID);
    return object != nullptr ? object : LoadPersistentObject(instanceID);
}

void PreloadGlobalManagers(EngineString& error, const char* fileName)
{
    error.clear();
    GlobalManagerCandidates candidates = CollectGlobalManagerObjects(fileName);
    for (int i = 0; i < (int)(sizeof(kEarlySlots) / sizeof(kEarlySlots[0])); ++i)
    {
        int slot = kEarlySlots[i];
        GameManager* manager = FindGlobalManagerCandidate(candidates, gTable.classIDs[slot]);
        gTable.managers[slot] = manager;
        if (manager == nullptr || !manager->IsDerivedFrom(gTable.classIDs[slot]))
        {
            char text[128];
            snprintf(text, sizeof(text), "Could..... not preload global game manager #%i   i=%i", slot, i);
            error = text;
            return;
        }
    }
}

void PlayerLoadGlobalManagers(EngineString& result, const char* fileName)
{
    result.clear();
    GlobalManagerCandidates candidates = CollectGlobalManagerObjects(fileName);
    for (int slot = 0; slot < kFirstLevelManagerSlot; ++slot)
    {
        ClassID classID = gTable.classIDs[slot];
        if (classID == kClassIDNone)
        {
            gTable.managers[slot] = nullptr;
            continue;
        }
        GameManager* manager = FindGlobalManagerCandidate(candidates, classID);
        if (manager == nullptr)
        {
            manager = CreateManagerFromCode(slot);
            PrintConsole("Loading manager failed, creating from code %d\n", classID);
        }
        gTable.managers[slot] = manager;
    }

    EngineString error;
    ValidateGlobalManagers(error);
    if (!error.empty())
    {
        result = "PlayerLoadGlobalManagers: ";
        result += error;
        result += "\n";
        return;
    }
    if (PersistentManager* persistentManager = PersistentManagerPointer())
        persistentManager->ReserveInstanceIDRanges();
}

void ValidateGlobalManagers(EngineString& error)
{
    error.clear();
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(kClassGameManager, &live, 0);
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        gTable.managers[slot] = nullptr;
        ClassID classID = gTable.classIDs[slot];
        if (classID == kClassIDNone)
            continue;
        GameManager* match = nullptr;
        int count = 0;
        for (Object* object : live)
        {
            if (!object->IsDerivedFrom(classID))
                continue;
            match = static_cast<GameManager*>(object);
            ++count;
        }
        if (count == 1)
            gTable.managers[slot] = match;
        else if (slot < kFirstLevelManagerSlot)
            (error += count == 0 ? " Missing " : " Too many instances of ") += kSlotClassNames[slot];
    }
}

void CollectLevelManagers(LoadedObjectQueues& queues)
{
    queues.AwakeQueue(0, kDidLoadThreaded);
    queues.Clear(0);

    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(kClassGameManager, &live, 0);
    std::map<ClassID, std::vector<Object*>> byClass;
    for (Object* object : live)
        byClass[object->GetClassID()].push_back(object);
    for (auto& [classID, group] : byClass)
        std::sort(group.begin(), group.end());

    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        gTable.managers[slot] = nullptr;
        ClassID classID = gTable.classIDs[slot];
        if (classID == kClassIDNone)
            continue;
        auto group = byClass.find(classID);
        if (group == byClass.end() || group->second.empty())
        {
            gTable.managers[slot] = CreateManagerFromCode(slot);
            continue;
        }
        if (group->second.size() > 1)
            LogString(kLogModeError, (EngineString("Multiple managers are loaded of type: ") + kSlotClassNames[slot]).c_str());
        gTable.managers[slot] = static_cast<GameManager*>(group->second.front());
    }
}

void CollectLevelManagerIDs(std::vector<int>& instanceIDs)
{
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        GameManager* manager = gTable.managers[slot];
        if (manager != nullptr && manager->IsDerivedFrom(kClassLevelGameManager))
            instanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    std::vector<int> instanceIDs;
    CollectLevelManagerIDs(instanceIDs);
    for (int instanceID : instanceIDs)
        DestroyObjectWithChecks(Object::InstanceIDToObjectNoLock(instanceID), 0);
}
