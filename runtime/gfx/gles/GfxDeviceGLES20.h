// The OpenGL ES 2.0 device: the shared OpenGL ES body (GfxDeviceGLESCommon)
// with lazy target switching over the process-wide render-target records,
// extension-based texture upload and client-memory or GL vertex buffers.
// Creation and texture binding live in GfxDeviceGLES20.cpp; texture upload,
// render surfaces and vertex buffers/frames have their own files and member
// objects, declared in the marked blocks below.
#pragma once

#include "runtime/gfx/gles/GfxDeviceGLESCommon.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "runtime/gfx/gles/TextureUploadGLES20.h"
#include "runtime/gfx/gles/VBOStateGLES20.h"

class GfxDeviceGLES20 : public GfxDeviceGLESCommon
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void EnterNativePluginCall() override;
    void BindTexture(int stage, int unit, int samplerUnit, int textureID, int dimension, float mipBias) override;
    void ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy, bool hasMipMaps,
                            int colorSpace) override;

    // --- Vertex buffers, skinning (GfxDeviceGLES20Frames.cpp) ---
    VBO* MakeVBO() override;
    void ReleaseVBO(VBO* vbo) override;
    DynamicVBO& AccessDynamicVBO() override;
    GPUSkinningInfo* MakeGpuSkinningInfo() override { return nullptr; }
    void ReleaseGpuSkinningInfo(GPUSkinningInfo*) override {}
    void RunGpuSkinning(GPUSkinningInfo*, VBO*) override {}
    void UpdateGpuSkinSource(GPUSkinningInfo*, const VertexData&) override {}
    void UpdateGpuSkinBones(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    // --- Render surfaces and targets (RenderSurfaceGLES20Slots.cpp) ---
    RenderSurfaceBase* MakeColorSurface(int textureID, int width, int height, int samples, int depth, int colorFormat,
                                        int dimension, uint32_t createFlags) override;
    RenderSurfaceBase* MakeDepthSurface(int textureID, int width, int height, int samples, int colorFormat,
                                        int depthFormat, uint32_t createFlags) override;
    void ReleaseSurface(RenderSurfaceBase* surface) override;
    void BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel,
                           int cubeFace) override;
    void ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardSurfaceContents(RenderSurfaceBase* surface) override;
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
    int DefaultRenderTextureFormat() const override;
    int DefaultHDRRenderTextureFormat() const override;

    // --- Texture upload (TextureGLES20Slots.cpp) ---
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

    // --- Frames, threads, immediate mode, context (GfxDeviceGLES20Frames.cpp) ---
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

protected:
    void ResetBackEndState() override;
    bool PrepareTargetForClear() override;
    bool TargetHasColor() const override;
    bool TargetIsMultisampled() const override;
    void SendViewport(int x, int y, int width, int height) override;
    void SendScissor(int x, int y, int width, int height) override;
    void BeforeDrawPreparation() override;
    FixedFunctionProgramCache& FixedFunctionCache() override;
    ImmediateVertexView CurrentImmediateVertex() override;
    int ImmediateVertexCount() const override { return int(m_VertexBuffers.vertices.size()); }
    void AppendImmediateVertex() override { m_VertexBuffers.vertices.push_back(m_VertexBuffers.current); }
    void ClearImmediateVertices() override { m_VertexBuffers.vertices.clear(); }

public:
    // ---- BEGIN texture upload area (gles2tex): members only ----
    TexturesGLES20 m_Textures;
    // ---- END texture upload area ----

    // ---- BEGIN render surfaces area (gles2tex): members only ----
    RenderSurfacesGLES20 m_Surfaces;
    // ---- END render surfaces area ----

    // ---- BEGIN vertex buffers and frames area (gles2vbo): members only ----
    VertexBuffersGLES20 m_VertexBuffers;
    // ---- END vertex buffers and frames area ----
};

// Attaches to the shell's OpenGL ES 2.0 context, fills the capability record
// and makes the device; null when the shell has no context.
GfxDevice* CreateGfxDeviceGLES20();
// Registers CreateGfxDeviceGLES20 for renderer kind 8 (and the GLSL program factory).
void RegisterGfxDeviceGLES20();
