// The worker's command loop: each command is read with the widths, order and
// alignment the client wrote it with and run on the real device. Payloads are
// used in place; the read position is published only after the commands that
// free much space or answer the client, so small state commands cost nothing.
#include "runtime/gfx/threaded/GfxDeviceWorker.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/threaded/ClientRecords.h"
#include "runtime/gfx/threaded/GfxCommandPayloads.h"
#include "runtime/gfx/threaded/GfxCommandStream.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/ThreadedDisplayList.h"
#include "runtime/jobs/JobScheduler.h"

#include <atomic>
#include <cstdlib>

using namespace GfxStream;

namespace
{
// Shared by all workers of the process and atomic because GetLastCommand can be called from
// another thread. It is set after a command has finished, so while one runs it still names the
// command before it. Relaxed order is enough for a number that guards no other data.
std::atomic<int> gLastCommand{0};
const int kWorkerPriority = 2;

// Runs as a scheduler job or directly on the worker's thread. userData points into m_SkinRecords,
// so that array must not move or be cleared until the job group is finished. Without a registered
// skinning function the record is left as it is.
int RunWorkerSkinningJob(void* userData)
{
    if (void (*skin)(SkinRecord&) = Registered<GfxMeshSlots>().SkinRecordJob)
        skin(*static_cast<SkinRecord*>(userData));
    return 0;
}

// A null result means either no record or a record whose real surface was not made. Callers pass
// it on as it is; the bind commands do not use this helper because they replace null with the back
// buffer.
RenderSurfaceBase* RealSurface(const ClientSurfaceRecord* record)
{
    return record != nullptr ? record->real : nullptr;
}

// Returns a pointer into the queue instead of a copy, which saves copying large payloads. The
// pointer holds until the read position is published, because the writer may reuse the space from
// then on. Read copies the value and has no such limit.
template<class T>
const T* ReadPiece(StreamQueue& queue)
{
    return reinterpret_cast<const T*>(ReadBytes(queue, sizeof(T), FieldAlignment<T>()));
}
} // namespace

// A depth below 1 is raised to 1, so there is room for at least one display list. The main queue
// is used but not owned: the destructor leaves it alone.
GfxDeviceWorker::GfxDeviceWorker(int maxDisplayListDepth, StreamQueue* mainQueue)
    : m_MaxDepth(maxDisplayListDepth > 0 ? maxDisplayListDepth : 1), m_CurrentQueue(mainQueue), m_MainQueue(mainQueue)
{
    m_Readers = new StreamQueue[(size_t)m_MaxDepth];
    m_Stack = new ThreadedDisplayList*[(size_t)m_MaxDepth];
    // Null marks a free level. The destructor relies on it to tell which levels still hold a list
    // reference.
    for (int i = 0; i < m_MaxDepth; ++i)
        m_Stack[i] = nullptr;
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // Remembered because m_Thread is null by the time the context is taken over below.
    const bool hadThread = m_Thread != nullptr;
    if (m_Thread != nullptr)
    {
        // Joined before anything else is taken apart: the loop uses the device, the readers and
        // the stack until it ends.
        m_Thread->Join(1);
        QORTA_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
    }
    // Lists still on the stack (a loop ended inside one) give their play's reference back.
    for (int i = 0; i < m_MaxDepth; ++i)
    {
        if (m_Stack[i] != nullptr)
            m_Stack[i]->Release();
    }
    // ThreadMain gave the context up when it ended, so this thread can take it. Without that, the
    // device would be destroyed on a thread that has no current context.
    if (m_Device != nullptr && hadThread)
    {
        // The destroying thread is the render thread from here on.
        m_Device->AcquireContextOnThread();
        MarkRenderThread();
    }
    // A device that came through StartOver is not destroyed here. The mark is set again inside
    // because without a thread the block above was skipped.
    if (m_Device != nullptr && m_OwnsDevice)
    {
        MarkRenderThread();
        DestroyRenderThreadGfxDevice();
    }
    m_Device = nullptr;
    delete[] m_Readers;
    delete[] m_Stack;
}

// Makes the device, records that the worker owns it and registers it as the render thread's
// device. Null means no device of this kind could be made, and then neither ownership nor thread
// has been set up.
GfxThreadableDevice* GfxDeviceWorker::Start(int rendererKind, bool threaded)
{
    GfxDevice* made = CreateGfxDeviceOfKind(rendererKind);
    if (made == nullptr)
        return nullptr;
    m_OwnsDevice = true;
    SetRenderThreadGfxDevice(made);
    // The cast is unchecked, so the kinds this worker is started with must be devices derived from
    // GfxThreadableDevice.
    StartOver(static_cast<GfxThreadableDevice*>(made), threaded);
    return m_Device;
}

// Leaves m_OwnsDevice as it was, which is what keeps a caller's device alive after the worker.
// Without a thread nothing runs by itself: commands are executed when someone calls the worker's
// run methods.
void GfxDeviceWorker::StartOver(GfxThreadableDevice* device, bool threaded)
{
    m_Device = device;
    if (threaded)
    {
        m_Thread = QORTA_NEW(Thread, kMemGfxThread)();
        m_Thread->SetName("QortaGfxDeviceWorker");
        // The new thread acquires the context as its first act, so it must be released here before
        // the thread starts; a context still current on this thread could not be taken.
        m_Device->ReleaseContextOnThread();
        m_Thread->Start(ThreadMain, this);
        // Raising the priority needs privileges on Linux: a refusal changes nothing.
        m_Thread->ChangePriority(kWorkerPriority);
    }
}

int GfxDeviceWorker::ThreadMain(void* userData)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(userData);
    // The context comes first, then the render thread mark and the notice to the device, and only
    // then commands, since the commands expect all three.
    worker.m_Device->AcquireContextOnThread();
    MarkRenderThread();
    worker.m_Device->NotifyWorkerThreadOwnership(true);
    worker.RunUntilQuit();
    // A context left current on an ended thread could not be taken by another.
    worker.m_Device->ReleaseContextOnThread();
    return 0;
}

// m_CurrentQueue is looked up anew for each command because a display list call or its end changes
// it. The quit flag is tested between commands, so whatever is queued behind the quit command is
// not run.
void GfxDeviceWorker::RunUntilQuit()
{
    while (!m_Quit)
        RunCommand(*m_CurrentQueue);
}

int GfxDeviceWorker::GetLastCommand()
{
    return gLastCommand.load(std::memory_order_relaxed);
}

// Index 0, the present event, is the one event that exists. Other indexes are ignored here, and
// the untimed wait returns at once for them.
void GfxDeviceWorker::SignalEvent(int index)
{
    if (index == 0)
        m_PresentSemaphore.Signal();
}

void GfxDeviceWorker::WaitEvent(int index)
{
    if (index == 0)
        m_PresentSemaphore.WaitForSignal();
}

// False means the time ran out or the index is not 0, in which case there is no wait at all.
bool GfxDeviceWorker::WaitEvent(int index, double timeoutSeconds)
{
    return index == 0 && m_PresentSemaphore.WaitForSignal(timeoutSeconds);
}

namespace
{
// The signed difference keeps the comparison right when the counter wraps, as long as the two
// numbers are less than 2^31 apart. Fence 5 at count 4 gives 1, not reached; at count 5 it gives
// 0, reached. Fence 0xFFFFFFFF at count 1 gives -2, also reached.
bool FenceReached(uint32_t fence, const std::atomic<uint32_t>& count)
{
    return (int32_t)(fence - count.load(std::memory_order_seq_cst)) < 1;
}
} // namespace

// The flag is raised before the count is looked at again: a fence the worker
// counts after that look finds the flag and posts. When the second look
// already sees the fence, the flag is taken back; if the worker took it
// first, its post is consumed here, so the semaphore's count stays at 0.
void GfxDeviceWorker::WaitForFence(uint32_t fence)
{
    // One post does not mean that this fence is reached, because the worker posts at the first
    // fence it counts after the flag went up. Waiting for 7 at count 4, the post comes at 5, so
    // the loop raises the flag again. With a single flag and a single post, this serves one
    // waiting thread at a time.
    while (!FenceReached(fence, m_FenceCount))
    {
        m_FenceWaiting.store(true, std::memory_order_seq_cst);
        if (FenceReached(fence, m_FenceCount))
        {
            if (!m_FenceWaiting.exchange(false, std::memory_order_seq_cst))
                m_FenceSemaphore.WaitForSignal();
            return;
        }
        m_FenceSemaphore.WaitForSignal();
    }
}

// Gives the state of the last kGfxCmd_FetchWorkerFrameStats, not the live figures. Two members are
// written, the counters and the render thread time; the rest of the destination is kept.
void GfxDeviceWorker::CopyFrameStats(GfxDeviceStats& destination)
{
    m_StatsMutex.Lock();
    destination.m_Counters = m_StatsCopy.m_Counters;
    destination.m_RenderThreadTime = m_StatsCopy.m_RenderThreadTime;
    m_StatsMutex.Unlock();
}

// Returns the data block that follows a command, in place if it lies whole in the queue or
// assembled in m_Scratch if it was chunked. The result holds until the next publish or the next
// use of m_Scratch, so a caller uses one block at a time and publishes after the device has read
// it.
const uint8_t* GfxDeviceWorker::ReadRingData(StreamQueue& queue, int length)
{
    if (length < 0)
        length = 0;
    // The chunk test is made at depth 0 alone, since the client does not chunk blocks while it
    // captures a list. Inside a list the data is always in one piece.
    if (m_Depth < 1 && DataBlockIsChunked(queue, length, false))
    {
        m_Scratch.resize((size_t)length);
        ReadChunkedBlock(queue, m_Scratch.data(), length);
        return m_Scratch.data();
    }
    // Publishing here gives the command's fields back to the writer before the large block is
    // read. Callers must therefore have copied those fields with Read; a ReadPiece pointer taken
    // earlier would no longer hold. The block itself is padded to 4 bytes, so 10 bytes of data
    // advance the queue by 12.
    queue.PublishReadPosition();
    return ReadBytes(queue, AlignUp4(length));
}

// Answers inside the stream: the client has reserved a length word and a data area, and the worker
// writes into that place instead of reading it. The result is the number of bytes sent. With a
// capacity of 64, a source of 100 bytes sends 64 and one of 10 sends 10.
int GfxDeviceWorker::WriteReply(StreamQueue& queue, const void* source, int length)
{
    int32_t capacity = Read<int32_t>(queue);
    if (capacity < 0)
        capacity = 0;
    // Kept so that the caller can see whether the block was filled, which is the sign that more
    // may follow.
    m_LastReplyCapacity = capacity;
    int32_t n = length < capacity ? length : capacity;
    if (n < 0)
        n = 0;
    // The step covers the reserved capacity, however little is sent; otherwise the next command id
    // would be read from the unused part of the reply.
    uint8_t* block = const_cast<uint8_t*>(ReadBytes(queue, AlignUp4(4 + capacity)));
    if (block != nullptr)
    {
        if (n > 0)
            memcpy(block + 4, source, (size_t)n);
        std::atomic_thread_fence(std::memory_order_release);
        // The length is stored last and with release order. A client that polls this word with
        // acquire order finds the data bytes complete as soon as it sees the length.
        reinterpret_cast<std::atomic<int32_t>*>(block)->store(n, std::memory_order_release);
    }
    queue.PublishReadPosition();
    return n;
}

// Plays a list to its end before it returns, for callers outside the command loop. It takes a
// reference of its own because EndDisplayList gives one back for each list it pops.
void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList* list)
{
    if (list == nullptr)
        return;
    if (m_Depth >= m_MaxDepth)
    {
        LogStringFormat(kLogModeError, 0, "Display lists nested deeper than %d: the list is skipped", m_MaxDepth);
        return;
    }
    list->AddRef();
    m_Readers[m_Depth].ResetOverBuffer(list->GetCommandData(), list->GetCommandSize());
    m_Stack[m_Depth] = list;
    m_CurrentQueue = &m_Readers[m_Depth];
    ++m_Depth;
    // The loop ends when this list's own end command brings the depth back to base. Started at
    // depth 0, a nested call goes from 1 to 2 and back to 1, which goes on, and the drop to 0
    // stops the loop.
    const int base = m_Depth - 1;
    while (m_Depth > base)
        RunCommand(*m_CurrentQueue);
}

// Only pushes the list: the loop that ran this command then takes its next command from the list's
// reader. At depth 0 the reference that came with the command is the one EndDisplayList releases.
void GfxDeviceWorker::CallDisplayList(StreamQueue& queue)
{
    ThreadedDisplayList* list = Read<ThreadedDisplayList*>(queue);
    // Returns without reading any values, so a call with a null list must have none written behind
    // it.
    if (list == nullptr)
        return;
    // Inside a list the call is recorded once but runs at every play: the
    // recording keeps its reference and this play takes one of its own.
    if (m_Depth > 0)
        list->AddRef();
    // The values follow in the stream whatever happens to the call.
    list->ReadPatchValues(queue);
    if (m_Depth >= m_MaxDepth)
    {
        LogStringFormat(kLogModeError, 0, "Display lists nested deeper than %d: the list is skipped", m_MaxDepth);
        // The list will not reach its end command, so the reference held for this play is returned
        // here.
        list->Release();
        return;
    }
    // The reader is set over the recorded bytes afresh for each play, which lets one list be
    // played many times.
    m_Readers[m_Depth].ResetOverBuffer(list->GetCommandData(), list->GetCommandSize());
    m_Stack[m_Depth] = list;
    m_CurrentQueue = &m_Readers[m_Depth];
    ++m_Depth;
}

void GfxDeviceWorker::EndDisplayList()
{
    if (m_Depth <= 0)
    {
        LogString(kLogModeError, "End of a display list outside any display list");
        return;
    }
    // Lowered first, so that m_Depth is the index of the list that ends. From depth 2 it becomes
    // 1: m_Stack[1] is released and m_Readers[0] continues where its call left off. From depth 1
    // the main queue continues.
    --m_Depth;
    if (ThreadedDisplayList* list = m_Stack[m_Depth])
    {
        // Cleared before the release so that the destructor does not release the same list again.
        // The release may free the bytes the reader was over; nothing is read from that reader
        // after this.
        m_Stack[m_Depth] = nullptr;
        list->Release();
    }
    m_CurrentQueue = m_Depth == 0 ? m_MainQueue : &m_Readers[m_Depth - 1];
}

// Prepares a group of at most count jobs. Jobs keep pointers to elements of m_SkinRecords, so the
// whole capacity is reserved now and the limit stored for QueueSkinningJob to enforce.
void GfxDeviceWorker::OpenSkinningJobs(int count)
{
    // Jobs of a group left open still point into the records.
    CloseSkinningJobs();
    if (count < 0)
        count = 0;
    JobScheduler* scheduler = JobSchedulerInstance();
    // With no scheduler the group is -1, and QueueSkinningJob then does the skinning itself on
    // this thread.
    m_SkinJobGroup = scheduler != nullptr ? scheduler->OpenJobGroup(count) : -1;
    m_SkinRecords.clear();
    m_SkinRecords.reserve((size_t)count);
    m_SkinRecordLimit = (uint32_t)count;
}

void GfxDeviceWorker::QueueSkinningJob(const SkinRecord& record, VBO* destination)
{
    // More records than announced would move the array under running jobs.
    if (m_SkinRecords.size() >= m_SkinRecordLimit)
    {
        LogString(kLogModeError, "More skinning jobs queued than were opened: the renderer is not skinned");
        // The release function takes a changeable record, hence the copy. A refused record must
        // still give up its buffer, because CloseSkinningJobs will not see it.
        SkinRecord refused = record;
        if (void (*release)(SkinRecord&) = Registered<GfxMeshSlots>().ReleaseSkinRecordBuffer)
            release(refused);
        return;
    }
    // Stored before the lock is tried: even if there is no VBO or it cannot be locked, the
    // record's buffer is then released at close.
    m_SkinRecords.push_back(record);
    SkinRecord& kept = m_SkinRecords.back();
    void* output = nullptr;
    if (destination == nullptr || !destination->LockVertexStream(0, output))
        return;
    kept.destination = output;
    // Remembered for the unlock in CloseSkinningJobs. The stream has to stay locked while the job
    // writes to it.
    m_LockedVBOs.push_back(destination);
    JobScheduler* scheduler = JobSchedulerInstance();
    // A result of 0 from QueueJob means the job was not taken, so the work is done here at once
    // instead of being lost.
    if (scheduler == nullptr || m_SkinJobGroup < 0 ||
        scheduler->QueueJob(m_SkinJobGroup, RunWorkerSkinningJob, &kept, nullptr) == 0)
        RunWorkerSkinningJob(&kept);
}

// The order matters: first wait for the jobs, then release the record buffers they read, then
// unlock the streams they write. With nothing open every step is empty, so an extra call does no
// harm, which OpenSkinningJobs uses.
void GfxDeviceWorker::CloseSkinningJobs()
{
    if (JobScheduler* scheduler = JobSchedulerInstance(); scheduler != nullptr && m_SkinJobGroup >= 0)
        scheduler->FinishJobGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    for (SkinRecord& record : m_SkinRecords)
    {
        if (void (*release)(SkinRecord&) = Registered<GfxMeshSlots>().ReleaseSkinRecordBuffer)
            release(record);
    }
    m_SkinRecords.clear();
    for (VBO* vbo : m_LockedVBOs)
        vbo->UnlockVertexStream(0);
    m_LockedVBOs.clear();
    m_SkinRecordLimit = 0;
}

// Reads one id and lets Execute consume its payload. An unknown id has an unknown payload length,
// so this stream cannot be resumed: a list is dropped and its caller goes on, while the main
// stream has nothing to fall back to and the process stops.
void GfxDeviceWorker::RunCommand(StreamQueue& queue)
{
    int32_t command = Read<int32_t>(queue);
    if (!Execute(command, queue))
    {
        LogStringFormat(kLogModeError, 0, "Gfx command not handled: %d (Last command: %d)", command,
                        gLastCommand.load(std::memory_order_relaxed));
        // What follows is payload, not commands: nothing after the id can be trusted.
        if (m_Depth > 0)
        {
            // The enclosing queue still stands right behind the call to this list, so it can go on
            // from there.
            EndDisplayList();
        }
        else
        {
            LogString(kLogModeError, "The graphics command stream is out of step: stopping");
            std::abort();
        }
    }
    gLastCommand.store(command, std::memory_order_relaxed);
}

// False for an id this worker does not know; nothing beyond the id was read then.
bool GfxDeviceWorker::Execute(int command, StreamQueue& queue)
{
    // The queue argument is the main ring or the reader of a display list; each case must read
    // from it and not from m_MainQueue.
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_InvalidateState: device.InvalidateState(); break;
    case kGfxCmd_SetMaxQueuedFrames: device.SetMaxQueuedFrames(Read<int32_t>(queue)); break;
    case kGfxCmd_ClearTargets:
    {
        // Read in place, colour array included, so the position is published after the device has
        // used the payload and not before.
        const GfxClearPayload* p = ReadPiece<GfxClearPayload>(queue);
        device.ClearTargets(p->flags, p->color, p->depth, p->stencil);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_SetRevertBackfacing: device.SetRevertBackfacing(Read<int32_t>(queue) != 0); break;
    case kGfxCmd_SetProjectionYFlip: device.SetProjectionYFlip(Read<int32_t>(queue) != 0); break;
    case kGfxCmd_MakeBlendState:
    {
        // Fills in the record that the client already handed out. Commands further down the stream
        // find the real state through it, and the record itself stays with the client.
        ClientBlendState* record = Read<ClientBlendState*>(queue);
        record->real = device.MakeBlendState(record->desc);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_MakeDepthState:
    {
        ClientDepthState* record = Read<ClientDepthState*>(queue);
        record->real = device.MakeDepthState(record->desc);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_MakeStencilState:
    {
        ClientStencilState* record = Read<ClientStencilState*>(queue);
        record->real = device.MakeStencilState(record->desc);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_MakeRasterState:
    {
        ClientRasterState* record = Read<ClientRasterState*>(queue);
        record->real = device.MakeRasterState(record->desc);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ApplyBlendState:
    {
        // A null record is allowed and passes a null state on to the device.
        ClientBlendState* record = Read<ClientBlendState*>(queue);
        float alphaRef = Read<float>(queue);
        device.ApplyBlendState(record != nullptr ? record->real : nullptr, alphaRef);
        break;
    }
    case kGfxCmd_ApplyDepthState:
    {
        ClientDepthState* record = Read<ClientDepthState*>(queue);
        device.ApplyDepthState(record != nullptr ? record->real : nullptr);
        break;
    }
    case kGfxCmd_ApplyStencilState:
    {
        ClientStencilState* record = Read<ClientStencilState*>(queue);
        int32_t reference = Read<int32_t>(queue);
        device.ApplyStencilState(record != nullptr ? record->real : nullptr, reference);
        break;
    }
    case kGfxCmd_ApplyRasterState:
    {
        ClientRasterState* record = Read<ClientRasterState*>(queue);
        device.ApplyRasterState(record != nullptr ? record->real : nullptr);
        break;
    }
    case kGfxCmd_SetSRGBWrite: device.SetSRGBWrite(Read<int32_t>(queue) != 0); break;
    case kGfxCmd_AssignWorldMatrix: device.AssignWorldMatrix(ReadPiece<GfxMatrixPayload>(queue)->m); break;
    case kGfxCmd_AssignViewMatrix: device.AssignViewMatrix(ReadPiece<GfxMatrixPayload>(queue)->m); break;
    case kGfxCmd_AssignProjectionMatrix: device.AssignProjectionMatrix(ReadPiece<GfxMatrixPayload>(queue)->m); break;
    case kGfxCmd_AssignScaleParam: device.AssignScaleParam(Read<float>(queue)); break;
    case kGfxCmd_AssignLODFade: device.AssignLODFade(Read<float>(queue)); break;
    case kGfxCmd_AssignNormalizationAndWinding:
    {
        // C++ does not fix the order in which call arguments are evaluated, so two reads in one
        // argument list could swap the fields. The first value is taken in its own statement, here
        // and in the similar cases below, and at most one read stays inside the call.
        int32_t normalization = Read<int32_t>(queue);
        device.AssignNormalizationAndWinding(normalization, Read<int32_t>(queue) != 0);
        break;
    }
    case kGfxCmd_AssignFixedFunctionLighting:
    {
        GfxLightingPayload p = Read<GfxLightingPayload>(queue);
        device.AssignFixedFunctionLighting(p.on, p.separateSpecular, p.colorMaterial);
        break;
    }
    case kGfxCmd_ApplyMaterialColors:
    {
        const GfxMaterialColorsPayload* p = ReadPiece<GfxMaterialColorsPayload>(queue);
        device.ApplyMaterialColors(p->ambient, p->diffuse, p->specular, p->emissive, p->shininess);
        break;
    }
    case kGfxCmd_ApplyConstantColor: device.ApplyConstantColor(*ReadPiece<ColorRGBAf>(queue)); break;
    case kGfxCmd_AssignViewport:
    {
        GfxRectPayload r = Read<GfxRectPayload>(queue);
        device.AssignViewport(r.x, r.y, r.width, r.height);
        break;
    }
    case kGfxCmd_AssignScissorRect:
    {
        GfxRectPayload r = Read<GfxRectPayload>(queue);
        device.AssignScissorRect(r.x, r.y, r.width, r.height);
        break;
    }
    case kGfxCmd_TurnOffScissor: device.TurnOffScissor(); break;
    case kGfxCmd_MakeTextureCombiners:
    {
        GfxMakeCombinersPayload p = Read<GfxMakeCombinersPayload>(queue);
        ClientCombinerRecord* record = static_cast<ClientCombinerRecord*>(p.record);
        // The sheet is null because the values that depend on properties arrive with
        // kGfxCmd_ApplyTextureCombiners.
        record->real = device.MakeTextureCombiners(p.count, record->copies.data(), nullptr, p.hasVertexColor != 0,
                                                   p.usesAddSpecular != 0);
        break;
    }
    case kGfxCmd_ReleaseTextureCombiners:
    {
        // The record can be deleted at this point because commands that use it were written, and
        // so have run, before this one. The real object is missing if the device could not make
        // it.
        ClientCombinerRecord* record = Read<ClientCombinerRecord*>(queue);
        if (record->real != nullptr)
            device.ReleaseTextureCombiners(record->real);
        QORTA_DELETE(record, kMemGfxDevice);
        break;
    }
    case kGfxCmd_ApplyTextureCombiners:
    {
        ClientCombinerRecord* record = Read<ClientCombinerRecord*>(queue);
        // The count is not part of the command but comes from the record, so the client must have
        // written exactly that many bindings and then that many colours. Both arrays are read even
        // without a real object, to stay in step.
        const int count = record->count;
        const uint8_t* bindings = ReadBytes(queue, count * (int)sizeof(TextureBindingRecord));
        const uint8_t* colors = ReadBytes(queue, count * (int)sizeof(ColorRGBAf));
        if (record->real != nullptr)
            device.ApplyTextureCombinersFromClient(record->real, reinterpret_cast<const TextureBindingRecord*>(bindings),
                                                   reinterpret_cast<const ColorRGBAf*>(colors));
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_BindTexture:
    {
        GfxBindTexturePayload p = Read<GfxBindTexturePayload>(queue);
        device.BindTexture(p.stage, p.unit, p.sampler, p.textureID, p.dimension, p.mipBias);
        break;
    }
    case kGfxCmd_ApplyTextureParams:
    {
        GfxTextureParamsPayload p = Read<GfxTextureParamsPayload>(queue);
        device.ApplyTextureParams(p.textureID, p.dimension, p.filter, p.wrap, p.anisotropy, p.hasMipMaps != 0,
                                  p.colorSpace);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ApplyTextureTransform:
    {
        const GfxTextureTransformPayload* p = ReadPiece<GfxTextureTransformPayload>(queue);
        device.ApplyTextureTransform(p->unit, p->dimension, p->texGen, p->identity != 0, p->matrix);
        break;
    }
    case kGfxCmd_AssignTextureName:
    {
        int32_t textureID = Read<int32_t>(queue);
        // The name is passed on without its length, so the counted bytes must include the
        // terminating zero. A length of 0 becomes an empty name.
        int32_t length = Read<int32_t>(queue);
        const char* name = reinterpret_cast<const char*>(ReadBytes(queue, length, 1));
        device.AssignTextureName(textureID, name != nullptr && length > 0 ? name : "");
        break;
    }
    case kGfxCmd_AssignPropertyBlock:
    {
        // The view points at entries and values inside the queue and is good for this call only;
        // the device has to copy whatever it wants to keep.
        GfxPropertyBlockView view;
        view.entryCount = Read<int32_t>(queue);
        view.valueCount = Read<int32_t>(queue);
        view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(
            ReadBytes(queue, view.entryCount * (int)sizeof(GfxPropertyBlockEntry)));
        view.values = reinterpret_cast<const float*>(ReadBytes(queue, view.valueCount * (int)sizeof(float)));
        device.AssignPropertyBlock(view);
        break;
    }
    case kGfxCmd_MakeGpuProgram:
    {
        GfxMakeProgramPayload p = Read<GfxMakeProgramPayload>(queue);
        *p.reply = device.MakeGpuProgram(p.source, *p.setup);
        // Signalled after the reply is stored. The waiting client owns the reply, the setup and
        // the source text, and may give them up as soon as it wakes.
        SignalDone();
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_SetShaders:
    {
        GfxSetShadersPayload p = Read<GfxSetShadersPayload>(queue);
        const uint8_t* values[kShaderStageCount] = {};
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            // Blocks are read with alignment 1 and lie back to back: with sizes 10 and 6 the
            // second begins at byte 10. A stage of size 0 has no bytes in the stream and keeps its
            // null pointer.
            if (p.sizes[stage] > 0)
                values[stage] = ReadBytes(queue, p.sizes[stage], 1);
        }
        device.SetShadersOnRenderThread(p.programs, p.parameters, values);
        break;
    }
    case kGfxCmd_PrepareProgramParameters:
    {
        GfxPrepareParametersPayload p = Read<GfxPrepareParametersPayload>(queue);
        GpuProgramParameters* prepared = device.PrepareProgramParameters(p.program, p.subProgram);
        // The reply address is optional, but the signal is sent either way, so a client that waits
        // without wanting the result is released too.
        if (p.reply != nullptr)
            *p.reply = prepared;
        SignalDone();
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ReleaseGpuProgram: device.ReleaseGpuProgram(Read<GpuProgram*>(queue)); break;
    case kGfxCmd_RegisterConstantBuffer:
    {
        int32_t name = Read<int32_t>(queue);
        device.RegisterConstantBuffer(name, Read<int32_t>(queue));
        break;
    }
    case kGfxCmd_SwitchOffLightsFrom: device.SwitchOffLightsFrom(Read<int32_t>(queue)); break;
    case kGfxCmd_AssignLight:
    {
        int32_t index = Read<int32_t>(queue);
        device.AssignLight(index, *ReadPiece<GfxVertexLight>(queue));
        break;
    }
    case kGfxCmd_AssignAmbient: device.AssignAmbient(*ReadPiece<ColorRGBAf>(queue)); break;
    case kGfxCmd_ApplyFog: device.ApplyFog(*ReadPiece<GfxFogParams>(queue)); break;
    case kGfxCmd_TurnOffFog: device.TurnOffFog(); break;
    case kGfxCmd_OpenSkinningJobs: OpenSkinningJobs(Read<int32_t>(queue)); break;
    case kGfxCmd_QueueSkinningJob:
    {
        SkinRecord record = Read<SkinRecord>(queue);
        ThreadedVBOHolder* holder = Read<ThreadedVBOHolder*>(queue);
        // Record and holder have been copied, so the space can go back to the writer before the
        // work starts, which may be the whole skinning if it runs on this thread.
        queue.PublishReadPosition();
        QueueSkinningJob(record, holder != nullptr ? holder->Get() : nullptr);
        break;
    }
    case kGfxCmd_CloseSkinningJobs: CloseSkinningJobs(); break;
    case kGfxCmd_OpenStaticBatch:
    {
        ChannelAssigns channels = Read<ChannelAssigns>(queue);
        device.OpenStaticBatch(channels, Read<int32_t>(queue));
        break;
    }
    case kGfxCmd_AddStaticBatchSubmesh:
    {
        GfxAddStaticSubmeshPayload p = Read<GfxAddStaticSubmeshPayload>(queue);
        device.AddStaticBatchSubmesh(p.firstVertex, p.vertexCount, p.indexOffset, p.indices, p.indexCount);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_CloseStaticBatch:
    {
        const GfxCloseStaticBatchPayload* p = ReadPiece<GfxCloseStaticBatchPayload>(queue);
        if (VBO* vbo = p->holder != nullptr ? p->holder->Get() : nullptr)
            device.CloseStaticBatch(*vbo, p->matrix, p->transformFlags);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_OpenDynamicBatch:
    {
        GfxOpenDynamicBatchPayload p = Read<GfxOpenDynamicBatchPayload>(queue);
        device.OpenDynamicBatch(p.channels, p.channelMask, p.maxVertices, p.maxIndices, p.topology);
        break;
    }
    case kGfxCmd_AddDynamicBatchSubmesh:
    {
        const GfxAddDynamicSubmeshPayload* p = ReadPiece<GfxAddDynamicSubmeshPayload>(queue);
        device.AddDynamicBatchSubmesh(p->matrix, *p->vertices, p->firstVertex, p->vertexCount, p->indexBuffer,
                                      p->indexByteOffset, p->indexCount);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_AddDynamicBatchVertices:
    {
        const GfxAddDynamicVerticesPayload* p = ReadPiece<GfxAddDynamicVerticesPayload>(queue);
        device.AddDynamicBatchVertices(p->matrix, p->vertices, p->vertexCount, p->indices, p->indexCount,
                                       p->packedColor);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_CloseDynamicBatch:
        device.CloseDynamicBatch(Read<uint32_t>(queue));
        queue.PublishReadPosition();
        break;
    case kGfxCmd_CountBatchedDraw:
    {
        int32_t triangles = Read<int32_t>(queue);
        int32_t vertices = Read<int32_t>(queue);
        device.CountBatchedDraw(triangles, vertices, Read<int32_t>(queue));
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_MakeColorSurface:
    {
        GfxColorSurfacePayload p = Read<GfxColorSurfacePayload>(queue);
        // The result may be null. The record keeps it, and a later bind of that record then falls
        // back to the back buffer.
        p.record->real = device.MakeColorSurface(p.textureID, p.width, p.height, p.samples, p.depth, p.colorFormat,
                                                 p.dimension, p.createFlags);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_MakeDepthSurface:
    {
        GfxDepthSurfacePayload p = Read<GfxDepthSurfacePayload>(queue);
        p.record->real = device.MakeDepthSurface(p.textureID, p.width, p.height, p.samples, p.colorFormat,
                                                 p.depthFormat, p.createFlags);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ReleaseSurface:
    {
        // Commands written earlier may still name the record, so it is deleted here, behind them
        // in the stream, and not by the client at the time of the call.
        ClientSurfaceRecord* record = Read<ClientSurfaceRecord*>(queue);
        if (record->real != nullptr)
            device.ReleaseSurface(record->real);
        QORTA_DELETE(record, kMemGfxDevice);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_DiscardSurfaceContents:
        device.DiscardSurfaceContents(RealSurface(Read<ClientSurfaceRecord*>(queue)));
        queue.PublishReadPosition();
        break;
    case kGfxCmd_BindRenderTargets:
    case kGfxCmd_BindRenderTarget:
    {
        GfxBindTargetsPayload p = Read<GfxBindTargetsPayload>(queue);
        RenderSurfaceBase* colors[4] = {};
        // Limited to the size of the array above: a count of 6 binds four targets, a negative one
        // binds none.
        const int count = p.count < 0 ? 0 : (p.count > 4 ? 4 : p.count);
        // The back buffer is chosen here because the real device knows its own surface. With two
        // colours of which the second is null, slot 0 gets its own surface and slot 1 the back
        // buffer.
        for (int i = 0; i < count; ++i)
            colors[i] = p.colors[i] != nullptr && p.colors[i]->real != nullptr ? p.colors[i]->real
                                                                                : device.ReadBackBufferColor();
        RenderSurfaceBase* depth =
            p.depth != nullptr && p.depth->real != nullptr ? p.depth->real : device.ReadBackBufferDepth();
        if (command == kGfxCmd_BindRenderTarget)
            device.BindRenderTarget(colors[0], depth, p.mipLevel, p.cubeFace);
        else
            device.BindRenderTargets(count, colors, depth, p.mipLevel, p.cubeFace);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ResolveMultisampleSurface:
    {
        // A null surface stays null in this command and in the depth copy below; neither turns it
        // into the back buffer.
        GfxSurfacePairPayload p = Read<GfxSurfacePairPayload>(queue);
        device.ResolveMultisampleSurface(RealSurface(p.first), RealSurface(p.second));
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_CopyDepthIntoSurface:
    {
        GfxSurfacePairPayload p = Read<GfxSurfacePairPayload>(queue);
        device.CopyDepthIntoSurface(RealSurface(p.first), RealSurface(p.second));
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ConfigureSurface:
    {
        GfxConfigureSurfacePayload p = Read<GfxConfigureSurfacePayload>(queue);
        device.ConfigureSurface(RealSurface(p.record), p.first, p.second);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_TransferTexture2D:
    {
        // Copied out rather than read in place, because ReadRingData publishes the read position
        // and the writer may then overwrite these fields. The pixels may still lie in the ring, so
        // the second publish waits until the device call is over. The other transfers work the
        // same way.
        GfxTransfer2DPayload p = Read<GfxTransfer2DPayload>(queue);
        const uint8_t* data = ReadRingData(queue, p.dataSize);
        device.TransferTexture2D(p.textureID, p.dimension, data, p.dataSize, p.width, p.height, p.format, p.mipCount,
                                 p.uploadFlags, p.usageA, p.usageB, p.colorSpace);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_TransferTexture2DRegion:
    {
        GfxTransferRegionPayload p = Read<GfxTransferRegionPayload>(queue);
        const uint8_t* data = ReadRingData(queue, p.dataSize);
        device.TransferTexture2DRegion(p.textureID, data, p.dataSize, p.mipLevel, p.x, p.y, p.width, p.height,
                                       p.format, p.colorSpace);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_TransferTextureCube:
    {
        GfxTransferCubePayload p = Read<GfxTransferCubePayload>(queue);
        const uint8_t* data = ReadRingData(queue, p.dataSize);
        device.TransferTextureCube(p.textureID, data, p.dataSize, p.faceDataSize, p.faceWidth, p.format, p.mipCount,
                                   p.uploadFlags, p.colorSpace);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_TransferTexture3D:
    {
        GfxTransfer3DPayload p = Read<GfxTransfer3DPayload>(queue);
        const uint8_t* data = ReadRingData(queue, p.dataSize);
        device.TransferTexture3D(p.textureID, data, p.dataSize, p.width, p.height, p.depth, p.format, p.mipCount,
                                 p.uploadFlags);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_FreeDeviceTexture:
        device.FreeDeviceTexture(Read<int32_t>(queue));
        queue.PublishReadPosition();
        break;
    case kGfxCmd_MakeSparseTexture:
    {
        GfxSparseTexturePayload p = Read<GfxSparseTexturePayload>(queue);
        *p.reply = device.MakeSparseTexture(p.textureID, p.width, p.height, p.format, p.mipCount, p.colorSpace);
        SignalDone();
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        GfxSparseTilePayload p = Read<GfxSparseTilePayload>(queue);
        // Without data no block follows in the stream, so none may be read; the device gets null.
        const uint8_t* data = p.hasData != 0 && p.dataSize != 0 ? ReadRingData(queue, p.dataSize) : nullptr;
        device.UploadSparseTextureTile(p.textureID, p.tileX, p.tileY, p.mipLevel, data, p.dataSize, p.rowPitch);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_OpenFrame: device.OpenFrame(); break;
    case kGfxCmd_CloseFrame: device.CloseFrame(); break;
    case kGfxCmd_PresentFrame:
    {
        GfxPresentPayload p = Read<GfxPresentPayload>(queue);
        // A number follows only when the bit is set, so the test decides how much is read as well
        // as which present call is made.
        if (p.hasFrameRecord & 1)
            device.PresentFrameFromLoop(Read<int32_t>(queue));
        else
            device.PresentBackBuffer();
        // Comes after the present, so a client that waits for the event is held until the device's
        // present call has returned.
        if (p.signalAfterPresent & 1)
            SignalEvent(0);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_RecoverInvalidState:
    {
        uint8_t* reply = Read<uint8_t*>(queue);
        *reply = device.RecoverInvalidState() ? 1 : 0;
        SignalDone();
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_WaitForGpuIdle:
        device.WaitForGpuIdle();
        SignalDone();
        break;
    case kGfxCmd_PlaceCommandFence:
        queue.PublishReadPosition();
        // The count must rise before the flag is examined, the mirror image of WaitForFence, which
        // raises the flag before it looks at the count. In the other order the worker could find
        // the flag down, the waiter could then see the old count and sleep, and no post would
        // come.
        m_FenceCount.fetch_add(1, std::memory_order_seq_cst);
        if (m_FenceWaiting.exchange(false, std::memory_order_seq_cst))
            m_FenceSemaphore.Signal();
        break;
    case kGfxCmd_ImmModeVertex:
    {
        // Three floats make 12 bytes; they are read in place and must be used before the publish
        // below. The colour case takes four floats, 16 bytes.
        const float* v = reinterpret_cast<const float*>(ReadBytes(queue, 12));
        device.ImmModeVertex(v[0], v[1], v[2]);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ImmModeNormal:
    {
        const float* v = reinterpret_cast<const float*>(ReadBytes(queue, 12));
        device.ImmModeNormal(v[0], v[1], v[2]);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ImmModeColor:
    {
        const float* v = reinterpret_cast<const float*>(ReadBytes(queue, 16));
        device.ImmModeColor(v[0], v[1], v[2], v[3]);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ImmModeTexCoordAllSlots:
    {
        const float* v = reinterpret_cast<const float*>(ReadBytes(queue, 12));
        device.ImmModeTexCoordAllSlots(v[0], v[1], v[2]);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ImmModeTexCoord:
    {
        int32_t unit = Read<int32_t>(queue);
        const float* v = reinterpret_cast<const float*>(ReadBytes(queue, 12));
        device.ImmModeTexCoord(unit, v[0], v[1], v[2]);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ImmModeBegin: device.ImmModeBegin(Read<int32_t>(queue)); break;
    case kGfxCmd_ImmModeEnd:
        device.ImmModeEnd();
        queue.PublishReadPosition();
        break;
    case kGfxCmd_CaptureScreenPixels:
    {
        // The device writes the pixels straight into the client's memory, so the signal has to
        // come after the call and the client must hold that memory until then.
        GfxCapturePixelsPayload p = Read<GfxCapturePixelsPayload>(queue);
        *p.reply = device.CaptureScreenPixels(p.x, p.y, p.width, p.height, p.destination) ? 1 : 0;
        SignalDone();
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ReadPixelsIntoTexture:
    {
        GfxReadPixelsPayload p = Read<GfxReadPixelsPayload>(queue);
        *p.reply =
            device.ReadPixelsIntoTexture(*p.image, p.sourceX, p.sourceY, p.width, p.height, p.destX, p.destY) ? 1 : 0;
        SignalDone();
        break;
    }
    case kGfxCmd_CopyTargetIntoRenderTexture:
    {
        GfxCopyTargetPayload p = Read<GfxCopyTargetPayload>(queue);
        device.CopyTargetIntoRenderTexture(RealSurface(p.color), RealSurface(p.depth), p.x, p.y, p.width, p.height);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_WaitForWorkerHook143:
        device.WaitForWorkerHook143(Read<int32_t>(queue));
        SignalDone();
        break;
    case kGfxCmd_ClearFrameStats: device.ClearFrameStats(); break;
    case kGfxCmd_StartFrameStatsTimer:
        device.StartFrameStatsTimer();
        // Remembers how long this queue's reader had waited so far, so that the stop command can
        // count only the waiting done while the timer ran.
        m_ReaderWaitAtTimerStart = queue.GetReaderWaitTime();
        break;
    case kGfxCmd_StopFrameStatsTimer:
    {
        GfxDeviceStats& stats = device.GetFrameStats();
        // A stop without a running timer adds nothing. Otherwise the time spent waiting for
        // commands is taken off: 0.016 s elapsed with 0.010 s of waiting adds 0.006 s of render
        // thread time.
        if (stats.m_TimerRunning)
        {
            stats.m_TimerRunning = false;
            const double elapsed = MonotonicSeconds() - stats.m_TimerStart;
            const double idle = queue.GetReaderWaitTime() - m_ReaderWaitAtTimerStart;
            stats.m_RenderThreadTime += (float)(elapsed - idle);
        }
        break;
    }
    case kGfxCmd_StashFrameStats: device.StashFrameStats(); break;
    case kGfxCmd_UnstashFrameStats: device.UnstashFrameStats(); break;
    case kGfxCmd_FetchWorkerFrameStats:
        // The same lock as in CopyFrameStats, so another thread does not get a half-written copy.
        m_StatsMutex.Lock();
        m_StatsCopy = device.GetFrameStats();
        m_StatsMutex.Unlock();
        break;
    case kGfxCmd_SetWireframe: device.SetWireframe(Read<int32_t>(queue) != 0); break;
    case kGfxCmd_Quit:
        // Ends RunUntilQuit after this command. The signal comes last because the client may start
        // to take things down once it wakes; the destructor's join covers what the thread still
        // does.
        m_Quit = true;
        queue.PublishReadPosition();
        SignalDone();
        break;
    case kGfxCmd_VBO_UploadVertexData:
    {
        ThreadedVBOHolder* holder = Read<ThreadedVBOHolder*>(queue);
        VertexBufferData description = Read<VertexBufferData>(queue);
        // The pointer written by the client is not followed: being non-null just tells that a
        // block comes next, and it is replaced by the block's address on this side. The block is
        // read even if the holder has no VBO, to keep the stream in step.
        if (description.data != nullptr)
            description.data = ReadRingData(queue, description.dataSize);
        if (VBO* vbo = holder->Get())
            vbo->UploadVertexData(description);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_VBO_UploadIndexData:
    {
        GfxVBOUploadIndexPayload p = Read<GfxVBOUploadIndexPayload>(queue);
        const int count = p.indexCount > 0 ? p.indexCount : 0;
        // Indices are 16 bits wide, so 6 of them take 12 bytes. Without data the length is 0, and
        // nothing but the command's fields is consumed.
        const uint8_t* data = ReadRingData(queue, p.hasData ? count * 2 : 0);
        // The VBO may draw from these later: they live with the holder, not in the ring.
        p.holder->indices.resize((size_t)count);
        if (p.hasData && count > 0)
            memcpy(p.holder->indices.data(), data, (size_t)count * 2);
        if (VBO* vbo = p.holder->Get())
            vbo->UploadIndexData(p.hasData ? p.holder->indices.data() : nullptr, p.indexCount);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_VBO_DrawSubmesh:
    {
        const GfxVBODrawSubmeshPayload* p = ReadPiece<GfxVBODrawSubmeshPayload>(queue);
        if (VBO* vbo = p->holder->Get())
            vbo->DrawSubmesh(p->channels, p->firstByte, p->indexCount, p->topology, p->firstVertex, p->vertexCount);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_VBO_DrawIndexArray:
    {
        GfxVBODrawIndexArrayPayload p = Read<GfxVBODrawIndexArrayPayload>(queue);
        const int count = p.indexCount > 0 ? p.indexCount : 0;
        // The indices come in chunked form whatever their size, unlike the blocks ReadRingData
        // handles, so the writer must not pick the plain form for short arrays. The scratch copy
        // lasts for this draw only.
        m_Scratch.resize((size_t)count * 2);
        ReadChunkedBlock(queue, m_Scratch.data(), count * 2);
        if (VBO* vbo = p.holder->Get())
            vbo->DrawIndexArray(p.channels, reinterpret_cast<const uint16_t*>(m_Scratch.data()), p.indexCount,
                                p.topology, p.firstVertex, p.endVertex, p.vertexCount);
        break;
    }
    case kGfxCmd_VBO_RebuildBuffers:
        if (VBO* vbo = Read<ThreadedVBOHolder*>(queue)->Get())
            vbo->RebuildBuffers();
        break;
    case kGfxCmd_VBO_UnlockVertexStream:
    {
        GfxVBOStreamPayload p = Read<GfxVBOStreamPayload>(queue);
        // The fields have been copied, so their space is given back before the vertex data is
        // read, which may take many chunks.
        queue.PublishReadPosition();
        VBO* vbo = p.holder->Get();
        void* memory = nullptr;
        bool locked = false;
        if (vbo != nullptr && device.IsDeviceUsable())
        {
            // The client's unlock becomes a whole lock, fill and unlock here. The data goes from
            // the queue straight into the mapped stream; here p.value is the number of bytes,
            // while the stream mode command uses the same field for the mode.
            locked = vbo->LockVertexStream(p.stream, memory);
            if (!locked)
                LogString(kLogModeError, "Failed to map vertex stream!");
        }
        // On any failure the data is still read, so the stream stays in step.
        ReadChunkedBlock(queue, locked ? memory : nullptr, p.value);
        if (locked && memory != nullptr)
            vbo->UnlockVertexStream(p.stream);
        break;
    }
    case kGfxCmd_VBO_AssignStreamMode:
    {
        GfxVBOStreamPayload p = Read<GfxVBOStreamPayload>(queue);
        if (VBO* vbo = p.holder->Get())
            vbo->AssignStreamMode(p.stream, (uint8_t)p.value);
        break;
    }
    case kGfxCmd_VBO_AssignOptionFlag:
    {
        ThreadedVBOHolder* holder = Read<ThreadedVBOHolder*>(queue);
        int32_t flag = Read<int32_t>(queue);
        if (VBO* vbo = holder->Get())
            vbo->AssignOptionFlag(flag != 0);
        break;
    }
    case kGfxCmd_MakeVBO:
    {
        ThreadedVBOHolder* holder = Read<ThreadedVBOHolder*>(queue);
        // The release order lets a thread that loads this pointer with acquire order see the VBO
        // fully made.
        holder->vbo.store(device.MakeVBO(), std::memory_order_release);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_ReleaseVBO:
    {
        // The real VBO goes first, because it may still refer to the index array that lives in the
        // holder and ends with it.
        ThreadedVBOHolder* holder = Read<ThreadedVBOHolder*>(queue);
        if (VBO* vbo = holder->Get())
            device.ReleaseVBO(vbo);
        QORTA_DELETE(holder, kMemGfxDevice);
        break;
    }
    case kGfxCmd_VBO_NoOpHook20:
        if (VBO* vbo = Read<ThreadedVBOHolder*>(queue)->Get())
            vbo->NoOpHook20();
        break;
    case kGfxCmd_DynamicVBO_UnlockChunk:
    {
        GfxDynamicChunkPayload p = Read<GfxDynamicChunkPayload>(queue);
        DynamicVBO& dynamic = device.AccessDynamicVBO();
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        // If the chunk cannot be locked, both destinations become null and the blocks are still
        // read, so the stream stays in step while the data is dropped.
        bool locked = dynamic.LockChunk(p.channelMask, p.vertexCount, p.indexCount, p.topology, vertices, indices);
        if (!locked)
            vertices = nullptr, indices = nullptr;
        ReadChunkedBlock(queue, vertices, p.vertexCount * p.stride);
        // The index block exists only for a positive count, and the vertex block comes before it.
        // Four vertices with a stride of 24 take 96 bytes, and six indices 12 more.
        if (p.indexCount > 0)
            ReadChunkedBlock(queue, indices, p.indexCount * 2);
        if (locked)
            dynamic.UnlockChunk(p.vertexCount, p.indexCount);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_DynamicVBO_DrawLastChunk:
        device.AccessDynamicVBO().DrawLastChunk(*ReadPiece<ChannelAssigns>(queue));
        queue.PublishReadPosition();
        break;
    case kGfxCmd_CallDisplayList: CallDisplayList(queue); break;
    case kGfxCmd_EndDisplayList: EndDisplayList(); break;
    case kGfxCmd_WorkerAcquireContext:
        // The thread is marked along with the context, so that holding the context and being the
        // render thread go together. The client is told when both are done.
        device.AcquireContextOnThread();
        MarkRenderThread();
        SignalDone();
        break;
    case kGfxCmd_WorkerReleaseContext:
        device.ReleaseContextOnThread();
        // Sent after the release, because the waiting thread may take the context as soon as it
        // wakes.
        SignalDone();
        break;
    case kGfxCmd_DispatchPluginEvent: device.DispatchPluginEvent(Read<int32_t>(queue)); break;
    case kGfxCmd_WriteComputeBuffer:
    {
        int32_t id = Read<int32_t>(queue);
        int32_t size = Read<int32_t>(queue);
        m_Scratch.resize((size_t)(size > 0 ? size : 0));
        // The block comes chunked and is gathered in scratch memory first, since the device call
        // needs it in one piece.
        ReadChunkedBlock(queue, m_Scratch.data(), size);
        device.WriteComputeBuffer(id, m_Scratch.data(), size);
        break;
    }
    case kGfxCmd_ReadComputeBuffer:
    {
        int32_t id = Read<int32_t>(queue);
        int32_t size = Read<int32_t>(queue);
        // An address in the client's memory, which the device fills directly; it must stay valid
        // until the signal.
        void* destination = Read<void*>(queue);
        device.ReadComputeBuffer(id, destination, size);
        SignalDone();
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_CopyAppendCounter:
    {
        int32_t source = Read<int32_t>(queue);
        int32_t destination = Read<int32_t>(queue);
        device.CopyAppendCounter(source, destination, Read<int32_t>(queue));
        break;
    }
    case kGfxCmd_BindRandomWriteTexture:
    {
        int32_t index = Read<int32_t>(queue);
        device.BindRandomWriteTexture(index, Read<int32_t>(queue));
        break;
    }
    case kGfxCmd_BindRandomWriteBuffer:
    {
        int32_t index = Read<int32_t>(queue);
        device.BindRandomWriteBuffer(index, Read<int32_t>(queue));
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets: device.ClearRandomWriteTargets(); break;
    case kGfxCmd_MakeComputeProgram:
    {
        ClientComputeProgram* cell = Read<ClientComputeProgram*>(queue);
        int32_t size = Read<int32_t>(queue);
        m_Scratch.resize((size_t)(size > 0 ? size : 0));
        ReadChunkedBlock(queue, m_Scratch.data(), size);
        // The real program is kept in the client's cell, where a later dispatch finds it. The code
        // lies in scratch memory that the next command may overwrite, so the device cannot keep a
        // pointer to it.
        cell->real = device.MakeComputeProgram(m_Scratch.data(), (size_t)(size > 0 ? size : 0));
        break;
    }
    case kGfxCmd_ReleaseComputeProgram:
    {
        ClientComputeProgram* cell = Read<ClientComputeProgram*>(queue);
        if (cell->real != nullptr)
            device.ReleaseComputeProgram(cell->real);
        QORTA_DELETE(cell, kMemGfxDevice);
        break;
    }
    case kGfxCmd_MakeComputeConstantBuffers:
    case kGfxCmd_ReleaseComputeConstantBuffers:
    {
        const int kMaxBuffers = 16;
        int32_t count = Read<int32_t>(queue);
        ClientConstantBufferCell* cells[kMaxBuffers] = {};
        int sizes[kMaxBuffers] = {};
        intptr_t handles[kMaxBuffers] = {};
        const int kept = count < 0 ? 0 : (count > kMaxBuffers ? kMaxBuffers : count);
        // All announced pointers are read, though only the first 16 are kept. With a count of 20
        // the last four are read and dropped; leaving them in the queue would make the next id
        // come out of a pointer.
        for (int i = 0; i < count; ++i)
        {
            ClientConstantBufferCell* cell = Read<ClientConstantBufferCell*>(queue);
            if (i < kept)
                cells[i] = cell;
        }
        for (int i = 0; i < kept; ++i)
        {
            sizes[i] = cells[i] != nullptr ? cells[i]->size : 0;
            handles[i] = cells[i] != nullptr ? cells[i]->handle : 0;
        }
        if (command == kGfxCmd_MakeComputeConstantBuffers)
        {
            // The device fills the handle array, which is copied back into the cells because later
            // uploads look the handle up there.
            device.MakeComputeConstantBuffers(kept, sizes, handles);
            for (int i = 0; i < kept; ++i)
            {
                if (cells[i] != nullptr)
                    cells[i]->handle = handles[i];
            }
        }
        else
        {
            // The cells can be deleted before the device call because their handles were copied
            // into the local array above.
            for (int i = 0; i < kept; ++i)
                QORTA_DELETE(cells[i], kMemGfxDevice);
            device.ReleaseComputeConstantBuffers(kept, handles);
        }
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_MakeComputeBuffer:
    {
        int32_t id = Read<int32_t>(queue);
        int32_t count = Read<int32_t>(queue);
        int32_t stride = Read<int32_t>(queue);
        device.MakeComputeBuffer(id, count, stride, Read<uint32_t>(queue));
        break;
    }
    case kGfxCmd_ReleaseComputeBuffer: device.ReleaseComputeBuffer(Read<int32_t>(queue)); break;
    case kGfxCmd_UploadComputeConstants:
    {
        const int kMaxBuffers = 16;
        int32_t count = Read<int32_t>(queue);
        uint32_t dirtyMask = Read<uint32_t>(queue);
        intptr_t handles[kMaxBuffers] = {};
        int sizes[kMaxBuffers] = {}, offsets[kMaxBuffers] = {}, bindPoints[kMaxBuffers] = {};
        for (int i = 0; i < count; ++i)
        {
            ClientConstantBufferCell* cell = Read<ClientConstantBufferCell*>(queue);
            int32_t size = Read<int32_t>(queue);
            int32_t offset = Read<int32_t>(queue);
            int32_t bindPoint = Read<int32_t>(queue);
            if (i >= kMaxBuffers)
                continue;
            // The handle is taken from the cell now and not when the command was written, as the
            // buffer may not have been made at that time.
            handles[i] = cell != nullptr ? cell->handle : 0;
            sizes[i] = size;
            offsets[i] = offset;
            bindPoints[i] = bindPoint;
        }
        // The constant data follows the list as one chunked block, so every entry, dropped ones
        // included, must have been read before this point.
        int32_t size = Read<int32_t>(queue);
        m_Scratch.resize((size_t)(size > 0 ? size : 0));
        ReadChunkedBlock(queue, m_Scratch.data(), size);
        device.UploadComputeConstants(count < kMaxBuffers ? count : kMaxBuffers, handles, dirtyMask, size > 0 ? size : 0,
                                      m_Scratch.data(), sizes, offsets, bindPoints);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_BindComputeResources:
    {
        // Four counted lists of at most 16 entries: texture (id, bind point), sampler word, input
        // (id, bind point), output (buffer id, texture id, bind-point word).
        const int kMaxEntries = 16;
        // Indexed by list, word and entry, so each word of a list forms an array of its own, as
        // the device call wants. A first texture with id 5 and bind point 2 gives lists[0][0][0] =
        // 5 and lists[0][1][0] = 2.
        int lists[4][3][kMaxEntries] = {};
        int counts[4] = {};
        const int widths[4] = {2, 1, 2, 3};
        for (int list = 0; list < 4; ++list)
        {
            int32_t count = Read<int32_t>(queue);
            counts[list] = count < 0 ? 0 : (count < kMaxEntries ? count : kMaxEntries);
            // Runs over the announced count, not the limited one: entries from the 17th on are
            // read and dropped so that the next list starts at its own count.
            for (int i = 0; i < count; ++i)
                for (int w = 0; w < widths[list]; ++w)
                {
                    int32_t word = Read<int32_t>(queue);
                    if (i < kMaxEntries)
                        lists[list][w][i] = word;
                }
        }
        device.BindComputeResources(counts[0], lists[0][0], lists[0][1], counts[1], lists[1][0], counts[2], lists[2][0],
                                    lists[2][1], counts[3], lists[3][0], lists[3][1], lists[3][2]);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_DispatchCompute:
    {
        ClientComputeProgram* cell = Read<ClientComputeProgram*>(queue);
        int32_t x = Read<int32_t>(queue);
        int32_t y = Read<int32_t>(queue);
        device.DispatchCompute(cell != nullptr ? cell->real : nullptr, x, y, Read<int32_t>(queue));
        break;
    }
    case kGfxCmd_DrawProcedural:
    case kGfxCmd_DrawProceduralIndirect:
    {
        // Both commands have three integers of the same width. The meaning of b and c depends on
        // the command: vertex and instance count for the direct draw, buffer id and byte offset
        // for the indirect one.
        int32_t a = Read<int32_t>(queue);
        int32_t b = Read<int32_t>(queue);
        int32_t c = Read<int32_t>(queue);
        if (command == kGfxCmd_DrawProcedural)
            device.DrawProcedural(a, b, c);
        else
            device.DrawProceduralIndirect(a, b, c);
        break;
    }
    case kGfxCmd_ReadDeviceCaps:
    {
        // A reply longer than one block continues where the last block ended.
        const uint8_t* caps = reinterpret_cast<const uint8_t*>(&GetGfxCaps());
        const int remaining = (int)sizeof(GfxCaps) - m_ReplyOffset;
        const int sent = WriteReply(queue, caps + m_ReplyOffset, remaining > 0 ? remaining : 0);
        // A full block means more may follow. With 1000 bytes and a capacity of 400 the replies
        // are 400, 400 and 200, and the short one resets the offset. If the size is an exact
        // multiple of the capacity, a further request is answered with 0 bytes and does the reset,
        // so the client has to ask until a block is not full.
        m_ReplyOffset = sent > 0 && sent == m_LastReplyCapacity ? m_ReplyOffset + sent : 0;
        break;
    }
    case kGfxCmd_ReleaseGpuSkinningInfo:
        device.ReleaseGpuSkinningInfo(Read<GPUSkinningInfo*>(queue));
        queue.PublishReadPosition();
        break;
    case kGfxCmd_RunGpuSkinning:
    {
        GfxSkinningPayload p = Read<GfxSkinningPayload>(queue);
        VBO* destination = p.holder != nullptr ? p.holder->Get() : nullptr;
        // The destination is looked up through its holder at this point, when an earlier creation
        // command has run, and set on the info before the device uses both.
        p.info->SetDestVBO(destination);
        device.RunGpuSkinning(p.info, destination);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_UpdateGpuSkinSource:
    {
        GfxSkinSourcePayload p = Read<GfxSkinSourcePayload>(queue);
        // The source is reached through an address in the payload and no signal is sent, so the
        // vertex data must outlive the command and not merely the client's call.
        device.UpdateGpuSkinSource(p.info, *p.source);
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_UpdateGpuSkinBones:
    {
        GPUSkinningInfo* info = Read<GPUSkinningInfo*>(queue);
        int32_t count = Read<int32_t>(queue);
        // The matrices are read in place, and a negative count reads nothing. The position is
        // published after the device call, so the device must be finished with the bones when it
        // returns.
        const uint8_t* bones = ReadBytes(queue, (count > 0 ? count : 0) * (int)sizeof(Matrix4x4f));
        device.UpdateGpuSkinBones(info, count, reinterpret_cast<const Matrix4x4f*>(bones));
        queue.PublishReadPosition();
        break;
    }
    case kGfxCmd_SelectStereoEye: device.SelectStereoEye(Read<int32_t>(queue)); break;
    case kGfxCmd_SelectDisplayTarget:
        device.SelectDisplayTarget(Read<int32_t>(queue));
        queue.PublishReadPosition();
        break;
    // No payload has been read here, and RunCommand decides whether to drop a list or stop the
    // process.
    default: return false;
    }
    return true;
}
