/*
 * Creates the OpenGL ES 3.0 surfaces that can be rendered to and caches GL framebuffers for
 * combinations of them. Each surface knows how to attach itself, and a framebuffer record calls on
 * that once, when the cache first meets its key. Binding a record then sets the draw buffers and
 * turns pending discards into one invalidate. Keys hold raw surface pointers, so entries naming a
 * surface have to be purged before its address can be reused. The default framebuffer and the
 * back-buffer dummies are process-wide, shared by whichever cache is passed in.
 */
#include "runtime/gfx/gles/RenderSurfaceGLES30.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/TextureUploadGLES20.h"
#include "runtime/gfx/gles/TextureUploadGLES30.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Points at a record owned by a cache. Deleting that record resets this to null, so it does not
// dangle.
FramebufferGLES30* gDefaultFramebuffer = nullptr;
// The dummies stand for the back buffer without any GL object behind them; their size is copied
// from the display's surfaces when the default framebuffer is set.
DummyRenderSurfaceGLES30* gBackBufferColorDummy = nullptr;
DummyRenderSurfaceGLES30* gBackBufferDepthDummy = nullptr;

bool HasStencil(uint32_t internalFormat)
{
    return internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8;
}

// The six face enums are consecutive, so face 3 gives the negative Y target. The clamp turns a
// face of -1 into face 0, positive X, instead of an invalid enum.
GLenum CubeFaceTarget(int face)
{
    return GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(face, 0, 5);
}

GLuint TextureName(int textureID)
{
    return GLuint(TextureIdMap::Find(textureID));
}

// Makes the texture id's GL texture when absent and binds it on unit 0
// through the device; unit 0 is made active first, as the uploads do.
void BindNewTexture(int textureID, int dimension)
{
    EnsureGLTextureGLES20(textureID);
    SelectActiveTextureUnit(0);
    RenderThreadGfxDevice().BindTexture(kShaderStageFragment, 0, 0, textureID, dimension,
                                        std::numeric_limits<float>::infinity());
}

// Works on whichever framebuffer is bound to GL_FRAMEBUFFER, so the caller binds first. Mip level
// 0 is the one attached.
void AttachTexture(GLenum attachment, GLenum target, int textureID)
{
    GL().glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, TextureName(textureID), 0);
}

void AttachTextureDepth(GLenum target, int textureID, uint32_t internalFormat)
{
    AttachTexture(GL_DEPTH_ATTACHMENT, target, textureID);
    // A packed depth-stencil texture has to be attached at both points; with the depth point alone
    // the framebuffer would have no stencil buffer.
    if (HasStencil(internalFormat))
        AttachTexture(GL_STENCIL_ATTACHMENT, target, textureID);
}

const char* FramebufferStatusName(GLenum status)
{
    static const char* const kNames[] = {"COMPLETE",      "INCOMPLETE_ATTACHMENT", "INCOMPLETE_MISSING_ATTACHMENT",
                                         "unknown error", "INCOMPLETE_DIMENSIONS", "unknown error",
                                         "unknown error", "unknown error",         "UNSUPPORTED"};
    // The table is indexed by distance from the COMPLETE enum. A status of 0, which GL returns on
    // an error, wraps to a huge unsigned value and fails the range test, so it reads as an unknown
    // error.
    const uint32_t index = uint32_t(status) - GL_FRAMEBUFFER_COMPLETE;
    return index < sizeof(kNames) / sizeof(kNames[0]) ? kNames[index] : "unknown error";
}

// Frees the record but leaves its map entry to the caller. A name of 0 means the window's
// framebuffer or a forgotten object, and neither is deleted in GL.
void DeleteFramebufferRecord(FramebufferGLES30* record)
{
    if (record->name != 0)
        GL().glDeleteFramebuffers(1, &record->name);
    if (record == gDefaultFramebuffer)
        gDefaultFramebuffer = nullptr;
    QORTA_DELETE(record, kMemGfxDevice);
}

RenderSurfaceBase* MakeDisplaySurface(RenderSurfaceBase* oldHandle, uint32_t textureName, uint32_t renderbufferName,
                                      int width, int height, uint32_t internalFormat, int samples, bool backBuffer,
                                      bool color)
{
    // Reusing the old handle's texture id lets users of that id reach the new GL texture once the
    // map is updated. The old surface is only read here, not freed.
    const int textureID = oldHandle ? oldHandle->textureID : CurrentGfxDeviceUnchecked().MakeTextureID();
    TextureIdMap::Update(textureID, intptr_t(textureName));
    RenderSurfaceGLES30* surface;
    // A texture name takes precedence over a renderbuffer name, and the texture surface records 1
    // sample whatever was passed. With both names 0, the renderbuffer surface generates its own
    // storage.
    if (textureName != 0)
        surface = QORTA_NEW(RenderTexture2DGLES30, kMemGfxDevice)(textureID, internalFormat, width, height, true);
    else
        surface = QORTA_NEW(RenderBufferGLES30, kMemGfxDevice)(internalFormat, width, height, samples,
                                                               renderbufferName);
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = backBuffer ? 1 : 0;
    return surface->Handle();
}

void DestroySurface(RenderSurfaceBase* handle)
{
    // The framebuffer cache is not touched here; PurgeSurface is what removes entries that still
    // name the surface.
    if (handle)
        QORTA_DELETE(RenderSurfaceGLES30::FromHandle(handle), kMemGfxDevice);
}

// Registration and default selection both build their keys here, so the same pair finds the same
// record. The count stays 1 even when the colour is null.
FramebufferKeyGLES30 DisplayKey(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferKeyGLES30 key;
    key.colorCount = 1;
    key.colors[0] = color ? RenderSurfaceGLES30::FromHandle(color) : nullptr;
    key.depth = depth ? RenderSurfaceGLES30::FromHandle(depth) : nullptr;
    return key;
}

void BindAsDrawTarget(GLuint name)
{
    // Draw buffers are state of the bound framebuffer, so the bind must come before glDrawBuffers.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, name);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    GL().glDrawBuffers(1, &drawBuffer);
}
} // namespace

RenderSurfaceGLES30::RenderSurfaceGLES30(RenderSurfaceKindGLES30 kind, uint32_t internalFormat, int width, int height,
                                         int samples)
    : RenderSurfaceBase(), kind(kind), internalFormat(internalFormat)
{
    this->width = width;
    this->height = height;
    this->samples = samples;
}

RenderTexture2DGLES30::RenderTexture2DGLES30(int textureID, uint32_t internalFormat, int width, int height,
                                             bool wrapOnly)
    : RenderSurfaceGLES30(kRenderSurfaceTexture2DGLES30, internalFormat, width, height, 1)
{
    this->textureID = textureID;
    // A wrapped texture already has its storage, so nothing is allocated. The destructor still
    // frees it through the device, just as it does a texture allocated here.
    if (wrapOnly)
        return;
    BindNewTexture(textureID, kTexDim2D);
    uint32_t format = 0, type = 0;
    PixelFormatForInternalFormatGLES30(internalFormat, format, type);
    // Null data reserves level 0 with undefined contents. The call acts on the bound texture,
    // which is why the bind comes first.
    GL().glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, type, nullptr);
}

RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    RenderThreadGfxDevice().FreeDeviceTexture(textureID);
}

void RenderTexture2DGLES30::AttachColor(int index, int)
{
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, textureID);
}

void RenderTexture2DGLES30::AttachDepth(int)
{
    AttachTextureDepth(GL_TEXTURE_2D, textureID, internalFormat);
}

RenderTextureCubeGLES30::RenderTextureCubeGLES30(int textureID, uint32_t internalFormat, int width, int height)
    : RenderSurfaceGLES30(kRenderSurfaceTextureCubeGLES30, internalFormat, width, height, 1)
{
    this->textureID = textureID;
    BindNewTexture(textureID, kTexDimCube);
    uint32_t format = 0, type = 0;
    PixelFormatForInternalFormatGLES30(internalFormat, format, type);
    // All six faces get the same size and format, without which the cube texture would not be
    // complete.
    for (int face = 0; face < 6; ++face)
        GL().glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(internalFormat), width, height, 0, format,
                          type, nullptr);
}

// The cube texture goes with its surface, as the 2D one does.
RenderTextureCubeGLES30::~RenderTextureCubeGLES30()
{
    RenderThreadGfxDevice().FreeDeviceTexture(textureID);
}

void RenderTextureCubeGLES30::AttachColor(int index, int face)
{
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, CubeFaceTarget(face), textureID);
}

void RenderTextureCubeGLES30::AttachDepth(int face)
{
    AttachTextureDepth(CubeFaceTarget(face), textureID, internalFormat);
}

RenderBufferGLES30::RenderBufferGLES30(uint32_t internalFormat, int width, int height, int samples,
                                       uint32_t existingName)
    : RenderSurfaceGLES30(kRenderSurfaceRenderBufferGLES30, internalFormat, width, height, samples)
{
    if (existingName != 0)
    {
        // An adopted renderbuffer keeps the storage it came with, but the destructor deletes its
        // name like a generated one.
        name = existingName;
        return;
    }
    GL().glGenRenderbuffers(1, &name);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, name);
    // Sample counts of 0 and 1 both mean plain storage; 4, for example, takes the multisample
    // path.
    if (samples < 2)
        GL().glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    else
        GL().glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    if (name != 0)
        GL().glDeleteRenderbuffers(1, &name);
}

void RenderBufferGLES30::AttachColor(int index, int)
{
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_RENDERBUFFER, name);
}

void RenderBufferGLES30::AttachDepth(int)
{
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, name);
    if (HasStencil(internalFormat))
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, name);
}

// GL has no cube renderbuffer, so six separate ones stand in, owned by this surface and picked by
// face when attaching.
RenderBufferCubeGLES30::RenderBufferCubeGLES30(uint32_t internalFormat, int width, int height, int samples)
    : RenderSurfaceGLES30(kRenderSurfaceRenderBufferCubeGLES30, internalFormat, width, height, samples)
{
    for (RenderBufferGLES30*& face : faces)
        face = QORTA_NEW(RenderBufferGLES30, kMemGfxDevice)(internalFormat, width, height, samples, 0);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (RenderBufferGLES30* face : faces)
        QORTA_DELETE(face, kMemGfxDevice);
}

void RenderBufferCubeGLES30::AttachColor(int index, int face)
{
    // The -1 is a filler, since a plain renderbuffer ignores its face argument. The clamp keeps
    // the array index valid when no face was chosen.
    faces[std::clamp(face, 0, 5)]->AttachColor(index, -1);
}

void RenderBufferCubeGLES30::AttachDepth(int face)
{
    faces[std::clamp(face, 0, 5)]->AttachDepth(-1);
}

// Used to find framebuffers that depend on a surface. A null argument also matches every key
// without a depth surface.
bool FramebufferKeyGLES30::References(const RenderSurfaceGLES30* surface) const
{
    for (int i = 0; i < colorCount && i < 4; ++i)
        if (colors[i] == surface)
            return true;
    return depth == surface;
}

// Gives the map a strict order in which surfaces compare by address, not by content. The same
// surfaces with faces 0 and 3 are different keys and get separate framebuffers.
bool FramebufferKeyLess::operator()(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b) const
{
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    if (a.depth != b.depth)
        return uintptr_t(a.depth) < uintptr_t(b.depth);
    if (a.face != b.face)
        return a.face < b.face;
    // The counts are equal by now, so one bound serves both keys, and slots beyond the count never
    // affect the result.
    for (int i = 0; i < a.colorCount && i < 4; ++i)
        if (a.colors[i] != b.colors[i])
            return uintptr_t(a.colors[i]) < uintptr_t(b.colors[i]);
    return false;
}

FramebufferGLES30::FramebufferGLES30(const FramebufferKeyGLES30& key, int64_t existingName) : key(key)
{
    // The current binding is saved so that building a framebuffer in the middle of rendering does
    // not change the caller's target.
    GLint previous = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // The marker for "generate one" is -1 because 0 is a real name, the window's framebuffer. The
    // 64-bit type leaves room for it beside every 32-bit name. An adopted framebuffer gets no
    // attachments and no completeness check.
    if (existingName != -1)
    {
        name = uint32_t(existingName);
        return;
    }
    GL().glGenFramebuffers(1, &name);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, name);
    // Null slots are gaps, and a dummy has no GL object to attach.
    for (int i = 0; i < key.colorCount && i < 4; ++i)
        if (key.colors[i] && key.colors[i]->kind != kRenderSurfaceDummyGLES30)
            key.colors[i]->AttachColor(i, key.face);
    if (key.depth)
        key.depth->AttachDepth(key.face);
    const GLenum status = GL().glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is only logged; the record is still returned and cached, so the
    // message appears once per record.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        LogStringFormat(kLogModeError, 0, "Framebuffer is not complete: %s", FramebufferStatusName(status));
    GL().glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

FramebufferCacheGLES30::~FramebufferCacheGLES30()
{
    // This issues GL deletes, so the context must still be alive unless ForgetAll has already
    // emptied the cache.
    Clear();
}

// The existing name counts only on a miss. If the key is already cached, its record comes back
// unchanged, whatever name is passed.
FramebufferGLES30* FramebufferCacheGLES30::GetFramebuffer(const FramebufferKeyGLES30& key, int64_t existingName)
{
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;
    FramebufferGLES30* record = QORTA_NEW(FramebufferGLES30, kMemGfxDevice)(key, existingName);
    m_Framebuffers.emplace(record->key, record);
    return record;
}

// Requests with equal format and size share one single-sampled buffer, so they overwrite each
// other's contents. Two requests for 256 by 256 get the same buffer; 256 by 128 gets another.
// Buffers stay until the cache is cleared.
RenderBufferGLES30* FramebufferCacheGLES30::GetSharedRenderBuffer(uint32_t internalFormat, int width, int height)
{
    const SharedKey key(internalFormat, width, height);
    auto found = m_SharedRenderBuffers.find(key);
    if (found != m_SharedRenderBuffers.end())
        return found->second;
    RenderBufferGLES30* buffer = QORTA_NEW(RenderBufferGLES30, kMemGfxDevice)(internalFormat, width, height, 1, 0);
    m_SharedRenderBuffers.emplace(key, buffer);
    return buffer;
}

FramebufferGLES30* FramebufferCacheGLES30::GetTemporaryFramebuffer(uint32_t colorFormat, uint32_t depthFormat,
                                                                   int width, int height)
{
    // A format of 0 leaves that attachment out. Because the shared buffers are stable, repeating a
    // call builds the same key and finds the framebuffer made the first time.
    FramebufferKeyGLES30 key;
    if (colorFormat != 0)
    {
        key.colorCount = 1;
        key.colors[0] = GetSharedRenderBuffer(colorFormat, width, height);
    }
    if (depthFormat != 0)
        key.depth = GetSharedRenderBuffer(depthFormat, width, height);
    return GetFramebuffer(key, -1);
}

void FramebufferCacheGLES30::PurgeSurface(const RenderSurfaceGLES30* surface)
{
    // Matches are gathered first because erasing inside the range loop would invalidate its
    // iterator.
    std::vector<FramebufferGLES30*> purged;
    for (const auto& entry : m_Framebuffers)
        if (entry.second->key.References(surface))
            purged.push_back(entry.second);
    for (FramebufferGLES30* record : purged)
    {
        // The erase must precede the delete, since it reads the key stored inside the record.
        m_Framebuffers.erase(record->key);
        DeleteFramebufferRecord(record);
    }
}

void FramebufferCacheGLES30::Clear()
{
    // Deletes the framebuffers, registered display ones included, and then the shared
    // renderbuffers they may refer to. Surfaces made elsewhere are not freed.
    for (auto& entry : m_Framebuffers)
        DeleteFramebufferRecord(entry.second);
    m_Framebuffers.clear();
    for (auto& entry : m_SharedRenderBuffers)
        QORTA_DELETE(entry.second, kMemGfxDevice);
    m_SharedRenderBuffers.clear();
}

// For a lost context, where the old names mean nothing and could match objects of a new one.
// Zeroing them first makes Clear free the records without any GL delete.
void FramebufferCacheGLES30::ForgetAll()
{
    for (auto& entry : m_Framebuffers)
        entry.second->name = 0;
    for (auto& entry : m_SharedRenderBuffers)
        entry.second->name = 0;
    Clear();
}

void BindFramebufferGLES30(FramebufferGLES30& framebuffer)
{
    const FramebufferKeyGLES30& key = framebuffer.key;
    // The window's framebuffer has its own enums for invalidation, GL_COLOR, GL_DEPTH and
    // GL_STENCIL, in place of attachment points.
    const bool window = framebuffer.name == 0;
    // Entry i of the list must name attachment i or none: the list runs to the
    // last present surface, with GL_NONE in the gaps.
    GLenum drawBuffers[4];
    int drawCount = 0;
    // Six entries cover the worst case: four colours, depth and stencil.
    GLenum invalidate[6];
    int invalidateCount = 0;
    for (int i = 0; i < key.colorCount && i < 4; ++i)
    {
        RenderSurfaceGLES30* surface = key.colors[i];
        drawBuffers[i] = surface ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (!surface)
            continue;
        // With colours in slots 0 and 2 of a count of 3, the list is attachment 0, none,
        // attachment 2 and the count ends at 3. With only slot 0 filled, it ends at 1.
        drawCount = i + 1;
        if (surface->flags & RenderSurfaceGLES30::kDiscardPending)
        {
            invalidate[invalidateCount++] = window ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
            // Clearing the flag makes the discard happen once; otherwise the next bind would throw
            // away what was drawn since.
            surface->flags &= ~RenderSurfaceGLES30::kDiscardPending;
        }
    }
    RenderSurfaceGLES30* depth = key.depth;
    if (depth && (depth->flags & RenderSurfaceGLES30::kDiscardPending) && depth->kind != kRenderSurfaceDummyGLES30)
    {
        invalidate[invalidateCount++] = window ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        // Stencil is listed whatever the depth format, as GL ignores a named attachment that the
        // framebuffer does not have.
        invalidate[invalidateCount++] = window ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        depth->flags &= ~RenderSurfaceGLES30::kDiscardPending;
    }
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    GL().glDrawBuffers(drawCount, drawBuffers);
    // Invalidation applies to the bound framebuffer, so it has to follow the bind above.
    if (invalidateCount > 0)
        GL().glInvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate);
}

void BindDefaultFramebufferGLES30()
{
    // Falls back to framebuffer 0 when no default is set or its record was deleted. Pending
    // discards are not handled on this path.
    BindAsDrawTarget(gDefaultFramebuffer ? gDefaultFramebuffer->name : 0);
}

FramebufferGLES30* GetDefaultFramebufferGLES30()
{
    return gDefaultFramebuffer;
}

// Made on first use, after which every call returns the same handle. Its size is 0 by 0 until a
// default framebuffer is set while it exists.
RenderSurfaceBase* CreateBackBufferColorDummyGLES30()
{
    if (!gBackBufferColorDummy)
    {
        gBackBufferColorDummy = QORTA_NEW(DummyRenderSurfaceGLES30, kMemGfxDevice)(0, 0);
        gBackBufferColorDummy->backBuffer = 1;
        gBackBufferColorDummy->colorSurface = 1;
    }
    return gBackBufferColorDummy->Handle();
}

RenderSurfaceBase* CreateBackBufferDepthDummyGLES30()
{
    if (!gBackBufferDepthDummy)
    {
        gBackBufferDepthDummy = QORTA_NEW(DummyRenderSurfaceGLES30, kMemGfxDevice)(0, 0);
        gBackBufferDepthDummy->backBuffer = 1;
    }
    return gBackBufferDepthDummy->Handle();
}

RenderSurfaceBase* CreateDisplayColorSurfaceGLES30(RenderSurfaceBase* oldHandle, uint32_t textureName,
                                                   uint32_t renderbufferName, int width, int height, bool color32,
                                                   int samples, bool backBuffer)
{
    return MakeDisplaySurface(oldHandle, textureName, renderbufferName, width, height,
                              RenderTextureInternalFormatGLES30(color32 ? 0 : 4), samples, backBuffer, true);
}

RenderSurfaceBase* CreateDisplayDepthSurfaceGLES30(RenderSurfaceBase* oldHandle, uint32_t textureName,
                                                   uint32_t renderbufferName, int width, int height, bool depth24,
                                                   int samples, bool backBuffer)
{
    return MakeDisplaySurface(oldHandle, textureName, renderbufferName, width, height,
                              DepthStencilInternalFormatGLES30(depth24 ? 2 : 1), samples, backBuffer, false);
}

void DestroyDisplayColorSurfaceGLES30(RenderSurfaceBase* handle)
{
    DestroySurface(handle);
}

void DestroyDisplayDepthSurfaceGLES30(RenderSurfaceBase* handle)
{
    DestroySurface(handle);
}

// Must run before the pair is made the default. If name 5 is registered here, the later lookup
// finds 5; without it, that lookup would generate a new framebuffer and attach the surfaces
// itself.
void RegisterDisplayFramebufferGLES30(FramebufferCacheGLES30& cache, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                      uint32_t framebufferName)
{
    cache.GetFramebuffer(DisplayKey(color, depth), int64_t(framebufferName));
}

void SetDefaultFramebufferGLES30(FramebufferCacheGLES30& cache, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    gDefaultFramebuffer = cache.GetFramebuffer(DisplayKey(color, depth), -1);
    // Code that holds a dummy sees the real back-buffer size only through this copy, so a display
    // resize has to come through here again. A missing dummy or surface is skipped.
    if (gBackBufferColorDummy && color)
    {
        gBackBufferColorDummy->width = color->width;
        gBackBufferColorDummy->height = color->height;
    }
    if (gBackBufferDepthDummy && depth)
    {
        gBackBufferDepthDummy->width = depth->width;
        gBackBufferDepthDummy->height = depth->height;
    }
}

void SetAndBindDefaultFramebufferGLES30(FramebufferCacheGLES30& cache, RenderSurfaceBase* color,
                                        RenderSurfaceBase* depth)
{
    SetDefaultFramebufferGLES30(cache, color, depth);
    // The lookup always yields a record, so the pointer is not null here. Discard flags on the
    // pair stay pending, as this bypasses BindFramebufferGLES30.
    BindAsDrawTarget(gDefaultFramebuffer->name);
}
