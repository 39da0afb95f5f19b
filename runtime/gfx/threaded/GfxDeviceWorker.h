// The render-thread side of the threaded graphics device: owns the real back
// end, reads the command stream the client writes and runs each command on
// it, answers synchronous calls through the done semaphore, paces presents so
// the main thread runs at most one frame ahead, counts fences, keeps a copy of
// the render thread's statistics, plays display lists through a stack of
// readers and runs the client's skinning jobs. Without a thread it only plays
// display lists for the client (or a test drives RunCommand itself).
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Semaphore.h"
#include "runtime/gfx/GfxDeviceStats.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/jobs/StreamQueue.h"

#include <atomic>
#include <cstdint>

class GfxThreadableDevice;
class Thread;
class ThreadedDisplayList;
class VBO;

class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int maxDisplayListDepth, StreamQueue* mainQueue);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Makes the real device of the kind (null: nothing else happens); threaded
    // starts "QortaGfxDeviceWorker", which takes the graphics context over.
    GfxThreadableDevice* Start(int rendererKind, bool threaded);
    // Runs over a device made (and destroyed) elsewhere; threaded starts the
    // thread, which takes the device's context over.
    void StartOver(GfxThreadableDevice* device, bool threaded);
    // For readers of their own on the calling thread.
    void AdoptDevice(GfxThreadableDevice* device) { m_Device = device; }

    // Executes one command from the queue.
    void RunCommand(StreamQueue& queue);
    // Runs commands of the current queue until the quit command.
    void RunUntilQuit();
    // Plays a list to its end on the calling thread.
    void RunDisplayList(ThreadedDisplayList* list);

    void SignalEvent(int index);
    void WaitEvent(int index);
    // False when the event did not come within the time.
    bool WaitEvent(int index, double timeoutSeconds);
    void SignalDone() { m_DoneSemaphore.Signal(); }
    void WaitDone() { m_DoneSemaphore.WaitForSignal(); }
    // Blocks until the worker has executed the fence; the worker wakes the
    // waiter when it counts one, so the wait costs no polling.
    void WaitForFence(uint32_t fence);
    uint32_t GetFenceCount() const { return m_FenceCount.load(std::memory_order_acquire); }
    void CopyFrameStats(GfxDeviceStats& destination);

    // A data block of n bytes: in place, or through the scratch buffer in chunks.
    const uint8_t* ReadRingData(StreamQueue& queue, int length);
    // The worker half of an in-band read-back; returns the bytes sent.
    int WriteReply(StreamQueue& queue, const void* source, int length);

    GfxThreadableDevice* GetDevice() const { return m_Device; }
    StreamQueue& GetCurrentQueue() { return *m_CurrentQueue; }
    int GetDisplayListDepth() const { return m_Depth; }
    bool HasThread() const { return m_Thread != nullptr; }
    bool QuitRequested() const { return m_Quit; }
    static int GetLastCommand();

private:
    static int ThreadMain(void* worker);
    bool Execute(int command, StreamQueue& queue);
    void CallDisplayList(StreamQueue& queue);
    void EndDisplayList();
    void OpenSkinningJobs(int count);
    void QueueSkinningJob(const SkinRecord& record, VBO* destination);
    void CloseSkinningJobs();

    int m_Depth = 0;
    int m_MaxDepth;
    Thread* m_Thread = nullptr;
    StreamQueue* m_CurrentQueue;
    StreamQueue* m_MainQueue;
    StreamQueue* m_Readers;
    ThreadedDisplayList** m_Stack;
    DynamicArray<uint8_t> m_Scratch{kMemGfxDevice};
    DynamicArray<SkinRecord> m_SkinRecords{kMemGfxDevice};
    uint32_t m_SkinRecordLimit = 0;
    DynamicArray<VBO*> m_LockedVBOs{kMemGfxDevice};
    int m_SkinJobGroup = -1;
    Semaphore m_PresentSemaphore;
    Semaphore m_DoneSemaphore;
    // Written by the worker after it published, read by the main thread.
    std::atomic<uint32_t> m_FenceCount{0};
    // Set by the one waiting thread before it sleeps on the fence semaphore;
    // the worker that takes it down after counting a fence posts the semaphore.
    std::atomic<bool> m_FenceWaiting{false};
    Semaphore m_FenceSemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    double m_ReaderWaitAtTimerStart = 0.0;
    int m_ReplyOffset = 0;
    int m_LastReplyCapacity = 0;
    GfxThreadableDevice* m_Device = nullptr;
    bool m_Quit = false;
    bool m_OwnsDevice = false;
};
