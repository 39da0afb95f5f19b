// Asynchronous scene loads (replacing, additive, the first scene) and
// asynchronous loads of preload lists (bundle assets, resources): the loading
// thread reads the assets and the level's objects into load queues, and the
// main thread makes the level live when its activation is allowed.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/player/PreloadManagerOperation.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadType
    {
        kLoadLevel = 0,         // replaces the current scene
        kLoadLevelAdditive = 1, // adds to the current scene
        kLoadMainData = 2,      // the first scene of the run
        kLoadAssetBundle = 3,   // a bundle asset's preload range
        kLoadResources = 6,     // resources and what they depend on
    };

    // Queued; the caller holds the creator's reference.
    static PreloadLevelOperation* Create(const char* levelPath, const char* sharedAssetsPath, int levelIndex,
                                         int loadType, bool mustFinishThisFrame);
    // Queued with a preload list and no level (types 3 and 6).
    static PreloadLevelOperation* CreatePreload(const int* instanceIDs, int count, int loadType);
    // Born done (progress 1.0) and never queued: nothing to load.
    static PreloadLevelOperation* CreateFinished();

    bool QueryAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void AssignAllowSceneActivation(bool allow) override
    {
        m_AllowSceneActivation.store(allow, std::memory_order_release);
    }

    void RunOnLoadingThread() override;
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return !m_LevelPath.empty(); }
    bool MustFinishThisFrame() override { return m_MustFinishThisFrame; }

    int LevelIndex() const { return m_LevelIndex; }
    int LoadType() const { return m_LoadType; }
    const EngineString& LevelPath() const { return m_LevelPath; }
    const DynamicArray<int>& PreloadList() const { return m_PreloadList; }

private:
    PreloadLevelOperation(const char* levelPath, const char* sharedAssetsPath, int levelIndex, int loadType,
                          bool mustFinishThisFrame);
    ~PreloadLevelOperation() override = default;
    void ReadSharedAssetsPreloadList();
    void CollectKeptLevelObjects(std::vector<int32_t>& localIDs);

    std::atomic<bool> m_AllowSceneActivation{true};
    DynamicArray<int> m_PreloadList{kMemDynamicArray};
    int m_LevelIndex;
    EngineString m_LevelPath;
    EngineString m_SharedAssetsPath;
    int m_LoadType;
    bool m_MustFinishThisFrame;
    LoadedObjectQueues m_LoadQueues;
};

// The resources of a resource path and everything they depend on, as the
// resource manager collected them: a queued load of them in ascending order,
// or a finished operation when the set is empty.
PreloadLevelOperation* LoadResourceAsync(const std::set<int>& instanceIDs);
