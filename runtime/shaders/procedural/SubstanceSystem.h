// SubstanceSystem: one per process. It owns the procedural kit's context and
// the worker thread "QortaSubstanceThread" that links packages and generates
// textures, with the queues that carry materials from waiting for a link to
// waiting for generation to waiting for upload on the main thread.
#pragma once

#include "platform/procedural/ProceduralKit.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <semaphore.h>
#include <string>
#include <vector>

struct LoadProgress;

struct ProceduralGenerationRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> changes;
    ProceduralMaterial::Outputs outputs;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    ProceduralKitContext* GetContext() const { return m_Context; }

    // --- materials and linking
    void QueueInputChange(ProceduralMaterial* material, const EngineString& name, const SubstanceValue& value);
    void QueueForGeneration(ProceduralMaterial* material);
    void QueueForGenerationAndTrim(ProceduralMaterial* material);
    void QueueForLinking(ProceduralMaterial* material);
    void RegisterAnimated(ProceduralMaterial* material);
    void UnregisterMaterial(ProceduralMaterial* material);
    void UnregisterTexture(ProceduralTexture* texture);
    void UnregisterArchive(SubstanceArchive* archive);
    void ClearGenerationQueue();
    bool IsMaterialBusy(ProceduralMaterial* material);
    void WaitForMaterial(ProceduralMaterial* material);
    void SetProcessorUsage(int value);
    int GetProcessorUsage() const { return m_ProcessorUsage; }
    void ApplyMemoryBudget(ProceduralMaterial* material, bool processing, bool raise);
    void SwitchBudgetToCurrent();
    void TakeCachedOutputs(ProceduralMaterial::Outputs& outputs);
    // The 88-byte record for a budget, from the processor usage and count.
    static ProceduralKitResources MakeResources(int usage, int processorCount, uint32_t budget);

    // --- player
    void Update(int discard);
    bool IsIdle();
    bool IsLoadBatchDone();
    void WaitForLoadBatch(LoadProgress* progress);
    // The loading thread starts batches while the main thread asks about them.
    void IncrementLoadBatch() { m_LoadBatch.fetch_add(1); }
    uint32_t GetLoadBatch() const { return m_LoadBatch.load(); }

    // --- worker side, reachable for tests
    void ProcessNextRequest();
    ProceduralGenerationRequest* CurrentRequest() const { return m_Current; }
    std::map<uint32_t, ProceduralTexture*> m_OutputRouting;
    size_t CompletedCount();
    size_t QueuedRequestCount(ProceduralMaterial* material);
    size_t PendingChangeCount();
    void AppendCompletedForTest(ProceduralGenerationRequest* request);
    bool IsWaiting() const { return m_Waiting != 0; }

    // Kit callbacks.
    static void* OnMalloc(void* user, size_t size, size_t alignment);
    static void OnFree(void* user, void* pointer);
    static void OnInputImageLock(void* user, ProceduralKitHandle* handle, uint32_t job, uint32_t inputIndex,
                                 uint32_t reserved, ProceduralKitImageRecord* record);
    static void OnInputImageUnlock(void* user, ProceduralKitHandle* handle, uint32_t inputIndex,
                                   ProceduralKitImageRecord* record);
    static void RaiseBudget(void* user, ProceduralKitHandle* handle);
    static void OnOutputCompleted(void* user, ProceduralKitHandle* handle, uint32_t outputIndex);

private:
    static int ThreadMain(void* system);
    void ProcessPendingLinks();
    void Post();
    void WaitOnce(bool updateOnMainThread);
    template<class List>
    static ProceduralGenerationRequest* FindRequest(List& list, ProceduralMaterial* material);

    ProceduralKitContext* m_Context = nullptr;
    std::atomic<uint32_t> m_LoadBatch{0};
    std::list<ProceduralGenerationRequest*> m_PendingChanges;
    std::list<ProceduralGenerationRequest*> m_Queue;
    std::list<ProceduralGenerationRequest*> m_Completed;
    std::vector<ProceduralMaterial*> m_PendingLinks;
    Thread m_Thread;
    Mutex m_QueueMutex, m_CurrentMutex, m_CompletedMutex, m_PendingLinkMutex, m_ChangesMutex, m_BudgetMutex,
        m_LinkMutex, m_AnimatedMutex;
    ProceduralGenerationRequest* m_Current = nullptr;
    ProceduralMaterial* m_BudgetMaterial = nullptr;
    std::vector<ProceduralMaterial*> m_Animated;
    std::vector<ProceduralMaterial*> m_AnimatedSnapshot; // Update's copy; it never waits while walking it
    // Set by scripts on the main thread, read by the worker's budget changes.
    std::atomic<int> m_ProcessorUsage{1};
    std::atomic<uint8_t> m_Waiting{0};
    sem_t m_Semaphore;
    bool m_SemaphoreOpen = false;
    std::atomic<int32_t> m_WakeFlag{0};
};

// Null before CreateSubstanceSystem and after DestroySubstanceSystem.
SubstanceSystem* SubstanceSystemInstance();
void CreateSubstanceSystem();
void DestroySubstanceSystem();

// Links a batch of materials into one kit handle; failures mark materials broken.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
// Declares every texture's output layout to the linker (0 or the kit's code).
int ShuffleOutputs(ProceduralKitLinkerHandle* linker, ProceduralMaterial& material);
