// The two halves of a scene or preload-list load.
#include "runtime/player/PreloadLevelOperation.h"

#include "runtime/player/LevelLoading.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadData.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/LoadProgress.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SerializedFile.h"

namespace
{
// A level load stops short of 1.0 until its level is made live.
const float kLevelReadProgress = 0.9f;
// The object of a shared-assets file that lists what to load first.
const int kPreloadDataLocalID = 1;

bool KeepsLevelObject(ClassID classID, int loadType)
{
    // Refused for every load type. The first scene is read from mainData, the same file start-up
    // loads its global managers from, so without this test they would be read again as level
    // objects.
    if (Object::IsDerivedFromClassID(classID, kClassGlobalGameManager))
        return false;
    // An additive level brings no scene managers but its lightmaps.
    if (Object::IsDerivedFromClassID(classID, kClassLevelGameManager))
        return loadType != PreloadLevelOperation::kLoadLevelAdditive ||
               Object::IsDerivedFromClassID(classID, kClassLightmapSettings);
    return true;
}

void WaitForSubstanceJobs(LoadProgress* progress)
{
    // The slot may be empty; then there is nothing to wait for.
    if (void (*wait)(LoadProgress*) = Registered<SubstanceSystemSlots>().WaitForCurrentLoad)
        wait(progress);
}
} // namespace

PreloadLevelOperation::PreloadLevelOperation(const char* levelPath, const char* sharedAssetsPath, int levelIndex,
                                             int loadType, bool mustFinishThisFrame)
    : m_LevelIndex(levelIndex)
    , m_LevelPath(levelPath != nullptr ? levelPath : "")
    , m_SharedAssetsPath(sharedAssetsPath != nullptr ? sharedAssetsPath : "")
    , m_LoadType(loadType)
    , m_MustFinishThisFrame(mustFinishThisFrame)
{
    m_LoadQueues.Init(kMemSerialization);
}

PreloadLevelOperation* PreloadLevelOperation::Create(const char* levelPath, const char* sharedAssetsPath,
                                                     int levelIndex, int loadType, bool mustFinishThisFrame)
{
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(levelPath, sharedAssetsPath, levelIndex, loadType, mustFinishThisFrame);
    // Queued only once fully built, since the loading thread may pick the operation up from here
    // on.
    PreloadManagerInstance().Enqueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::CreatePreload(const int* instanceIDs, int count, int loadType)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation("", "", -1, loadType, false);
    // With a count of zero the pointer is never read, so it may be null; the operation is still
    // queued and finishes with an empty list.
    if (count > 0)
        operation->m_PreloadList.assign(instanceIDs, instanceIDs + count);
    // The list must be filled before this call, because RunOnLoadingThread reads it without a
    // lock.
    PreloadManagerInstance().Enqueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::CreateFinished()
{
    PreloadLevelOperation* operation = new PreloadLevelOperation("", "", -1, kLoadAssetBundle, false);
    operation->MarkDone(1.0f);
    return operation;
}

PreloadLevelOperation* LoadResourceAsync(const std::set<int>& instanceIDs)
{
    if (instanceIDs.empty())
        return PreloadLevelOperation::CreateFinished();
    // Copied because CreatePreload takes a pointer and a count, which need contiguous storage. A
    // set built from 9, 3, 5, 3 arrives as 3, 5, 9.
    std::vector<int> ordered(instanceIDs.begin(), instanceIDs.end());
    return PreloadLevelOperation::CreatePreload(ordered.data(), (int)ordered.size(),
                                                PreloadLevelOperation::kLoadResources);
}

void PreloadLevelOperation::ReadSharedAssetsPreloadList()
{
    const int instanceID = PersistentManagerInstance().InstanceIdFor(m_SharedAssetsPath, kPreloadDataLocalID);
    // The live object, else read here and left for the main thread to integrate.
    Object* object = InstanceIDToObjectAnyThread(instanceID);
    // A file without such an object is no error: the preload list stays empty and the load goes on
    // to the level.
    if (object == nullptr || !object->IsDerivedFrom(kClassPreloadData))
        return;
    const PreloadData& preload = *static_cast<PreloadData*>(object);
    m_PreloadList.clear();
    PersistentManager& persistent = PersistentManagerInstance();
    // Held across the file index lookup and the whole loop, so the index and the remapper entries
    // it is compared with belong together.
    persistent.EnterLock();
    // The level's own objects are read by the level's step, in a block of
    // new IDs: read here as well, under their mapped IDs, they would live twice.
    const int levelFileIndex = m_LevelPath.empty() ? -1 : persistent.IndexForPath(m_LevelPath, 0);
    for (const PPtr<Object>& asset : preload.m_Assets)
    {
        // If the level file has index 3, an asset mapped to file 3 is skipped, while one in file
        // 5, or one with no file reference, is kept. An index of -1 switches the filter off.
        SerializedObjectIdentifier identifier;
        if (levelFileIndex != -1 && persistent.GetRemapper().FileReferenceFor(asset.GetInstanceID(), identifier) &&
            identifier.serializedFileIndex == levelFileIndex)
            continue;
        m_PreloadList.push_back(asset.GetInstanceID());
    }
    persistent.LeaveLock();
}

void PreloadLevelOperation::CollectKeptLevelObjects(std::vector<int32_t>& localIDs)
{
    PersistentManager& persistent = PersistentManagerInstance();
    persistent.EnterLock();
    // Without a stream the output stays empty, and the level is then loaded with no objects of its
    // own.
    if (AssetFileStream* stream = persistent.StreamForPath(m_LevelPath))
    {
        std::vector<int32_t> creatable;
        stream->CollectCreatableObjects(creatable);
        // Filtering goes by the class ID recorded in the file, so a rejected object is never
        // created.
        for (int32_t localID : creatable)
            if (KeepsLevelObject(stream->ClassIdOfObject(localID), m_LoadType))
                localIDs.push_back(localID);
    }
    persistent.LeaveLock();
}

void PreloadLevelOperation::RunOnLoadingThread()
{
    PersistentManager& persistent = PersistentManagerInstance();
    if (void (*nextGeneration)() = Registered<SubstanceSystemSlots>().IncrementLoadingGeneration)
        nextGeneration();
    if (!m_SharedAssetsPath.empty())
        ReadSharedAssetsPreloadList();

    std::vector<int32_t> levelLocalIDs;
    if (!m_LevelPath.empty())
        CollectKeptLevelObjects(levelLocalIDs);

    // Both lists must be complete by now, as their sizes make the total: 30 preload entries and 70
    // level objects give 100.
    LoadProgress progress{ProgressAddress(), kLevelReadProgress,
                          (float)(m_PreloadList.size() + levelLocalIDs.size()), 0.0f};
    persistent.LoadObjectsThreaded(m_PreloadList.data(), (int)m_PreloadList.size(), &progress);

    // A load without a level ends here. NeedsMainThreadFinish is false for it, so nothing later
    // would mark it done; the waits come first so that it does not report 1.0 too early.
    if (m_LevelPath.empty())
    {
        persistent.WaitForIntegration();
        WaitForSubstanceJobs(&progress);
        MarkDone(1.0f);
        return;
    }

    DynamicArray<int> instanceIDs(kMemTempAlloc);
    if (!m_SharedAssetsPath.empty())
        persistent.LoadObjectsForIntegration(m_SharedAssetsPath, nullptr, instanceIDs, -1, false, &progress);
    // Lets the preloaded and shared objects finish integrating before the level is read, so they
    // are not still pending when MovePendingToQueues collects the level's objects.
    persistent.WaitForIntegration();

    // The level's objects go to this operation's queues, not to the
    // time-sliced integration: they are woken together on activation.
    persistent.EnterLock();
    persistent.LoadObjectsForIntegration(m_LevelPath, levelLocalIDs.data(), instanceIDs, (int)levelLocalIDs.size(),
                                         true, &progress);
    // Done under the same hold of the lock as the read above. Were it released in between, the
    // main thread could integrate part of the level before its activation.
    persistent.MovePendingToQueues(m_LoadQueues);
    persistent.LeaveLock();

    WaitForSubstanceJobs(&progress);
    // Not marked done: progress rests at 0.9 until FinishOnMainThread has made the level live.
    SetProgress(kLevelReadProgress);
}

void PreloadLevelOperation::FinishOnMainThread()
{
    // Comes before the switch so that textures are uploaded before the level's objects are
    // integrated.
    if (void (*upload)() = Registered<TextureUploadSlots>().UploadTexturesReadOnLoadingThread)
        upload();
    switch (m_LoadType)
    {
        case kLoadLevel:
            // InitializeEngine fills this slot and CleanupEngine empties it, so it is tested
            // before use.
            if (Registered<PlayerStartupSlots>().ReplaceLevel != nullptr)
                Registered<PlayerStartupSlots>().ReplaceLevel(m_LevelPath.c_str(), m_LoadQueues, m_LevelIndex);
            else
                IntegrateReplacementLevel(m_LevelPath.c_str(), m_LoadQueues);
            break;
        case kLoadLevelAdditive: IntegrateAdditiveLevel(m_LevelPath.c_str(), m_LoadQueues); break;
        case kLoadMainData: IntegrateFirstLevel(m_LoadQueues); break;
        // Preload types carry no level path and finish on the loading thread, so they have nothing
        // to integrate here.
        default: break;
    }
    m_PreloadList.clear();
    m_LoadQueues.ClearAll();
    // Last, so that a caller polling for completion sees it only after the level is integrated and
    // the queues are emptied.
    MarkDone(1.0f);
}
