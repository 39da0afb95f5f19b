// The device base: construction and reset of the shared state, the
// operations every device answers the same way (recording refusals, ID
// counters, native-name map, statistics timers, plug-in events, the VBO
// list), and the process's current devices.
#include "runtime/gfx/GfxDevice.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <algorithm>
#include <atomic>

// The device most code draws through. SetCurrentGfxDevice owns what it points to: replacing the
// device, or setting null, deletes the old one.
GfxDevice* gCurrentGfxDevice = nullptr;

namespace
{
const char kNoRecordingMessage[] = "GfxDevice does not support recording";

// Stays null while no separate device serves the render thread; RenderThreadGfxDevice then falls
// back to the current device.
GfxDevice* gRenderThreadGfxDevice = nullptr;
ThreadID gRenderThread{};

// Both threads of a threaded client may hand out IDs.
std::atomic<int32_t> gTextureIDCounter{10};
// Both counters belong to the process, not to a device, so IDs go on rising when the device is
// replaced. The first texture ID is 11, the first compute buffer ID 1.
std::atomic<int32_t> gComputeBufferIDCounter{0};
} // namespace

void AbandonOpenBatches();     // GfxDeviceBatching.cpp
void FinishOpenSkinningJobs(); // GfxDeviceSkinning.cpp

GfxDevice::GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer)
{
    ResetBaseState();
}

GfxDevice::~GfxDevice()
{
    // No skinning job may still write into a destination once the device is gone.
    FinishOpenSkinningJobs();
    // VBOs still listed belong to their owners: they are only detached.
    if (m_VBOList != nullptr)
    {
        VBOListNode* node = m_VBOList->m_ListNext;
        while (node != m_VBOList)
        {
            // The next node is read before the links are cleared. Null links mark a VBO as
            // unlisted, so a later UnlinkVBO for it returns at once instead of touching the freed
            // list head.
            VBOListNode* next = node->m_ListNext;
            node->m_ListPrev = node->m_ListNext = nullptr;
            node = next;
        }
        QORTA_DELETE(m_VBOList, kMemGfxDevice);
    }
    AbandonOpenBatches();
    m_BuiltinParamValues.ReleaseTextures();
}

void GfxDevice::ResetBaseState()
{
    m_Stats = GfxDeviceStats{};
    m_StashedStats = GfxDeviceStats{};
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_FurtherState = 0;
    m_ProjectionYFlip = false;
    m_ActiveRenderTexture = nullptr;
    m_BackBufferDepthFormat = 0;
    // Each stage points back at the shared unbound table, so no stage keeps the indices of a
    // program used before the reset.
    for (const BuiltinShaderParamIndices*& table : m_StageParamIndices)
        table = &m_UnboundParamIndices;
    if (m_VBOList == nullptr)
    {
        // The list is a ring around a head node that is no VBO; a head linked to itself means
        // empty. A later reset keeps the existing ring, so listed VBOs stay listed.
        m_VBOList = QORTA_NEW(VBOListNode, kMemGfxDevice)();
        m_VBOList->m_ListPrev = m_VBOList->m_ListNext = m_VBOList;
    }
    TextureIdMap::Initialize();
}

void GfxDevice::SetProjectionYFlip(bool flip)
{
    // The matrix below is negated in place, so repeating the same value must do nothing: a second
    // negation would undo the flip while the flag still claimed it.
    if (flip == m_ProjectionYFlip)
        return;
    m_ProjectionYFlip = flip;
    m_BuiltinParamValues.GetWritableVectorParam(kShaderVecProjectionParams).x = flip ? -1.0f : 1.0f;
    float* projection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).GetPtr();
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

// This and the three recorded calls after it only log the error and return; no state is applied.
void GfxDevice::ApplyBlendStateRecorded(const DeviceBlendState*, const GfxPropertyRef&, const Tintwork::PropertySheet*)
{
    LogString(kLogModeError, kNoRecordingMessage);
}

void GfxDevice::ApplyMaterialColorsRecorded(const GfxMaterialParamsRef&, const Tintwork::PropertySheet*)
{
    LogString(kLogModeError, kNoRecordingMessage);
}

void GfxDevice::ApplyConstantColorRecorded(const GfxPropertyRef[4], const Tintwork::PropertySheet*)
{
    LogString(kLogModeError, kNoRecordingMessage);
}

void GfxDevice::ApplyFogRecorded(const GfxFogParamsRef&, const Tintwork::PropertySheet*)
{
    LogString(kLogModeError, kNoRecordingMessage);
}

void GfxDevice::AssignWorldMatrixAndFlags(const float matrix[16], uint32_t transformFlags)
{
    AssignWorldMatrix(matrix);
    // Bit 2 of the flags is the winding: flags of 4 pass 1, flags of 3 pass 0.
    AssignNormalizationAndWinding((int)(transformFlags & kTransformNormalizeMask), (transformFlags >> 2) & 1u);
}

void GfxDevice::AssignPropertyBlock(const GfxPropertyBlockView& block)
{
    // A null array or a negative count becomes an empty range, which clears what the queue held.
    // Entries and values are copied, so the caller's arrays need not outlive the call.
    const int entryCount = block.entries != nullptr ? std::max(block.entryCount, 0) : 0;
    const int valueCount = block.values != nullptr ? std::max(block.valueCount, 0) : 0;
    m_PropertyBlockQueue.entries.assign(block.entries, block.entries + entryCount);
    m_PropertyBlockQueue.values.assign(block.values, block.values + valueCount);
}

void GfxDevice::RegisterConstantBuffer(int, int) {}

// A side equal to the limit still fits; the third argument plays no part.
bool GfxDevice::FitsMaxRenderTextureSize(int width, int height, int)
{
    return width <= m_MaxRenderTextureSize && height <= m_MaxRenderTextureSize;
}

int GfxDevice::MakeTextureID() { return gTextureIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1; }

int GfxDevice::MakeComputeBufferID() { return gComputeBufferIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1; }

void GfxDevice::RegisterNativeTexture(int textureID, intptr_t nativeTexture)
{
    TextureIdMap::Update(textureID, nativeTexture);
}

intptr_t GfxDevice::ReadNativeTextureID(int textureID) { return TextureIdMap::Find(textureID); }

void GfxDevice::StartFrameStatsTimer()
{
    m_Stats.m_TimerRunning = true;
    m_Stats.m_TimerStart = MonotonicSeconds();
}

void GfxDevice::StopFrameStatsTimer()
{
    // A stop without a start adds nothing. Start and stop pairs add up in m_FrameTime, while a
    // second start before the stop drops the time already run.
    if (!m_Stats.m_TimerRunning)
        return;
    m_Stats.m_TimerRunning = false;
    m_Stats.m_FrameTime += (float)(MonotonicSeconds() - m_Stats.m_TimerStart);
}

// With no plug-in slot filled, the enter and leave calls are skipped too, so they stay paired
// around a real call.
void GfxDevice::DispatchPluginEvent(int eventID)
{
    if (void (*invoke)(int) = Registered<RenderPluginSlots>().InvokeRenderPluginEvents)
    {
        EnterNativePluginCall();
        invoke(eventID);
        LeaveNativePluginCall();
    }
}

// One merged draw standing for 5 batches adds 1 to batchedDrawCalls and 5 to batches.
void GfxDevice::CountBatchedDraw(int triangles, int vertices, int batches)
{
    m_Stats.m_Counters.batchedDrawCalls += 1;
    m_Stats.m_Counters.batches += batches;
    m_Stats.m_Counters.batchedTriangles += triangles;
    m_Stats.m_Counters.batchedVertices += vertices;
}

void GfxDevice::LinkVBO(VBO& vbo)
{
    // Inserts at the tail, just before the head. The VBO must not be listed already, or its old
    // neighbours would keep pointing at it.
    VBOListNode* last = m_VBOList->m_ListPrev;
    vbo.m_ListPrev = last;
    vbo.m_ListNext = m_VBOList;
    last->m_ListNext = &vbo;
    m_VBOList->m_ListPrev = &vbo;
}

void GfxDevice::UnlinkVBO(VBO& vbo)
{
    if (vbo.m_ListNext == nullptr)
        return;
    vbo.m_ListPrev->m_ListNext = vbo.m_ListNext;
    vbo.m_ListNext->m_ListPrev = vbo.m_ListPrev;
    vbo.m_ListPrev = vbo.m_ListNext = nullptr;
}

void GfxDevice::RebuildAllVBOs()
{
    // Starting after the head and stopping on it keeps the cast valid, since every other node came
    // in through LinkVBO as a VBO.
    for (VBOListNode* node = m_VBOList->m_ListNext; node != m_VBOList; node = node->m_ListNext)
        static_cast<VBO*>(node)->RebuildBuffers();
    AccessDynamicVBO().DropBuffers();
}

void GfxDevice::ForgetAllVBOBuffers()
{
    for (VBOListNode* node = m_VBOList->m_ListNext; node != m_VBOList; node = node->m_ListNext)
        static_cast<VBO*>(node)->ForgetDeviceBuffers();
}

// Converts a column-major projection in place, so it must run once per matrix. OpenGL clip space
// leaves it untouched, even with flip set.
void CalculateDeviceProjectionMatrix(float m[16], bool usesOpenGLClipSpace, bool flip)
{
    if (usesOpenGLClipSpace)
        return;
    if (flip)
        for (int i : {1, 5, 9, 13})
            m[i] = -m[i];
    // Depth -1..1 becomes 0..1.
    for (int i : {2, 6, 10, 14})
        m[i] = 0.5f * m[i] + 0.5f * m[i + 1];
}

void BindTextureAndTransform(int unit, int samplerUnit, const TextureBindingRecord& record)
{
    // Units past the fixed-function texture slots have no texture matrix.
    const int kFixedFunctionUnits = 8;
    GfxDevice& device = RenderThreadGfxDevice();
    const int dimension = (int)(record.flags & TextureBindingRecord::kDimensionMask);
    device.BindTexture(kShaderStageFragment, unit, samplerUnit, record.textureID, dimension, record.mipBias);
    if (unit >= 0 && unit < kFixedFunctionUnits)
    {
        const int texGen = (int)((record.flags & TextureBindingRecord::kTexGenMask) >> TextureBindingRecord::kTexGenShift);
        device.ApplyTextureTransform(unit, dimension, texGen, (record.flags & TextureBindingRecord::kIdentityMatrix) != 0,
                                     record.matrix);
    }
}

// Dereferences without a test; where a device may be absent, ask HasCurrentGfxDevice first.
GfxDevice& CurrentGfxDevice() { return *gCurrentGfxDevice; }
GfxDevice& CurrentGfxDeviceUnchecked() { return *gCurrentGfxDevice; }
bool HasCurrentGfxDevice() { return gCurrentGfxDevice != nullptr; }

void SetCurrentGfxDevice(GfxDevice* device)
{
    // Setting the device that is already current must stop here, or it would be deleted below
    // while still in use.
    if (device == gCurrentGfxDevice)
        return;
    // What modules above made for the device goes first, while the old one
    // is still current to release it.
    if (void (*release)() = Registered<DeviceBoundResourceSlots>().ReleaseGUIResources)
        release();
    GfxDevice* old = gCurrentGfxDevice;
    gCurrentGfxDevice = device;
    Registered<GfxDeviceSlots>().HasCurrentGfxDevice = device != nullptr ? HasCurrentGfxDevice : nullptr;
    // Deleted only after the switch, so code run by its destructor that asks for the current
    // device gets the new one, or none.
    if (old != nullptr)
        QORTA_DELETE(old, kMemGfxDevice);
}

GfxDevice& RenderThreadGfxDevice()
{
    return gRenderThreadGfxDevice != nullptr ? *gRenderThreadGfxDevice : *gCurrentGfxDevice;
}
GfxDevice& RenderThreadGfxDeviceUnchecked() { return RenderThreadGfxDevice(); }

// Call it on the render thread itself, because the calling thread is the one recorded. The
// previous device is not deleted here; DestroyRenderThreadGfxDevice does that.
void SetRenderThreadGfxDevice(GfxDevice* device)
{
    gRenderThreadGfxDevice = device;
    MarkRenderThread();
}

void MarkRenderThread() { gRenderThread = CurrentThreadID(); }

bool IsRenderThread() { return gRenderThread == CurrentThreadID(); }

void DestroyRenderThreadGfxDevice()
{
    if (gRenderThreadGfxDevice == nullptr)
        return;
    QORTA_DELETE(gRenderThreadGfxDevice, kMemGfxDevice);
    // Cleared after the delete, so during destruction RenderThreadGfxDevice still returns the
    // dying device; afterwards it returns the current one.
    gRenderThreadGfxDevice = nullptr;
}

GpuProgram* GfxDevice::MakeGpuProgram(const char* source, GpuProgramSetup& setup)
{
    // Programs are made for the device that will run them.
    const GfxDeviceRenderer kind = gRenderThreadGfxDevice != nullptr ? gRenderThreadGfxDevice->GetRenderer() : m_Renderer;
    return MakeGpuProgramForRenderer(kind, source, setup);
}

void GfxDevice::ReleaseProgramParameters(GpuProgramParameters* parameters)
{
    // Plain delete, so the parameters must come from plain new; null is accepted.
    delete parameters;
}
