// The OpenGL ES 2.0 device's vertex-buffer, frame, context and immediate-mode
// slots. Immediate-mode vertices are collected in main memory and drawn in
// batches of about 2,047 with one draw call each.
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/gles/DynamicVBOGLES20.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "runtime/gfx/gles/VBOGLES20.h"

#include <algorithm>

namespace
{
// Distance in bytes between two vertices in the scratch copy. ImmModeEnd's attribute offsets (0,
// 12, 24 and 28 onwards) must match the layout of ImmediateVertexGLES20.
constexpr int kImmediateStride = int(sizeof(ImmediateVertexGLES20));

// Builds a key for the allocation tracker out of a buffer name, with the top two bits of 32 set:
// name 5 becomes 0xC0000005. It is not an address and must not be read through.
const void* TrackedImmediateBufferKey(uint32_t name)
{
    return reinterpret_cast<const void*>(uintptr_t(name | 0xC0000000u));
}

} // namespace

VBO* GfxDeviceGLES20::MakeVBO()
{
    VBO* vbo = QORTA_NEW(GLES2VBO, kMemGfxDevice)();
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceGLES20::ReleaseVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Unlinking needs the live object, so it comes before the delete. The memory label has to
    // match the one MakeVBO allocated with.
    UnlinkVBO(*vbo);
    QORTA_DELETE(vbo, kMemGfxDevice);
}

// Made on first use and kept by the device, so later calls return the same object. ImmModeEnd
// relies on its concrete type being DynamicGLES2VBO.
DynamicVBO& GfxDeviceGLES20::AccessDynamicVBO()
{
    if (m_VertexBuffers.dynamicVBO == nullptr)
        m_VertexBuffers.dynamicVBO = QORTA_NEW(DynamicGLES2VBO, kMemGfxDevice)();
    return *m_VertexBuffers.dynamicVBO;
}

void GfxDeviceGLES20::OpenFrame()
{
    m_InsideFrame = true;
    RenderTargetsGLES20::MarkBackBufferForClear(true);
}

void GfxDeviceGLES20::CloseFrame()
{
    RenderTargetsGLES20::DiscardBackBufferDepth();
    if (GetGfxCaps().uploadStallWorkaround)
        m_Textures.OnCloseFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES20::PresentBackBuffer()
{
    CallSlot(Registered<GfxPresentRegistration>().PresentThroughShell);
}

bool GfxDeviceGLES20::IsDeviceUsable()
{
    return DisplayDeviceUsable();
}

bool GfxDeviceGLES20::RecoverInvalidState()
{
    // Stays false when the display state was recovered with the old context; only a recreated
    // context makes the GL objects be rebuilt. The cached state is invalidated in both cases.
    bool recreated = false;
    if (!RecoverDisplayDeviceState(recreated))
        return false;
    if (recreated)
        ResetAfterContextLoss();
    InvalidateState();
    return true;
}

void GfxDeviceGLES20::WaitForGpuIdle()
{
    // Blocks the calling thread until GL has completed every command issued so far.
    GL().glFinish();
}

void GfxDeviceGLES20::AcquireContextOnThread()
{
    // A context can be current on one thread at a time, so the thread that held it must call
    // ReleaseContextOnThread first.
    MakeMainDisplayContextCurrent();
}

void GfxDeviceGLES20::ReleaseContextOnThread()
{
    ClearCurrentContext();
}

// The view refers to the vertex being built, not to a stored one: values written through it reach
// the batch when AppendImmediateVertex copies that vertex.
GfxDeviceGLESCommon::ImmediateVertexView GfxDeviceGLES20::CurrentImmediateVertex()
{
    ImmediateVertexGLES20& vertex = m_VertexBuffers.current;
    return {vertex.position, vertex.normal, vertex.color, &vertex.texCoords[0][0], 8};
}

void GfxDeviceGLES20::ImmModeEnd()
{
    VertexBuffersGLES20& immediate = m_VertexBuffers;
    const int n = (int)immediate.vertices.size();
    if (n == 0)
        return;
    const GfxCaps& caps = GetGfxCaps();
    DisableAllVertexAttribsGLES20();

    DynamicGLES2VBO& dynamicVBO = static_cast<DynamicGLES2VBO&>(AccessDynamicVBO());
    const int bytes = n * kImmediateStride;
    void* target = dynamicVBO.AcquireScratch(GL_ARRAY_BUFFER, bytes, false);
    // Without scratch memory the batch is dropped undrawn. It is still cleared, so its vertices do
    // not turn up in the next one.
    if (target == nullptr)
    {
        immediate.vertices.clear();
        return;
    }
    std::memcpy(target, immediate.vertices.data(), (size_t)bytes);
    const uint32_t arrayBuffer = dynamicVBO.FinishScratch(bytes, false);

    const int mode = m_ImmediateMode;
    // The quad indices do not depend on the vertices, so one static buffer is filled the first
    // time quads are drawn and reused while its name is not 0.
    if (mode == 2 && immediate.quadIndexBuffer == 0)
    {
        GL().glGenBuffers(1, &immediate.quadIndexBuffer);
        BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, immediate.quadIndexBuffer);
        GL().glBufferData(GL_ELEMENT_ARRAY_BUFFER, VertexBuffersGLES20::kImmediateQuadIndexBytes, immediate.quadIndices,
                          GL_STATIC_DRAW);
        RegisterTrackedAllocation(TrackedImmediateBufferKey(immediate.quadIndexBuffer), VertexBuffersGLES20::kImmediateQuadIndexBytes,
                                  this, __FILE__, __LINE__);
        BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, arrayBuffer);
    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, mode == 2 ? immediate.quadIndexBuffer : 0);
    // Buffer 0 means the vertices stayed in main memory, and attributes get real addresses.
    // Otherwise base is null and GL reads each pointer as an offset into the bound buffer, so the
    // normal's is 12.
    const uint8_t* base = arrayBuffer == 0 ? static_cast<const uint8_t*>(target) : nullptr;

    PointVertexAttribGLES20(0, 3, GL_FLOAT, false, kImmediateStride, base + 0);
    GL().glEnableVertexAttribArray(0);
    PointVertexAttribGLES20(2, 3, GL_FLOAT, false, kImmediateStride, base + 12);
    GL().glEnableVertexAttribArray(2);
    // Normalized, so a colour byte of 255 reaches the shader as 1.0.
    PointVertexAttribGLES20(1, 4, GL_UNSIGNED_BYTE, true, kImmediateStride, base + 24);
    GL().glEnableVertexAttribArray(1);
    const int units = std::min(caps.maxTextureImageUnits, 8);
    // Texture coordinates start at attribute 3, after position, colour and normal. Set 2 goes to
    // attribute 5 at offset 28 + 24 = 52. With 8 vertex attributes the loop stops after five sets,
    // even if more texture units exist.
    for (int i = 0; i < units && i + 3 < caps.maxVertexAttributes; ++i)
    {
        PointVertexAttribGLES20(i + 3, 3, GL_FLOAT, false, kImmediateStride, base + 28 + 12 * i);
        GL().glEnableVertexAttribArray(GLuint(i + 3));
    }
    m_State.vertexColorsPresent = 1;
    // Quads are drawn as indexed triangles, so mode 2 shares topology 0 with plain triangles.
    SetCurrentTopology(m_State, mode == 3 ? 3 : mode == 1 ? 1 : 0);
    PrepareDrawCall();

    int primitives = 0;
    switch (mode)
    {
        case 0:
            GL().glDrawArrays(GL_TRIANGLES, 0, n);
            primitives = n / 3;
            break;
        case 1:
            GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
            primitives = n - 2;
            break;
        case 2:
            // Whole quads only: the indices of a trailing part of a quad would
            // reach past the vertices that were copied.
            GL().glDrawElements(GL_TRIANGLES, 6 * (n / 4), GL_UNSIGNED_SHORT, nullptr);
            // Two triangles and six indices per quad: 10 vertices make 2 quads, 12 indices and 4
            // triangles, and the last 2 vertices are not drawn.
            primitives = 2 * (n / 4);
            break;
        case 3:
            GL().glDrawArrays(GL_LINES, 0, n);
            primitives = n / 2;
            break;
        default: break;
    }
    // An unknown mode draws nothing and is not counted. For lines, the triangle counters take the
    // number of lines.
    if (mode >= 0 && mode <= 3)
    {
        GfxDeviceStats::Counters& counters = m_Stats.m_Counters;
        counters.drawCalls += 1;
        counters.triangles += primitives;
        counters.trianglesSecond += primitives;
        counters.vertices += n;
    }
    // Later code that passes main-memory pointers needs buffer 0 bound, or GL would read those
    // pointers as buffer offsets.
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, 0);
    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 0);
    DisableAllVertexAttribsGLES20();
    immediate.vertices.clear();
}

bool GfxDeviceGLES20::CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32)
{
    // Targets are bound lazily: until the pending set is applied, GL still
    // has the previous target (a render texture after OpenFrame) bound.
    RenderTargetsGLES20::ApplyPendingRenderTargets();
    // The caller's buffer must hold width * height * 4 bytes, so 64 x 32 needs 8192. GL delivers
    // the bottom row first.
    GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

void GfxDeviceGLES20::ResetAfterContextLoss()
{
    // The buffers recreated below get names the lost context used, so the
    // remembered bindings must go before the first of them is bound.
    ForgetVertexBindingsGLES20();
    // Buffer names from the lost context mean nothing in the new one, so they are forgotten before
    // RecreateGraphicsResources starts making buffers again.
    ForgetAllVBOBuffers();
    m_VertexBuffers.ForgetContextObjects();
    RecreateGraphicsResources(kRecreateAllGraphicsResources);
    GetFixedFunctionProgramCacheGLES20().Clear();
    RenderTargetsGLES20::ClearFramebufferCache();
    InvalidateState();
}
