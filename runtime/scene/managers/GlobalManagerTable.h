// The table of the engine's 22 managers (17 global, 5 per scene) by fixed
// slot number, how the global ones are read from the global settings file at
// start-up and how the scene ones are collected after each scene load.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/ClassID.h"

#include <vector>

class GameManager;
class Object;
class LoadedObjectQueues;

enum GlobalManagerSlot
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshLayersSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kSceneSettingsSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kNavMeshSettingsSlot = 21,

    kGlobalManagerSlotCount = 22,
    kFirstLevelManagerSlot = 17,
};

struct GlobalManagerTable
{
    GameManager* managers[kGlobalManagerSlotCount];
    ClassID classIDs[kGlobalManagerSlotCount]; // -1 when the slot's class is not registered

    // After class registration: every slot learns its class ID by name.
    static void SetupClassIDs();
};

// The table itself, read directly by the per-frame look-ups.
extern GlobalManagerTable gGlobalManagerTable;

GlobalManagerTable& GlobalManagerTableInstance();
const char* GlobalManagerClassName(int slot);
GameManager* GlobalManagerByIndex(int slot);
GameManager* GlobalManagerByIndexCopy(int slot);
inline GameManager* GlobalManagerAt(int slot) { return gGlobalManagerTable.managers[slot]; }
bool HasGlobalManager(int slot);
void SetGlobalManagerSlot(int slot, GameManager* manager);

// The object as a game manager; null for null or another class.
GameManager* AsGameManager(Object* object);
// A new manager of the slot's class with its defaults, awake and named after the slot.
GameManager* CreateManagerFromCode(int slot);
void ValidateGlobalManagers(EngineString& error);
void CollectLevelManagers(LoadedObjectQueues& queues);
void CollectLevelManagerIDs(std::vector<int>& instanceIDs);
void DestroyLevelManagers();

bool PlayerRunningFlag();
Object* InstanceIDToObjectOrLoad(int instanceID);
