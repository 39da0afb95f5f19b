// The manager table: slots, class IDs by name, checks and scene managers.
// Loading the table from the global settings file is the persistent
// manager's (runtime/serialize/GlobalManagerLoading.cpp).
#include "runtime/scene/managers/GlobalManagerTable.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"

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

} // namespace

GlobalManagerTable gGlobalManagerTable = {
    {}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

GameManager* AsGameManager(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassGameManager) ? static_cast<GameManager*>(object) : nullptr;
}

GameManager* CreateManagerFromCode(int slot)
{
    ClassID classID = gGlobalManagerTable.classIDs[slot];
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetToDefaults();
    object->AwakeAfterLoad(kDefaultAwakeFromLoad);
    object->SetObjectName(kSlotClassNames[slot]);
    return AsGameManager(object);
}

void GlobalManagerTable::SetupClassIDs()
{
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        gGlobalManagerTable.classIDs[slot] = Object::ClassIDForName(kSlotClassNames[slot]);
}

GlobalManagerTable& GlobalManagerTableInstance() { return gGlobalManagerTable; }
const char* GlobalManagerClassName(int slot) { return kSlotClassNames[slot]; }
GameManager* GlobalManagerByIndex(int slot) { return gGlobalManagerTable.managers[slot]; }
GameManager* GlobalManagerByIndexCopy(int slot) { return gGlobalManagerTable.managers[slot]; }
bool HasGlobalManager(int slot) { return gGlobalManagerTable.managers[slot] != nullptr; }
void SetGlobalManagerSlot(int slot, GameManager* manager) { gGlobalManagerTable.managers[slot] = manager; }

bool PlayerRunningFlag() { return true; }

Object* InstanceIDToObjectOrLoad(int instanceID)
{
    Object* object = Object::InstanceIDToObjectNoLock(instanceID);
    return object != nullptr ? object : LoadPersistentObject(instanceID);
}

void ValidateGlobalManagers(EngineString& error)
{
    error.clear();
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(kClassGameManager, &live, 0);
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        gGlobalManagerTable.managers[slot] = nullptr;
        ClassID classID = gGlobalManagerTable.classIDs[slot];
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
            gGlobalManagerTable.managers[slot] = match;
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
        gGlobalManagerTable.managers[slot] = nullptr;
        ClassID classID = gGlobalManagerTable.classIDs[slot];
        if (classID == kClassIDNone)
            continue;
        auto group = byClass.find(classID);
        if (group == byClass.end() || group->second.empty())
        {
            gGlobalManagerTable.managers[slot] = CreateManagerFromCode(slot);
            continue;
        }
        if (group->second.size() > 1)
            LogString(kLogModeError, (EngineString("Multiple managers are loaded of type: ") + kSlotClassNames[slot]).c_str());
        gGlobalManagerTable.managers[slot] = static_cast<GameManager*>(group->second.front());
    }
}

void CollectLevelManagerIDs(std::vector<int>& instanceIDs)
{
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        GameManager* manager = gGlobalManagerTable.managers[slot];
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
