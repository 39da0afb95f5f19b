// The OpenGL ES 3.0 device's vertex-buffer, skinning, surface, target,
// frame, context, immediate-mode and read-back slots. Targets are framebuffer
// records of the device's cache, bound only when the record changes; resolve,
// depth copy, grab and multisampled read-back go through framebuffer blits.
#include "runtime/gfx/gles/GfxDeviceGLES30.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/GPUSkinningInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "runtime/gfx/gles/TextureUploadGLES30.h"
#include "runtime/gfx/gles/TransformFeedbackSkinningGLES30.h"
#include "runtime/gfx/gles/VBOGLES30.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr int kImmediateStrideGLES30 = int(sizeof(ImmediateVertexGLES30));
// Bits tested in the createFlags of the two surface makers. The no-storage bit is checked first
// and wins over the others. The sRGB bit matters to colour surfaces alone and the shadow-map bit
// to depth surfaces alone.
constexpr uint32_t kNoStorageFlag = 0x40;
constexpr uint32_t kSRGBFlag = 4;
constexpr uint32_t kShadowMapFlag = 8;
constexpr int kTexDim2DGLES30 = 2;
constexpr int kTexDimCubeGLES30 = 4;

// Lets callers pass null handles straight through, so a missing depth or colour surface becomes a
// null entry in a framebuffer key.
RenderSurfaceGLES30* Surface(RenderSurfaceBase* handle)
{
    return handle != nullptr ? RenderSurfaceGLES30::FromHandle(handle) : nullptr;
}

// Key for the one-colour framebuffers used by resolve, depth copy and grab. Either pointer may be
// null: resolve and grab pass no depth, and a depth copy may come without a colour surface.
FramebufferKeyGLES30 SingleColorKey(RenderSurfaceGLES30* color, RenderSurfaceGLES30* depth)
{
    FramebufferKeyGLES30 key;
    key.colorCount = 1;
    key.colors[0] = color;
    key.depth = depth;
    return key;
}

// Accepts the normalized formats of up to 8 bits a channel plus GL_RGB10_A2, which glReadPixels
// can return as GL_RGBA with GL_UNSIGNED_BYTE. Anything else, such as a float format like
// GL_RGBA16F, is refused, and CaptureScreenPixels then fails before it touches the caller's
// memory.
bool ScreenshotFormat(uint32_t format)
{
    switch (format)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565:
        return true;
    default:
        return false;
    }
}

// Both queries describe the framebuffer bound for drawing at that moment, so the answer holds for
// the default framebuffer only while it is bound. The callers ask only when m_ActiveFramebuffer is
// null.
bool DefaultFramebufferMultisampled()
{
    GLint sampleBuffers = 0, samples = 0;
    GL().glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    GL().glGetIntegerv(GL_SAMPLES, &samples);
    return sampleBuffers > 0 || samples >= 2;
}

// Binds the draw side alone, so the read binding stays on the source of the coming blit. The
// draw-buffer list is state of the bound framebuffer object, which is why it is set after the
// bind.
void DrawToColor0(uint32_t framebuffer)
{
    GL().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLenum color0 = GL_COLOR_ATTACHMENT0;
    GL().glDrawBuffers(1, &color0);
}

// Stands in where a surface is asked for without storage: it carries a size and a handle, so
// callers still get a non-null surface.
RenderSurfaceBase* MakeDummySurface(int width, int height)
{
    DummyRenderSurfaceGLES30* dummy = QORTA_NEW(DummyRenderSurfaceGLES30, kMemGfxDevice)(width, height);
    return dummy->Handle();
}

// Chooses the backing. A texture ID with fewer than 2 samples gives a surface over that texture;
// no texture, or 2 samples and more, gives a renderbuffer, and the texture ID is then not used. A
// dimension other than 2D or cube yields null, which both surface makers pass on to their caller.
RenderSurfaceGLES30* MakeTextureOrBufferSurface(int textureID, uint32_t internalFormat, int width, int height,
                                                int samples, int dimension)
{
    if (textureID != 0 && samples < 2)
    {
        if (dimension == kTexDimCubeGLES30)
            return QORTA_NEW(RenderTextureCubeGLES30, kMemGfxDevice)(textureID, internalFormat, width, height);
        if (dimension == kTexDim2DGLES30)
            return QORTA_NEW(RenderTexture2DGLES30, kMemGfxDevice)(textureID, internalFormat, width, height, false);
        return nullptr;
    }
    // A request for 8 samples on a device with a maximum of 4 becomes 4, and 0 becomes 1. The
    // inner max keeps the upper bound at 1 or more, because std::clamp is undefined when its upper
    // bound lies below the lower one.
    samples = std::clamp(samples, 1, std::max(GetGfxCaps().maxSamples, 1));
    if (dimension == kTexDimCubeGLES30)
        return QORTA_NEW(RenderBufferCubeGLES30, kMemGfxDevice)(internalFormat, width, height, samples);
    if (dimension == kTexDim2DGLES30)
        return QORTA_NEW(RenderBufferGLES30, kMemGfxDevice)(internalFormat, width, height, samples, 0);
    return nullptr;
}
} // namespace

// --- The framebuffer cache ---

FramebufferCacheGLES30& FramebufferCacheGLES30::ForDevice(GfxDeviceGLES30& device)
{
    return device.Framebuffers();
}

namespace
{
// The shell makes the main display's surfaces before the device exists: what
// it registers waits here for the device, which adopts the cache.
FramebufferCacheGLES30* gCacheBeforeDevice = nullptr;
} // namespace

// With an OpenGL ES 3.0 device current, this is the device's own cache. With no device, or one of
// another renderer, it is the waiting cache, made on demand. Surfaces registered before and after
// device creation end up in the same cache, because Framebuffers() takes the waiting one over.
FramebufferCacheGLES30* FramebufferCacheGLES30::Current()
{
    if (HasCurrentGfxDevice())
    {
        GfxDevice& device = RenderThreadGfxDevice();
        if (device.GetRenderer() == kGfxRendererOpenGLES30)
            return &static_cast<GfxDeviceGLES30&>(device).Framebuffers();
    }
    if (gCacheBeforeDevice == nullptr)
        gCacheBeforeDevice = QORTA_NEW(FramebufferCacheGLES30, kMemGfxDevice)();
    return gCacheBeforeDevice;
}

// Slot 0 may be empty while a later one is filled: with colours {null, A} the result is 1. A
// depth-only framebuffer gives -1, which callers must check before they use it as an attachment
// index.
int FirstColorAttachmentIndex(const FramebufferGLES30& framebuffer)
{
    for (int i = 0; i < framebuffer.key.colorCount && i < 4; ++i)
        if (framebuffer.key.colors[i] != nullptr)
            return i;
    return -1;
}

FramebufferCacheGLES30& GfxDeviceGLES30::Framebuffers()
{
    // The swap moves ownership: the device gets the waiting cache and the global becomes null, so
    // no two owners share it. A device that already has a cache leaves the global alone.
    if (m_Framebuffers == nullptr && gCacheBeforeDevice != nullptr)
        std::swap(m_Framebuffers, gCacheBeforeDevice);
    if (m_Framebuffers == nullptr)
        m_Framebuffers = QORTA_NEW(FramebufferCacheGLES30, kMemGfxDevice)();
    return *m_Framebuffers;
}

// Changes only the device's record of the target and issues no GL bind, so callers bind first.
// Blits that move the GL binding for a moment do not come through here; they rebind the active
// target themselves.
void GfxDeviceGLES30::MakeActive(FramebufferGLES30* framebuffer)
{
    m_ActiveFramebuffer = framebuffer;
    // The colour mask the blend object applies depends on the target.
    ForgetCurrentBlendState();
}

void GfxDeviceGLES30::BindDefaultTarget()
{
    // A null record means there is no cached entry for the default target, so framebuffer 0 is
    // bound and m_ActiveFramebuffer becomes null. The rest of the device reads a null active
    // record as drawing to framebuffer 0.
    FramebufferGLES30* target = GetDefaultFramebufferGLES30();
    if (target != nullptr)
        BindFramebufferGLES30(*target);
    else
        BindDefaultFramebufferGLES30();
    MakeActive(target);
}

// --- Vertex buffers and skinning ---

VBO* GfxDeviceGLES30::MakeVBO()
{
    VBO* vbo = QORTA_NEW(GLES3VBO, kMemGfxDevice)();
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceGLES30::ReleaseVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Undoes the link made by MakeVBO. It has to come before the delete, or the device would keep
    // a link to a destroyed VBO.
    UnlinkVBO(*vbo);
    QORTA_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceGLES30::AccessDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = QORTA_NEW(DynamicGLES3VBO, kMemGfxDevice)();
    return *m_DynamicVBO;
}

GPUSkinningInfo* GfxDeviceGLES30::MakeGpuSkinningInfo()
{
    // Null tells the caller that skinning on the GPU is not available here. The release, run and
    // bone-update slots accept that null and do nothing.
    if (!GetGfxCaps().hasTransformFeedbackSkinning)
        return nullptr;
    return QORTA_NEW(TransformFeedbackSkinningInfo, kMemGfxDevice)();
}

void GfxDeviceGLES30::ReleaseGpuSkinningInfo(GPUSkinningInfo* info)
{
    if (info != nullptr)
        QORTA_DELETE(info, kMemGfxDevice);
}

void GfxDeviceGLES30::RunGpuSkinning(GPUSkinningInfo* info, VBO* destination)
{
    if (info == nullptr)
        return;
    // A null destination keeps whichever one the record was given earlier, and skinning still
    // runs.
    if (destination != nullptr)
        info->SetDestVBO(destination);
    info->SkinToBuffer(true);
}

void GfxDeviceGLES30::UpdateGpuSkinSource(GPUSkinningInfo*, const VertexData&)
{
    // The skinned mesh code hands its vertices and influences to the record
    // itself (GPUSkinningInfo::UpdateSourceData): the device cannot read a
    // VertexData.
}

void GfxDeviceGLES30::UpdateGpuSkinBones(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* bones)
{
    if (info != nullptr)
        info->UpdateSourceBones(boneCount, bones);
}

// --- Render surfaces and targets ---

RenderSurfaceBase* GfxDeviceGLES30::MakeColorSurface(int textureID, int width, int height, int samples, int,
                                                     int colorFormat, int dimension, uint32_t createFlags)
{
    if (createFlags & kNoStorageFlag)
        return MakeDummySurface(width, height);
    // The sRGB bit overrides colorFormat altogether: the surface is then GL_SRGB8_ALPHA8 whatever
    // format was requested.
    const uint32_t internalFormat =
        (createFlags & kSRGBFlag) ? GL_SRGB8_ALPHA8 : RenderTextureInternalFormatGLES30(uint32_t(colorFormat));
    RenderSurfaceGLES30* surface =
        MakeTextureOrBufferSurface(textureID, internalFormat, width, height, samples, dimension);
    if (surface == nullptr)
        return nullptr;
    surface->colorSurface = 1;
    return surface->Handle();
}

RenderSurfaceBase* GfxDeviceGLES30::MakeDepthSurface(int textureID, int width, int height, int samples, int,
                                                     int depthFormat, uint32_t createFlags)
{
    if (depthFormat == 0 || (createFlags & kNoStorageFlag))
        return MakeDummySurface(width, height);
    const bool shadowMap = (createFlags & kShadowMapFlag) != 0;
    // Shadow maps get a depth-only format, while other depth surfaces get one from the
    // depth-stencil table.
    const uint32_t internalFormat =
        shadowMap ? DepthInternalFormatGLES30(depthFormat) : DepthStencilInternalFormatGLES30(depthFormat);
    // The depth slots take no dimension: depth surfaces are 2D.
    const int dimension = kTexDim2DGLES30;
    RenderSurfaceGLES30* surface =
        MakeTextureOrBufferSurface(textureID, internalFormat, width, height, samples, dimension);
    if (surface == nullptr)
        return nullptr;
    // The same test by which MakeTextureOrBufferSurface picks a texture, because only a texture
    // can be sampled. With compare mode on, a shadow sampler returns the result of reference <=
    // stored depth instead of the depth itself.
    if (shadowMap && textureID != 0 && samples < 2)
    {
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return surface->Handle();
}

void GfxDeviceGLES30::ReleaseSurface(RenderSurfaceBase* handle)
{
    RenderSurfaceGLES30* surface = Surface(handle);
    if (surface == nullptr)
        return;
    // The default framebuffer becomes active before the surface goes.
    if (m_ActiveFramebuffer != nullptr && m_ActiveFramebuffer->key.References(surface))
        BindDefaultTarget();
    // Cached framebuffers are keyed by surface pointers, so the entries naming this surface must
    // go before it is deleted. Otherwise a later surface at the same address could match a stale
    // entry.
    if (m_Framebuffers != nullptr)
        m_Framebuffers->PurgeSurface(surface);
    // Back-buffer surfaces lose their cached framebuffers but are not deleted here, so their
    // handles stay valid after this call.
    if (surface->backBuffer)
        return;
    QORTA_DELETE(surface, kMemGfxDevice);
}

// Picks the target in two ways. The back buffer's colour in slot 0 together with its depth selects
// the default target; any other mix is looked up in the cache by colours, depth and cube face. A
// count of 0 makes a depth-only key. Binding the record that is already active returns early,
// without a GL call or a count in the statistics.
void GfxDeviceGLES30::BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int,
                                        int cubeFace)
{
    count = std::clamp(count, 0, 4);
    if (count >= 1 && colors[0] == ReadBackBufferColor() && depth == ReadBackBufferDepth())
    {
        FramebufferGLES30* target = GetDefaultFramebufferGLES30();
        // The null check matters: without a default record both pointers can be null, and the
        // target is then bound again rather than taken as current.
        if (target != nullptr && target == m_ActiveFramebuffer)
            return;
        BindDefaultTarget();
    }
    else
    {
        FramebufferKeyGLES30 key;
        key.colorCount = count;
        for (int i = 0; i < count; ++i)
            key.colors[i] = Surface(colors[i]);
        key.depth = Surface(depth);
        key.face = cubeFace;
        FramebufferGLES30* target = Framebuffers().GetFramebuffer(key);
        if (target == m_ActiveFramebuffer)
            return;
        BindFramebufferGLES30(*target);
        MakeActive(target);
    }
    m_Stats.m_Counters.renderTargetChanges += 1;
}

void GfxDeviceGLES30::ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    RenderSurfaceGLES30* from = Surface(source);
    RenderSurfaceGLES30* to = Surface(destination);
    if (from == nullptr || to == nullptr)
        return;
    // Both records are fetched before the raw binds below, so the lookups cannot disturb the read
    // and draw bindings that the blit needs.
    FramebufferGLES30* read = Framebuffers().GetFramebuffer(SingleColorKey(from, nullptr));
    FramebufferGLES30* draw = Framebuffers().GetFramebuffer(SingleColorKey(to, nullptr));
    GL().glBindFramebuffer(GL_READ_FRAMEBUFFER, read->name);
    GL().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw->name);
    // Source and destination rectangles are identical, as OpenGL ES 3.0 demands when it resolves a
    // multisampled source. The destination's size sets the area.
    GL().glBlitFramebuffer(0, 0, to->width, to->height, 0, 0, to->width, to->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // m_ActiveFramebuffer never changed, and BindRenderTargets skips a bind when the record
    // matches it. Without this rebind, later draws would land in the resolve destination.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, m_ActiveFramebuffer != nullptr ? m_ActiveFramebuffer->name : 0);
}

void GfxDeviceGLES30::DiscardSurfaceContents(RenderSurfaceBase* handle)
{
    RenderSurfaceGLES30* surface = Surface(handle);
    if (surface == nullptr)
        return;
    if (m_ActiveFramebuffer != nullptr)
    {
        const FramebufferKeyGLES30& key = m_ActiveFramebuffer->key;
        // Room for the largest case: four colour slots and one depth-stencil attachment.
        GLenum attachments[5];
        int count = 0;
        for (int i = 0; i < key.colorCount && i < 4; ++i)
            if (key.colors[i] == surface)
                attachments[count++] = GL_COLOR_ATTACHMENT0 + i;
        if (key.depth == surface)
            attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
        if (count > 0)
        {
            GL().glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
            return;
        }
    }
    // The surface is not part of the active framebuffer, so there is no attachment to invalidate
    // now. The request is kept as a flag on the surface.
    surface->flags |= RenderSurfaceGLES30::kDiscardPending;
}

void GfxDeviceGLES30::CopyDepthIntoSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Without an active record or a depth surface there is nothing to copy from or into.
    RenderSurfaceGLES30* depthSurface = Surface(depth);
    if (m_ActiveFramebuffer == nullptr || depthSurface == nullptr)
        return;
    FramebufferGLES30* target = Framebuffers().GetFramebuffer(SingleColorKey(Surface(color), depthSurface));
    GL().glBindFramebuffer(GL_FRAMEBUFFER, target->name);
    GL().glReadBuffer(GL_NONE);
    GL().glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ActiveFramebuffer->name);
    GL().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    // The destination's size is used for both rectangles, so the copy is never scaled. GL accepts
    // only GL_NEAREST for depth blits.
    const int w = depthSurface->width, h = depthSurface->height;
    GL().glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, m_ActiveFramebuffer->name);
}

RenderSurfaceBase* GfxDeviceGLES30::ReadActiveColorSurface(int index)
{
    if (m_ActiveFramebuffer == nullptr || index < 0 || index >= 4)
        return nullptr;
    RenderSurfaceGLES30* surface = m_ActiveFramebuffer->ColorSurface(index);
    return surface != nullptr ? surface->Handle() : nullptr;
}

int GfxDeviceGLES30::ReadActiveTargetWidth() const
{
    // The accessor is not const but changes nothing, which makes the cast harmless. Only slot 0
    // counts: a depth-only target, or one whose first colour is in slot 1, reports 0.
    const RenderSurfaceBase* surface = const_cast<GfxDeviceGLES30*>(this)->ReadActiveColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDeviceGLES30::ReadActiveTargetHeight() const
{
    const RenderSurfaceBase* surface = const_cast<GfxDeviceGLES30*>(this)->ReadActiveColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

RenderSurfaceBase* GfxDeviceGLES30::ReadActiveDepthSurface()
{
    if (m_ActiveFramebuffer == nullptr)
        return nullptr;
    RenderSurfaceGLES30* surface = m_ActiveFramebuffer->DepthSurface();
    return surface != nullptr ? surface->Handle() : nullptr;
}

// --- Frames, context ---

void GfxDeviceGLES30::OpenFrame()
{
    m_InsideFrame = true;
    if (!GetGfxCaps().clearOnDiscard)
        return;
    if (m_ActiveFramebuffer == nullptr || m_ActiveFramebuffer != GetDefaultFramebufferGLES30())
        BindDefaultTarget();
    // glClear is limited by the scissor rectangle, so the test is switched off to clear the whole
    // target. It is switched on again below only if the mirror says it was on, which keeps mirror
    // and GL in step.
    if (m_Mirrors.scissorEnabled == 1)
        GL().glDisable(GL_SCISSOR_TEST);
    GL().glViewport(0, 0, 4096, 4096);
    GL().glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GL().glClearStencil(0);
    GL().glClearDepthf(1.0f);
    GL().glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Puts back the viewport the device has on record, since the temporary one was sent to GL
    // without updating m_Viewport.
    GL().glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    if (m_Mirrors.scissorEnabled == 1)
        GL().glEnable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES30::CloseFrame()
{
    if (m_ActiveFramebuffer == nullptr)
    {
        const GLenum depth = GL_DEPTH_ATTACHMENT;
        GL().glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    m_BufferPool->AdvanceFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES30::PresentBackBuffer()
{
    CallSlot(Registered<GfxPresentRegistration>().PresentThroughShell);
}

bool GfxDeviceGLES30::IsDeviceUsable()
{
    return DisplayDeviceUsable();
}

bool GfxDeviceGLES30::RecoverInvalidState()
{
    bool recreated = false;
    // On failure the device's state is left untouched. On success the cached state is invalidated
    // in either case, but objects are rebuilt only if the context was recreated, because only then
    // are the old GL names dead.
    if (!RecoverDisplayDeviceState(recreated))
        return false;
    if (recreated)
        ResetAfterContextLoss();
    InvalidateState();
    return true;
}

void GfxDeviceGLES30::WaitForGpuIdle()
{
    GL().glFinish();
}

void GfxDeviceGLES30::AcquireContextOnThread()
{
    MakeMainDisplayContextCurrent();
}

void GfxDeviceGLES30::ReleaseContextOnThread()
{
    ClearCurrentContext();
}

// For use while the context is alive: the index buffer goes back to the pool with a valid name.
// After a context loss ResetAfterContextLoss drops it by another route.
void GfxDeviceGLES30::ReleaseImmediateState()
{
    if (m_QuadIndexBuffer != nullptr)
        m_QuadIndexBuffer->Release();
    m_QuadIndexBuffer = nullptr;
    m_ImmediateVertices.clear();
    m_ImmediateCurrent = ImmediateVertexGLES30{};
}

// Runs with the new context current. Old names are forgotten rather than deleted, since the new
// context may already have given the same numbers to other objects. The pool is emptied first, so
// that meshes rebuilt further down are not handed a buffer from the old context. State is
// invalidated last, after the rebuilding has made its own GL calls.
void GfxDeviceGLES30::ResetAfterContextLoss()
{
    m_BufferPool->ForgetAll();
    // The quad index buffer's name died with the context: it must not reach
    // the pool, which would later delete whatever buffer took the name.
    if (m_QuadIndexBuffer != nullptr)
    {
        m_QuadIndexBuffer->ForgetName();
        QORTA_DELETE(m_QuadIndexBuffer, kMemGfxDevice);
        m_QuadIndexBuffer = nullptr;
    }
    m_State.constantBuffers.TakeNewNames();
    RebuildAllVBOs();
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->DropBuffers();
    RecreateGraphicsResources(kRecreateAllGraphicsResources);
    GetFixedFunctionProgramCacheGLES30().ForgetAll();
    if (m_Framebuffers != nullptr)
        m_Framebuffers->ForgetAll();
    InvalidateState();
}

// --- Immediate mode ---

void GfxDeviceGLES30::ImmModeEnd()
{
    const int n = int(m_ImmediateVertices.size());
    if (n == 0)
        return;
    const GfxCaps& caps = GetGfxCaps();
    const int bytes = n * kImmediateStrideGLES30;
    DataBufferGLES30* vertices = nullptr;
    // Small batches are read straight from the vector, so base is a real address. Once the data
    // sits in a pooled buffer, base becomes 0 and the attribute values are offsets into that
    // buffer. At 412 bytes a vertex, 4 vertices (1648 bytes) stay in client memory and 5 (2060
    // bytes) take a pooled buffer.
    uintptr_t base = uintptr_t(m_ImmediateVertices.data());
    if (bytes >= kImmediatePooledBytes)
    {
        vertices = m_BufferPool->AcquireBuffer(bytes, kDataBufferVertexDynamic);
        vertices->Upload(0, bytes, m_ImmediateVertices.data());
        base = 0;
    }
    const int mode = m_ImmediateMode;
    // Mode 2 is quads, which OpenGL ES cannot draw directly, so an index list splits each one into
    // two triangles. It is built once, on the first quad batch, and kept for later ones.
    if (mode == 2 && m_QuadIndexBuffer == nullptr)
    {
        std::vector<uint16_t> indices(size_t(kImmediateQuads) * 6);
        for (int q = 0; q < kImmediateQuads; ++q)
        {
            // Quad 1 starts at vertex 4 and yields 5, 6, 4 and 6, 7, 4, two triangles with the
            // same winding. The last quad ends at vertex 2047, well within 16 bits.
            const uint16_t v = uint16_t(4 * q);
            uint16_t* out = &indices[size_t(q) * 6];
            out[0] = uint16_t(v + 1), out[1] = uint16_t(v + 2), out[2] = v;
            out[3] = uint16_t(v + 2), out[4] = uint16_t(v + 3), out[5] = v;
        }
        m_QuadIndexBuffer =
            m_BufferPool->AcquireBuffer(kImmediateQuadIndexBytes, kDataBufferIndexStatic);
        m_QuadIndexBuffer->RecreateStorage(kImmediateQuadIndexBytes, indices.data());
    }

    VertexAttribLayoutGLES30 layout;
    const uint32_t name = vertices != nullptr ? vertices->GetName() : 0;
    // Describes one attribute inside the interleaved vertex. Buffer name 0 goes with a client
    // address and a pooled buffer's name with an offset, so name and base must come from the same
    // choice made above.
    const auto channel = [&](int attribute, int format, int count, int offset) {
        VertexAttribLayoutGLES30::Attribute& record = layout.attribute[attribute];
        record.pointerOrOffset = base + uintptr_t(offset);
        record.format = uint8_t(format);
        record.count = uint8_t(count);
        record.stride = uint16_t(kImmediateStrideGLES30);
        layout.buffer[attribute] = name;
        layout.enabledMask |= 1u << attribute;
    };
    // The offsets follow ImmediateVertexGLES30: position at 0, normal at 12, colour at 24, texture
    // coordinates from 28 in steps of 12. They must change together with that struct.
    channel(0, 0, 3, 0);
    channel(1, 2, 4, 24);
    channel(2, 0, 3, 12);
    // At most 8 of the 32 texture coordinate sets are passed on, in attributes 3 to 10. On a
    // device with only 8 attributes the loop stops after k = 4, giving five sets.
    for (int k = 0; k < 8 && k + 3 < caps.maxVertexAttributes; ++k)
        channel(k + 3, 0, 3, 28 + 12 * k);
    m_State.vertexColorsPresent = 1;
    // Quads are drawn as triangles, so mode 2 maps to topology 0 along with plain triangles.
    // Topology and the vertex colour flag are set before PrepareDrawCall, so that it sees the
    // state of this draw.
    SetCurrentTopology(m_State, mode == 3 ? 3 : mode == 1 ? 1 : 0);
    PrepareDrawCall();
    ApplyVertexAttribLayoutGLES30(layout);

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
        BindElementBufferGLES30(m_QuadIndexBuffer->GetName());
        // With an element buffer bound, the null pointer means offset 0 in it. Ten vertices give 6
        // * (10 / 4) = 12 indices: two quads are drawn and the two spare vertices are ignored.
        GL().glDrawElements(GL_TRIANGLES, 6 * (n / 4), GL_UNSIGNED_SHORT, nullptr);
        m_QuadIndexBuffer->MarkUsed();
        primitives = n / 2;
        break;
    case 3:
        GL().glDrawArrays(GL_LINES, 0, n);
        primitives = n / 2;
        break;
    default:
        break;
    }
    if (mode >= 0 && mode <= 3)
    {
        GfxDeviceStats::Counters& counters = m_Stats.m_Counters;
        counters.drawCalls += 1;
        counters.triangles += primitives;
        counters.trianglesSecond += primitives;
        counters.vertices += n;
    }
    if (vertices != nullptr)
    {
        // Marked as used before it is released, so that the pool gets it back with this draw
        // already on record.
        vertices->MarkUsed();
        vertices->Release();
    }
    // Has to wait until after the draw: for a small batch GL reads the vertices directly from this
    // vector's memory.
    m_ImmediateVertices.clear();
}

// --- Read-back and grabs ---

bool GfxDeviceGLES30::CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (width <= 0 || height <= 0 || rgba32 == nullptr)
        return false;
    GL().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (m_ActiveFramebuffer != nullptr)
    {
        // The first filled colour slot is captured, which need not be slot 0. A depth-only target
        // has none and ends in the error below.
        const int index = FirstColorAttachmentIndex(*m_ActiveFramebuffer);
        RenderSurfaceGLES30* surface = index >= 0 ? m_ActiveFramebuffer->ColorSurface(index) : nullptr;
        if (surface == nullptr || !ScreenshotFormat(surface->internalFormat))
        {
            LogString(kLogModeError, "Active FBO is not compatible with screenshots");
            return false;
        }
        if (surface->samples <= 1)
        {
            GL().glReadBuffer(GL_COLOR_ATTACHMENT0 + index);
            GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
            return true;
        }
        FramebufferGLES30* temporary =
            Framebuffers().GetTemporaryFramebuffer(surface->internalFormat, 0, surface->width, surface->height);
        DrawToColor0(temporary->name);
        GL().glReadBuffer(GL_COLOR_ATTACHMENT0 + index);
        // The blit starts at 0,0 so that both rectangles match, as a multisample resolve requires,
        // and pixels keep their coordinates. For x = 10 and width = 100 it covers columns 0 to
        // 109, and the read then starts at 10.
        GL().glBlitFramebuffer(0, 0, x + width, y + height, 0, 0, x + width, y + height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        GL().glBindFramebuffer(GL_READ_FRAMEBUFFER, temporary->name);
        GL().glReadBuffer(GL_COLOR_ATTACHMENT0);
        GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        // Later target changes are judged against m_ActiveFramebuffer, which still names this
        // record, so GL must be bound to it again.
        BindFramebufferGLES30(*m_ActiveFramebuffer);
        return true;
    }
    if (!DefaultFramebufferMultisampled())
    {
        GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        return true;
    }
    // The temporary takes the format of the framebuffer being read, because a multisample resolve
    // needs matching formats. Its size is just enough to hold the rectangle at its original
    // position.
    FramebufferGLES30* temporary =
        Framebuffers().GetTemporaryFramebuffer(ReadFramebufferColorFormatGLES30(), 0, x + width, y + height);
    DrawToColor0(temporary->name);
    GL().glReadBuffer(GL_COLOR_ATTACHMENT0);
    GL().glBlitFramebuffer(0, 0, x + width, y + height, 0, 0, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    GL().glBindFramebuffer(GL_READ_FRAMEBUFFER, temporary->name);
    GL().glReadBuffer(GL_COLOR_ATTACHMENT0);
    GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    BindDefaultFramebufferGLES30();
    GL().glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

bool GfxDeviceGLES30::ReadPixelsIntoTexture(const PixelBufferView& image, int x, int y, int width, int height,
                                            int destX, int destY)
{
    if (width <= 0 || height <= 0 || image.data == nullptr || destX < 0 || destY < 0)
        return false;
    // The rectangle is cut to the image: GL writes whole rows of width pixels
    // and knows nothing of where the image ends.
    width = std::min(width, image.width - destX);
    // With an image 256 pixels high and destY = 200, a height of 100 is cut to 56. A destination
    // wholly outside the image leaves zero or less and is refused below.
    height = std::min(height, image.height - destY);
    if (width <= 0 || height <= 0)
        return false;
    // Direct read: the image must hold RGBA32 with rows exactly as long as the rectangle, because
    // the capture writes rows without gaps. For width 256 that means rowBytes of 1024 and destX of
    // 0; only destY may shift the start.
    if (image.format == kTexFormatRGBA32 && destX == 0 && image.rowBytes == width * 4 && destY + height <= image.height)
        return CaptureScreenPixels(x, y, width, height, image.data + size_t(destY) * size_t(image.rowBytes));
    // Every other format, column offset or row length goes through a tight RGBA32 copy, which is
    // then placed at destX, destY. If the capture fails, the image is left as it was.
    std::vector<uint8_t> pixels(size_t(width) * 4 * size_t(height), 0);
    const bool captured = CaptureScreenPixels(x, y, width, height, pixels.data());
    if (captured)
    {
        PixelBufferView source;
        PixelBufferView::Set(source, width, height, width * 4, kTexFormatRGBA32, pixels.data());
        PixelBufferView::BlitAtOffset(image, destX, destY, source);
    }
    return captured;
}

bool GfxDeviceGLES30::SourceIsMultisampled() const
{
    if (m_ActiveFramebuffer != nullptr)
    {
        const int index = FirstColorAttachmentIndex(*m_ActiveFramebuffer);
        // A depth-only target counts as not multisampled. The index check also keeps ColorSurface
        // from being asked for slot -1.
        return index >= 0 && m_ActiveFramebuffer->ColorSurface(index)->samples > 1;
    }
    return DefaultFramebufferMultisampled();
}

// Copies a rectangle of the current target to the origin of a render texture by one of three
// routes: a direct texture copy from a single-sampled default framebuffer, one blit, or two blits
// through a temporary. The depth handle is not used.
void GfxDeviceGLES30::CopyTargetIntoRenderTexture(RenderSurfaceBase* handle, RenderSurfaceBase*, int x, int y,
                                                  int width, int height)
{
    RenderSurfaceGLES30* surface = Surface(handle);
    if (surface == nullptr)
        return;
    if (surface->samples >= 2)
    {
        LogString(kLogModeError, "GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    const bool multisampled = SourceIsMultisampled();
    if (surface->kind == kRenderSurfaceTexture2DGLES30 && m_ActiveFramebuffer == nullptr && !multisampled)
    {
        // glCopyTexSubImage2D writes to the texture bound on the active unit, so the destination
        // is bound first. The device's own slot is used instead of a raw GL bind.
        RenderThreadGfxDevice().BindTexture(kShaderStageFragment, 0, 0, surface->textureID, kTexDim2DGLES30,
                                            INFINITY);
        GL().glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    FramebufferGLES30* destination = Framebuffers().GetFramebuffer(SingleColorKey(surface, nullptr));
    uint32_t sourceFormat = ReadFramebufferColorFormatGLES30();
    // For the default framebuffer the far corner of the rectangle serves as the size, enough for a
    // temporary to cover the grab. An active record replaces this with its surface's real size.
    int sourceWidth = x + width, sourceHeight = y + height;
    GLenum readAttachment = GL_COLOR_ATTACHMENT0;
    if (m_ActiveFramebuffer != nullptr)
    {
        const int index = FirstColorAttachmentIndex(*m_ActiveFramebuffer);
        if (index < 0)
            return;
        RenderSurfaceGLES30* source = m_ActiveFramebuffer->ColorSurface(index);
        sourceFormat = source->internalFormat;
        sourceWidth = source->width;
        sourceHeight = source->height;
        readAttachment = GL_COLOR_ATTACHMENT0 + index;
    }
    // A multisampled source can only be resolved between equal formats and identical rectangles.
    // Grabbing at x = 16 would move pixels to 0, so the source is first resolved unmoved into a
    // temporary of its own format; the second blit, now from single-sampled pixels, may shift and
    // convert.
    if (sourceFormat != surface->internalFormat || x != 0 || y != 0)
    {
        FramebufferGLES30* temporary =
            Framebuffers().GetTemporaryFramebuffer(sourceFormat, 0, sourceWidth, sourceHeight);
        DrawToColor0(temporary->name);
        GL().glReadBuffer(readAttachment);
        GL().glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        // The temporary turns from blit destination into blit source, so the read buffer chosen
        // below belongs to it and not to the original target.
        GL().glBindFramebuffer(GL_READ_FRAMEBUFFER, temporary->name);
        DrawToColor0(destination->name);
        GL().glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    else
    {
        DrawToColor0(destination->name);
        GL().glReadBuffer(readAttachment);
    }
    // Final copy for both routes. On the direct route x and y are 0, so the two rectangles are
    // identical and a multisampled source is still allowed.
    GL().glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (m_ActiveFramebuffer != nullptr)
        BindFramebufferGLES30(*m_ActiveFramebuffer);
    else
        BindDefaultFramebufferGLES30();
    GL().glReadBuffer(GL_COLOR_ATTACHMENT0);
}
