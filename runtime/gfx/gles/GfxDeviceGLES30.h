// The OpenGL ES 3.0 device: the shared OpenGL ES body (GfxDeviceGLESCommon)
// with core entry points, uniform blocks for built-in matrices, framebuffer
// records from the device's cache (blits for resolve, depth copy, grab and
// read-back), pooled buffer objects for meshes and per-frame geometry, and
// transform-feedback skinning. Creation, render state and texture binding
// live in GfxDeviceGLES30.cpp; vertex buffers, skinning, targets, frames,
// immediate mode and read-back in GfxDeviceGLES30Frames.cpp.
#pragma once

#include "runtime/gfx/gles/GfxDeviceGLESCommon.h"

#include <cstdint>
#include <vector>

class DataBufferGLES30;
class DataBufferManagerGLES30;
class DynamicGLES3VBO;
class FramebufferCacheGLES30;
struct FramebufferGLES30;

// One immediate-mode vertex as it is handed to GL (412 bytes).
struct ImmediateVertexGLES30
{
    float position[3];
    float normal[3];
    uint8_t color[4]; // red first
    float texCoords[32][3];
};
static_assert(sizeof(ImmediateVertexGLES30) == 412, "immediate vertices are drawn with a stride of 412");

class GfxDeviceGLES30 : public GfxDeviceGLESCommon
{
public:
    static constexpr int kImmediateQuads = 512;
    static constexpr int kImmediateQuadIndexBytes = kImmediateQuads * 6 * 2;
    // Batches of at least this many bytes are drawn from a pooled buffer.
    static constexpr int kImmediatePooledBytes = 2048;

    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void EnterNativePluginCall() override {}
    void BindTexture(int stage, int unit, int samplerUnit, int textureID, int dimension, float mipBias) override;
    void ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy, bool hasMipMaps,
                            int colorSpace) override;
    void RegisterConstantBuffer(int name, int size) override;

    // --- Vertex buffers, skinning (GfxDeviceGLES30Frames.cpp) ---
    VBO* MakeVBO() override;
    void ReleaseVBO(VBO* vbo) override;
    DynamicVBO& AccessDynamicVBO() override;
    GPUSkinningInfo* MakeGpuSkinningInfo() override;
    void ReleaseGpuSkinningInfo(GPUSkinningInfo* info) override;
    void RunGpuSkinning(GPUSkinningInfo* info, VBO* destination) override;
    void UpdateGpuSkinSource(GPUSkinningInfo* info, const VertexData& source) override;
    void UpdateGpuSkinBones(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* bones) override;

    // --- Render surfaces and targets ---
    RenderSurfaceBase* MakeColorSurface(int textureID, int width, int height, int samples, int depth, int colorFormat,
                                        int dimension, uint32_t createFlags) override;
    RenderSurfaceBase* MakeDepthSurface(int textureID, int width, int height, int samples, int colorFormat,
                                        int depthFormat, uint32_t createFlags) override;
    void ReleaseSurface(RenderSurfaceBase* surface) override;
    void BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel,
                           int cubeFace) override;
    void ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardSurfaceContents(RenderSurfaceBase* surface) override;
    void CopyDepthIntoSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    RenderSurfaceBase* ReadActiveColorSurface(int index) override;
    RenderSurfaceBase* ReadActiveDepthSurface() override;
    // The size of the colour surface that draws go to (0 without one).
    int ReadActiveTargetWidth() const override;
    int ReadActiveTargetHeight() const override;
    void ConfigureSurface(RenderSurfaceBase*, int, int) override {}
    bool ReadPixelsIntoTexture(const PixelBufferView& image, int sourceX, int sourceY, int width, int height,
                               int destX, int destY) override;
    void CopyTargetIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                     int height) override;

    // --- Texture upload ---
    void TransferTexture2D(int textureID, int dimension, const uint8_t* data, int dataSize, int width, int height,
                           int format, int mipCount, uint32_t uploadFlags, int usageA, int usageB,
                           int colorSpace) override;
    void TransferTexture2DRegion(int textureID, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                 int width, int height, int format, int colorSpace) override;
    void TransferTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize, int faceWidth,
                             int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void TransferTexture3D(int textureID, const uint8_t* data, int dataSize, int width, int height, int depth,
                           int format, int mipCount, uint32_t uploadFlags) override;
    void FreeDeviceTexture(int textureID) override;

    // --- Frames, threads, immediate mode, context ---
    bool CanRenderFrame() override { return true; }
    void OpenFrame() override;
    void CloseFrame() override;
    void PresentBackBuffer() override;
    bool IsDeviceUsable() override;
    bool RecoverInvalidState() override;
    void WaitForGpuIdle() override;
    void AcquireContextOnThread() override;
    void ReleaseContextOnThread() override;
    void NotifyWorkerThreadOwnership(bool) override {}
    void ImmModeEnd() override;
    bool CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32) override;
    void ResetAfterContextLoss() override;

    // The device's framebuffer cache, made on first use.
    FramebufferCacheGLES30& Framebuffers();
    FramebufferGLES30* ActiveFramebuffer() const { return m_ActiveFramebuffer; }
    DataBufferGLES30* ImmediateQuadIndexBuffer() const { return m_QuadIndexBuffer; }
    // The device's own buffer pool (DataBufferManagerGLES30::Instance while it is the newest device).
    DataBufferManagerGLES30& BufferPool() { return *m_BufferPool; }

protected:
    void ResetBackEndState() override;
    bool PrepareTargetForClear() override;
    bool TargetHasColor() const override;
    void SendViewport(int x, int y, int width, int height) override;
    void SendScissor(int x, int y, int width, int height) override;
    FixedFunctionProgramCache& FixedFunctionCache() override;
    ImmediateVertexView CurrentImmediateVertex() override;
    int ImmediateVertexCount() const override { return int(m_ImmediateVertices.size()); }
    void AppendImmediateVertex() override { m_ImmediateVertices.push_back(m_ImmediateCurrent); }
    void ClearImmediateVertices() override { m_ImmediateVertices.clear(); }

private:
    void MakeActive(FramebufferGLES30* framebuffer);
    // The default framebuffer record (or 0) bound and made active.
    void BindDefaultTarget();
    bool SourceIsMultisampled() const;
    void ReleaseImmediateState();

    FramebufferCacheGLES30* m_Framebuffers = nullptr;
    FramebufferGLES30* m_ActiveFramebuffer = nullptr;
    DynamicGLES3VBO* m_DynamicVBO = nullptr;
    std::vector<ImmediateVertexGLES30> m_ImmediateVertices;
    ImmediateVertexGLES30 m_ImmediateCurrent{};
    DataBufferGLES30* m_QuadIndexBuffer = nullptr;
    DataBufferManagerGLES30* m_BufferPool = nullptr;
};

// Attaches to the shell's OpenGL ES 3.0 context, fills the capability record
// and makes the device; null when the shell has no context.
GfxDevice* CreateGfxDeviceGLES30();
// Registers CreateGfxDeviceGLES30 for renderer kind 11 and fills the OpenGL ES
// 3.0 record of the display-surface slots.
void RegisterGfxDeviceGLES30();
