// Loading the global managers from the global settings file: its objects of
// a global-manager class, found in table order through the persistent
// manager, and the ones it lacks created from code.
#include "runtime/serialize/GlobalManagerLoading.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SerializedFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// Read before graphics start: what the engine needs to choose its set-up.
const int kEarlySlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                           kQualitySettingsSlot};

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

GameManager* FindGlobalManagerCandidate(const GlobalManagerCandidates& candidates, ClassID classID)
{
    auto found = std::lower_bound(candidates.begin(), candidates.end(), classID,
                                  [](const auto& pair, ClassID id) { return pair.first < id; });
    if (found == candidates.end() || found->first != classID)
        return nullptr;
    return AsGameManager(InstanceIDToObjectOrLoad(found->second));
}

} // namespace

void PreloadGlobalManagers(EngineString& error, const char* fileName)
{
    error.clear();
    GlobalManagerCandidates candidates = CollectGlobalManagerObjects(fileName);
    for (int i = 0; i < (int)(sizeof(kEarlySlots) / sizeof(kEarlySlots[0])); ++i)
    {
        int slot = kEarlySlots[i];
        GameManager* manager = FindGlobalManagerCandidate(candidates, GlobalManagerTableInstance().classIDs[slot]);
        GlobalManagerTableInstance().managers[slot] = manager;
        if (manager == nullptr || !manager->IsDerivedFrom(GlobalManagerTableInstance().classIDs[slot]))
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
        ClassID classID = GlobalManagerTableInstance().classIDs[slot];
        if (classID == kClassIDNone)
        {
            GlobalManagerTableInstance().managers[slot] = nullptr;
            continue;
        }
        GameManager* manager = FindGlobalManagerCandidate(candidates, classID);
        if (manager == nullptr)
        {
            manager = CreateManagerFromCode(slot);
            PrintConsole("Loading manager failed, creating from code %d\n", classID);
        }
        GlobalManagerTableInstance().managers[slot] = manager;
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
