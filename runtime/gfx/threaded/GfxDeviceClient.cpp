// The client's operations: each either writes its command into the current
// queue (serialize) or calls the real device, after updating the copies that
// queries are answered from. Records stand in for the real device's objects.
#include "runtime/gfx/threaded/GfxDeviceClient.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/threaded/GfxCommandPayloads.h"
#include "runtime/gfx/threaded/GfxCommandStream.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/GfxDeviceWorker.h"
#include "runtime/gfx/threaded/ThreadedDisplayList.h"
#include "runtime/gfx/threaded/ThreadedVBO.h"

#include <atomic>
#include <cstring>

using namespace GfxStream;

namespace
{
// Turns graphics calls into commands for a worker thread, or passes them straight to the real
// device while m_Serialize is false. State that callers can query is copied here first, so a query
// needs no wait. A command is one word followed by its fields in a fixed order, and Publish hands
// what was written to the reader. Records take the place of device objects and are filled in later
// by the worker. A capture redirects m_CurrentQueue and m_CurrentContext to a growable queue until
// it is finished and played; AcquireContextOnThread and ReleaseContextOnThread bracket direct use
// of the device in threaded mode.
const int kMainContext = 0;
const int kCaptureGrowStep = 8192;

// Computes out = a * b, with Get taking the row first. The product is built in a local and copied
// at the end, so out may be the same matrix as a or b.
void MultiplyColumnMajor(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(row, k) * b.Get(k, column);
            result.Get(row, column) = sum;
        }
    }
    out = result;
}

GfxMatrixPayload MatrixPayload(const float matrix[16])
{
    GfxMatrixPayload payload;
    memcpy(payload.m, matrix, sizeof(payload.m));
    return payload;
}

// An unchecked downcast: a surface given to this client must be a record that it handed out
// itself. Null stays null.
ClientSurfaceRecord* SurfaceRecord(RenderSurfaceBase* surface)
{
    return static_cast<ClientSurfaceRecord*>(surface);
}

// Gives null for a null surface and also for a record without a real object, such as the two
// back-buffer records. RealSurfaceOrBackBuffer relies on both cases looking alike.
RenderSurfaceBase* RealOf(RenderSurfaceBase* surface)
{
    return surface != nullptr ? SurfaceRecord(surface)->real : nullptr;
}
} // namespace

namespace
{
// Fills the four components only, each with its literal value and property name. The name of the
// vector as a whole is left as constructed; ApplyTextureCombiners sets it afterwards, because its
// constants can be named as one vector.
VectorPropertyReference VectorReference(const GfxPropertyRef components[4])
{
    VectorPropertyReference reference;
    for (int i = 0; i < 4; ++i)
    {
        reference.components[i].value = components[i].value;
        reference.components[i].name.index = components[i].name;
    }
    return reference;
}

FloatPropertyReference FloatReference(const GfxPropertyRef& component)
{
    FloatPropertyReference reference;
    reference.value = component.value;
    reference.name.index = component.name;
    return reference;
}

// Lets the patch functions take a reference without a null check. The empty sheet is built on
// first use, which C++ guards against two threads arriving together, and lives until the program
// ends, so the returned reference does not dangle.
const Tintwork::PropertySheet& SheetOrEmpty(const Tintwork::PropertySheet* sheet)
{
    static const Tintwork::PropertySheet empty;
    return sheet != nullptr ? *sheet : empty;
}
} // namespace

// Waiting operations have no answer inside a capture: nobody reads the capture queue yet.
#define QORTA_REFUSE_WHILE_CAPTURING(result)                                                                           \
    if (IsCapturing())                                                                                                 \
    {                                                                                                                  \
        LogString(kLogModeError, "A waiting graphics operation was called while a display list is captured");        \
        return result;                                                                                                 \
    }

// Chooses the main queue first. A ring passed as memory is used as it is; otherwise a threaded
// client creates its own ring, with the default size when bufferSize is 0 or less. A client that
// is neither creates no ring, since m_Serialize then starts false and its operations go to the
// real device.
GfxDeviceClient::GfxDeviceClient(bool threaded, bool noWorker, int bufferSize, StreamQueue* memory)
    : GfxDevice(kGfxRendererNull), m_Threaded(threaded), m_Serialize(threaded), m_NoWorker(noWorker),
      m_CurrentQueue(&m_Contexts[kMainContext].queue), m_MainQueue(&m_Contexts[kMainContext].queue),
      m_CurrentContext(&m_Contexts[kMainContext])
{
    // The creator's ring stands for the main queue of a client without a worker.
    if (memory != nullptr)
        m_MainQueue = m_CurrentQueue = memory;
    else if (threaded)
        m_MainQueue->Create(StreamQueue::kModeThreaded, bufferSize > 0 ? bufferSize : kGfxClientDefaultBufferSize,
                            kMemGfxThread);
    // The capture context's queue is created for a non-threaded client too, as captures work there
    // as well. It grows instead of wrapping, because a display list needs its commands in one
    // contiguous buffer.
    m_Contexts[1].queue.Create(StreamQueue::kModeGrowable, 0, kMemGfxDevice);
    // Left null without threading; AccessDynamicVBO then falls back to the real device's own
    // dynamic buffer.
    if (threaded)
        m_DynamicVBO = QORTA_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
    // Must come after the choice of m_MainQueue above, since the worker is given that pointer at
    // construction.
    if (!noWorker)
        m_Worker = QORTA_NEW(GfxDeviceWorker, kMemGfxThread)(4, m_MainQueue);
    ResetBaseState();
    // The real pointer of both back-buffer records stays null, which is how RealOf and
    // RealSurfaceOrBackBuffer recognise them. The backBuffer flag also exempts the colour record
    // from the size check in BindTargets, as no width or height is set here.
    m_BackBufferColorRecord = QORTA_NEW(ClientSurfaceRecord, kMemGfxDevice)();
    m_BackBufferColorRecord->samples = 1;
    m_BackBufferColorRecord->colorSurface = 1;
    m_BackBufferColorRecord->backBuffer = 1;
    m_BackBufferDepthRecord = QORTA_NEW(ClientSurfaceRecord, kMemGfxDevice)();
    m_BackBufferDepthRecord->samples = 1;
    m_BackBufferDepthRecord->backBuffer = 1;
    AssignBackBufferColor(m_BackBufferColorRecord);
    AssignBackBufferDepth(m_BackBufferDepthRecord);
}

// Stops the worker before anything is freed. Commands still in the ring hold addresses of state
// records, surface records and holders, so the quit command goes in last and WaitDone must return
// before the deletions below may start.
GfxDeviceClient::~GfxDeviceClient()
{
    if (m_Threaded && m_RealDevice != nullptr && m_Worker != nullptr && m_Worker->HasThread())
    {
        // A context still borrowed goes back to the worker first.
        if (m_ContextBorrowCount > 0)
        {
            // Drops any nesting to a single level so that one release does the real hand-back.
            // With a count of 3, ReleaseContextOnThread would otherwise just count down to 2 and
            // leave the context on this thread.
            m_ContextBorrowCount = 1;
            ReleaseContextOnThread();
        }
        // Into the main queue also while a capture is open: only it has a reader.
        Write<int32_t>(*m_MainQueue, kGfxCmd_Quit);
        m_MainQueue->PublishWritePosition();
        m_Worker->WaitDone();
    }
    if (m_DynamicVBO != nullptr)
        QORTA_DELETE(m_DynamicVBO, kMemGfxDevice);
    if (m_Worker != nullptr)
        QORTA_DELETE(m_Worker, kMemGfxThread);
    m_RealDevice = nullptr;
    // The four state maps own their records: MakeBlendState and its siblings lend out pointers, so
    // callers must not delete them nor use them after this point.
    for (auto& entry : m_BlendStates)
        QORTA_DELETE(entry.second, kMemGfxDevice);
    for (auto& entry : m_DepthStates)
        QORTA_DELETE(entry.second, kMemGfxDevice);
    for (auto& entry : m_StencilStates)
        QORTA_DELETE(entry.second, kMemGfxDevice);
    for (auto& entry : m_RasterStates)
        QORTA_DELETE(entry.second, kMemGfxDevice);
    QORTA_DELETE(m_BackBufferColorRecord, kMemGfxDevice);
    QORTA_DELETE(m_BackBufferDepthRecord, kMemGfxDevice);
}

// Fails when the client was built without a worker or when the worker could not produce a device.
// The device's conventions are not copied here, unlike in StartWorkerOver.
bool GfxDeviceClient::StartWorker(int rendererKind)
{
    if (m_Worker == nullptr)
        return false;
    m_RealDevice = m_Worker->Start(rendererKind, m_Threaded);
    return m_RealDevice != nullptr;
}

// Adopts a device that already exists instead of having the worker make one. The copy of its
// conventions follows at once, because AssignProjectionMatrix depends on the clip-space flag.
void GfxDeviceClient::StartWorkerOver(GfxThreadableDevice* device)
{
    if (m_Worker == nullptr || device == nullptr)
        return;
    m_Worker->StartOver(device, m_Threaded);
    m_RealDevice = device;
    CopyCapsFromRealDevice();
}

// Takes over the values that the client answers or computes with on its own. They have to be in
// place before the first projection is assigned: m_UsesOpenGLClipSpace decides how
// m_DeviceProjection is converted. Without a real device nothing changes.
void GfxDeviceClient::CopyCapsFromRealDevice()
{
    if (m_RealDevice == nullptr)
        return;
    m_Renderer = m_RealDevice->GetRenderer();
    m_UsesOpenGLClipSpace = m_RealDevice->UsesOpenGLClipSpace();
    m_UsesHalfTexelOffset = m_RealDevice->UsesHalfTexelOffset();
    m_MaxQueuedFrames = m_RealDevice->GetMaxQueuedFrames();
    m_BackBufferDepthFormat = m_RealDevice->GetBackBufferDepthFormat();
    m_MaxRenderTextureSize = m_RealDevice->GetMaxRenderTextureSize();
    // Describes the client itself, not the real device: SetShadersMainThread asks the real device
    // separately.
    m_IsThreadable = false;
}

// Sets fixed conventions without asking a device: OpenGL clip space, no half-texel offset and one
// queued frame. CopyCapsFromRealDevice would overwrite these same fields.
void GfxDeviceClient::AssumeReaderConventions()
{
    m_Renderer = GfxDeviceRenderer(0);
    m_UsesOpenGLClipSpace = true;
    m_UsesHalfTexelOffset = false;
    m_MaxQueuedFrames = 1;
}

// Asks the reader for its capability record as raw bytes and merges the plain part into the global
// one. It needs a reader at the other end of the queue, since ReadBack waits for an answer.
void GfxDeviceClient::FetchCapsFromWorker()
{
    BeginCommand(kGfxCmd_ReadDeviceCaps);
    ReadBack(kReadBackMaximum);
    // The driver strings are objects of the reader's: only the plain fields
    // that follow them can be taken over as bytes.
    GfxCaps& caps = GetGfxCaps();
    uint8_t* record = reinterpret_cast<uint8_t*>(&caps);
    // The byte offset of the first plain field. If it were 64 and 200 bytes came back, bytes 64 to
    // 199 would be replaced and the rest left alone. The length is capped at the record's own
    // size, and an answer that ends before the plain part changes nothing.
    const size_t plainStart = (size_t)(reinterpret_cast<uint8_t*>(&caps.vendorID) - record);
    const size_t length = m_ReadBack.size() < sizeof(GfxCaps) ? m_ReadBack.size() : sizeof(GfxCaps);
    if (length > plainStart)
        memcpy(record + plainStart, m_ReadBack.data() + plainStart, length - plainStart);
}

// Collects an answer that the reader writes straight into the ring. Each round sends the maximum
// and reserves a length word plus that many bytes: for 16384 that is a block of 16388. The caller
// has written the command word of the first round; the loop writes those of later rounds. An
// answer of 20000 bytes takes two rounds, 16384 and then 3616, and one of exactly 16384 ends with
// a second, empty round.
void GfxDeviceClient::ReadBack(int maximum)
{
    m_ReadBack.clear();
    for (;;)
    {
        Write<int32_t>(*m_CurrentQueue, maximum);
        uint8_t* block = ReserveBytes(*m_CurrentQueue, AlignUp4(4 + maximum));
        // A refused reservation ends the read-back with whatever earlier rounds collected.
        if (block == nullptr)
            return;
        std::atomic<int32_t>* length = reinterpret_cast<std::atomic<int32_t>*>(block);
        // The pending mark must be stored before the block is published. Afterwards the reader may
        // already have written its length, and a late mark would wipe it out and leave the loop
        // below waiting.
        length->store(kReplyPending, std::memory_order_relaxed);
        m_CurrentQueue->PublishWritePosition();
        // The reader stores the length last; until then the word stays pending.
        while (length->load(std::memory_order_acquire) == kReplyPending)
            Thread::SleepSeconds(0.0001);
        const int32_t received = length->load(std::memory_order_acquire);
        // A length of zero or less appends nothing and, being below the maximum, also ends the
        // read-back.
        if (received >= 1 && received <= maximum)
            m_ReadBack.insert(m_ReadBack.end(), block + 4, block + 4 + received);
        if (received < maximum)
            return;
        // A full block may have more behind it: ask once more.
        BeginCommand(kGfxCmd_ReadDeviceCaps);
    }
}

// Opens a command in the current queue, which during a capture is the capture's own. It does not
// publish, so callers that want the worker to start right away must do so after the last field.
void GfxDeviceClient::BeginCommand(int command)
{
    Write<int32_t>(*m_CurrentQueue, command);
}

void GfxDeviceClient::Publish()
{
    m_CurrentQueue->PublishWritePosition();
}

// Synchronous commands wait for the worker to signal; a client whose stream a
// reader of the creator's consumes has no one to signal it.
void GfxDeviceClient::Synchronous()
{
    Publish();
    if (m_Worker != nullptr)
        m_Worker->WaitDone();
}

// Keeps a block inline while capturing, whatever its size. Otherwise a block larger than half of
// the ring is cut into chunks: with a ring of 65536 bytes, 40000 bytes are chunked and 30001 bytes
// go inline, padded to 30004.
void GfxDeviceClient::WriteDataBlock(const void* data, int size)
{
    GfxStream::WriteDataBlock(*m_CurrentQueue, data, size, IsCapturing());
}

// Keeps two bit masks over the 32 texture units, one per group of texGen modes: 2 and 3 in the
// first, 1, 4 and 5 in the second. Another mode clears the unit in both. For unit 3 and mode 4 the
// bit is 8, which is set in m_TexGenMaskB and cleared in m_TexGenMaskA. The range check also keeps
// the shift within the width of the word.
void GfxDeviceClient::UpdateTexGenMasks(int unit, int texGen)
{
    if (unit < 0 || unit >= 32)
        return;
    const uint32_t bit = 1u << unit;
    m_TexGenMaskA = (texGen == 2 || texGen == 3) ? (m_TexGenMaskA | bit) : (m_TexGenMaskA & ~bit);
    m_TexGenMaskB = (texGen == 1 || texGen == 4 || texGen == 5) ? (m_TexGenMaskB | bit) : (m_TexGenMaskB & ~bit);
}

// Overwrites the program flags of the current context, from which HasProgramForStage and the
// texture-generation queries answer.
void GfxDeviceClient::MirrorStageFlags(const uint8_t flags[6])
{
    memcpy(m_CurrentContext->stageFlags, flags, sizeof(m_CurrentContext->stageFlags));
}

// --- Life cycle and render state ---

void GfxDeviceClient::InvalidateState()
{
    m_World = Matrix4x4f();
    m_Projection = Matrix4x4f();
    m_WorldView = Matrix4x4f();
    m_View = Matrix4x4f();
    m_DeviceProjection = Matrix4x4f();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView) = Matrix4x4f();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj) = Matrix4x4f();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj) = Matrix4x4f();
    // Marks world (1), view (2) and projection (4) as changed, so the next ReadWorldViewMatrix
    // recomputes its product instead of using the cached one.
    m_MatrixDirty = 7;
    m_FogParams.mode = -1;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.density = m_FogParams.start = m_FogParams.end = -1.0f;
    if (m_Serialize)
        BeginCommand(kGfxCmd_InvalidateState);
    else
        m_RealDevice->InvalidateState();
}

void GfxDeviceClient::SetMaxQueuedFrames(int frames)
{
    m_MaxQueuedFrames = frames;
    // The comma joins the command word and its field into one statement, so both belong to the if.
    // A semicolon between them would end the branch early.
    if (m_Serialize)
        BeginCommand(kGfxCmd_SetMaxQueuedFrames), Write<int32_t>(*m_CurrentQueue, frames);
    else
        m_RealDevice->SetMaxQueuedFrames(frames);
}

void GfxDeviceClient::ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!m_Serialize)
        return m_RealDevice->ClearTargets(clearFlags, color, depth, stencil);
    // The colour is copied into the payload, so the caller's array may go away as soon as the call
    // returns.
    GfxClearPayload payload{clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil};
    BeginCommand(kGfxCmd_ClearTargets);
    Write(*m_CurrentQueue, payload);
    Publish();
}

// Setting the current value again sends nothing. The comparison has to come before the base call,
// which is handed the new value, and AssignProjectionMatrix reads the member when it converts a
// projection.
void GfxDeviceClient::SetProjectionYFlip(bool flip)
{
    if (flip == m_ProjectionYFlip)
        return;
    GfxDevice::SetProjectionYFlip(flip);
    if (m_Serialize)
        BeginCommand(kGfxCmd_SetProjectionYFlip), Write<int32_t>(*m_CurrentQueue, flip ? 1 : 0);
    else
        m_RealDevice->SetProjectionYFlip(flip);
}

namespace
{
// Keeps one record per distinct description and reports through made whether this call added it.
// When serializing, the real object is left null and the caller must send the create command; when
// not, it is made here. A second call with an equal description returns the same pointer with made
// false, so no second command goes out.
template<class Record, class Desc, class Map, class MakeReal>
Record* FindOrMakeState(Map& map, const Desc& desc, bool& made, MakeReal&& makeReal, bool serialize)
{
    const StateDescKey<Desc> key(desc);
    auto found = map.find(key);
    if (found != map.end())
    {
        made = false;
        return found->second;
    }
    Record* record = QORTA_NEW(Record, kMemGfxDevice)();
    // The description is stored in the record itself, so callers can read it back through the
    // returned state without the real object existing yet.
    record->desc = desc;
    if (!serialize)
        record->real = makeReal(desc);
    map.emplace(std::move(key), record);
    made = true;
    return record;
}
} // namespace

// Returns a pointer that is usable at once, although the real state may not exist yet. That works
// because the create command carries the record's address and enters the stream ahead of commands
// that apply the state, so the reader fills the record first. The other three state makers follow
// the same path over their own maps.
DeviceBlendState* GfxDeviceClient::MakeBlendState(const GfxBlendStateDesc& desc)
{
    bool made = false;
    ClientBlendState* record = FindOrMakeState<ClientBlendState>(
        m_BlendStates, desc, made, [&](const GfxBlendStateDesc& d) { return m_RealDevice->MakeBlendState(d); },
        m_Serialize);
    if (made && m_Serialize)
        BeginCommand(kGfxCmd_MakeBlendState), Write(*m_CurrentQueue, record), Publish();
    return record;
}

DeviceDepthState* GfxDeviceClient::MakeDepthState(const GfxDepthStateDesc& desc)
{
    bool made = false;
    ClientDepthState* record = FindOrMakeState<ClientDepthState>(
        m_DepthStates, desc, made, [&](const GfxDepthStateDesc& d) { return m_RealDevice->MakeDepthState(d); },
        m_Serialize);
    if (made && m_Serialize)
        BeginCommand(kGfxCmd_MakeDepthState), Write(*m_CurrentQueue, record), Publish();
    return record;
}

DeviceStencilState* GfxDeviceClient::MakeStencilState(const GfxStencilStateDesc& desc)
{
    bool made = false;
    ClientStencilState* record = FindOrMakeState<ClientStencilState>(
        m_StencilStates, desc, made, [&](const GfxStencilStateDesc& d) { return m_RealDevice->MakeStencilState(d); },
        m_Serialize);
    if (made && m_Serialize)
        BeginCommand(kGfxCmd_MakeStencilState), Write(*m_CurrentQueue, record), Publish();
    return record;
}

DeviceRasterState* GfxDeviceClient::MakeRasterState(const GfxRasterStateDesc& desc)
{
    bool made = false;
    ClientRasterState* record = FindOrMakeState<ClientRasterState>(
        m_RasterStates, desc, made, [&](const GfxRasterStateDesc& d) { return m_RealDevice->MakeRasterState(d); },
        m_Serialize);
    if (made && m_Serialize)
        BeginCommand(kGfxCmd_MakeRasterState), Write(*m_CurrentQueue, record), Publish();
    return record;
}

// Applies a blend state whose alpha reference may come from a property. The value is looked up now
// and written into the command; during a capture the slot is also noted in the patch set, so that
// a later play can refresh it from the properties of that moment.
void GfxDeviceClient::ApplyBlendStateRecorded(const DeviceBlendState* state, const GfxPropertyRef& alphaRef,
                                              const Tintwork::PropertySheet* sheet)
{
    FloatPropertyReference reference;
    reference.value = alphaRef.value;
    reference.name.index = alphaRef.name;
    if (!m_Serialize)
    {
        // Nothing records: the values are taken now and the plain form runs.
        float value = 0.0f;
        // Without a patch set the call just evaluates the reference into value, and no base
        // pointer is needed.
        RecordFloatPatch(nullptr, reference, &value, nullptr, SheetOrEmpty(sheet));
        return ApplyBlendState(state, value);
    }
    const ClientBlendState* record = static_cast<const ClientBlendState*>(state);
    StreamQueue& queue = *m_CurrentQueue;
    BeginCommand(kGfxCmd_ApplyBlendState);
    Write(queue, record);
    // The slot has the size and place of the float that ApplyBlendState writes, so one reader
    // handles both forms. The buffer's start is passed along because the capture buffer can move
    // as it grows, which makes a position relative to it the one that lasts.
    if (float* slot = reinterpret_cast<float*>(ReserveBytes(queue, 4)))
        RecordFloatPatch(IsCapturing() ? &m_CurrentContext->patches : nullptr, reference, slot, queue.BufferPointer(),
                         SheetOrEmpty(sheet));
}

// A null state is passed on as null. In the stream the record's address is sent rather than
// record->real, because the worker may not have filled that field yet when this runs.
void GfxDeviceClient::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientBlendState* record = static_cast<const ClientBlendState*>(state);
    if (m_Serialize)
        BeginCommand(kGfxCmd_ApplyBlendState), Write(*m_CurrentQueue, record), Write(*m_CurrentQueue, alphaRef);
    else
        m_RealDevice->ApplyBlendState(record != nullptr ? record->real : nullptr, alphaRef);
}

void GfxDeviceClient::ApplyRasterState(const DeviceRasterState* state)
{
    const ClientRasterState* record = static_cast<const ClientRasterState*>(state);
    if (m_Serialize)
        BeginCommand(kGfxCmd_ApplyRasterState), Write(*m_CurrentQueue, record);
    else
        m_RealDevice->ApplyRasterState(record != nullptr ? record->real : nullptr);
}

void GfxDeviceClient::ApplyDepthState(const DeviceDepthState* state)
{
    const ClientDepthState* record = static_cast<const ClientDepthState*>(state);
    if (m_Serialize)
        BeginCommand(kGfxCmd_ApplyDepthState), Write(*m_CurrentQueue, record);
    else
        m_RealDevice->ApplyDepthState(record != nullptr ? record->real : nullptr);
}

void GfxDeviceClient::ApplyStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientStencilState* record = static_cast<const ClientStencilState*>(state);
    if (m_Serialize)
        BeginCommand(kGfxCmd_ApplyStencilState), Write(*m_CurrentQueue, record),
            Write<int32_t>(*m_CurrentQueue, stencilRef);
    else
        m_RealDevice->ApplyStencilState(record != nullptr ? record->real : nullptr, stencilRef);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Serialize)
        BeginCommand(kGfxCmd_SetSRGBWrite), Write<int32_t>(*m_CurrentQueue, enable);
    else
        m_RealDevice->SetSRGBWrite(enable);
}

void GfxDeviceClient::SetRevertBackfacing(bool revert)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_SetRevertBackfacing), Write<int32_t>(*m_CurrentQueue, revert);
    else
        m_RealDevice->SetRevertBackfacing(revert);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (m_Serialize)
        BeginCommand(kGfxCmd_SetWireframe), Write<int32_t>(*m_CurrentQueue, wire);
    else
        m_RealDevice->SetWireframe(wire);
}

// --- Transforms and fixed-function state ---

void GfxDeviceClient::AssignWorldMatrix(const float matrix[16])
{
    // The bits of m_MatrixDirty are 1 for world, 2 for view and 4 for projection. The world-view
    // product depends on the first two.
    m_MatrixDirty |= 1;
    memcpy(m_World.m_Data, matrix, sizeof(m_World.m_Data));
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignWorldMatrix), Write(*m_CurrentQueue, MatrixPayload(matrix));
    else
        m_RealDevice->AssignWorldMatrix(matrix);
}

// Assigning a view also resets the client's world matrix to its default, so a caller must set the
// world after the view; that is why both low bits are marked. The view-projection parameter is
// built here from the device projection of the moment, and AssignProjectionMatrix does not refresh
// it, so the projection belongs before the view.
void GfxDeviceClient::AssignViewMatrix(const float matrix[16])
{
    m_MatrixDirty |= 3;
    memcpy(m_View.m_Data, matrix, sizeof(m_View.m_Data));
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView) = m_View;
    MultiplyColumnMajor(m_DeviceProjection, m_View, m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
    m_World = Matrix4x4f();
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignViewMatrix), Write(*m_CurrentQueue, MatrixPayload(matrix));
    else
        m_RealDevice->AssignViewMatrix(matrix);
}

// Keeps two versions: m_Projection as the caller gave it, and m_DeviceProjection converted in
// place for the clip space and the vertical flip. Shader parameters use the converted one, while
// the stream and the real device receive the caller's matrix unconverted.
void GfxDeviceClient::AssignProjectionMatrix(const float matrix[16])
{
    m_MatrixDirty |= 4;
    memcpy(m_Projection.m_Data, matrix, sizeof(m_Projection.m_Data));
    m_DeviceProjection = m_Projection;
    CalculateDeviceProjectionMatrix(m_DeviceProjection.m_Data, m_UsesOpenGLClipSpace, m_ProjectionYFlip);
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj) = m_DeviceProjection;
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignProjectionMatrix), Write(*m_CurrentQueue, MatrixPayload(matrix));
    else
        m_RealDevice->AssignProjectionMatrix(matrix);
}

// Recomputes view * world on demand and caches it, although the method is const. With all three
// bits set the mask is 7; clearing 3 leaves 4, so a pending projection change stays marked.
// Repeated calls without a new world or view just copy the cache.
void GfxDeviceClient::ReadWorldViewMatrix(float outMatrix[16]) const
{
    if (m_MatrixDirty & 3)
    {
        MultiplyColumnMajor(m_View, m_World, m_WorldView);
        m_MatrixDirty &= ~3u;
    }
    memcpy(outMatrix, m_WorldView.m_Data, sizeof(m_WorldView.m_Data));
}

// The matrix readers answer from the client's copies, so they cost no wait even when the worker is
// far behind. 64 is the size of sixteen floats.
void GfxDeviceClient::ReadWorldMatrix(float outMatrix[16]) const { memcpy(outMatrix, m_World.m_Data, 64); }
void GfxDeviceClient::ReadViewMatrix(float outMatrix[16]) const { memcpy(outMatrix, m_View.m_Data, 64); }
void GfxDeviceClient::ReadProjectionMatrix(float outMatrix[16]) const { memcpy(outMatrix, m_Projection.m_Data, 64); }
// Gives the matrix after conversion for the device, whereas ReadProjectionMatrix gives it as the
// caller assigned it.
void GfxDeviceClient::ReadDeviceProjectionMatrix(float outMatrix[16]) const
{
    memcpy(outMatrix, m_DeviceProjection.m_Data, 64);
}

void GfxDeviceClient::AssignScaleParam(float scale)
{
    GfxDevice::AssignScaleParam(scale);
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignScaleParam), Write(*m_CurrentQueue, scale);
    else
        m_RealDevice->AssignScaleParam(scale);
}

void GfxDeviceClient::AssignLODFade(float fade)
{
    GfxDevice::AssignLODFade(fade);
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignLODFade), Write(*m_CurrentQueue, fade);
    else
        m_RealDevice->AssignLODFade(fade);
}

void GfxDeviceClient::AssignNormalizationAndWinding(int normalization, bool mirrored)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignNormalizationAndWinding), Write<int32_t>(*m_CurrentQueue, normalization),
            Write<int32_t>(*m_CurrentQueue, mirrored);
    else
        m_RealDevice->AssignNormalizationAndWinding(normalization, mirrored);
}

void GfxDeviceClient::AssignFixedFunctionLighting(uint8_t on, uint8_t separateSpecular, int colorMaterial)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignFixedFunctionLighting),
            Write(*m_CurrentQueue, GfxLightingPayload{on, separateSpecular, {0, 0}, colorMaterial});
    else
        m_RealDevice->AssignFixedFunctionLighting(on, separateSpecular, colorMaterial);
}


// Resolves four colours and a shininess that may each refer to properties. Both paths use the same
// layout of 17 floats: the colours start at 0, 4, 8 and 12, and the shininess is float 16.
void GfxDeviceClient::ApplyMaterialColorsRecorded(const GfxMaterialParamsRef& params, const Tintwork::PropertySheet* sheet)
{
    if (!m_Serialize)
    {
        float values[17];
        const Tintwork::PropertySheet& properties = SheetOrEmpty(sheet);
        RecordVectorPatch(nullptr, VectorReference(params.ambient), values, nullptr, properties);
        RecordVectorPatch(nullptr, VectorReference(params.diffuse), values + 4, nullptr, properties);
        RecordVectorPatch(nullptr, VectorReference(params.specular), values + 8, nullptr, properties);
        RecordVectorPatch(nullptr, VectorReference(params.emissive), values + 12, nullptr, properties);
        RecordFloatPatch(nullptr, FloatReference(params.shininess), values + 16, nullptr, properties);
        // Goes through the plain form, which takes its direct branch here because m_Serialize is
        // false.
        return ApplyMaterialColors(ColorRGBAf(values[0], values[1], values[2], values[3]),
                                   ColorRGBAf(values[4], values[5], values[6], values[7]),
                                   ColorRGBAf(values[8], values[9], values[10], values[11]),
                                   ColorRGBAf(values[12], values[13], values[14], values[15]), values[16]);
    }
    StreamQueue& queue = *m_CurrentQueue;
    GpuProgramPatchSet* patches = IsCapturing() ? &m_CurrentContext->patches : nullptr;
    BeginCommand(kGfxCmd_ApplyMaterialColors);
    // Reserves the 68 bytes that ApplyMaterialColors would write as a payload, so the reader sees
    // one command format. The values are then resolved directly into the stream; a refused
    // reservation skips them.
    float* slot = reinterpret_cast<float*>(ReserveBytes(queue, (int)sizeof(GfxMaterialColorsPayload)));
    if (slot == nullptr)
        return;
    const Tintwork::PropertySheet& properties = SheetOrEmpty(sheet);
    RecordVectorPatch(patches, VectorReference(params.ambient), slot, queue.BufferPointer(), properties);
    RecordVectorPatch(patches, VectorReference(params.diffuse), slot + 4, queue.BufferPointer(), properties);
    RecordVectorPatch(patches, VectorReference(params.specular), slot + 8, queue.BufferPointer(), properties);
    RecordVectorPatch(patches, VectorReference(params.emissive), slot + 12, queue.BufferPointer(), properties);
    RecordFloatPatch(patches, FloatReference(params.shininess), slot + 16, queue.BufferPointer(), properties);
}

void GfxDeviceClient::ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse,
                                          const ColorRGBAf& specular, const ColorRGBAf& emissive, float shininess)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_ApplyMaterialColors),
            Write(*m_CurrentQueue, GfxMaterialColorsPayload{ambient, diffuse, specular, emissive, shininess});
    else
        m_RealDevice->ApplyMaterialColors(ambient, diffuse, specular, emissive, shininess);
}

void GfxDeviceClient::ApplyConstantColorRecorded(const GfxPropertyRef color[4], const Tintwork::PropertySheet* sheet)
{
    if (!m_Serialize)
    {
        float value[4];
        RecordVectorPatch(nullptr, VectorReference(color), value, nullptr, SheetOrEmpty(sheet));
        return ApplyConstantColor(ColorRGBAf(value[0], value[1], value[2], value[3]));
    }
    StreamQueue& queue = *m_CurrentQueue;
    BeginCommand(kGfxCmd_ApplyConstantColor);
    // 16 bytes hold one colour, the same field that ApplyConstantColor writes under this command.
    float* slot = reinterpret_cast<float*>(ReserveBytes(queue, 16));
    if (slot != nullptr)
        RecordVectorPatch(IsCapturing() ? &m_CurrentContext->patches : nullptr, VectorReference(color), slot,
                          queue.BufferPointer(), SheetOrEmpty(sheet));
}

void GfxDeviceClient::ApplyConstantColor(const ColorRGBAf& color)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_ApplyConstantColor), Write(*m_CurrentQueue, color);
    else
        m_RealDevice->ApplyConstantColor(color);
}

void GfxDeviceClient::AssignViewport(int x, int y, int width, int height)
{
    // Kept for ReadViewport, which can then answer without waiting for the worker.
    m_Viewport[0] = x, m_Viewport[1] = y, m_Viewport[2] = width, m_Viewport[3] = height;
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignViewport), Write(*m_CurrentQueue, GfxRectPayload{x, y, width, height});
    else
        m_RealDevice->AssignViewport(x, y, width, height);
}

void GfxDeviceClient::ReadViewport(int outRect[4]) const { memcpy(outRect, m_Viewport, sizeof(m_Viewport)); }

void GfxDeviceClient::AssignScissorRect(int x, int y, int width, int height)
{
    m_Scissor[0] = x, m_Scissor[1] = y, m_Scissor[2] = width, m_Scissor[3] = height;
    m_ScissorState = 1;
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignScissorRect), Write(*m_CurrentQueue, GfxRectPayload{x, y, width, height});
    else
        m_RealDevice->AssignScissorRect(x, y, width, height);
}

void GfxDeviceClient::TurnOffScissor()
{
    // Only the state is switched off. The rectangle stays, so ReadScissorRect goes on returning
    // the last one assigned.
    m_ScissorState = 0;
    if (m_Serialize)
        BeginCommand(kGfxCmd_TurnOffScissor);
    else
        m_RealDevice->TurnOffScissor();
}

void GfxDeviceClient::ReadScissorRect(int outRect[4]) const { memcpy(outRect, m_Scissor, sizeof(m_Scissor)); }

// --- Textures ---

TextureCombinersHandle* GfxDeviceClient::MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                              const Tintwork::PropertySheet* sheet,
                                                              bool hasVertexColor, bool usesAddSpecular)
{
    // All checks run before a record is made, so a refusal returns null with nothing to free and
    // nothing queued. The count may be 0 up to the device's number of texture units, and a real
    // device is required because it is asked about each stage directly.
    if (count < 0 || count > GetGfxCaps().maxTextureUnits || m_RealDevice == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        if (!m_RealDevice->CanUseTextureCombiner(envs[i]))
            return nullptr;
    }
    // The second check needs the texture that the sheet supplies for the stage, since support can
    // depend on its dimension.
    for (int i = 0; i < count; ++i)
    {
        int dimension = -1, texGen = -1;
        Tintwork::LookupTextureInfo(sheet, envs[i].textureName, &dimension, &texGen);
        if (!Tintwork::TextureStageSupported(envs[i], dimension))
            return nullptr;
    }
    ClientCombinerRecord* record = QORTA_NEW(ClientCombinerRecord, kMemGfxDevice)();
    record->copies.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
        record->copies.push_back(envs[i]);
    record->count = count;
    // Points into the record's own array. That array must not grow after this, because a
    // reallocation would leave envs at freed memory; the reserve above merely spares moves while
    // it is filled.
    record->envs = record->copies.data();
    if (!m_Serialize)
    {
        record->real = m_RealDevice->MakeTextureCombiners(count, envs, sheet, hasVertexColor, usesAddSpecular);
        return record;
    }
    // Replaying this command would create another real object for the same record. The mark makes
    // FinishDisplayListCapture play the recording once and then give up the list.
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_MakeTextureCombiners);
    // The stages themselves are not in the payload: they are reachable through the record, whose
    // copies outlive the caller's array.
    Write(*m_CurrentQueue, GfxMakeCombinersPayload{record, count, (uint8_t)hasVertexColor, (uint8_t)usesAddSpecular,
                                                   {0, 0}});
    return record;
}

// Takes the caller's pointer by reference and clears it in both modes. When queued, the record is
// left alone here, as earlier commands in the stream may still point at it.
void GfxDeviceClient::ReleaseTextureCombiners(TextureCombinersHandle*& combiners)
{
    if (combiners == nullptr)
        return;
    ClientCombinerRecord* record = static_cast<ClientCombinerRecord*>(combiners);
    if (m_Serialize)
    {
        // The worker frees the record: a list must not replay that.
        m_CurrentContext->uncacheable = 1;
        BeginCommand(kGfxCmd_ReleaseTextureCombiners);
        Write(*m_CurrentQueue, record);
    }
    else
    {
        if (record->real != nullptr)
            m_RealDevice->ReleaseTextureCombiners(record->real);
        QORTA_DELETE(record, kMemGfxDevice);
    }
    combiners = nullptr;
}

// Applies a combiner set together with the textures and constant colours that its stages name.
// After the record's address the stream holds all binding records and then all colours: two stages
// give two TextureBindingRecord pieces followed by 32 bytes of colour. The count is not sent,
// because the record holds it. A null handle does nothing.
void GfxDeviceClient::ApplyTextureCombiners(TextureCombinersHandle* combiners, const Tintwork::PropertySheet* sheet)
{
    if (combiners == nullptr)
        return;
    ClientCombinerRecord* record = static_cast<ClientCombinerRecord*>(combiners);
    const int count = record->count;
    for (int i = 0; i < count; ++i)
    {
        int dimension = -1, texGen = -1;
        Tintwork::LookupTextureInfo(sheet, record->copies[i].textureName, &dimension, &texGen);
        UpdateTexGenMasks(i, texGen);
    }
    // Units beyond the set's stages lose their bits, or a smaller set would inherit the texture
    // generation of a larger one. After a set of two stages just bits 0 and 1 can be on.
    for (int unit = count; unit < 32; ++unit)
    {
        m_TexGenMaskA &= ~(1u << unit);
        m_TexGenMaskB &= ~(1u << unit);
    }
    if (!m_Serialize)
    {
        if (record->real != nullptr)
            m_RealDevice->ApplyTextureCombiners(record->real, sheet);
        return;
    }
    StreamQueue& queue = *m_CurrentQueue;
    BeginCommand(kGfxCmd_ApplyTextureCombiners);
    Write(queue, record);
    uint8_t* bindings = ReserveBytes(queue, count * (int)sizeof(TextureBindingRecord));
    const Tintwork::PropertySheet& properties = SheetOrEmpty(sheet);
    for (int i = 0; bindings != nullptr && i < count; ++i)
    {
        const ShaderTextureEnv& env = record->copies[i];
        uint8_t* destination = bindings + i * sizeof(TextureBindingRecord);
        if (IsCapturing())
        {
            // When no patch could be recorded, a later play would still bind the texture of this
            // moment, so the list must not be kept.
            if (!RecordTexturePatch(&m_CurrentContext->patches, env.textureName, env.matrixName, kTexDimAny, i,
                                    destination, queue.BufferPointer(), properties))
                m_CurrentContext->uncacheable = 1;
        }
        else
        {
            RecordTexturePatch(nullptr, env.textureName, env.matrixName, kTexDimAny, i, destination,
                               queue.BufferPointer(), properties);
        }
    }
    // Colours take 16 bytes per stage, so stage 1 starts at float 4. A refused reservation gives
    // null, and the loop condition then skips the filling.
    float* colors = reinterpret_cast<float*>(ReserveBytes(queue, count * 16));
    for (int i = 0; colors != nullptr && i < count; ++i)
    {
        const ShaderTextureEnv& env = record->copies[i];
        VectorPropertyReference reference = VectorReference(env.constantColor);
        // VectorReference fills the components alone; the name of the whole vector has to be added
        // for constants that are set as one property.
        reference.name = env.constantColorName;
        RecordVectorPatch(IsCapturing() ? &m_CurrentContext->patches : nullptr, reference, colors + 4 * i,
                          queue.BufferPointer(), properties);
    }
    Publish();
}

void GfxDeviceClient::BindTexture(int stage, int unit, int samplerUnit, int textureID, int dimension, float mipBias)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_BindTexture),
            Write(*m_CurrentQueue, GfxBindTexturePayload{stage, unit, samplerUnit, textureID, dimension, mipBias});
    else
        m_RealDevice->BindTexture(stage, unit, samplerUnit, textureID, dimension, mipBias);
}

void GfxDeviceClient::ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy,
                                         bool hasMipMaps, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->ApplyTextureParams(textureID, dimension, filter, wrap, anisotropy, hasMipMaps,
                                                colorSpace);
    BeginCommand(kGfxCmd_ApplyTextureParams);
    Write(*m_CurrentQueue, GfxTextureParamsPayload{textureID, dimension, filter, wrap, anisotropy,
                                                   (uint8_t)hasMipMaps, {0, 0, 0}, colorSpace});
    Publish();
}

void GfxDeviceClient::ApplyTextureTransform(int unit, int dimension, int texGen, bool identity,
                                            const float matrix[16])
{
    // Done in both modes, since the texture-generation queries answer from the client's masks and
    // not from the device.
    UpdateTexGenMasks(unit, texGen);
    if (!m_Serialize)
        return m_RealDevice->ApplyTextureTransform(unit, dimension, texGen, identity, matrix);
    GfxTextureTransformPayload payload{unit, dimension, texGen, identity ? 1 : 0, {}};
    memcpy(payload.matrix, matrix, sizeof(payload.matrix));
    BeginCommand(kGfxCmd_ApplyTextureTransform);
    Write(*m_CurrentQueue, payload);
}

void GfxDeviceClient::AssignTextureName(int textureID, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->AssignTextureName(textureID, name);
    const char* text = name != nullptr ? name : "";
    // Counts the terminating zero, so the name "sky" is sent with length 4. The characters are
    // copied, which frees the caller to reuse the string.
    const int32_t length = (int32_t)strlen(text) + 1;
    BeginCommand(kGfxCmd_AssignTextureName);
    Write<int32_t>(*m_CurrentQueue, textureID);
    Write<int32_t>(*m_CurrentQueue, length);
    // Text needs no alignment of its own, hence the 1; the next field written aligns itself again.
    WriteBytes(*m_CurrentQueue, text, length, 1);
}

void GfxDeviceClient::AssignPropertyBlock(const GfxPropertyBlockView& block)
{
    if (!m_Serialize)
        return m_RealDevice->AssignPropertyBlock(block);
    // Negative counts are treated as zero. Both counts go ahead of the arrays, because the reader
    // needs them to know how many bytes to take for each.
    const int entryCount = block.entryCount > 0 ? block.entryCount : 0;
    const int valueCount = block.valueCount > 0 ? block.valueCount : 0;
    BeginCommand(kGfxCmd_AssignPropertyBlock);
    Write<int32_t>(*m_CurrentQueue, entryCount);
    Write<int32_t>(*m_CurrentQueue, valueCount);
    WriteBytes(*m_CurrentQueue, block.entries, entryCount * (int)sizeof(GfxPropertyBlockEntry));
    WriteBytes(*m_CurrentQueue, block.values, valueCount * (int)sizeof(float));
}

// --- Programs, lights and fog ---

GpuProgram* GfxDeviceClient::MakeGpuProgram(const char* source, GpuProgramSetup& setup)
{
    // Decided by m_Threaded rather than m_Serialize, so an open capture on a client without
    // threading still compiles directly on the real device.
    if (!m_Threaded)
        return m_RealDevice->MakeGpuProgram(source, setup);
    // Always on the main queue, so it stays synchronous while a list is captured.
    GpuProgram* created = nullptr;
    StreamQueue& queue = *m_MainQueue;
    Write<int32_t>(queue, kGfxCmd_MakeGpuProgram);
    // Sends addresses of the caller's source and setup and of the local result. The wait below
    // keeps them alive until the worker has compiled the program and stored its answer.
    Write(queue, GfxMakeProgramPayload{source, &setup, &created});
    queue.PublishWritePosition();
    if (m_Worker != nullptr)
        m_Worker->WaitDone();
    // Keeps the read of created from moving ahead of the wait, so the value stored by the worker
    // is the one returned.
    std::atomic_thread_fence(std::memory_order_acquire);
    return created;
}

// Sets the programs of all stages along with the property values their parameters ask for. The
// first loop finds the size of each stage's values, then either the real device is called or a
// payload with those sizes is queued, followed by the values. A stage without a program, without
// parameters or without a sheet has size 0 and gets no values.
void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const Tintwork::PropertySheet* sheet)
{
    GfxRecordingContext& context = *m_CurrentContext;
    GfxSetShadersPayload payload{};
    GpuProgramParamLayout* layouts[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        context.stageFlags[stage] = 0;
        payload.programs[stage] = programs[stage];
        payload.parameters[stage] = parameters[stage];
        if (programs[stage] == nullptr || parameters[stage] == nullptr || sheet == nullptr)
            continue;
        layouts[stage] = parameters[stage]->GetGatherLayout();
        if (layouts[stage] != nullptr)
        {
            // Sorting and sizing happen before the payload is written, because the sizes travel
            // ahead of the values they describe.
            layouts[stage]->EnsureSorted();
            payload.sizes[stage] = layouts[stage]->GetValuesSize();
        }
    }
    // A stage counts as set once it has both a program and parameters, even if it gathers no
    // values. HasProgramForStage and the texture-generation queries read these flags.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        context.stageFlags[stage] = programs[stage] != nullptr && parameters[stage] != nullptr ? 1 : 0;
    context.shadersSet = 1;
    if (!m_Serialize)
    {
        // A device that is not threadable gathers the values itself from the sheet. The other kind
        // expects them ready, so they are collected below into buffers that need to last just for
        // the call.
        if (!m_RealDevice->IsThreadable())
            return m_RealDevice->SetShadersMainThread(programs, parameters, sheet);
        std::vector<uint8_t> buffers[kShaderStageCount];
        const uint8_t* values[kShaderStageCount] = {};
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            if (payload.sizes[stage] <= 0)
                continue;
            buffers[stage].resize((size_t)payload.sizes[stage]);
            layouts[stage]->GatherValues(*sheet, buffers[stage].data(), buffers[stage].data(), nullptr, nullptr);
            values[stage] = buffers[stage].data();
        }
        m_RealDevice->SetShadersOnRenderThread(programs, parameters, values);
        return;
    }
    StreamQueue& queue = *m_CurrentQueue;
    BeginCommand(kGfxCmd_SetShaders);
    Write(queue, payload);
    // Blocks follow in stage order and empty ones are left out. Sizes of 64, 0 and 32 for the
    // first three stages give 64 bytes and then 32, which the reader tells apart by the sizes in
    // the payload.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (payload.sizes[stage] <= 0)
            continue;
        uint8_t* values = ReserveBytes(queue, payload.sizes[stage], 1);
        if (values == nullptr)
            continue;
        bool missingPatch = false;
        if (IsCapturing())
        {
            // While capturing, offsets are taken from the start of the whole buffer, so that the
            // patches can be found again in the finished list. A value that could not be patched
            // would be stale on replay, hence the mark. Outside a capture the block is its own
            // base and no patches are kept.
            layouts[stage]->GatherValues(*sheet, values, queue.BufferPointer(), &context.patches, &missingPatch);
            if (missingPatch)
                context.uncacheable = 1;
        }
        else
        {
            layouts[stage]->GatherValues(*sheet, values, values, nullptr, nullptr);
        }
    }
}

// Answers from the flags of the current context, so during a capture it reflects the programs set
// inside it, or those inherited at its start. A stage out of range gives false.
bool GfxDeviceClient::HasProgramForStage(int stage) const
{
    return stage >= 0 && stage < kShaderStageCount && m_CurrentContext->stageFlags[stage] != 0;
}

void GfxDeviceClient::ReleaseGpuProgram(GpuProgram* program)
{
    // The release must happen once, so a recording that contains it is not kept for replay.
    if (m_Serialize)
        m_CurrentContext->uncacheable = 1, BeginCommand(kGfxCmd_ReleaseGpuProgram), Write(*m_CurrentQueue, program);
    else
        m_RealDevice->ReleaseGpuProgram(program);
}

void GfxDeviceClient::RegisterConstantBuffer(int name, int size)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_RegisterConstantBuffer), Write<int32_t>(*m_CurrentQueue, name),
            Write<int32_t>(*m_CurrentQueue, size);
    else
        m_RealDevice->RegisterConstantBuffer(name, size);
}

void GfxDeviceClient::SwitchOffLightsFrom(int firstLight)
{
    // Blacks out the client's copies of light colours from firstLight up to light 7: for 5 these
    // are 5, 6 and 7. A negative start counts as 0, and 8 or more clears none. The light
    // parameters must stay consecutive, since the index is added to the first.
    for (int light = firstLight < 0 ? 0 : firstLight; light <= 7; ++light)
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(0, 0, 0, 0));
    if (m_Serialize)
        BeginCommand(kGfxCmd_SwitchOffLightsFrom), Write<int32_t>(*m_CurrentQueue, firstLight);
    else
        m_RealDevice->SwitchOffLightsFrom(firstLight);
}

void GfxDeviceClient::AssignLight(int index, const GfxVertexLight& light)
{
    // Eight lights exist, 0 to 7. Another index is dropped before it can reach the parameter
    // copies or the stream.
    if (index < 0 || index > 7)
        return;
    StoreFixedFunctionLight(index, light);
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignLight), Write<int32_t>(*m_CurrentQueue, index), Write(*m_CurrentQueue, light);
    else
        m_RealDevice->AssignLight(index, light);
}

void GfxDeviceClient::AssignAmbient(const ColorRGBAf& color)
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(color.r, color.g, color.b, color.a));
    if (m_Serialize)
        BeginCommand(kGfxCmd_AssignAmbient), Write(*m_CurrentQueue, color);
    else
        m_RealDevice->AssignAmbient(color);
}

// Resolves fog settings that may refer to properties. Without serialization they go into a local
// and through ApplyFog; otherwise they are written straight into the reserved command.
void GfxDeviceClient::ApplyFogRecorded(const GfxFogParamsRef& fog, const Tintwork::PropertySheet* sheet)
{
    const Tintwork::PropertySheet& properties = SheetOrEmpty(sheet);
    if (!m_Serialize)
    {
        GfxFogParams values;
        values.mode = fog.mode;
        float color[4];
        RecordVectorPatch(nullptr, VectorReference(fog.color), color, nullptr, properties);
        values.color = ColorRGBAf(color[0], color[1], color[2], color[3]);
        RecordFloatPatch(nullptr, FloatReference(fog.density), &values.density, nullptr, properties);
        RecordFloatPatch(nullptr, FloatReference(fog.start), &values.start, nullptr, properties);
        RecordFloatPatch(nullptr, FloatReference(fog.end), &values.end, nullptr, properties);
        return ApplyFog(values);
    }
    StreamQueue& queue = *m_CurrentQueue;
    GpuProgramPatchSet* patches = IsCapturing() ? &m_CurrentContext->patches : nullptr;
    BeginCommand(kGfxCmd_ApplyFog);
    uint8_t* slot = ReserveBytes(queue, (int)sizeof(GfxFogParams));
    if (slot == nullptr)
        return;
    // Notes where the latest fog settings lie in the capture buffer, as an offset because the
    // buffer can move while it grows. The context carries it to the finished list, and a later fog
    // operation in the same capture replaces it.
    if (IsCapturing())
        m_CurrentContext->fogOffset = (int32_t)(slot - queue.BufferPointer());
    memcpy(slot, &fog.mode, 4);
    // The slot is viewed as eight words in the order of GfxFogParams: mode in word 0, colour in 1
    // to 4, density in 5, start in 6 and end in 7. Reordering that struct would break these
    // indices.
    float* floats = reinterpret_cast<float*>(slot);
    RecordVectorPatch(patches, VectorReference(fog.color), floats + 1, queue.BufferPointer(), properties);
    RecordFloatPatch(patches, FloatReference(fog.density), floats + 5, queue.BufferPointer(), properties);
    RecordFloatPatch(patches, FloatReference(fog.start), floats + 6, queue.BufferPointer(), properties);
    RecordFloatPatch(patches, FloatReference(fog.end), floats + 7, queue.BufferPointer(), properties);
    // Copied back only after the values above were resolved in place, so the client's copy holds
    // numbers rather than property references.
    memcpy(&m_FogParams, slot, sizeof(GfxFogParams));
}

void GfxDeviceClient::ApplyFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (!m_Serialize)
        return m_RealDevice->ApplyFog(fog);
    BeginCommand(kGfxCmd_ApplyFog);
    uint8_t* slot = ReserveBytes(*m_CurrentQueue, (int)sizeof(GfxFogParams));
    if (slot == nullptr)
        return;
    memcpy(slot, &fog, sizeof(fog));
    if (IsCapturing())
        m_CurrentContext->fogOffset = (int32_t)(slot - m_CurrentQueue->BufferPointer());
}

void GfxDeviceClient::TurnOffFog()
{
    m_FogParams.mode = 0;
    if (!m_Serialize)
        return m_RealDevice->TurnOffFog();
    BeginCommand(kGfxCmd_TurnOffFog);
    // Overwrites the offset of any fog applied earlier in this capture, so the context reflects
    // the last fog operation recorded.
    if (IsCapturing())
        m_CurrentContext->fogOffset = kFogOffsetOff;
}

// --- Vertex buffers, skinning and batching ---

VBO* GfxDeviceClient::MakeVBO()
{
    ThreadedVBO* vbo = QORTA_NEW(ThreadedVBO, kMemGfxDevice)(*this);
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceClient::ReleaseVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Undoes the link made in MakeVBO before the memory goes, so the device's list of buffers does
    // not keep a freed entry.
    UnlinkVBO(*vbo);
    QORTA_DELETE(vbo, kMemGfxDevice);
}

// Returns the client's own recording buffer when threaded. Otherwise the real device's buffer is
// used directly, so a real device must exist by then.
DynamicVBO& GfxDeviceClient::AccessDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_RealDevice->AccessDynamicVBO();
}

void GfxDeviceClient::OpenSkinningJobs(int count)
{
    // Skinning and batching choose by m_Threaded, not m_Serialize. An open capture on a client
    // without threading therefore does not redirect them: they still reach the real device at
    // once.
    if (m_Threaded)
    {
        BeginCommand(kGfxCmd_OpenSkinningJobs);
        Write<int32_t>(*m_CurrentQueue, count);
        return;
    }
    m_RealDevice->OpenSkinningJobs(count);
}

bool GfxDeviceClient::QueueSkinningJob(SkinRecord& record, VBO* destination)
{
    // Two cases leave early: without threading the real device takes the job, and a record that
    // already has its destination set goes to the base class. Otherwise the record is copied into
    // the stream, followed by the address of the buffer's holder, through which the worker finds
    // the real buffer.
    if (!m_Threaded || record.destination != nullptr)
        return m_Threaded ? GfxDevice::QueueSkinningJob(record, destination)
                          : m_RealDevice->QueueSkinningJob(record, destination);
    ThreadedVBO* buffer = static_cast<ThreadedVBO*>(destination);
    BeginCommand(kGfxCmd_QueueSkinningJob);
    Write(*m_CurrentQueue, record);
    Write(*m_CurrentQueue, buffer != nullptr ? buffer->GetHolder() : nullptr);
    Publish();
    return true;
}

void GfxDeviceClient::CloseSkinningJobs()
{
    if (m_Threaded)
    {
        BeginCommand(kGfxCmd_CloseSkinningJobs);
        return;
    }
    m_RealDevice->CloseSkinningJobs();
}

bool GfxDeviceClient::OpenStaticBatch(const ChannelAssigns& channels, int topology)
{
    if (!m_Threaded)
        return m_RealDevice->OpenStaticBatch(channels, topology);
    BeginCommand(kGfxCmd_OpenStaticBatch);
    Write(*m_CurrentQueue, channels);
    Write<int32_t>(*m_CurrentQueue, topology);
    // Answers before the device has seen the batch, so true means queued, not accepted.
    return true;
}

bool GfxDeviceClient::AddStaticBatchSubmesh(uint32_t firstVertex, uint32_t vertexCount, uint32_t indexOffset,
                                            const uint16_t* indices, uint32_t indexCount)
{
    if (!m_Threaded)
        return m_RealDevice->AddStaticBatchSubmesh(firstVertex, vertexCount, indexOffset, indices, indexCount);
    BeginCommand(kGfxCmd_AddStaticBatchSubmesh);
    // The indices are sent as an address, not copied, so the caller's array has to stay unchanged
    // until the worker has read it.
    Write(*m_CurrentQueue, GfxAddStaticSubmeshPayload{firstVertex, vertexCount, indexOffset, indices, indexCount});
    Publish();
    // The submesh is already queued when this is decided; the result compares its index count with
    // the limit for one batch, without waiting for the device.
    return (int)indexCount <= MaxStaticBatchIndices();
}

void GfxDeviceClient::CloseStaticBatch(VBO& vbo, const float worldMatrix[16], uint32_t transformFlags)
{
    if (!m_Threaded)
    {
        // The real device cannot use the client's wrapper, so the real buffer behind it is passed.
        // If none has been made yet, the batch is not closed on the device.
        VBO* real = static_cast<ThreadedVBO&>(vbo).GetRealVBO();
        if (real != nullptr)
            m_RealDevice->CloseStaticBatch(*real, worldMatrix, transformFlags);
        return;
    }
    GfxCloseStaticBatchPayload payload{static_cast<ThreadedVBO&>(vbo).GetHolder(), {}, transformFlags};
    memcpy(payload.matrix, worldMatrix, sizeof(payload.matrix));
    BeginCommand(kGfxCmd_CloseStaticBatch);
    Write(*m_CurrentQueue, payload);
    Publish();
}

bool GfxDeviceClient::OpenDynamicBatch(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices,
                                       int maxIndices, int topology)
{
    if (!m_Threaded)
        return m_RealDevice->OpenDynamicBatch(channels, channelMask, maxVertices, maxIndices, topology);
    BeginCommand(kGfxCmd_OpenDynamicBatch);
    Write(*m_CurrentQueue, GfxOpenDynamicBatchPayload{channels, channelMask, maxVertices, maxIndices, topology});
    return true;
}

void GfxDeviceClient::AddDynamicBatchSubmesh(const float worldMatrix[16], const VertexData& vertices,
                                             uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indexBuffer,
                                             uint32_t indexByteOffset, uint32_t indexCount)
{
    if (!m_Threaded)
        return m_RealDevice->AddDynamicBatchSubmesh(worldMatrix, vertices, firstVertex, vertexCount, indexBuffer,
                                                    indexByteOffset, indexCount);
    // The matrix is copied into the payload, but vertices and indices are sent as addresses and
    // must outlive the worker's read. The empty braces stand for the matrix, filled in by the copy
    // below.
    GfxAddDynamicSubmeshPayload payload{{}, &vertices, firstVertex, vertexCount, indexBuffer, indexByteOffset,
                                        indexCount};
    memcpy(payload.matrix, worldMatrix, sizeof(payload.matrix));
    BeginCommand(kGfxCmd_AddDynamicBatchSubmesh);
    Write(*m_CurrentQueue, payload);
    Publish();
}

void GfxDeviceClient::CloseDynamicBatch(uint32_t transformFlags)
{
    if (!m_Threaded)
        return m_RealDevice->CloseDynamicBatch(transformFlags);
    BeginCommand(kGfxCmd_CloseDynamicBatch);
    Write(*m_CurrentQueue, transformFlags);
    Publish();
}

int GfxDeviceClient::AddDynamicBatchVertices(const float worldMatrix[16], const void* vertices, int vertexCount,
                                             const uint16_t* indices, int indexCount, uint32_t packedColor)
{
    if (!m_Threaded)
        return m_RealDevice->AddDynamicBatchVertices(worldMatrix, vertices, vertexCount, indices, indexCount,
                                                     packedColor);
    GfxAddDynamicVerticesPayload payload{{}, vertices, indices, vertexCount, indexCount, packedColor};
    memcpy(payload.matrix, worldMatrix, sizeof(payload.matrix));
    BeginCommand(kGfxCmd_AddDynamicBatchVertices);
    Write(*m_CurrentQueue, payload);
    Publish();
    // Reports the whole count as added, since the worker's own result is not waited for.
    return vertexCount;
}

void GfxDeviceClient::CountBatchedDraw(int triangles, int vertices, int batches)
{
    if (!m_Threaded)
        return m_RealDevice->CountBatchedDraw(triangles, vertices, batches);
    BeginCommand(kGfxCmd_CountBatchedDraw);
    Write<int32_t>(*m_CurrentQueue, triangles);
    Write<int32_t>(*m_CurrentQueue, vertices);
    Write<int32_t>(*m_CurrentQueue, batches);
    Publish();
}

// Calls the real device directly on this thread instead of queueing, because the result is needed
// at once. Null comes back when there is no device or when it makes no such object; otherwise the
// object is wrapped, and the wrapper is what callers hold.
GPUSkinningInfo* GfxDeviceClient::MakeGpuSkinningInfo()
{
    GPUSkinningInfo* real = m_RealDevice != nullptr ? m_RealDevice->MakeGpuSkinningInfo() : nullptr;
    return real != nullptr ? QORTA_NEW(ClientGPUSkinningInfo, kMemGfxDevice)(real) : nullptr;
}

void GfxDeviceClient::ReleaseGpuSkinningInfo(GPUSkinningInfo* info)
{
    if (info == nullptr)
        return;
    ClientGPUSkinningInfo* wrapper = static_cast<ClientGPUSkinningInfo*>(info);
    if (m_Threaded)
    {
        // A replay would release the same object again, so the recording is not kept.
        m_CurrentContext->uncacheable = 1;
        BeginCommand(kGfxCmd_ReleaseGpuSkinningInfo);
        Write(*m_CurrentQueue, wrapper->GetReal());
        Publish();
    }
    else
    {
        m_RealDevice->ReleaseGpuSkinningInfo(wrapper->GetReal());
    }
    // The wrapper can go right away even when threaded, because the command carries the real
    // object's address and not the wrapper's.
    QORTA_DELETE(wrapper, kMemGfxDevice);
}

void GfxDeviceClient::RunGpuSkinning(GPUSkinningInfo* info, VBO* destination)
{
    ClientGPUSkinningInfo* wrapper = static_cast<ClientGPUSkinningInfo*>(info);
    // An explicit destination wins; null means the one stored in the wrapper by SetDestVBO. If
    // both are null, a null holder is sent.
    ThreadedVBO* buffer = static_cast<ThreadedVBO*>(destination != nullptr ? destination : wrapper->GetDestVBO());
    if (m_Threaded)
    {
        BeginCommand(kGfxCmd_RunGpuSkinning);
        Write(*m_CurrentQueue, GfxSkinningPayload{wrapper->GetReal(), buffer != nullptr ? buffer->GetHolder() : nullptr});
        Publish();
        return;
    }
    VBO* real = buffer != nullptr ? buffer->GetRealVBO() : nullptr;
    // The real object does not know the client's buffer, so its destination is replaced by the
    // real one just before the run.
    wrapper->GetReal()->SetDestVBO(real);
    m_RealDevice->RunGpuSkinning(wrapper->GetReal(), real);
}

void GfxDeviceClient::UpdateGpuSkinSource(GPUSkinningInfo* info, const VertexData& source)
{
    ClientGPUSkinningInfo* wrapper = static_cast<ClientGPUSkinningInfo*>(info);
    if (!m_Threaded)
        return m_RealDevice->UpdateGpuSkinSource(wrapper->GetReal(), source);
    QORTA_REFUSE_WHILE_CAPTURING()
    BeginCommand(kGfxCmd_UpdateGpuSkinSource);
    Write(*m_CurrentQueue, GfxSkinSourcePayload{wrapper->GetReal(), &source});
    Publish();
    // The worker reads the caller's vertex data: return only once it has.
    BlockOnCommandFence(PlaceCommandFence());
}

// Unlike the vertex source, the bones are copied into the stream, so no fence is needed and the
// caller may reuse its array at once. 30 bones take 1920 bytes at 64 bytes per matrix; a negative
// count is sent as 0.
void GfxDeviceClient::UpdateGpuSkinBones(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* bones)
{
    ClientGPUSkinningInfo* wrapper = static_cast<ClientGPUSkinningInfo*>(info);
    if (!m_Threaded)
        return m_RealDevice->UpdateGpuSkinBones(wrapper->GetReal(), boneCount, bones);
    const int count = boneCount > 0 ? boneCount : 0;
    BeginCommand(kGfxCmd_UpdateGpuSkinBones);
    Write(*m_CurrentQueue, wrapper->GetReal());
    Write<int32_t>(*m_CurrentQueue, count);
    WriteBytes(*m_CurrentQueue, bones, count * (int)sizeof(Matrix4x4f));
    Publish();
}

// --- Render surfaces and targets ---

RenderSurfaceBase* GfxDeviceClient::MakeColorSurface(int textureID, int width, int height, int samples, int depth,
                                                     int colorFormat, int dimension, uint32_t createFlags)
{
    // The record is usable as soon as this returns. Its size serves the check in BindTargets,
    // while real stays null in threaded mode until the worker has run the command.
    ClientSurfaceRecord* record = QORTA_NEW(ClientSurfaceRecord, kMemGfxDevice)();
    record->textureID = textureID;
    record->width = width;
    record->height = height;
    record->samples = 1;
    record->colorSurface = 0;
    record->backBuffer = 0;
    if (!m_Serialize)
    {
        record->real = m_RealDevice->MakeColorSurface(textureID, width, height, samples, depth, colorFormat,
                                                      dimension, createFlags);
        return record;
    }
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_MakeColorSurface);
    Write(*m_CurrentQueue, GfxColorSurfacePayload{record, textureID, width, height, samples, depth, colorFormat,
                                                  dimension, createFlags});
    return record;
}

RenderSurfaceBase* GfxDeviceClient::MakeDepthSurface(int textureID, int width, int height, int samples,
                                                     int colorFormat, int depthFormat, uint32_t createFlags)
{
    ClientSurfaceRecord* record = QORTA_NEW(ClientSurfaceRecord, kMemGfxDevice)();
    record->textureID = textureID;
    record->width = width;
    record->height = height;
    record->samples = 1;
    record->colorSurface = 0;
    record->backBuffer = 0;
    // Kept in the record so that the depth format is known here without asking the real surface.
    record->depthFormat = depthFormat;
    if (!m_Serialize)
    {
        record->real =
            m_RealDevice->MakeDepthSurface(textureID, width, height, samples, colorFormat, depthFormat, createFlags);
        return record;
    }
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_MakeDepthSurface);
    Write(*m_CurrentQueue, GfxDepthSurfacePayload{record, textureID, width, height, samples, colorFormat, depthFormat,
                                                  createFlags});
    return record;
}

// The caller's pointer is passed by value, so only the parameter is cleared; a caller that wants
// its own pointer nulled uses ReleaseSurfaceRef.
void GfxDeviceClient::ReleaseSurface(RenderSurfaceBase* surface)
{
    ReleaseSurfaceRef(surface);
}

// Releases a surface and clears the caller's pointer. A back-buffer record or null just has the
// pointer cleared.
void GfxDeviceClient::ReleaseSurfaceRef(RenderSurfaceBase*& surface)
{
    ClientSurfaceRecord* record = SurfaceRecord(surface);
    // The back-buffer records belong to the client for its whole life.
    if (record == nullptr || record == m_BackBufferColorRecord || record == m_BackBufferDepthRecord)
    {
        surface = nullptr;
        return;
    }
    // Forgets the surface wherever it is still active, so that ReadActiveColorSurface does not
    // hand out a record that is about to go.
    for (RenderSurfaceBase*& active : m_ActiveColors)
    {
        if (active == record)
            active = nullptr;
    }
    if (m_ActiveDepth == record)
        m_ActiveDepth = nullptr;
    if (m_Serialize)
    {
        // The record is not deleted here, since commands queued earlier may still refer to it, and
        // a replayed release would hit it twice.
        m_CurrentContext->uncacheable = 1;
        BeginCommand(kGfxCmd_ReleaseSurface);
        Write(*m_CurrentQueue, record);
    }
    else
    {
        if (record->real != nullptr)
            m_RealDevice->ReleaseSurface(record->real);
        QORTA_DELETE(record, kMemGfxDevice);
    }
    surface = nullptr;
}

// Treats a null surface and a record without a real object alike: both stand for the real device's
// current back buffer, in its colour or depth form.
RenderSurfaceBase* GfxDeviceClient::RealSurfaceOrBackBuffer(RenderSurfaceBase* surface, bool color)
{
    RenderSurfaceBase* real = RealOf(surface);
    if (real != nullptr)
        return real;
    return color ? m_RealDevice->ReadBackBufferColor() : m_RealDevice->ReadBackBufferDepth();
}

// The common path of the single and the multiple form; command tells which one the caller used.
// The count is clamped to 0 to 4, the active surfaces are noted for later queries, and then the
// records are queued or translated to real surfaces.
void GfxDeviceClient::BindTargets(int command, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                  int mipLevel, int cubeFace)
{
    if (count < 0)
        count = 0;
    if (count > 4)
        count = 4;
    for (int i = 0; i < 4; ++i)
        m_ActiveColors[i] = i < count ? colors[i] : nullptr;
    m_ActiveDepth = depth;
    RenderSurfaceBase* first = count > 0 ? colors[0] : nullptr;
    // A mismatch is reported but the binding goes ahead. Back-buffer colour records are left out
    // because no size is stored in them.
    if (first != nullptr && !first->backBuffer && depth != nullptr &&
        (first->width != depth->width || first->height != depth->height))
        LogString(kLogModeError, "Dimensions of color surface does not match dimensions of depth surface");
    if (m_Serialize)
    {
        // Zeroed first, so colour slots beyond count reach the worker as null.
        GfxBindTargetsPayload payload{};
        for (int i = 0; i < count; ++i)
            payload.colors[i] = SurfaceRecord(colors[i]);
        payload.depth = SurfaceRecord(depth);
        payload.count = count;
        payload.mipLevel = mipLevel;
        payload.cubeFace = cubeFace;
        BeginCommand(command);
        Write(*m_CurrentQueue, payload);
        Publish();
        return;
    }
    RenderSurfaceBase* realColors[4] = {};
    for (int i = 0; i < count; ++i)
        realColors[i] = RealSurfaceOrBackBuffer(colors[i], true);
    RenderSurfaceBase* realDepth = RealSurfaceOrBackBuffer(depth, false);
    // Both commands share the code above but end in different device calls; the single form passes
    // just the first colour.
    if (command == kGfxCmd_BindRenderTarget)
        m_RealDevice->BindRenderTarget(realColors[0], realDepth, mipLevel, cubeFace);
    else
        m_RealDevice->BindRenderTargets(count, realColors, realDepth, mipLevel, cubeFace);
}

void GfxDeviceClient::BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                        int mipLevel, int cubeFace)
{
    BindTargets(kGfxCmd_BindRenderTargets, count, colors, depth, mipLevel, cubeFace);
}

void GfxDeviceClient::BindRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mipLevel, int cubeFace)
{
    // The address of the parameter serves as an array of one, which is enough because BindTargets
    // reads it before returning.
    BindTargets(kGfxCmd_BindRenderTarget, 1, &color, depth, mipLevel, cubeFace);
}

void GfxDeviceClient::ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveMultisampleSurface(RealOf(source), RealOf(destination));
    BeginCommand(kGfxCmd_ResolveMultisampleSurface);
    Write(*m_CurrentQueue, GfxSurfacePairPayload{SurfaceRecord(source), SurfaceRecord(destination)});
}

void GfxDeviceClient::DiscardSurfaceContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DiscardSurfaceContents(RealOf(surface));
    BeginCommand(kGfxCmd_DiscardSurfaceContents);
    Write(*m_CurrentQueue, SurfaceRecord(surface));
}

void GfxDeviceClient::CopyDepthIntoSurface(RenderSurfaceBase* first, RenderSurfaceBase* second)
{
    if (!m_Serialize)
        return m_RealDevice->CopyDepthIntoSurface(RealOf(first), RealOf(second));
    BeginCommand(kGfxCmd_CopyDepthIntoSurface);
    Write(*m_CurrentQueue, GfxSurfacePairPayload{SurfaceRecord(first), SurfaceRecord(second)});
}

// Answers from the client's copy of the last binding, so the result is a client record, not a real
// surface. An index outside 0 to 3 gives null.
RenderSurfaceBase* GfxDeviceClient::ReadActiveColorSurface(int index)
{
    return index >= 0 && index < 4 ? m_ActiveColors[index] : nullptr;
}

// Asked directly of the real device on this thread; without one the base class rule applies.
bool GfxDeviceClient::FitsMaxRenderTextureSize(int width, int height, int format)
{
    return m_RealDevice != nullptr ? m_RealDevice->FitsMaxRenderTextureSize(width, height, format)
                                   : GfxDevice::FitsMaxRenderTextureSize(width, height, format);
}

void GfxDeviceClient::ConfigureSurface(RenderSurfaceBase* surface, int first, int second)
{
    if (!m_Serialize)
        return m_RealDevice->ConfigureSurface(RealOf(surface), first, second);
    BeginCommand(kGfxCmd_ConfigureSurface);
    Write(*m_CurrentQueue, GfxConfigureSurfacePayload{SurfaceRecord(surface), first, second});
}

// --- Texture memory ---

intptr_t GfxDeviceClient::WrapNativeTexture(intptr_t nativeTexture)
{
    // The call needs the device's context on this thread: the worker lets go of it, the call runs
    // here, and the context goes back. Without threading both steps do nothing. The same bracket
    // surrounds the other native accesses, and each costs two waits for the worker when it is the
    // outermost one.
    AcquireContextOnThread();
    intptr_t wrapped = m_RealDevice->WrapNativeTexture(nativeTexture);
    ReleaseContextOnThread();
    return wrapped;
}

void GfxDeviceClient::RegisterNativeTexture(int textureID, intptr_t nativeTexture)
{
    AcquireContextOnThread();
    m_RealDevice->RegisterNativeTexture(textureID, nativeTexture);
    ReleaseContextOnThread();
}

void GfxDeviceClient::TransferTexture2D(int textureID, int dimension, const uint8_t* data, int dataSize, int width,
                                        int height, int format, int mipCount, uint32_t uploadFlags, int usageA,
                                        int usageB, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->TransferTexture2D(textureID, dimension, data, dataSize, width, height, format, mipCount,
                                               uploadFlags, usageA, usageB, colorSpace);
    // A kept list would upload this block again at each play, so a recording with an upload in it
    // is played once and dropped. The other transfers set the same mark.
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_TransferTexture2D);
    // The payload goes first because the reader needs dataSize to know how the block after it was
    // written, inline or in chunks.
    Write(*m_CurrentQueue, GfxTransfer2DPayload{textureID, dimension, dataSize, width, height, format, mipCount,
                                                uploadFlags, usageA, usageB, colorSpace});
    WriteDataBlock(data, dataSize);
}

void GfxDeviceClient::TransferTexture2DRegion(int textureID, const uint8_t* data, int dataSize, int mipLevel, int x,
                                              int y, int width, int height, int format, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->TransferTexture2DRegion(textureID, data, dataSize, mipLevel, x, y, width, height, format,
                                                     colorSpace);
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_TransferTexture2DRegion);
    Write(*m_CurrentQueue,
          GfxTransferRegionPayload{textureID, dataSize, mipLevel, x, y, width, height, format, colorSpace});
    WriteDataBlock(data, dataSize);
}

void GfxDeviceClient::TransferTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize,
                                          int faceWidth, int format, int mipCount, uint32_t uploadFlags,
                                          int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->TransferTextureCube(textureID, data, dataSize, faceDataSize, faceWidth, format, mipCount,
                                                 uploadFlags, colorSpace);
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_TransferTextureCube);
    Write(*m_CurrentQueue, GfxTransferCubePayload{textureID, dataSize, faceDataSize, faceWidth, format, mipCount,
                                                  uploadFlags, colorSpace});
    WriteDataBlock(data, dataSize);
}

void GfxDeviceClient::TransferTexture3D(int textureID, const uint8_t* data, int dataSize, int width, int height,
                                        int depth, int format, int mipCount, uint32_t uploadFlags)
{
    if (!m_Serialize)
        return m_RealDevice->TransferTexture3D(textureID, data, dataSize, width, height, depth, format, mipCount,
                                               uploadFlags);
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_TransferTexture3D);
    Write(*m_CurrentQueue,
          GfxTransfer3DPayload{textureID, dataSize, width, height, depth, format, mipCount, uploadFlags});
    WriteDataBlock(data, dataSize);
}

void GfxDeviceClient::FreeDeviceTexture(int textureID)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_FreeDeviceTexture), Write<int32_t>(*m_CurrentQueue, textureID), Publish();
    else
        m_RealDevice->FreeDeviceTexture(textureID);
}

// Has to wait, since the tile size is the return value. The worker writes it through the address
// of the local tile; inside a capture the call is refused and returns a default tile.
SparseTextureTileSize GfxDeviceClient::MakeSparseTexture(int textureID, int width, int height, int format,
                                                         int mipCount, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->MakeSparseTexture(textureID, width, height, format, mipCount, colorSpace);
    SparseTextureTileSize tile;
    QORTA_REFUSE_WHILE_CAPTURING(tile)
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_MakeSparseTexture);
    Write(*m_CurrentQueue, GfxSparseTexturePayload{textureID, width, height, format, mipCount, colorSpace, &tile});
    Synchronous();
    std::atomic_thread_fence(std::memory_order_acquire);
    return tile;
}

void GfxDeviceClient::UploadSparseTextureTile(int textureID, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                              int dataSize, int rowPitch)
{
    if (!m_Serialize)
        return m_RealDevice->UploadSparseTextureTile(textureID, tileX, tileY, mipLevel, data, dataSize, rowPitch);
    m_CurrentContext->uncacheable = 1;
    // Decides whether a data block follows. With null data or size 0 the payload says so and
    // nothing more is written; flag and block must agree, or the reader would take the next
    // command for pixels.
    const bool hasData = data != nullptr && dataSize != 0;
    BeginCommand(kGfxCmd_UploadSparseTextureTile);
    Write(*m_CurrentQueue,
          GfxSparseTilePayload{textureID, tileX, tileY, mipLevel, dataSize, rowPitch, hasData ? 1 : 0});
    if (hasData)
        WriteDataBlock(data, dataSize);
}

// --- Frames and threads ---

bool GfxDeviceClient::CanRenderFrame()
{
    // A threaded client says yes without asking the device, because pacing happens in OpenFrame
    // instead.
    return m_Threaded || m_RealDevice == nullptr || m_RealDevice->CanRenderFrame();
}

void GfxDeviceClient::OpenFrame()
{
    m_InsideFrame = true;
    if (!m_Serialize)
        return m_RealDevice->OpenFrame();
    // The main thread records frame n+1 only once the worker presented frame n.
    if (m_PresentPending)
    {
        if (m_Worker != nullptr)
            m_Worker->WaitEvent(0);
        // Cleared after the wait, so the next present asks the worker for a signal again.
        m_PresentPending = false;
    }
    BeginCommand(kGfxCmd_OpenFrame);
}

void GfxDeviceClient::CloseFrame()
{
    // A second close, or one without an open, sends nothing, which keeps open and close commands
    // paired in the stream.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Serialize)
        BeginCommand(kGfxCmd_CloseFrame);
    else
        m_RealDevice->CloseFrame();
}

void GfxDeviceClient::PresentFrame(bool hasRecord, int value)
{
    if (!m_Serialize)
    {
        if (hasRecord)
            m_RealDevice->PresentFrameFromLoop(value);
        else
            m_RealDevice->PresentBackBuffer();
        return;
    }
    // At most one signal is requested per OpenFrame, which waits once. If two presents follow each
    // other, the first sends 1 and the second 0; a second signal would let a later OpenFrame pass
    // too early.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    BeginCommand(kGfxCmd_PresentFrame);
    Write(*m_CurrentQueue,
          GfxPresentPayload{(uint8_t)(wasPending ? 0 : 1), (uint8_t)(hasRecord ? 1 : 0), {0, 0}, m_PresentCount});
    // The extra word exists only when hasFrameRecord is 1 in the payload above, so the reader must
    // test that field before reading on.
    if (hasRecord)
        Write<int32_t>(*m_CurrentQueue, value);
    Publish();
}

void GfxDeviceClient::PresentBackBuffer()
{
    PresentFrame(false, 0);
}

void GfxDeviceClient::PresentFrameFromLoop(int value)
{
    PresentFrame(true, value);
}

// Without a real device the answer is true, so RecoverInvalidState does not try to recover a
// device that does not exist.
bool GfxDeviceClient::IsDeviceUsable()
{
    return m_RealDevice == nullptr || m_RealDevice->IsDeviceUsable();
}

// Restores a lost device from this thread. An open frame is closed beforehand and reopened only if
// recovery worked, so after a failure the client is outside a frame. A usable device returns true
// with nothing done.
bool GfxDeviceClient::RecoverInvalidState()
{
    if (IsDeviceUsable())
        return true;
    // On the two OpenGL ES 2.0 renderers the client's buffers are told to forget their device
    // buffers before the recovery starts.
    if (m_Renderer == kGfxRendererOpenGLES20 || m_Renderer == kGfxRendererOpenGLES20Desktop)
        ForgetAllVBOBuffers();
    const bool wasInFrame = m_InsideFrame;
    if (wasInFrame)
        CloseFrame();
    AcquireContextOnThread();
    const bool result = m_RealDevice->RecoverInvalidState();
    ReleaseContextOnThread();
    if (result && wasInFrame)
        OpenFrame();
    return result;
}

void GfxDeviceClient::NoOpHook119(int value)
{
    RenderThreadGfxDevice().NoOpHook119(value);
}

void GfxDeviceClient::WaitForGpuIdle()
{
    if (!m_Serialize)
        return m_RealDevice->WaitForGpuIdle();
    QORTA_REFUSE_WHILE_CAPTURING()
    BeginCommand(kGfxCmd_WaitForGpuIdle);
    Synchronous();
}

// Queues a marker and returns its number, counted from 1. A client without threading returns 0, as
// its operations have already run by the time they return.
uint32_t GfxDeviceClient::PlaceCommandFence()
{
    if (!m_Threaded)
        return 0;
    // Recorded, the fence would be counted at every play of the list.
    QORTA_REFUSE_WHILE_CAPTURING(0)
    BeginCommand(kGfxCmd_PlaceCommandFence);
    Publish();
    return ++m_FenceCount;
}

// Gives the number that the next PlaceCommandFence will return, without placing it. After five
// fences that is 6.
uint32_t GfxDeviceClient::PeekNextCommandFence()
{
    return m_Threaded ? m_FenceCount + 1 : 0;
}

void GfxDeviceClient::BlockOnCommandFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // Refuses a fence that has not been placed, as waiting for it could go on forever. The signed
    // difference still works when the counter wraps: fence 0xFFFFFFFF against a count of 1 gives
    // -2 and is accepted, while fence 6 against a count of 5 gives 1 and is refused.
    if ((int32_t)(fence - m_FenceCount) > 0)
    {
        LogString(kLogModeError, "CPU fence is invalid or very old!");
        return;
    }
    if (m_Worker != nullptr)
        m_Worker->WaitForFence(fence);
}

// Moves the device's context from the worker to this thread. Calls nest, and only the outermost
// does the work. The order matters: the worker is told to let go and waited for, and just then is
// the context taken here, because it can be current on one thread at a time. With m_Serialize off,
// operations afterwards call the real device directly.
void GfxDeviceClient::AcquireContextOnThread()
{
    if (!m_Threaded)
        return;
    if (m_ContextBorrowCount++ > 0)
        return;
    Write<int32_t>(*m_MainQueue, kGfxCmd_WorkerReleaseContext);
    m_MainQueue->PublishWritePosition();
    if (m_Worker != nullptr)
        m_Worker->WaitDone();
    if (m_RealDevice != nullptr)
        m_RealDevice->AcquireContextOnThread();
    MarkRenderThread();
    m_Serialize = false;
}

// The counterpart of AcquireContextOnThread. With a count of 2 it drops to 1 and returns; from 1
// it drops to 0 and hands the context back. This thread lets go before the worker is told to take
// over, and the final wait ensures that it has done so.
void GfxDeviceClient::ReleaseContextOnThread()
{
    if (!m_Threaded)
        return;
    const int before = m_ContextBorrowCount--;
    if (before != 1 && m_ContextBorrowCount >= 0)
        return;
    if (m_ContextBorrowCount < 0)
        m_ContextBorrowCount = 0;
    if (m_RealDevice != nullptr)
        m_RealDevice->ReleaseContextOnThread();
    // From here on operations are queued again, so the worker sees them after its command to take
    // the context.
    m_Serialize = true;
    Write<int32_t>(*m_MainQueue, kGfxCmd_WorkerAcquireContext);
    m_MainQueue->PublishWritePosition();
    if (m_Worker != nullptr)
        m_Worker->WaitDone();
}

// --- Immediate mode and read-back ---

namespace
{
// Groups three floats so that they enter the stream as one 12-byte piece instead of three separate
// fields.
struct Float3
{
    float v[3];
};
struct Float4
{
    float v[4];
};
} // namespace

void GfxDeviceClient::ImmModeVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmModeVertex(x, y, z);
    // The vertex publishes, while normal, colour and texture coordinates do not: they are set
    // ahead of the vertex they belong to and go out together with it.
    BeginCommand(kGfxCmd_ImmModeVertex), Write(*m_CurrentQueue, Float3{{x, y, z}}), Publish();
}

void GfxDeviceClient::ImmModeNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmModeNormal(x, y, z);
    BeginCommand(kGfxCmd_ImmModeNormal), Write(*m_CurrentQueue, Float3{{x, y, z}});
}

void GfxDeviceClient::ImmModeColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmModeColor(r, g, b, a);
    BeginCommand(kGfxCmd_ImmModeColor), Write(*m_CurrentQueue, Float4{{r, g, b, a}});
}

void GfxDeviceClient::ImmModeTexCoordAllSlots(float s, float t, float r)
{
    if (!m_Serialize)
        return m_RealDevice->ImmModeTexCoordAllSlots(s, t, r);
    BeginCommand(kGfxCmd_ImmModeTexCoordAllSlots), Write(*m_CurrentQueue, Float3{{s, t, r}});
}

void GfxDeviceClient::ImmModeTexCoord(int unit, float s, float t, float r)
{
    if (!m_Serialize)
        return m_RealDevice->ImmModeTexCoord(unit, s, t, r);
    BeginCommand(kGfxCmd_ImmModeTexCoord), Write<int32_t>(*m_CurrentQueue, unit),
        Write(*m_CurrentQueue, Float3{{s, t, r}});
}

void GfxDeviceClient::ImmModeBegin(int topology)
{
    if (!m_Serialize)
        return m_RealDevice->ImmModeBegin(topology);
    BeginCommand(kGfxCmd_ImmModeBegin), Write<int32_t>(*m_CurrentQueue, topology), Publish();
}

void GfxDeviceClient::ImmModeEnd()
{
    if (!m_Serialize)
        return m_RealDevice->ImmModeEnd();
    BeginCommand(kGfxCmd_ImmModeEnd), Publish();
}

bool GfxDeviceClient::CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenPixels(x, y, width, height, rgba32);
    QORTA_REFUSE_WHILE_CAPTURING(false)
    int32_t success = 0;
    BeginCommand(kGfxCmd_CaptureScreenPixels);
    // The worker writes the pixels to the caller's buffer and the result to success, both by
    // address. The function must therefore not return before the wait is over.
    Write(*m_CurrentQueue, GfxCapturePixelsPayload{x, y, width, height, rgba32, &success});
    Synchronous();
    std::atomic_thread_fence(std::memory_order_acquire);
    return success != 0;
}

bool GfxDeviceClient::ReadPixelsIntoTexture(const PixelBufferView& image, int sourceX, int sourceY, int width,
                                            int height, int destX, int destY)
{
    if (!m_Serialize)
        return m_RealDevice->ReadPixelsIntoTexture(image, sourceX, sourceY, width, height, destX, destY);
    QORTA_REFUSE_WHILE_CAPTURING(false)
    int32_t success = 0;
    BeginCommand(kGfxCmd_ReadPixelsIntoTexture);
    // The view is passed by address and is read while this call waits, so the caller may build it
    // as a temporary.
    Write(*m_CurrentQueue, GfxReadPixelsPayload{&image, sourceX, sourceY, width, height, destX, destY, &success});
    Synchronous();
    std::atomic_thread_fence(std::memory_order_acquire);
    return success != 0;
}

void GfxDeviceClient::CopyTargetIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                                  int width, int height)
{
    if (!m_Serialize)
        return m_RealDevice->CopyTargetIntoRenderTexture(RealOf(color), RealOf(depth), x, y, width, height);
    BeginCommand(kGfxCmd_CopyTargetIntoRenderTexture);
    Write(*m_CurrentQueue,
          GfxCopyTargetPayload{SurfaceRecord(color), SurfaceRecord(depth), x, y, width, height});
    Publish();
}

// Tells whether a unit generates its coordinates with mode 2 or 3. A vertex program replaces
// fixed-function generation, so the answer is then false whatever the mask holds. With a mask of
// 4, unit 2 gives true and unit 1 false.
bool GfxDeviceClient::TexSlotUsesGenGroupA(int unit) const
{
    if (m_CurrentContext->stageFlags[kShaderStageVertex] || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenMaskA >> unit) & 1;
}

bool GfxDeviceClient::TexSlotUsesGenGroupB(int unit) const
{
    if (m_CurrentContext->stageFlags[kShaderStageVertex] || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenMaskB >> unit) & 1;
}

// True as soon as one unit has its bit set, under the same condition about the vertex program as
// the query for a single unit.
bool GfxDeviceClient::AnyTexSlotUsesGenGroupA() const
{
    return !m_CurrentContext->stageFlags[kShaderStageVertex] && m_TexGenMaskA != 0;
}

bool GfxDeviceClient::AnyTexSlotUsesGenGroupB() const
{
    return !m_CurrentContext->stageFlags[kShaderStageVertex] && m_TexGenMaskB != 0;
}

void GfxDeviceClient::WaitForWorkerHook143(int value)
{
    if (!m_Serialize)
        return m_RealDevice->WaitForWorkerHook143(value);
    QORTA_REFUSE_WHILE_CAPTURING()
    BeginCommand(kGfxCmd_WaitForWorkerHook143);
    Write<int32_t>(*m_CurrentQueue, value);
    Synchronous();
}

// --- Statistics, capabilities and native access ---

void GfxDeviceClient::ClearFrameStats()
{
    GfxDevice::ClearFrameStats();
    if (m_Serialize)
        BeginCommand(kGfxCmd_ClearFrameStats);
    else
        m_RealDevice->ClearFrameStats();
}

void GfxDeviceClient::StartFrameStatsTimer()
{
    GfxDevice::StartFrameStatsTimer();
    if (!m_Serialize)
        return m_RealDevice->StartFrameStatsTimer();
    // Remembers the total wait so far as a baseline; StopFrameStatsTimer subtracts what was added
    // since.
    m_WriterWaitAtTimerStart = m_CurrentQueue->GetWriterWaitTime();
    BeginCommand(kGfxCmd_StartFrameStatsTimer);
}

void GfxDeviceClient::StopFrameStatsTimer()
{
    // Read before the base call stops the timer, since a stop without a running timer has no
    // baseline to subtract. If the total wait was 2.0 at the start and 2.5 at the stop, 0.5 is
    // taken off the frame time.
    const bool wasRunning = m_Stats.m_TimerRunning;
    GfxDevice::StopFrameStatsTimer();
    if (!m_Serialize)
        return m_RealDevice->StopFrameStatsTimer();
    // The main thread's frame time leaves out its waits for ring space.
    if (wasRunning)
        m_Stats.m_FrameTime -= (float)(m_CurrentQueue->GetWriterWaitTime() - m_WriterWaitAtTimerStart);
    BeginCommand(kGfxCmd_StopFrameStatsTimer);
}

void GfxDeviceClient::StashFrameStats()
{
    GfxDevice::StashFrameStats();
    if (m_Serialize)
        BeginCommand(kGfxCmd_StashFrameStats);
    else
        m_RealDevice->StashFrameStats();
}

void GfxDeviceClient::UnstashFrameStats()
{
    GfxDevice::UnstashFrameStats();
    if (m_Serialize)
        BeginCommand(kGfxCmd_UnstashFrameStats);
    else
        m_RealDevice->UnstashFrameStats();
}

// Copies the figures the worker has stored and only then queues the request for new ones. The
// result therefore comes from an earlier request, and the main thread does not wait. Without
// threading the device's figures are copied directly.
void GfxDeviceClient::FetchWorkerFrameStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_Stats.CopyFrameFiguresFrom(m_RealDevice->GetFrameStats());
        return;
    }
    if (m_Worker != nullptr)
        m_Worker->CopyFrameStats(m_Stats);
    BeginCommand(kGfxCmd_FetchWorkerFrameStats);
}

int GfxDeviceClient::DefaultRenderTextureFormat() const
{
    if (m_RealDevice == nullptr || m_RealDevice->GetRenderer() != kGfxRendererOpenGLES20)
        return 0;
    return m_RealDevice->DefaultRenderTextureFormat();
}

// Renderers other than kGfxRendererOpenGLES20 get 2 without a check. On that one, the capability
// entry for format 2 decides between it and the default format.
int GfxDeviceClient::DefaultHDRRenderTextureFormat() const
{
    if (m_RealDevice == nullptr || m_RealDevice->GetRenderer() != kGfxRendererOpenGLES20)
        return 2;
    if (GetGfxCaps().supportsRenderTextureFormat[2])
        return 2;
    return DefaultRenderTextureFormat();
}

void* GfxDeviceClient::ReadNativeDevicePointer()
{
    AcquireContextOnThread();
    void* pointer = m_RealDevice->ReadNativeDevicePointer();
    ReleaseContextOnThread();
    return pointer;
}

void* GfxDeviceClient::ReadNativeTexturePointer(int textureID)
{
    AcquireContextOnThread();
    void* pointer = m_RealDevice->ReadNativeTexturePointer(textureID);
    ReleaseContextOnThread();
    return pointer;
}

intptr_t GfxDeviceClient::ReadNativeTextureID(int textureID)
{
    AcquireContextOnThread();
    intptr_t native = m_RealDevice->ReadNativeTextureID(textureID);
    ReleaseContextOnThread();
    return native;
}

void GfxDeviceClient::DispatchPluginEvent(int eventID)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_DispatchPluginEvent), Write<int32_t>(*m_CurrentQueue, eventID);
    else
        m_RealDevice->DispatchPluginEvent(eventID);
}

// --- Compute ---

void GfxDeviceClient::WriteComputeBuffer(int id, const void* data, int size)
{
    if (!m_Serialize)
        return m_RealDevice->WriteComputeBuffer(id, data, size);
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_WriteComputeBuffer);
    Write<int32_t>(*m_CurrentQueue, id);
    Write<int32_t>(*m_CurrentQueue, size);
    // Chunked at any size, unlike texture data, so the reader has to use the matching chunked
    // read: 10000 bytes arrive as 4096, 4096 and 1808.
    WriteChunkedBlock(*m_CurrentQueue, data, size);
}

void GfxDeviceClient::ReadComputeBuffer(int id, void* destination, int size)
{
    if (!m_Serialize)
        return m_RealDevice->ReadComputeBuffer(id, destination, size);
    QORTA_REFUSE_WHILE_CAPTURING()
    BeginCommand(kGfxCmd_ReadComputeBuffer);
    Write<int32_t>(*m_CurrentQueue, id);
    Write<int32_t>(*m_CurrentQueue, size);
    // Only the address is sent; the worker fills the caller's memory, which is why the call waits.
    Write(*m_CurrentQueue, destination);
    Synchronous();
}

void GfxDeviceClient::CopyAppendCounter(int source, int destination, int offset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyAppendCounter(source, destination, offset);
    BeginCommand(kGfxCmd_CopyAppendCounter);
    Write<int32_t>(*m_CurrentQueue, source);
    Write<int32_t>(*m_CurrentQueue, destination);
    Write<int32_t>(*m_CurrentQueue, offset);
}

void GfxDeviceClient::BindRandomWriteTexture(int index, int textureID)
{
    if (!m_Serialize)
        return m_RealDevice->BindRandomWriteTexture(index, textureID);
    BeginCommand(kGfxCmd_BindRandomWriteTexture);
    Write<int32_t>(*m_CurrentQueue, index);
    Write<int32_t>(*m_CurrentQueue, textureID);
}

void GfxDeviceClient::BindRandomWriteBuffer(int index, int bufferID)
{
    if (!m_Serialize)
        return m_RealDevice->BindRandomWriteBuffer(index, bufferID);
    BeginCommand(kGfxCmd_BindRandomWriteBuffer);
    Write<int32_t>(*m_CurrentQueue, index);
    Write<int32_t>(*m_CurrentQueue, bufferID);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    BeginCommand(kGfxCmd_ClearRandomWriteTargets);
}

ComputeProgramHandle* GfxDeviceClient::MakeComputeProgram(const uint8_t* code, size_t size)
{
    ClientComputeProgram* cell = QORTA_NEW(ClientComputeProgram, kMemGfxDevice)();
    if (!m_Serialize)
    {
        cell->real = m_RealDevice->MakeComputeProgram(code, size);
    }
    else
    {
        m_CurrentContext->uncacheable = 1;
        BeginCommand(kGfxCmd_MakeComputeProgram);
        Write(*m_CurrentQueue, cell);
        Write<int32_t>(*m_CurrentQueue, (int32_t)size);
        WriteChunkedBlock(*m_CurrentQueue, code, (int)size);
    }
    // What callers hold is the cell, merely dressed as a device handle. It must come back through
    // this client, which casts it again in DispatchCompute and ReleaseComputeProgram.
    return reinterpret_cast<ComputeProgramHandle*>(cell);
}

void GfxDeviceClient::ReleaseComputeProgram(ComputeProgramHandle*& program)
{
    if (program == nullptr)
        return;
    ClientComputeProgram* cell = reinterpret_cast<ClientComputeProgram*>(program);
    if (m_Serialize)
    {
        // The worker still needs the cell to find the real program, so it is not deleted here, and
        // the release must not be replayed.
        m_CurrentContext->uncacheable = 1;
        BeginCommand(kGfxCmd_ReleaseComputeProgram);
        Write(*m_CurrentQueue, cell);
    }
    else
    {
        if (cell->real != nullptr)
            m_RealDevice->ReleaseComputeProgram(cell->real);
        QORTA_DELETE(cell, kMemGfxDevice);
    }
    program = nullptr;
}

void GfxDeviceClient::MakeComputeConstantBuffers(int count, const int* sizes, intptr_t* outCells)
{
    const int kMaxBuffers = 16;
    if (count <= 0)
        return;
    // Each cell keeps its size, so the queued command needs no size list: the worker can read it
    // from the cell and store the handle there.
    for (int i = 0; i < count; ++i)
    {
        ClientConstantBufferCell* cell = QORTA_NEW(ClientConstantBufferCell, kMemGfxDevice)();
        cell->size = sizes[i];
        outCells[i] = reinterpret_cast<intptr_t>(cell);
    }
    if (!m_Serialize)
    {
        // The direct call handles at most 16 buffers, the length of the local array. With a count
        // of 20, the cells 16 to 19 exist but keep the handle 0.
        const int kept = count < kMaxBuffers ? count : kMaxBuffers;
        intptr_t handles[kMaxBuffers] = {};
        m_RealDevice->MakeComputeConstantBuffers(kept, sizes, handles);
        for (int i = 0; i < kept; ++i)
            reinterpret_cast<ClientConstantBufferCell*>(outCells[i])->handle = handles[i];
        return;
    }
    m_CurrentContext->uncacheable = 1;
    BeginCommand(kGfxCmd_MakeComputeConstantBuffers);
    Write<int32_t>(*m_CurrentQueue, count);
    for (int i = 0; i < count; ++i)
        Write(*m_CurrentQueue, reinterpret_cast<ClientConstantBufferCell*>(outCells[i]));
}

void GfxDeviceClient::ReleaseComputeConstantBuffers(int count, intptr_t* cells)
{
    const int kMaxBuffers = 16;
    if (count <= 0)
        return;
    if (m_Serialize)
    {
        m_CurrentContext->uncacheable = 1;
        BeginCommand(kGfxCmd_ReleaseComputeConstantBuffers);
        Write<int32_t>(*m_CurrentQueue, count);
        for (int i = 0; i < count; ++i)
            Write(*m_CurrentQueue, reinterpret_cast<ClientConstantBufferCell*>(cells[i]));
    }
    else
    {
        // The handles are gathered first, because the cells that hold them are deleted in the same
        // loop. A null cell leaves 0 in its place.
        const int kept = count < kMaxBuffers ? count : kMaxBuffers;
        intptr_t handles[kMaxBuffers] = {};
        for (int i = 0; i < count; ++i)
        {
            ClientConstantBufferCell* cell = reinterpret_cast<ClientConstantBufferCell*>(cells[i]);
            if (cell != nullptr && i < kept)
                handles[i] = cell->handle;
            QORTA_DELETE(cell, kMemGfxDevice);
        }
        m_RealDevice->ReleaseComputeConstantBuffers(kept, handles);
    }
    // Clears the caller's array in both modes, so that a released cell is not used again.
    for (int i = 0; i < count; ++i)
        cells[i] = 0;
}

void GfxDeviceClient::MakeComputeBuffer(int id, int count, int stride, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->MakeComputeBuffer(id, count, stride, flags);
    BeginCommand(kGfxCmd_MakeComputeBuffer);
    Write<int32_t>(*m_CurrentQueue, id);
    Write<int32_t>(*m_CurrentQueue, count);
    Write<int32_t>(*m_CurrentQueue, stride);
    Write<uint32_t>(*m_CurrentQueue, flags);
}

void GfxDeviceClient::ReleaseComputeBuffer(int id)
{
    // Id 0 is ignored, so a caller may release a buffer it never made.
    if (id == 0)
        return;
    if (!m_Serialize)
        return m_RealDevice->ReleaseComputeBuffer(id);
    BeginCommand(kGfxCmd_ReleaseComputeBuffer);
    Write<int32_t>(*m_CurrentQueue, id);
}

void GfxDeviceClient::UploadComputeConstants(int count, const intptr_t* cells, uint32_t dirtyMask, int dataSize,
                                             const void* data, const int* sizes, const int* offsets,
                                             const int* bindPoints)
{
    const int kMaxBuffers = 16;
    if (count <= 0)
        return;
    // Limits the entries to the length of the local handle array and, by the same line, the number
    // sent to the worker. A null data pointer forces the size to 0, so the block below is then
    // empty.
    count = count < kMaxBuffers ? count : kMaxBuffers;
    dataSize = data != nullptr && dataSize > 0 ? dataSize : 0;
    if (!m_Serialize)
    {
        intptr_t handles[kMaxBuffers] = {};
        for (int i = 0; i < count; ++i)
        {
            const ClientConstantBufferCell* cell = reinterpret_cast<const ClientConstantBufferCell*>(cells[i]);
            handles[i] = cell != nullptr ? cell->handle : 0;
        }
        return m_RealDevice->UploadComputeConstants(count, handles, dirtyMask, dataSize, data, sizes, offsets,
                                                    bindPoints);
    }
    BeginCommand(kGfxCmd_UploadComputeConstants);
    Write<int32_t>(*m_CurrentQueue, count);
    Write<uint32_t>(*m_CurrentQueue, dirtyMask);
    // One entry is the cell's address and three words, 20 bytes in all. The next address starts at
    // a multiple of 8, so 4 bytes of padding follow, and a reader must take the fields one by one
    // with the same alignment.
    for (int i = 0; i < count; ++i)
    {
        Write(*m_CurrentQueue, reinterpret_cast<ClientConstantBufferCell*>(cells[i]));
        Write<int32_t>(*m_CurrentQueue, sizes[i]);
        Write<int32_t>(*m_CurrentQueue, offsets[i]);
        Write<int32_t>(*m_CurrentQueue, bindPoints[i]);
    }
    Write<int32_t>(*m_CurrentQueue, dataSize);
    WriteChunkedBlock(*m_CurrentQueue, data, dataSize);
}

namespace
{
// One counted list of the resource binding command: the count, then per entry one word from each
// parallel array given (b and c may be null).
void WriteComputeResourceList(StreamQueue& queue, int count, const int* a, const int* b, const int* c)
{
    // Clamps the count to 0 to 16 before writing it, so the word in the stream matches the entries
    // that follow. Two outputs with buffer, texture and bind point give seven words: the count and
    // then three for each.
    count = count > 0 ? (count < 16 ? count : 16) : 0;
    Write<int32_t>(queue, count);
    for (int i = 0; i < count; ++i)
    {
        Write<int32_t>(queue, a[i]);
        if (b != nullptr)
            Write<int32_t>(queue, b[i]);
        if (c != nullptr)
            Write<int32_t>(queue, c[i]);
    }
}
} // namespace

void GfxDeviceClient::BindComputeResources(int textureCount, const int* textureIDs, const int* textureBindPoints,
                                           int samplerCount, const int* samplers, int inputCount, const int* inputIDs,
                                           const int* inputBindPoints, int outputCount, const int* outputBufferIDs,
                                           const int* outputTextureIDs, const int* outputBindPoints)
{
    if (!m_Serialize)
        return m_RealDevice->BindComputeResources(textureCount, textureIDs, textureBindPoints, samplerCount, samplers,
                                                  inputCount, inputIDs, inputBindPoints, outputCount, outputBufferIDs,
                                                  outputTextureIDs, outputBindPoints);
    BeginCommand(kGfxCmd_BindComputeResources);
    // The lists go out in a fixed order of textures, samplers, inputs and outputs. Each brings its
    // own count, so an empty one is a single zero word and the reader stays in step.
    WriteComputeResourceList(*m_CurrentQueue, textureCount, textureIDs, textureBindPoints, nullptr);
    WriteComputeResourceList(*m_CurrentQueue, samplerCount, samplers, nullptr, nullptr);
    WriteComputeResourceList(*m_CurrentQueue, inputCount, inputIDs, inputBindPoints, nullptr);
    WriteComputeResourceList(*m_CurrentQueue, outputCount, outputBufferIDs, outputTextureIDs, outputBindPoints);
    Publish();
}

void GfxDeviceClient::DispatchCompute(ComputeProgramHandle* program, int x, int y, int z)
{
    if (program == nullptr)
        return;
    ClientComputeProgram* cell = reinterpret_cast<ClientComputeProgram*>(program);
    if (!m_Serialize)
        return m_RealDevice->DispatchCompute(cell->real, x, y, z);
    BeginCommand(kGfxCmd_DispatchCompute);
    // The cell's address is sent rather than cell->real, which may still be null while the command
    // that makes the program waits in the queue.
    Write(*m_CurrentQueue, cell);
    Write<int32_t>(*m_CurrentQueue, x);
    Write<int32_t>(*m_CurrentQueue, y);
    Write<int32_t>(*m_CurrentQueue, z);
}

void GfxDeviceClient::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProcedural(topology, vertexCount, instanceCount);
    BeginCommand(kGfxCmd_DrawProcedural);
    Write<int32_t>(*m_CurrentQueue, topology);
    Write<int32_t>(*m_CurrentQueue, vertexCount);
    Write<int32_t>(*m_CurrentQueue, instanceCount);
}

void GfxDeviceClient::DrawProceduralIndirect(int topology, int bufferID, int offset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProceduralIndirect(topology, bufferID, offset);
    BeginCommand(kGfxCmd_DrawProceduralIndirect);
    Write<int32_t>(*m_CurrentQueue, topology);
    Write<int32_t>(*m_CurrentQueue, bufferID);
    Write<int32_t>(*m_CurrentQueue, offset);
}

void GfxDeviceClient::SelectStereoEye(int eye)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_SelectStereoEye), Write<int32_t>(*m_CurrentQueue, eye);
    else
        m_RealDevice->SelectStereoEye(eye);
}

void GfxDeviceClient::SelectDisplayTarget(int display)
{
    if (m_Serialize)
        BeginCommand(kGfxCmd_SelectDisplayTarget), Write<int32_t>(*m_CurrentQueue, display), Publish();
    else
        m_RealDevice->SelectDisplayTarget(display);
}

// --- Display lists ---

bool GfxDeviceClient::StartDisplayListCapture()
{
    // One capture at a time, which matches the two contexts set up by the constructor: the main
    // one and one for recording.
    if (m_CaptureDepth >= 1)
    {
        LogString(kLogModeError, "Display-list captures do not nest");
        return false;
    }
    GfxRecordingContext& previous = *m_CurrentContext;
    ++m_CaptureDepth;
    m_IsRecording = true;
    m_CurrentContext = &m_Contexts[m_CaptureDepth];
    // The capture inherits which stages have programs, so queries made while recording answer as
    // they did before it began. The shadersSet flag starts at 0, so that it tells whether the
    // capture itself sets shaders.
    memcpy(m_CurrentContext->stageFlags, previous.stageFlags, sizeof(previous.stageFlags));
    m_CurrentContext->shadersSet = 0;
    m_CurrentQueue = &m_CurrentContext->queue;
    // Forced on even for a client without threading, whose operations would otherwise run on the
    // device instead of being recorded.
    m_Serialize = true;
    return true;
}

// Closes the recording, turns it into a list, restores the previous queue and plays the list once.
// Returns true with the list if it can be replayed; otherwise outList stays null.
bool GfxDeviceClient::FinishDisplayListCapture(GfxDisplayList*& outList)
{
    outList = nullptr;
    if (m_CaptureDepth <= 0)
    {
        LogString(kLogModeError, "No display-list capture to finish");
        return false;
    }
    GfxRecordingContext& context = *m_CurrentContext;
    BeginCommand(kGfxCmd_EndDisplayList);
    // Read before the context is reset further down, as is everything that the list takes from it.
    const bool uncacheable = context.uncacheable != 0;
    ThreadedDisplayList* list = QORTA_NEW(ThreadedDisplayList, kMemGfxDevice)(
        context.queue.BufferPointer(), context.queue.CapacityOrSize(), context);
    context.Reset();
    --m_CaptureDepth;
    m_IsRecording = m_CaptureDepth != 0;
    // Back at depth 0, operations are queued only if the client is threaded and the context is not
    // borrowed; in the other cases they go to the device directly again. This has to be settled
    // before the list is played, because playing depends on it.
    m_Serialize = m_CaptureDepth != 0 || (m_Threaded && m_ContextBorrowCount == 0);
    m_CurrentContext = &m_Contexts[m_CaptureDepth];
    m_CurrentQueue = m_CaptureDepth == 0 ? m_MainQueue : &m_CurrentContext->queue;
    // The capture only recorded: the operations take effect now.
    list->CallOn(*this);
    // The operations have taken effect at this point, so nothing is lost. The list is given up
    // because replaying it would repeat a one-time step or use a stale value, and the caller has
    // to record anew next time.
    if (uncacheable)
    {
        list->Release();
        return false;
    }
    outList = list;
    return true;
}

// Plays a list either by queueing a call to it or, when nothing is serialized, by running its
// commands through the worker object on this thread.
void GfxDeviceClient::PlayDisplayList(ThreadedDisplayList& list)
{
    if (m_Serialize)
    {
        // The worker's stack owns this reference until the list's end; a call
        // recorded into another list is held by that recording instead, and
        // each of its plays takes its own reference on the worker.
        list.AddRef();
        if (IsCapturing())
            m_CurrentContext->calledLists.push_back(&list);
        BeginCommand(kGfxCmd_CallDisplayList);
        Write(*m_CurrentQueue, &list);
        // The current values of the patched properties travel behind the call instead of being
        // written into the list, because the worker may still be running an earlier play of the
        // same commands.
        ThreadedDisplayList::WritePatchValues(list.GetCommands(), *m_CurrentQueue);
        return;
    }
    // Nothing runs in parallel here, so the current values are written into the list's own
    // commands before they are run.
    list.ApplyCommandPatches();
    if (m_Worker != nullptr)
        m_Worker->RunDisplayList(&list);
}
