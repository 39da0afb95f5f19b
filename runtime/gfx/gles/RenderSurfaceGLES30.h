// Render surfaces of the OpenGL ES 3.0 back end and the framebuffer cache.
// A surface is a 2D or cube render texture, a renderbuffer, six renderbuffers
// standing for a cube, or a dummy that owns nothing; each attaches itself to
// the bound framebuffer. Surfaces own no framebuffers: the cache maps each
// combination of bound surfaces to one framebuffer, made and checked for
// completeness the first time the combination is bound and deleted when one
// of its surfaces is released. It also keeps shared single-sampled
// renderbuffers for temporary framebuffers.
#pragma once

#include "runtime/gfx/RenderSurfaceBase.h"

#include <cstdint>
#include <cstddef>
#include <map>
#include <tuple>

enum RenderSurfaceKindGLES30 : int32_t
{
    kRenderSurfaceTexture2DGLES30 = 0,
    kRenderSurfaceTextureCubeGLES30 = 1,
    kRenderSurfaceRenderBufferGLES30 = 2,
    kRenderSurfaceRenderBufferCubeGLES30 = 3,
    kRenderSurfaceDummyGLES30 = 4
};

// The handle the device passes around is the RenderSurfaceBase part.
class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    static constexpr uint32_t kDiscardPending = 1;

    RenderSurfaceGLES30(RenderSurfaceKindGLES30 kind, uint32_t internalFormat, int width, int height, int samples);
    virtual ~RenderSurfaceGLES30() = default;
    RenderSurfaceGLES30(const RenderSurfaceGLES30&) = delete;
    RenderSurfaceGLES30& operator=(const RenderSurfaceGLES30&) = delete;

    // Attach to the framebuffer bound to GL_FRAMEBUFFER, at level 0.
    virtual void AttachColor(int index, int face) = 0;
    virtual void AttachDepth(int face) = 0;

    RenderSurfaceBase* Handle() { return this; }
    static RenderSurfaceGLES30* FromHandle(RenderSurfaceBase* handle)
    {
        return static_cast<RenderSurfaceGLES30*>(handle);
    }

    RenderSurfaceKindGLES30 kind;
    uint32_t internalFormat;
    uint32_t flags = 0;
};

class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    // Unless wrapOnly, makes the texture id's GL texture and allocates level 0.
    RenderTexture2DGLES30(int textureID, uint32_t internalFormat, int width, int height, bool wrapOnly);
    ~RenderTexture2DGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;
};

class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(int textureID, uint32_t internalFormat, int width, int height);
    ~RenderTextureCubeGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // A non-zero existing name is wrapped without GL calls (and deleted with it).
    RenderBufferGLES30(uint32_t internalFormat, int width, int height, int samples, uint32_t existingName);
    ~RenderBufferGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

    uint32_t name = 0;
};

class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(uint32_t internalFormat, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

    RenderBufferGLES30* faces[6] = {};
};

class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height)
        : RenderSurfaceGLES30(kRenderSurfaceDummyGLES30, 0, width, height, 1)
    {
    }
    void AttachColor(int, int) override {}
    void AttachDepth(int) override {}
};

struct FramebufferKeyGLES30
{
    int32_t colorCount = 0;
    RenderSurfaceGLES30* colors[4] = {};
    RenderSurfaceGLES30* depth = nullptr;
    int32_t face = -1;

    void Reset() { *this = FramebufferKeyGLES30(); }
    // One of the first colorCount colour surfaces, or the depth surface.
    bool References(const RenderSurfaceGLES30* surface) const;
};

// Count, depth, face, then the colour surfaces below the count.
struct FramebufferKeyLess
{
    bool operator()(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b) const;
};

struct FramebufferGLES30
{
    // With an existing name (not -1) the record takes it and nothing else
    // happens; otherwise it makes the framebuffer, attaches the key's
    // surfaces, logs when incomplete, and binds back what was bound.
    FramebufferGLES30(const FramebufferKeyGLES30& key, int64_t existingName);
    RenderSurfaceGLES30* ColorSurface(int index) const { return key.colors[index]; }
    RenderSurfaceGLES30* DepthSurface() const { return key.depth; }

    uint32_t name = 0; // 0: the window-system framebuffer
    FramebufferKeyGLES30 key;
};

class GfxDeviceGLES30;

class FramebufferCacheGLES30
{
public:
    // The device's cache, made on first use; Current: that of the render-thread
    // device, null when it is not an OpenGL ES 3.0 device.
    static FramebufferCacheGLES30& ForDevice(GfxDeviceGLES30& device);
    static FramebufferCacheGLES30* Current();

    FramebufferCacheGLES30() = default;
    ~FramebufferCacheGLES30();
    FramebufferCacheGLES30(const FramebufferCacheGLES30&) = delete;
    FramebufferCacheGLES30& operator=(const FramebufferCacheGLES30&) = delete;

    // The record of an equal key (existingName then ignored), else a new one.
    FramebufferGLES30* GetFramebuffer(const FramebufferKeyGLES30& key, int64_t existingName = -1);
    RenderBufferGLES30* GetSharedRenderBuffer(uint32_t internalFormat, int width, int height);
    // Shared renderbuffers of the formats that are not 0, in one framebuffer.
    FramebufferGLES30* GetTemporaryFramebuffer(uint32_t colorFormat, uint32_t depthFormat, int width, int height);
    // Deletes every framebuffer that holds the surface, before it is destroyed.
    void PurgeSurface(const RenderSurfaceGLES30* surface);
    void Clear();
    // After the context was lost: empties both maps without GL deletions.
    void ForgetAll();

    size_t FramebufferCount() const { return m_Framebuffers.size(); }
    size_t SharedRenderBufferCount() const { return m_SharedRenderBuffers.size(); }

private:
    using SharedKey = std::tuple<uint32_t, int, int>;
    std::map<FramebufferKeyGLES30, FramebufferGLES30*, FramebufferKeyLess> m_Framebuffers;
    std::map<SharedKey, RenderBufferGLES30*> m_SharedRenderBuffers;
};

// Index of the first colour slot of the key that holds a surface, or -1.
int FirstColorAttachmentIndex(const FramebufferGLES30& framebuffer);

// Binds the record with its draw buffers, then invalidates what its surfaces
// marked discardable (clearing their marks).
void BindFramebufferGLES30(FramebufferGLES30& framebuffer);
void BindDefaultFramebufferGLES30();
FramebufferGLES30* GetDefaultFramebufferGLES30();

// The main display's surfaces, made around the shell's GL objects. The cache
// is the render-thread device's.
RenderSurfaceBase* CreateBackBufferColorDummyGLES30();
RenderSurfaceBase* CreateBackBufferDepthDummyGLES30();
RenderSurfaceBase* CreateDisplayColorSurfaceGLES30(RenderSurfaceBase* oldHandle, uint32_t textureName,
                                                   uint32_t renderbufferName, int width, int height, bool color32,
                                                   int samples, bool backBuffer);
RenderSurfaceBase* CreateDisplayDepthSurfaceGLES30(RenderSurfaceBase* oldHandle, uint32_t textureName,
                                                   uint32_t renderbufferName, int width, int height, bool depth24,
                                                   int samples, bool backBuffer);
void DestroyDisplayColorSurfaceGLES30(RenderSurfaceBase* handle);
void DestroyDisplayDepthSurfaceGLES30(RenderSurfaceBase* handle);
void RegisterDisplayFramebufferGLES30(FramebufferCacheGLES30& cache, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                      uint32_t framebufferName);
void SetDefaultFramebufferGLES30(FramebufferCacheGLES30& cache, RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetAndBindDefaultFramebufferGLES30(FramebufferCacheGLES30& cache, RenderSurfaceBase* color,
                                        RenderSurfaceBase* depth);
