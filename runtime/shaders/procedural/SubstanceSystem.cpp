// SubstanceSystem: the kit context and its callbacks, the worker thread and
// its queues, memory budgets and processor use, the main-thread upload step
// and the waits.
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/serialize/LoadProgress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
// Null until CreateSubstanceSystem runs and again after DestroySubstanceSystem, so
// SubstanceSystemInstance can return null.
SubstanceSystem* gSubstanceSystem = nullptr;
// One wake runs up to 40 calls of ProcessNextRequest, each taking at most one request. With 50
// requests queued, 10 are left for the next wake.
const int kWorkerStepsPerWake = 40;
// Caps the upload work of one Update. With 100 completed requests, three updates are needed: 41,
// 41 and 18.
const int kUploadsPerUpdate = 41;

// Reads errno, so it must be called straight after the failed semaphore call, before anything else
// can change it.
void LogSemaphoreFailure(const char* operation)
{
    LogStringFormat(kLogModeError, 0, "Failed to %s a semaphore (errno:%d)\n", operation, errno);
}

// A request owns the pixel buffers of its outputs, so they go with it. The caller must also unlink
// the request from its list, as this does not touch the lists.
void DeleteRequest(ProceduralGenerationRequest* request)
{
    for (auto& output : request->outputs)
        if (output.second.pixels != nullptr)
            QORTA_FREE(kMemSubstance, output.second.pixels);
    delete request;
}

// Whether the material's linked data is shared with the other one.
bool SharesLinkedData(const ProceduralMaterial* a, const ProceduralMaterial* b)
{
    // Null linked data never counts as shared: two different materials that are both unlinked do
    // not match.
    const ProceduralLinkedData* linked = a->m_LinkedData.load();
    return a == b || (linked != nullptr && linked == b->m_LinkedData.load());
}
} // namespace

SubstanceSystem* SubstanceSystemInstance() { return gSubstanceSystem; }

void CreateSubstanceSystem()
{
    if (gSubstanceSystem == nullptr)
        gSubstanceSystem = new SubstanceSystem();
}

void DestroySubstanceSystem()
{
    delete gSubstanceSystem;
    gSubstanceSystem = nullptr;
}

// The semaphore and the kit context must be ready before the thread starts, because ThreadMain
// waits on the one at once and generation uses the other. m_SemaphoreOpen is set only when
// sem_init succeeds, and each later wait, post and destroy tests it first.
SubstanceSystem::SubstanceSystem()
{
    if (sem_init(&m_Semaphore, 0, 0) != 0)
        LogSemaphoreFailure("open");
    else
        m_SemaphoreOpen = true;
    // The system passes itself as user data; the callbacks cast that pointer back to reach
    // m_Current and m_OutputRouting.
    ProceduralKitContextCreate(&m_Context, kProceduralKitContextVersion, 0, this);
    if (m_Context != nullptr)
    {
        ProceduralKitContextSetCallback(m_Context, kProceduralKitCallbackMalloc, (ProceduralKitFunction)OnMalloc);
        ProceduralKitContextSetCallback(m_Context, kProceduralKitCallbackFree, (ProceduralKitFunction)OnFree);
        ProceduralKitContextSetCallback(m_Context, kProceduralKitCallbackInputImageLock,
                                        (ProceduralKitFunction)OnInputImageLock);
        ProceduralKitContextSetCallback(m_Context, kProceduralKitCallbackInputImageUnlock,
                                        (ProceduralKitFunction)OnInputImageUnlock);
        ProceduralKitContextSetCallback(m_Context, kProceduralKitCallbackBudgetExceeded,
                                        (ProceduralKitFunction)RaiseBudget);
        ProceduralKitContextSetCallback(m_Context, kProceduralKitCallbackOutputCompleted,
                                        (ProceduralKitFunction)OnOutputCompleted);
    }
    m_Thread.SetName("QortaSubstanceThread");
    m_Thread.SetPriority(Thread::kLowPriority);
    m_Thread.Start(ThreadMain, this);
}

// The order matters: signal quit, wake the worker so that it sees the signal, then join. Only
// after the join can the lists be freed without their mutexes, and the context and semaphore be
// released, since the worker uses all of them.
SubstanceSystem::~SubstanceSystem()
{
    m_Thread.SignalQuit();
    // Posts directly instead of through Post, which would skip the semaphore if m_WakeFlag were
    // already 1.
    if (m_SemaphoreOpen && sem_post(&m_Semaphore) != 0)
        LogSemaphoreFailure("post to");
    m_Thread.Join(0);
    for (ProceduralGenerationRequest* request : m_PendingChanges)
        DeleteRequest(request);
    for (ProceduralGenerationRequest* request : m_Queue)
        DeleteRequest(request);
    for (ProceduralGenerationRequest* request : m_Completed)
        DeleteRequest(request);
    m_PendingChanges.clear(), m_Queue.clear(), m_Completed.clear();
    if (m_Context != nullptr)
        ProceduralKitContextRelease(m_Context);
    if (m_SemaphoreOpen && sem_destroy(&m_Semaphore) != 0)
        LogSemaphoreFailure("close");
    m_OutputRouting.clear();
}

// The worker sleeps on the semaphore, runs one batch of steps, re-arms the wake flag and sleeps
// again. Quit is tested both before the wait and after it.
int SubstanceSystem::ThreadMain(void* data)
{
    SubstanceSystem* system = static_cast<SubstanceSystem*>(data);
    while (!system->m_Thread.IsQuitSignaled())
    {
        if (system->m_SemaphoreOpen)
        {
            while (sem_wait(&system->m_Semaphore) != 0)
            {
                // A signal can interrupt sem_wait without a post having arrived, so that case
                // waits again. Other errors are logged and end the wait.
                if (errno == EINTR)
                    continue;
                LogSemaphoreFailure("wait on");
                break;
            }
        }
        // The destructor's post ends the wait too; this test keeps the worker from starting
        // another batch during shutdown.
        if (system->m_Thread.IsQuitSignaled())
            break;
        for (int step = 0; step < kWorkerStepsPerWake; ++step)
            system->ProcessNextRequest();
        // Resetting the flag to 0 lets Post signal the semaphore again. Posts made during the
        // batch found it at 1 and added nothing, and Update posts again while work remains, so
        // leftovers get a new wake. The weak exchange may fail spuriously and reloads the expected
        // value, hence the loop.
        int32_t expected = system->m_WakeFlag.load();
        while (!system->m_WakeFlag.compare_exchange_weak(expected, 0))
        {
        }
    }
    return 0;
}

// The caller must hold the mutex of the list and keep it while using the result, since another
// thread may otherwise move or delete the request.
template<class List>
ProceduralGenerationRequest* SubstanceSystem::FindRequest(List& list, ProceduralMaterial* material)
{
    for (ProceduralGenerationRequest* request : list)
        if (request->material == material)
            return request;
    return nullptr;
}

// Links the waiting materials as one batch and queues those that should generate. m_LinkMutex is
// held throughout, so UnregisterMaterial, which takes it too, cannot finish while the batch still
// holds a pointer to its material.
void SubstanceSystem::ProcessPendingLinks()
{
    {
        Mutex::AutoLock lock(m_PendingLinkMutex);
        if (m_PendingLinks.empty())
            return;
    }
    Mutex::AutoLock link(m_LinkMutex);
    std::vector<ProceduralMaterial*> batch;
    {
        Mutex::AutoLock lock(m_PendingLinkMutex);
        // Copied rather than swapped out: the materials stay in m_PendingLinks while they are
        // linked, so the busy and idle checks still see them. The list may have been emptied since
        // the first look, so the batch can be empty.
        batch = m_PendingLinks;
    }
    // Runs without m_PendingLinkMutex, so other threads can go on adding materials meanwhile.
    PackSubstances(batch);
    for (ProceduralMaterial* material : batch)
    {
        // Loading behaviors 0 and 5 generate here only if QueueForGeneration was called earlier
        // and left kGenerateWhenLinked; other behaviors generate as soon as they are linked.
        if ((material->m_Flags & ProceduralMaterial::kBroken) == 0 &&
            ((material->m_Flags & ProceduralMaterial::kGenerateWhenLinked) ||
             (material->m_LoadingBehavior != 0 && material->m_LoadingBehavior != 5)))
            QueueForGeneration(material);
        // Removed only after queueing, so the material is always in at least one list. If it still
        // has no kit handle, QueueForGeneration passes it to QueueForLinking, which finds it
        // listed and adds nothing; this removal then ends the attempt instead of repeating it.
        Mutex::AutoLock lock(m_PendingLinkMutex);
        m_PendingLinks.erase(std::remove(m_PendingLinks.begin(), m_PendingLinks.end(), material), m_PendingLinks.end());
    }
    // Only the last material of the batch gets the flag, so trimming happens once, after its
    // generation, and not after each one.
    if (!batch.empty())
        batch.back()->m_Flags |= ProceduralMaterial::kTrimAfterGeneration;
}

// Links waiting materials first, then carries at most one request from the queue through
// computation to the completed list. m_Current stays set during the computation because the kit
// callbacks find their request through it.
void SubstanceSystem::ProcessNextRequest()
{
    ProcessPendingLinks();
    ProceduralGenerationRequest* request;
    {
        Mutex::AutoLock queue(m_QueueMutex);
        if (m_Queue.empty())
            return;
        // Taken while the queue mutex is still held, so the request leaves the queue and becomes
        // current in one step. A check that looks at the queue and then at the current request
        // cannot miss it.
        Mutex::AutoLock current(m_CurrentMutex);
        request = m_Queue.front();
        m_Queue.pop_front();
        m_Current = request;
    }
    ProceduralMaterial* material = request->material;
    // The stored changes reach the material only now, just before its computation, so a queued
    // request can still collect newer values until the worker takes it.
    for (const auto& change : request->changes)
        material->SetInputValueNow(EngineString(change.first.c_str()), change.second);
    // OnOutputCompleted looks up textures here; entries left from the previous request could send
    // an output to the wrong texture.
    m_OutputRouting.clear();
    const bool produced = material->StartComputation(*request);
    if (material->m_Flags & ProceduralMaterial::kTrimAfterGeneration)
    {
        // With processing false this sets the budget from the material's cache size and runs a
        // compute on the handle. The flag is then cleared, so one trim request gives one trim.
        ApplyMemoryBudget(material, false, false);
        material->ReleaseInputImages();
        material->m_Flags &= ~ProceduralMaterial::kTrimAfterGeneration;
    }
    // The request stops being current in the same step as it joins the
    // completed list: another thread that finds it current (a load batch's
    // check reads its material) holds the current mutex, so the main thread
    // cannot upload and delete it meanwhile; and a request moving between the
    // two is always seen in one of them.
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (produced)
        {
            Mutex::AutoLock completed(m_CompletedMutex);
            m_Completed.push_back(request);
        }
        m_Current = nullptr;
    }
    // Deleted only after m_Current was reset, since other threads may read the current request's
    // material under its mutex.
    if (!produced)
        DeleteRequest(request);
}

// Stores the value where the next generation will find it: in the material's queued request, else
// in its pending request, else in a new pending one. Setting one input to 1 and then to 2 leaves a
// single request holding 2. A pending request reaches the worker only if QueueForGeneration moves
// it to the queue; Update frees those still waiting.
void SubstanceSystem::QueueInputChange(ProceduralMaterial* material, const EngineString& name,
                                       const SubstanceValue& value)
{
    if (material->m_Flags & ProceduralMaterial::kBroken)
        return;
    // Without a kit handle there is no request to extend, so the value goes straight to the
    // material.
    if (material->GetKitHandle() == nullptr)
    {
        material->SetInputValueNow(name, value);
        return;
    }
    {
        Mutex::AutoLock queue(m_QueueMutex);
        if (ProceduralGenerationRequest* request = FindRequest(m_Queue, material))
        {
            request->changes[name.c_str()] = value;
            return;
        }
    }
    {
        Mutex::AutoLock changes(m_ChangesMutex);
        if (ProceduralGenerationRequest* request = FindRequest(m_PendingChanges, material))
        {
            request->changes[name.c_str()] = value;
            return;
        }
        Mutex::AutoLock links(m_PendingLinkMutex);
        if (std::find(m_PendingLinks.begin(), m_PendingLinks.end(), material) == m_PendingLinks.end())
        {
            ProceduralGenerationRequest* request = new ProceduralGenerationRequest();
            request->material = material;
            request->changes[name.c_str()] = value;
            m_PendingChanges.push_back(request);
            return;
        }
    }
    // Reached when the material is still in m_PendingLinks; it gets the value directly and no
    // request is made.
    material->SetInputValueNow(name, value);
}

// Keeps at most one request per material in m_Queue, so repeated calls before the worker gets
// there collapse into one generation. A request already being computed is no longer in the queue,
// so a call during the computation adds a new one.
void SubstanceSystem::QueueForGeneration(ProceduralMaterial* material)
{
    if (material->m_Flags & ProceduralMaterial::kBroken)
        return;
    if (material->GetKitHandle() == nullptr)
    {
        // These two behaviors do not generate on their own after linking; the flag tells
        // ProcessPendingLinks that generation was asked for.
        if (material->m_LoadingBehavior == 0 || material->m_LoadingBehavior == 5)
            material->m_Flags |= ProceduralMaterial::kGenerateWhenLinked;
        QueueForLinking(material);
        return;
    }
    // Both mutexes are held so that a request moving from the pending changes to the queue is
    // never absent from both. Code that needs the two together must take them in this order.
    Mutex::AutoLock changes(m_ChangesMutex);
    Mutex::AutoLock queue(m_QueueMutex);
    if (FindRequest(m_Queue, material) != nullptr)
        return;
    if (ProceduralGenerationRequest* request = FindRequest(m_PendingChanges, material))
    {
        // Ownership passes to the queue along with the collected changes; nothing is freed.
        m_PendingChanges.remove(request);
        m_Queue.push_back(request);
        return;
    }
    ProceduralGenerationRequest* request = new ProceduralGenerationRequest();
    request->material = material;
    m_Queue.push_back(request);
}

void SubstanceSystem::QueueForGenerationAndTrim(ProceduralMaterial* material)
{
    // Set before queueing, because the worker may take the request as soon as it is in the queue.
    material->m_Flags |= ProceduralMaterial::kTrimAfterGeneration;
    QueueForGeneration(material);
}

// Does nothing for broken materials or those that already have a kit handle.
void SubstanceSystem::QueueForLinking(ProceduralMaterial* material)
{
    if ((material->m_Flags & ProceduralMaterial::kBroken) || material->GetKitHandle() != nullptr)
        return;
    {
        Mutex::AutoLock changes(m_ChangesMutex);
        if (ProceduralGenerationRequest* request = FindRequest(m_PendingChanges, material))
        {
            m_PendingChanges.remove(request);
            // The pending values are written to the material before its request is dropped;
            // otherwise they would be lost.
            for (const auto& change : request->changes)
                material->SetInputValueNow(EngineString(change.first.c_str()), change.second);
            DeleteRequest(request);
        }
    }
    Mutex::AutoLock links(m_PendingLinkMutex);
    if (std::find(m_PendingLinks.begin(), m_PendingLinks.end(), material) == m_PendingLinks.end())
        m_PendingLinks.push_back(material);
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial* material)
{
    if ((material->m_Flags & ProceduralMaterial::kAnimated) == 0)
        return;
    Mutex::AutoLock animated(m_AnimatedMutex);
    // A duplicate entry would make Update animate the material twice in one pass.
    if (std::find(m_Animated.begin(), m_Animated.end(), material) == m_Animated.end())
        m_Animated.push_back(material);
}

// Removes the material from each stage of the work, ending with the completed list, because a
// computation that is still running may add its request there. The call may block until the worker
// is done, and a second call returns at once.
void SubstanceSystem::UnregisterMaterial(ProceduralMaterial* material)
{
    if (material->m_Flags & ProceduralMaterial::kUnregistered)
        return;
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
        // Waits for a running link batch, which works on its own copy of the material pointers.
        Mutex::AutoLock link(m_LinkMutex);
        Mutex::AutoLock links(m_PendingLinkMutex);
        m_PendingLinks.erase(std::remove(m_PendingLinks.begin(), m_PendingLinks.end(), material), m_PendingLinks.end());
    }
    {
        Mutex::AutoLock queue(m_QueueMutex);
        for (auto it = m_Queue.begin(); it != m_Queue.end();)
            if ((*it)->material == material)
                DeleteRequest(*it), it = m_Queue.erase(it);
            else
                ++it;
    }
    {
        Mutex::AutoLock changes(m_ChangesMutex);
        for (auto it = m_PendingChanges.begin(); it != m_PendingChanges.end();)
            if ((*it)->material == material)
                DeleteRequest(*it), it = m_PendingChanges.erase(it);
            else
                ++it;
    }
    // The worker may be generating this material or one sharing its handle.
    for (;;)
    {
        {
            Mutex::AutoLock current(m_CurrentMutex);
            // The lock is released between polls, since the worker needs the same mutex to reset
            // m_Current.
            if (m_Current == nullptr || !SharesLinkedData(m_Current->material, material))
                break;
        }
        Thread::SleepSeconds(0.001);
    }
    {
        Mutex::AutoLock completed(m_CompletedMutex);
        for (auto it = m_Completed.begin(); it != m_Completed.end();)
            if ((*it)->material == material)
                DeleteRequest(*it), it = m_Completed.erase(it);
            else
                ++it;
    }
    {
        // SwitchBudgetToCurrent uses m_BudgetMaterial on a later request, so it must not keep
        // pointing to this material.
        Mutex::AutoLock budget(m_BudgetMutex);
        if (m_BudgetMaterial == material)
            m_BudgetMaterial = nullptr;
    }
    material->m_Flags |= ProceduralMaterial::kUnregistered;
}

// Works on the whole owning material, since its requests may hold outputs keyed by this texture. A
// texture without an owner needs nothing.
void SubstanceSystem::UnregisterTexture(ProceduralTexture* texture)
{
    if (texture->m_Owner != nullptr)
        UnregisterMaterial(texture->m_Owner);
}

// Runs the same sequence as UnregisterMaterial for all materials of one archive, with the
// completed list again cleared after the wait. It does not set kUnregistered, so a later
// UnregisterMaterial on one of them still does its full pass.
void SubstanceSystem::UnregisterArchive(SubstanceArchive* archive)
{
    auto usesArchive = [archive](const ProceduralMaterial* material) { return material->m_Package == archive; };
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        m_Animated.erase(std::remove_if(m_Animated.begin(), m_Animated.end(), usesArchive), m_Animated.end());
        Mutex::AutoLock link(m_LinkMutex);
        Mutex::AutoLock links(m_PendingLinkMutex);
        m_PendingLinks.erase(std::remove_if(m_PendingLinks.begin(), m_PendingLinks.end(), usesArchive),
                             m_PendingLinks.end());
    }
    auto dropFrom = [&](std::list<ProceduralGenerationRequest*>& list, Mutex& mutex) {
        Mutex::AutoLock lock(mutex);
        for (auto it = list.begin(); it != list.end();)
            if (usesArchive((*it)->material))
                DeleteRequest(*it), it = list.erase(it);
            else
                ++it;
    };
    dropFrom(m_Queue, m_QueueMutex);
    dropFrom(m_PendingChanges, m_ChangesMutex);
    for (;;)
    {
        {
            Mutex::AutoLock current(m_CurrentMutex);
            if (m_Current == nullptr || !usesArchive(m_Current->material))
                break;
        }
        Thread::SleepSeconds(0.001);
    }
    dropFrom(m_Completed, m_CompletedMutex);
    Mutex::AutoLock budget(m_BudgetMutex);
    if (m_BudgetMaterial != nullptr && usesArchive(m_BudgetMaterial))
        m_BudgetMaterial = nullptr;
}

// Drops only requests that have not started; the current one, the completed ones and the pending
// changes stay.
void SubstanceSystem::ClearGenerationQueue()
{
    Mutex::AutoLock queue(m_QueueMutex);
    for (ProceduralGenerationRequest* request : m_Queue)
        DeleteRequest(request);
    m_Queue.clear();
}

// Checks the stages in the order work moves through them, so a request that advances between two
// checks is met at the later one. Pending changes do not count: a material whose inputs were set
// but not queued is not busy.
bool SubstanceSystem::IsMaterialBusy(ProceduralMaterial* material)
{
    {
        Mutex::AutoLock links(m_PendingLinkMutex);
        if (std::find(m_PendingLinks.begin(), m_PendingLinks.end(), material) != m_PendingLinks.end())
            return true;
    }
    {
        Mutex::AutoLock queue(m_QueueMutex);
        if (FindRequest(m_Queue, material) != nullptr)
            return true;
    }
    // The current request is looked at before the completed list: the worker
    // moves a request from one to the other under the current mutex, so a
    // request moving between the two is always seen in one of them.
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (m_Current != nullptr && m_Current->material == material)
            return true;
    }
    Mutex::AutoLock completed(m_CompletedMutex);
    return FindRequest(m_Completed, material) != nullptr;
}

// Completed requests are uploaded by Update, so a wait on the main thread must run it or the
// completed list would never drain. Other threads can only wake the worker and rely on the main
// thread to keep updating.
void SubstanceSystem::WaitOnce(bool updateOnMainThread)
{
    if (updateOnMainThread && CurrentThreadIsMainThread())
        Update(0);
    else
        Post();
    Thread::SleepSeconds(0.001);
}

void SubstanceSystem::WaitForMaterial(ProceduralMaterial* material)
{
    // While this is set, Update skips the animation step.
    m_Waiting = 1;
    while (IsMaterialBusy(material))
        WaitOnce(true);
    m_Waiting = 0;
}

// Values 2 and 3 run the worker at normal priority, others at low. The processor selection itself
// takes effect the next time a budget is applied.
void SubstanceSystem::SetProcessorUsage(int value)
{
    m_ProcessorUsage = value;
    m_Thread.ChangePriority(value == 2 || value == 3 ? Thread::kNormalPriority : Thread::kLowPriority);
}

// Usage 1 marks processor 0 alone, usage 2 the first half, and other values all 32 entries. For
// usage 2, 8 processors give entries 0 to 3, and a single one gives max(1, 0) = 1, so entry 0. A
// count below 1 marks none.
ProceduralKitResources SubstanceSystem::MakeResources(int usage, int processorCount, uint32_t budget)
{
    ProceduralKitResources resources;
    memset(&resources, 0, sizeof(resources));
    const int half = processorCount < 1 ? 0 : std::max(1, processorCount / 2);
    for (int i = 0; i < 32; ++i)
    {
        bool used;
        if (usage == 1)
            used = i == 0;
        else if (usage == 2)
            used = i < half;
        else
            used = true;
        resources.processorUse[i] = used ? kProceduralKitProcessorUsed : kProceduralKitProcessorUnused;
    }
    resources.memoryBudget = budget;
    return resources;
}

// While processing, the budget comes from the material's budget step; otherwise from its cache
// size. Raising moves the step first, so the new value is the one read. Failures are logged and
// not reported to the caller.
void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool processing, bool raise)
{
    ProceduralKitHandle* handle = material->GetKitHandle();
    if (handle == nullptr)
        return;
    if (raise)
        material->RaiseBudgetStep();
    uint32_t budget;
    if (processing)
    {
        budget = ProceduralBudgetBytes(material->GetBudgetStep());
        // A result of 1 is not used for processing; the value for step 0 takes its place. The
        // cache branch passes its result on unchanged.
        if (budget == 1)
            budget = ProceduralBudgetBytes(0);
    }
    else
        budget = ProceduralBudgetBytes(material->GetCacheSize());
    const ProceduralKitResources resources = MakeResources(m_ProcessorUsage, ProcessorCount(), budget);
    // The compute after setting the resources is left out when raising, as that call comes from
    // RaiseBudget, the kit's own budget callback.
    if (ProceduralKitHandleSetResources(handle, &resources) != kProceduralKitOK)
        LogString(kLogModeError, "Failed to set substance memory budget", material->GetInstanceID());
    else if (!raise && ProceduralKitHandleCompute(handle) != kProceduralKitOK)
        LogString(kLogModeError, "Failed to update substance memory budget", material->GetInstanceID());
}

void SubstanceSystem::SwitchBudgetToCurrent()
{
    Mutex::AutoLock budget(m_BudgetMutex);
    ProceduralMaterial* material = m_Current != nullptr ? m_Current->material : nullptr;
    if (material == nullptr)
        return;
    // The previous material falls back to its cache budget when the work moves to another handle.
    // If both share one handle this is skipped, since the call below sets that handle's budget
    // anyway.
    if (m_BudgetMaterial != nullptr && m_BudgetMaterial->GetKitHandle() != material->GetKitHandle())
        ApplyMemoryBudget(m_BudgetMaterial, false, false);
    m_BudgetMaterial = material;
    ApplyMemoryBudget(material, true, false);
}

// Moves the outputs into the current request. Buffers it already held are freed first, and the
// caller's map is cleared so that each pixel buffer keeps one owner. Without a current request the
// caller keeps its outputs.
void SubstanceSystem::TakeCachedOutputs(ProceduralMaterial::Outputs& outputs)
{
    if (m_Current == nullptr)
        return;
    for (auto& output : m_Current->outputs)
        if (output.second.pixels != nullptr)
            QORTA_FREE(kMemSubstance, output.second.pixels);
    m_Current->outputs = outputs;
    outputs.clear();
}

// Only the change of the flag from 0 to 1 signals the semaphore. Three calls before the worker
// re-arms the flag give one post, so wakes do not pile up.
void SubstanceSystem::Post()
{
    int32_t expected = 0;
    if (m_WakeFlag.compare_exchange_strong(expected, 1) && m_SemaphoreOpen && sem_post(&m_Semaphore) != 0)
        LogSemaphoreFailure("post to");
}

// Wakes the worker if there is work, animates, then uploads finished results. With discard 0 the
// animation step runs unless a wait is in progress; 1 skips it and clears the queue at the end;
// other values only skip it.
void SubstanceSystem::Update(int discard)
{
    if (!IsIdle())
        Post();
    {
        Mutex::AutoLock changes(m_ChangesMutex);
        for (ProceduralGenerationRequest* request : m_PendingChanges)
            DeleteRequest(request);
        m_PendingChanges.clear();
    }
    if (m_Waiting == 0 && discard == 0)
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        const TimeManager* time = TimeManagerInstance();
        const float now = time != nullptr ? (float)time->GetCurTime() : 0.0f;
        // A snapshot, as an update may register or drop animated materials; the
        // member keeps its storage so a frame allocates nothing.
        m_AnimatedSnapshot = m_Animated;
        for (ProceduralMaterial* material : m_AnimatedSnapshot)
            material->UpdateAnimation(now);
    }
    for (int uploaded = 0; uploaded < kUploadsPerUpdate; ++uploaded)
    {
        ProceduralGenerationRequest* request;
        {
            // Held just long enough to take one request, so the worker can add results during the
            // upload. The request then belongs to this loop, which deletes it.
            Mutex::AutoLock completed(m_CompletedMutex);
            if (m_Completed.empty())
                break;
            request = m_Completed.front();
            m_Completed.pop_front();
        }
        for (auto& output : request->outputs)
        {
            output.first->UploadGeneratedData(output.second);
            if (output.second.pixels != nullptr)
                QORTA_FREE(kMemSubstance, output.second.pixels);
            output.second.pixels = nullptr;
        }
        delete request;
    }
    if (discard == 1)
        ClearGenerationQueue();
}

// Unlike IsMaterialBusy, this counts pending changes as work. The mutexes are taken one at a time,
// in the order requests advance.
bool SubstanceSystem::IsIdle()
{
    {
        Mutex::AutoLock links(m_PendingLinkMutex);
        if (!m_PendingLinks.empty())
            return false;
    }
    {
        Mutex::AutoLock changes(m_ChangesMutex);
        if (!m_PendingChanges.empty())
            return false;
    }
    {
        Mutex::AutoLock queue(m_QueueMutex);
        if (!m_Queue.empty())
            return false;
    }
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (m_Current != nullptr)
            return false;
    }
    Mutex::AutoLock completed(m_CompletedMutex);
    return m_Completed.empty();
}

bool SubstanceSystem::IsLoadBatchDone()
{
    // Read once, so that all the checks below compare with the same batch even if the member
    // changes meanwhile. Work of other batches does not hold up the result.
    const uint32_t batch = m_LoadBatch.load();
    auto inBatch = [batch](const ProceduralMaterial* material) { return material->m_LoadBatch == batch; };
    {
        Mutex::AutoLock links(m_PendingLinkMutex);
        for (ProceduralMaterial* material : m_PendingLinks)
            if (inBatch(material))
                return false;
    }
    auto listHas = [&](std::list<ProceduralGenerationRequest*>& list, Mutex& mutex) {
        Mutex::AutoLock lock(mutex);
        for (ProceduralGenerationRequest* request : list)
            if (inBatch(request->material))
                return true;
        return false;
    };
    if (listHas(m_PendingChanges, m_ChangesMutex) || listHas(m_Queue, m_QueueMutex))
        return false;
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (m_Current != nullptr && inBatch(m_Current->material))
            return false;
    }
    return !listHas(m_Completed, m_CompletedMutex);
}

// Blocks until no stage holds work of the current load batch. Progress follows the length of the
// link list alone, so it stands still while linked materials generate. If the batch is already
// done, only totalCount changes.
void SubstanceSystem::WaitForLoadBatch(LoadProgress* progress)
{
    m_Waiting = 1;
    auto pendingLinks = [this]() {
        Mutex::AutoLock links(m_PendingLinkMutex);
        return m_PendingLinks.size();
    };
    size_t count = pendingLinks();
    if (progress != nullptr)
        progress->totalCount += (float)count;
    while (!IsLoadBatchDone())
    {
        if (CurrentThreadIsMainThread())
            Update(0);
        else
            Post();
        const size_t now = pendingLinks();
        if (progress != nullptr)
        {
            // Adds the links finished since the last pass. If 10 were waiting and 7 remain,
            // doneCount grows by 3; with a total of 10 and a weight of 0.5 the value is 3 * 0.5 /
            // 10 = 0.15. A list that grew lowers the count, and a total of 0 reports 1 instead of
            // dividing by zero.
            progress->doneCount = std::min(progress->doneCount + (float)count - (float)now, progress->totalCount);
            if (progress->progressValue != nullptr)
                *progress->progressValue =
                    progress->totalCount == 0 ? 1.0f : progress->doneCount * progress->weight / progress->totalCount;
        }
        count = now;
        Thread::SleepSeconds(0.001);
    }
    m_Waiting = 0;
}

size_t SubstanceSystem::CompletedCount()
{
    Mutex::AutoLock completed(m_CompletedMutex);
    return m_Completed.size();
}

// The request being computed has already left the queue and is not counted.
size_t SubstanceSystem::QueuedRequestCount(ProceduralMaterial* material)
{
    Mutex::AutoLock queue(m_QueueMutex);
    return (size_t)std::count_if(m_Queue.begin(), m_Queue.end(),
                                 [material](const ProceduralGenerationRequest* r) { return r->material == material; });
}

size_t SubstanceSystem::PendingChangeCount()
{
    Mutex::AutoLock changes(m_ChangesMutex);
    return m_PendingChanges.size();
}

// The list takes ownership: Update or the destructor will delete the request and free its pixels
// under kMemSubstance, so both must be allocated to match.
void SubstanceSystem::AppendCompletedForTest(ProceduralGenerationRequest* request)
{
    Mutex::AutoLock completed(m_CompletedMutex);
    m_Completed.push_back(request);
}

// --- kit callbacks

void* SubstanceSystem::OnMalloc(void*, size_t size, size_t alignment)
{
    // On failure the null pointer is returned to the kit after logging.
    void* memory = QORTA_MALLOC_ALIGNED(kMemSubstance, size, (int)alignment);
    if (memory == nullptr)
        LogString(kLogModeError, "Could not allocate memory in OnMalloc (SubstanceSystem)");
    return memory;
}

void SubstanceSystem::OnFree(void*, void* pointer)
{
    if (pointer != nullptr)
        QORTA_FREE(kMemSubstance, pointer);
}

void SubstanceSystem::OnInputImageLock(void* user, ProceduralKitHandle*, uint32_t, uint32_t inputIndex, uint32_t,
                                       ProceduralKitImageRecord* record)
{
    // The input is served by the current request's material; the handle the kit passes is not
    // used. Without a current request the record stays untouched.
    SubstanceSystem* system = static_cast<SubstanceSystem*>(user);
    if (system->m_Current != nullptr)
        system->m_Current->material->ApplyTextureInput(inputIndex, record);
}

// Nothing is released per unlock; ProcessNextRequest releases the input images when it trims.
void SubstanceSystem::OnInputImageUnlock(void*, ProceduralKitHandle*, uint32_t, ProceduralKitImageRecord*) {}

void SubstanceSystem::RaiseBudget(void* user, ProceduralKitHandle*)
{
    SubstanceSystem* system = static_cast<SubstanceSystem*>(user);
    // Step 3 is the last one: once there, further calls leave the budget as it is.
    if (system->m_Current != nullptr && system->m_Current->material->GetBudgetStep() != 3)
        system->ApplyMemoryBudget(system->m_Current->material, true, true);
}

// Takes a finished output from the kit and stores it in the current request under its texture, for
// Update to upload later. Outputs whose UID has no routing entry are ignored.
void SubstanceSystem::OnOutputCompleted(void* user, ProceduralKitHandle* handle, uint32_t outputIndex)
{
    SubstanceSystem* system = static_cast<SubstanceSystem*>(user);
    ProceduralKitOutputDesc desc;
    if (system->m_Current == nullptr || ProceduralKitHandleGetOutputDesc(handle, outputIndex, &desc) != kProceduralKitOK)
        return;
    auto routed = system->m_OutputRouting.find(desc.uid);
    if (routed == system->m_OutputRouting.end())
        return;
    ProceduralTexture* texture = routed->second;
    // The texture may be linked to another UID than the one it was routed by; its pixels would
    // then be the wrong ones.
    if (texture->GetLinkedUID() != desc.uid)
    {
        LogStringFormat(kLogModeWarning, 0, "Received Substance output %08x with no associated texture", desc.uid);
        return;
    }
    ProceduralKitTextureRecord& record = system->m_Current->outputs[texture];
    // The texture may already hold a result in this request, whose buffer would leak when the
    // record is overwritten.
    if (record.pixels != nullptr)
        QORTA_FREE(kMemSubstance, record.pixels);
    // Reset first, so that no freed pointer remains in the record if the retrieval below fails.
    record = ProceduralKitTextureRecord{};
    ProceduralMaterial* material = system->m_Current->material;
    if (ProceduralKitHandleGetOutputTexture(material->GetKitHandle(), kProceduralKitLookupByUID, desc.uid,
                                            kProceduralKitTextureTake, &record) != kProceduralKitOK)
        LogString(kLogModeError, "Failed to retrieve substance texture data", material->GetInstanceID());
}
