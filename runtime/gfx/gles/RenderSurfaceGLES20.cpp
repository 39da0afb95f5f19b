/*
 * Tracks which render surfaces are to be drawn into and turns each combination of them into a GL
 * framebuffer, built on first use and then found again in a map. A target change is recorded as
 * pending first; applying it binds the framebuffer, replays viewport and scissor, and carries out
 * requested clears. Discards run earlier, while the targets being left are still bound. One shared
 * state holds the pending and applied sets, the map and the records that stand for the screen. The
 * map is keyed by surface addresses, so a record's entries have to be removed before the record is
 * freed. Multisample resolves, pixel reads and the shell functions that hand over a ready-made
 * screen surface work on the same state.
 */
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/TextureUploadGLES20.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace
{
const int kDimension2D = 2;
const int kDimensionCube = 4;
// Flag bits of a surface, tested by mask. An automatic mip chain needs two of them, 0x2 and 0x80,
// so the test in ApplyPendingRenderTargets compares against 0x82.
const uint32_t kFlagMipMaps = 0x2;
const uint32_t kFlagSRGB = 0x4;
const uint32_t kFlagShadowCompare = 0x8;
const uint32_t kFlagAutoMipMaps = 0x80;
const GLenum kGLRedEXT = 0x1903;
const GLenum kGLRGEXT = 0x8227;

// Types of the entry points fetched from the extension table. Calls are made through these
// pointers, so each must match the prototype the extension declares.
typedef void (*DiscardFramebufferFn)(GLenum, GLsizei, const GLenum*);
typedef void (*RenderbufferStorageMultisampleFn)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*FramebufferTexture2DMultisampleFn)(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei);
typedef void (*ResolveMultisampleFn)();
typedef void (*DrawBuffersFn)(GLsizei, const GLenum*);

// The sets hold pointers to the records beside them, so the one instance must stay where it is; a
// copy would still point into the original.
struct SurfaceState
{
    RenderSurfaceGLES20 nullColor;
    RenderSurfaceGLES20 nullDepth;
    RenderSurfaceGLES20 backColor;
    RenderSurfaceGLES20 backDepth;
    RenderTargetSetGLES20 backSet;
    // The targets last asked for, against the targets last bound. They differ between
    // SetRenderTargets and the next apply, and the discard step depends on that gap.
    RenderTargetSetGLES20 pending;
    RenderTargetSetGLES20 applied;
    // True once the pending set has been bound. While false, viewport and scissor changes are
    // stored but not sent.
    bool appliedFlag = false;
    // Keys compare surface addresses, not contents. A record refilled in place keeps finding its
    // old framebuffer.
    std::map<RenderTargetSetGLES20, GLuint> cache;
    // Set once the screen's framebuffer is known, by reading it from GL or by a shell hand-over;
    // after that GL is not asked again.
    bool captured = false;
    GLint defaultFramebuffer = 0;
    int backBufferFormat = 0;
    int viewport[4] = {0, 0, -1, -1}; // a negative width: never set, left to GL
    int scissor[4] = {0, 0, -1, -1};
};

SurfaceState& State()
{
    static SurfaceState state;
    return state;
}

// One color target at mip 0. The face of -1 means none was chosen; FramebufferForTargets clamps it
// to 0 if the color surface is a cube.
RenderTargetSetGLES20 MakeSet(RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth)
{
    RenderTargetSetGLES20 set{};
    set.colors[0] = color;
    set.depth = depth;
    set.count = 1;
    set.mipLevel = 0;
    set.face = -1;
    return set;
}

// The glTexImage2D, glTexParameteri and glGenerateMipmap calls in this code act on the texture
// bound here, so this has to come before them.
void BindOnUnit0(int textureID, int dimension)
{
    RenderThreadGfxDevice().BindTexture(kShaderStageFragment, 0, -1, textureID, dimension,
                                        std::numeric_limits<float>::infinity());
}

GLenum TargetOfDimension(int dimension)
{
    return dimension == kDimensionCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Maps channel widths to a render texture format number: 5, 6, 5, 0 gives 4 and 5, 5, 5, 1 gives
// 6. Unlisted combinations, such as 8, 8, 8, 0, fall back to 0.
int FormatFromBits(int r, int g, int b, int a)
{
    if (r == 8 && g == 8 && b == 8 && a == 8)
        return 0;
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return 5;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return 6;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return 4;
    return 0;
}

// GL reports the bits of the framebuffer bound at the time of the call, so the answer depends on
// when it is made.
int FormatFromGLBits()
{
    GLint r = 0, g = 0, b = 0, a = 0;
    GL().glGetIntegerv(GL_RED_BITS, &r);
    GL().glGetIntegerv(GL_GREEN_BITS, &g);
    GL().glGetIntegerv(GL_BLUE_BITS, &b);
    GL().glGetIntegerv(GL_ALPHA_BITS, &a);
    return FormatFromBits(r, g, b, a);
}

GLint CurrentFramebuffer()
{
    GLint name = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return name;
}

// An ID alone is not enough: it must also map to a GL texture name. A surface that fails this test
// is attached through its renderbuffer.
bool HasGLTexture(const RenderSurfaceGLES20* surface)
{
    return surface->textureID != 0 && TextureIdMap::Find(surface->textureID) != 0;
}

void ApplyViewportAndScissor()
{
    const SurfaceState& s = State();
    if (s.viewport[2] >= 0)
        GL().glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    if (s.scissor[2] >= 0)
        GL().glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
}

// FramebufferForTargets leaves a newly built framebuffer bound but binds nothing when it finds one
// in the map, so the explicit bind is needed. Viewport and scissor follow because calls made while
// the set was pending were only stored.
void BindPendingFramebuffer()
{
    GL().glBindFramebuffer(GL_FRAMEBUFFER, RenderTargetsGLES20::FramebufferForTargets(State().pending));
    ApplyViewportAndScissor();
}

// A hint to the driver that the contents need not be kept. Does nothing without the extension,
// without its entry point or when neither part is asked for.
void DiscardAttachments(bool color, bool depth, GLenum target)
{
    if (!GetGfxCaps().hasDiscardFramebuffer || !gActiveGlesExtensionTable || (!color && !depth))
        return;
    DiscardFramebufferFn discard = gActiveGlesExtensionTable->Get<DiscardFramebufferFn>(kGlesDiscardFramebuffer);
    if (!discard)
        return;
    GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const RenderSurfaceGLES20* pendingColor = State().pending.colors[0];
    // Framebuffer 0 has no attachment points, and the extension names its buffers with separate
    // tokens. A screen that lives in a nonzero framebuffer keeps the attachment names, hence the
    // test of the actual binding.
    if (pendingColor && pendingColor->backBuffer && CurrentFramebuffer() == 0)
    {
        attachments[0] = GL_COLOR_EXT;
        attachments[1] = GL_DEPTH_EXT;
        attachments[2] = GL_STENCIL_EXT;
    }
    // Depth always takes stencil with it.
    if (color && depth)
        discard(target, 3, attachments);
    else if (color)
        discard(target, 1, attachments);
    else
        discard(target, 2, attachments + 1);
}

// Gives discarded targets defined contents on devices whose caps ask for it. Color contributes 1
// to the mask and depth 6, so both together give 7.
void ClearAfterDiscard(bool color, bool depth)
{
    if (!GetGfxCaps().clearOnDiscard)
        return;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    RenderThreadGfxDevice().ClearTargets((color ? 1u : 0u) | (depth ? 6u : 0u), black, 1.0f, 0);
}

enum DiscardStep
{
    kStepDiscard,
    kStepClear,
};

// Takes the requests of the applied set's first color surface and its depth surface. Each flag is
// reset as it is read, so a request is acted on once even if the device turns out not to support
// discarding.
void HandleDiscardAndClear(DiscardStep step)
{
    SurfaceState& s = State();
    RenderSurfaceGLES20* color = s.applied.colors[0];
    RenderSurfaceGLES20* depth = s.applied.depth;
    bool colorSet = false, depthSet = false;
    if (color)
    {
        // The step chooses which flag is consumed; the other stays set for its own step.
        uint8_t& flag = step == kStepClear ? color->clearRequested : color->discardRequested;
        colorSet = flag != 0;
        flag = 0;
    }
    if (depth)
    {
        uint8_t& flag = step == kStepClear ? depth->clearRequested : depth->discardRequested;
        depthSet = flag != 0;
        flag = 0;
    }
    if (!colorSet && !depthSet)
        return;
    if (step == kStepClear)
        ClearAfterDiscard(colorSet, depthSet);
    else
        DiscardAttachments(colorSet, depthSet, GL_FRAMEBUFFER);
}

// The count limits the search, so color slots past it do not tie a set to a surface.
bool SetUsesSurface(const RenderTargetSetGLES20& set, const RenderSurfaceGLES20* surface)
{
    if (set.depth == surface)
        return true;
    for (int i = 0; i < set.count && i < 4; ++i)
        if (set.colors[i] == surface)
            return true;
    return false;
}

// Frees the GL side of a surface and removes every reference the state holds to it. The caller
// deletes the record afterwards, so no set or map key may still contain its address when this
// returns.
void ReleaseSurfaceObjects(RenderSurfaceGLES20* surface)
{
    SurfaceState& s = State();
    if (surface->textureID != 0)
        RenderThreadGfxDevice().FreeDeviceTexture(surface->textureID);

    // The loop binds other framebuffers to empty them, so the current binding is remembered and
    // put back after each one.
    const GLint bound = CurrentFramebuffer();
    for (auto it = s.cache.begin(); it != s.cache.end();)
    {
        if (!SetUsesSurface(it->first, surface))
        {
            ++it;
            continue;
        }
        // The attachments are removed before the framebuffer is deleted, which needs it bound.
        GL().glBindFramebuffer(GL_FRAMEBUFFER, it->second);
        for (int i = 0; i < it->first.count; ++i)
            GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, bound);
        // If this is the framebuffer that was bound, GL falls back to binding 0. The branches
        // after the loop bind the pending set again when the surface was in use.
        GL().glDeleteFramebuffers(1, &it->second);
        it = s.cache.erase(it);
    }

    // A surface that is the current target cannot simply vanish: both sets return to the screen.
    if (SetUsesSurface(s.pending, surface))
    {
        LogString(kLogModeError, "RenderTexture warning: Destroying active render texture. Switching to main context.");
        s.pending = s.backSet;
        // The applied set must not keep the freed record either: the next
        // discard or clear step would read it.
        s.applied = s.backSet;
        // The bind happens on the next line rather than at the next apply, so the set already
        // counts as applied.
        s.appliedFlag = true;
        BindPendingFramebuffer();
    }
    else if (SetUsesSurface(s.applied, surface))
    {
        // The surface was already being left and the pending set does not use it. That set is
        // bound now, but appliedFlag is not touched, so an apply still due will run its clear
        // step.
        s.applied = s.backSet;
        BindPendingFramebuffer();
    }

    if (surface->renderbuffer != 0)
        GL().glDeleteRenderbuffers(1, &surface->renderbuffer);
}

// Starts a record or refills an existing one in place, keeping its address. Everything else is
// wiped, including discard and clear requests and the backBuffer mark, so callers set their extra
// fields afterwards.
RenderSurfaceGLES20* FillRecord(RenderSurfaceGLES20* surface, bool color, int textureID, uint32_t renderbuffer,
                                int width, int height, uint32_t flags, int format, int samples)
{
    if (!surface)
        surface = new RenderSurfaceGLES20;
    memset(surface, 0, sizeof(*surface));
    surface->colorSurface = color ? 1 : 0;
    surface->width = width;
    surface->height = height;
    surface->format = format;
    surface->flags = flags;
    // Limited to what the device offers, with a floor of 1 for the limit: 8 requested with a
    // maximum of 4 gives 4, and a reported maximum of 0 gives 1.
    surface->samples = std::min(samples, std::max(GetGfxCaps().maxSamples, 1));
    surface->textureID = textureID;
    surface->renderbuffer = renderbuffer;
    // Comes before the callers specify the texture or ask HasGLTexture about it. A surface that
    // brings a renderbuffer skips it.
    if (textureID != 0 && renderbuffer == 0)
        EnsureGLTextureGLES20(textureID);
    return surface;
}

// Works on the renderbuffer bound by the caller. When multisampled storage is unavailable the
// buffer is allocated with a single sample, while the record's sample count stays as it was.
void RenderbufferStorage(int samples, GLenum format, int width, int height)
{
    if (samples > 1 && GetGfxCaps().hasMultisampling && gActiveGlesExtensionTable)
        if (auto storage = gActiveGlesExtensionTable->Get<RenderbufferStorageMultisampleFn>(
                kGlesRenderbufferStorageMultisample))
        {
            storage(GL_RENDERBUFFER, samples, format, width, height);
            return;
        }
    GL().glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

// Resolves the framebuffer bound at the time of the call, whatever surface the caller has in mind.
// Returns without doing anything if the Apple multisample extension or its entry point is absent.
void ResolveIntoSurface(RenderSurfaceGLES20* destination)
{
    SurfaceState& s = State();
    if (!GetGfxCaps().hasAppleMultisample || !gActiveGlesExtensionTable)
        return;
    auto resolve = gActiveGlesExtensionTable->Get<ResolveMultisampleFn>(kGlesResolveMultisampleFramebufferAPPLE);
    if (!resolve)
        return;
    // A requested depth discard is done now, while the multisampled framebuffer is still bound,
    // and its flag is cleared so that the next target change does not repeat it.
    if (s.applied.depth && s.applied.depth->discardRequested)
    {
        DiscardAttachments(false, true, GL_FRAMEBUFFER);
        s.applied.depth->discardRequested = 0;
    }
    // Read before FramebufferForTargets, which may bind a new framebuffer and so lose the source
    // of the resolve.
    const GLint read = CurrentFramebuffer();
    const RenderTargetSetGLES20 set = MakeSet(destination ? destination : &s.nullColor, &s.nullDepth);
    GL().glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, RenderTargetsGLES20::FramebufferForTargets(set));
    GL().glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, read);
    resolve();
    // Once resolved, the multisampled color is no longer needed. The read target is named because
    // the draw side now holds the destination.
    DiscardAttachments(true, false, GL_READ_FRAMEBUFFER_APPLE);
    if (s.applied.colors[0])
        s.applied.colors[0]->discardRequested = 0;
}

// A single-sample copy of a multisampled pending target, bound for reading;
// null when the target is not multisampled or cannot be resolved.
RenderSurfaceGLES20* ResolvePendingToTemporary()
{
    SurfaceState& s = State();
    RenderSurfaceGLES20* source = s.pending.colors[0];
    if (!source || source->samples <= 1 || !GetGfxCaps().hasAppleMultisample)
        return nullptr;
    const int textureID = RenderThreadGfxDevice().MakeTextureID();
    // No flags and a sample count of 1, at the source's size and format, so the copy can be read
    // where a multisampled framebuffer cannot.
    RenderSurfaceGLES20* temporary = RenderTargetsGLES20::MakeColorSurface(
        nullptr, textureID, 0, source->width, source->height, kDimension2D, 0, source->format, 1);
    if (!temporary)
        return nullptr;
    ResolveIntoSurface(temporary);
    // The resolve left different framebuffers bound for reading and drawing; this binds the copy
    // for both.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, RenderTargetsGLES20::FramebufferForTargets(MakeSet(temporary, &s.nullDepth)));
    return temporary;
}

// Accepts null, so callers need not remember whether a resolve took place. The local base pointer
// exists because DestroySurface takes a reference to one and nulls it.
void ReleaseTemporary(RenderSurfaceGLES20* temporary)
{
    if (!temporary)
        return;
    RenderSurfaceBase* base = temporary;
    RenderTargetsGLES20::DestroySurface(base);
}
} // namespace

// Orders by every field, the same ones operator== compares. A field left out here would make sets
// that differ only in it share one framebuffer in the map.
bool RenderTargetSetGLES20::operator<(const RenderTargetSetGLES20& o) const
{
    return std::tie(colors[0], colors[1], colors[2], colors[3], depth, count, mipLevel, face) <
           std::tie(o.colors[0], o.colors[1], o.colors[2], o.colors[3], o.depth, o.count, o.mipLevel, o.face);
}

bool RenderTargetSetGLES20::operator==(const RenderTargetSetGLES20& o) const
{
    return std::tie(colors[0], colors[1], colors[2], colors[3], depth, count, mipLevel, face) ==
           std::tie(o.colors[0], o.colors[1], o.colors[2], o.colors[3], o.depth, o.count, o.mipLevel, o.face);
}

namespace RenderTargetsGLES20
{
// Resets the state to the screen as target. The map is emptied without deleting framebuffers, and
// the screen is entered as 0 until CaptureBackBufferInfo reads the real name.
void Initialize(GfxDevice& device)
{
    SurfaceState& s = State();
    memset(&s.nullColor, 0, sizeof(s.nullColor));
    s.nullColor.samples = 1;
    s.nullColor.colorSurface = 1;
    // The mark keeps DestroySurface away from these records, which are members of the state and
    // were not allocated with new.
    s.nullColor.backBuffer = 1;
    memset(&s.nullDepth, 0, sizeof(s.nullDepth));
    s.nullDepth.samples = 1;
    s.nullDepth.backBuffer = 1;
    s.backColor = s.nullColor;
    s.backDepth = s.nullDepth;
    // Points at the state's own records. Their contents may be replaced later, but the addresses,
    // and with them this key, stay the same.
    s.backSet = MakeSet(&s.backColor, &s.backDepth);
    s.pending = s.applied = s.backSet;
    s.appliedFlag = false;
    s.cache.clear();
    s.cache[s.backSet] = 0;
    s.captured = false;
    s.defaultFramebuffer = 0;
    s.backBufferFormat = 0;
    device.AssignBackBufferColor(&s.backColor);
    device.AssignBackBufferDepth(&s.backDepth);
}

bool IsDepthRenderTextureFormat(int format)
{
    return format == 1 || format == 3;
}

// An unsupported format or missing render texture support returns null before the record is
// touched or allocated. With a texture ID the storage is a texture; with ID 0 and a dimension
// other than cube it is a renderbuffer.
RenderSurfaceGLES20* MakeColorSurface(RenderSurfaceGLES20* surface, int textureID, uint32_t renderbuffer, int width,
                                      int height, int dimension, uint32_t flags, int format, int samples)
{
    const GfxCaps& caps = GetGfxCaps();
    if (!caps.hasRenderTextures || format < 0 || format >= kGfxCapsRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format])
        return nullptr;
    surface = FillRecord(surface, true, textureID, renderbuffer, width, height, flags, format, samples);
    surface->dimensionOrStencil = dimension;
    // Depth formats get no color storage. FramebufferForTargets attaches no texture for such a
    // surface either.
    if (IsDepthRenderTextureFormat(format))
        return surface;

    GLenum glFormat = 0, type = 0;
    // The sRGB flag matters for format 0 alone; format 4 with the flag is still created as plain
    // GL_RGB.
    if ((flags & kFlagSRGB) && format == 0)
    {
        glFormat = GL_SRGB_ALPHA_EXT;
        type = GL_UNSIGNED_BYTE;
    }
    else
    {
        // Format and type are chosen separately. Format 13 gives two channels of half floats, and
        // format 5 gives GL_RGBA packed as 4-4-4-4.
        switch (format)
        {
        case 0: case 2: case 5: case 6: case 11: glFormat = GL_RGBA; break;
        case 4: glFormat = GL_RGB; break;
        case 12: case 13: glFormat = kGLRGEXT; break;
        case 14: case 15: case 16: glFormat = kGLRedEXT; break;
        default: break;
        }
        switch (format)
        {
        case 0: case 16: type = GL_UNSIGNED_BYTE; break;
        // The half-float token comes from the caps because OES_texture_half_float and core GL use
        // different values for it.
        case 2: case 13: case 15: type = caps.halfFloatType; break;
        case 4: type = GL_UNSIGNED_SHORT_5_6_5; break;
        case 5: type = GL_UNSIGNED_SHORT_4_4_4_4; break;
        case 6: type = GL_UNSIGNED_SHORT_5_5_5_1; break;
        case 11: case 12: case 14: type = GL_FLOAT; break;
        default: break;
        }
    }

    BindOnUnit0(textureID, dimension);
    if (dimension == kDimensionCube)
    {
        // The six face targets have consecutive values. Each face needs storage of the same size,
        // or the cube map is incomplete.
        for (int face = 0; face < 6; ++face)
            GL().glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, glFormat, width, height, 0, glFormat, type,
                              nullptr);
    }
    else if (textureID == 0)
    {
        const GLenum storage = format == 0 ? GL_RGBA8_OES : format == 4 ? GL_RGB565 : 0;
        GL().glGenRenderbuffers(1, &surface->renderbuffer);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
        RenderbufferStorage(surface->samples, storage, width, height);
        return surface;
    }
    else
    {
        const GLenum target = TargetOfDimension(dimension);
        // The default minification filter expects mip levels, and without them the texture would
        // be incomplete. Clamping is needed as well, since OpenGL ES 2.0 restricts textures whose
        // sides are not powers of two to it.
        GL().glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GL().glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GL().glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL().glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GL().glTexImage2D(target, 0, glFormat, width, height, 0, glFormat, type, nullptr);
    }
    // Allocates the lower levels from the start. They are filled with real contents when rendering
    // leaves the texture, if the automatic flag is set too.
    if (flags & kFlagMipMaps)
        GL().glGenerateMipmap(TargetOfDimension(dimension));
    return surface;
}

// The storage is a texture if the ID maps to one, otherwise a renderbuffer.
RenderSurfaceGLES20* MakeDepthSurface(RenderSurfaceGLES20* surface, int textureID, uint32_t renderbuffer, int width,
                                      int height, uint32_t flags, int depthFormat, int samples)
{
    const GfxCaps& caps = GetGfxCaps();
    if (!caps.hasRenderTextures)
        return nullptr;
    surface = FillRecord(surface, false, textureID, renderbuffer, width, height, flags, depthFormat, samples);

    GLenum storage = 0, texFormat = GL_DEPTH_COMPONENT, texType = GL_UNSIGNED_SHORT;
    // Format 2 takes the best the device has: packed 24-bit depth with stencil, then 24-bit depth
    // alone, then 16 bits. The record keeps format 2 in all three cases; stencil is marked in the
    // first one only.
    if (depthFormat == 2 && caps.hasStencil)
    {
        surface->dimensionOrStencil = 1;
        storage = GL_DEPTH24_STENCIL8_OES;
        texFormat = GL_DEPTH_STENCIL_OES;
        texType = GL_UNSIGNED_INT_24_8_OES;
    }
    else if (depthFormat == 2 && caps.hasDepth24)
    {
        storage = GL_DEPTH_COMPONENT24_OES;
        texType = GL_UNSIGNED_INT;
    }
    else
        storage = caps.hasNonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;

    if (HasGLTexture(surface))
    {
        BindOnUnit0(textureID, kDimension2D);
        GL().glTexImage2D(GL_TEXTURE_2D, 0, texFormat, width, height, 0, texFormat, texType, nullptr);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes sampling return the result of a comparison with the reference depth instead of the
        // stored depth.
        if (flags & kFlagShadowCompare)
        {
            GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        BindOnUnit0(0, kDimension2D);
        return surface;
    }
    // Format 0 asks for no depth buffer, so no storage is allocated.
    if (depthFormat == 0)
        return surface;
    GL().glGenRenderbuffers(1, &surface->renderbuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    RenderbufferStorage(surface->samples, storage, width, height);
    return surface;
}

// Ignores null and records marked as back buffer, and leaves the caller's pointer unchanged for
// the latter. Otherwise the GL objects and map entries go first, then the record, then the
// caller's pointer.
void DestroySurface(RenderSurfaceBase*& surface)
{
    if (!surface || surface->backBuffer)
        return;
    RenderSurfaceGLES20* record = static_cast<RenderSurfaceGLES20*>(surface);
    ReleaseSurfaceObjects(record);
    delete record;
    surface = nullptr;
}

// Answers whether the targets changed. Asking for the pending set again costs nothing and returns
// false, and neither a discard nor a clear is triggered.
bool SetRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel, int face)
{
    SurfaceState& s = State();
    // Unused slots must be null, because comparison and map lookup look at all four whatever the
    // count is.
    RenderTargetSetGLES20 set{};
    count = std::clamp(count, 0, 4);
    for (int i = 0; i < count; ++i)
        set.colors[i] = static_cast<RenderSurfaceGLES20*>(colors[i]);
    set.depth = static_cast<RenderSurfaceGLES20*>(depth);
    set.count = count;
    set.mipLevel = mipLevel;
    set.face = face;
    if (set == s.pending)
        return false;
    ++RenderThreadGfxDevice().GetFrameStats().m_Counters.renderTargetChanges;
    // Has to run before the first switch away from the screen, while the system's framebuffer is
    // still the one bound.
    CaptureBackBufferInfo();
    // Works on the applied set, so it must precede the bind of the new one: a discard affects the
    // framebuffer bound at that moment.
    HandleDiscardAndClear(kStepDiscard);
    s.pending = set;
    s.appliedFlag = false;
    // Other devices bind when something calls ApplyPendingRenderTargets, so several changes in a
    // row cost one bind.
    if (GetGfxCaps().bindTargetsAtOnce)
        ApplyPendingRenderTargets();
    return true;
}

void ApplyPendingRenderTargets()
{
    SurfaceState& s = State();
    if (s.appliedFlag)
        return;
    // Set before the work, so a nested call made during the clear would return here instead of
    // starting over.
    s.appliedFlag = true;
    // Kept before the applied set is overwritten; the mip maps below belong to the surface being
    // left.
    RenderSurfaceGLES20* previous = s.applied.colors[0];
    s.applied = s.pending;
    CaptureBackBufferInfo();
    BindPendingFramebuffer();
    // After the bind, so that the clear reaches the new targets. The applied set equals the
    // pending one by now.
    HandleDiscardAndClear(kStepClear);
    if (s.pending.depth)
        s.pending.depth->clearRequested = 0;
    if (s.pending.colors[0])
        s.pending.colors[0]->clearRequested = 0;
    // Automatic mip maps are built when rendering leaves the texture.
    if (previous && previous != s.applied.colors[0] &&
        (previous->flags & (kFlagMipMaps | kFlagAutoMipMaps)) == (kFlagMipMaps | kFlagAutoMipMaps))
    {
        const int dimension = previous->dimensionOrStencil;
        BindOnUnit0(previous->textureID, dimension);
        GL().glGenerateMipmap(TargetOfDimension(dimension));
    }
}

// A hit returns the stored name and binds nothing. A miss builds the framebuffer and leaves it
// bound, so callers that need the earlier binding save it first.
uint32_t FramebufferForTargets(const RenderTargetSetGLES20& set)
{
    SurfaceState& s = State();
    if (auto it = s.cache.find(set); it != s.cache.end())
        return it->second;
    const GfxCaps& caps = GetGfxCaps();
    GLuint framebuffer = 0;
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    GLenum drawBuffers[4] = {};
    for (int i = 0; i < set.count && i < 4; ++i)
    {
        const RenderSurfaceGLES20* color = set.colors[i] ? set.colors[i] : &s.nullColor;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        drawBuffers[i] = attachment;
        // Surfaces without a color texture land here, including depth formats. With renderbuffer 0
        // nothing is attached, and the draw buffer is set to 0 (none) so the shader output for
        // that slot is dropped.
        if (!HasGLTexture(color) || IsDepthRenderTextureFormat(color->format))
        {
            GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->renderbuffer);
            if (color->renderbuffer == 0)
                drawBuffers[i] = 0;
            continue;
        }
        const GLuint texture = GLuint(TextureIdMap::Find(color->textureID));
        if (color->dimensionOrStencil == kDimensionCube)
        {
            // A face of -1, as MakeSet leaves it, becomes face 0.
            const int face = std::clamp(set.face, 0, 5);
            GL().glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, texture,
                                        set.mipLevel);
            continue;
        }
        if (color->samples > 1 && caps.hasRenderToTextureMultisample && gActiveGlesExtensionTable)
            if (auto attach = gActiveGlesExtensionTable->Get<FramebufferTexture2DMultisampleFn>(
                    kGlesFramebufferTexture2DMultisample))
            {
                // The driver keeps the extra samples itself and resolves into the texture, so no
                // separate multisampled buffer is attached.
                attach(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, set.mipLevel, color->samples);
                continue;
            }
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, set.mipLevel);
    }
    if (caps.hasDrawBuffers && gActiveGlesExtensionTable)
        if (auto draw = gActiveGlesExtensionTable->Get<DrawBuffersFn>(kGlesDrawBuffers))
            draw(set.count, drawBuffers);

    const RenderSurfaceGLES20* depth = set.depth ? set.depth : &s.nullDepth;
    // On a depth record dimensionOrStencil says whether the buffer has stencil; on a color record
    // the same field is the texture dimension.
    const bool stencil = depth->dimensionOrStencil != 0 && caps.hasStencil;
    if (HasGLTexture(depth))
    {
        const GLuint texture = GLuint(TextureIdMap::Find(depth->textureID));
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // A packed depth and stencil texture is attached at both points. Otherwise 0 is attached,
        // which leaves the framebuffer without stencil.
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                    caps.hasDepthStencilTextures && stencil ? texture : 0, 0);
    }
    else
    {
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       stencil ? depth->renderbuffer : 0);
    }
    // An incomplete framebuffer is kept and used all the same.
    GL().glCheckFramebufferStatus(GL_FRAMEBUFFER);
    s.cache[set] = framebuffer;
    return framebuffer;
}

// Reads the screen's framebuffer from GL, once. Whatever is bound at the first call is taken for
// the screen, so nothing else may have been bound before it.
bool CaptureBackBufferInfo()
{
    SurfaceState& s = State();
    if (s.captured)
        return true;
    s.defaultFramebuffer = CurrentFramebuffer();
    s.backBufferFormat = FormatFromGLBits();
    // Replaces the provisional 0 entered by Initialize; on some platforms the screen is a nonzero
    // framebuffer.
    s.cache[s.backSet] = GLuint(s.defaultFramebuffer);
    GLint depthBits = 0;
    GL().glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // No depth bits give format 0, 16 bits give 1 and other depths, such as 24, give 2.
    RenderThreadGfxDevice().SetBackBufferDepthFormat(depthBits == 0 ? 0 : depthBits == 16 ? 1 : 2);
    s.captured = true;
    return true;
}

// Stored in every case, sent at once only if the pending set is already bound. Otherwise it would
// change the viewport of the targets being left; BindPendingFramebuffer sends it later.
void SetSurfaceViewport(int x, int y, int width, int height)
{
    SurfaceState& s = State();
    s.viewport[0] = x, s.viewport[1] = y, s.viewport[2] = width, s.viewport[3] = height;
    if (s.appliedFlag)
        GL().glViewport(x, y, width, height);
}

void SetSurfaceScissor(int x, int y, int width, int height)
{
    SurfaceState& s = State();
    s.scissor[0] = x, s.scissor[1] = y, s.scissor[2] = width, s.scissor[3] = height;
    if (s.appliedFlag)
        GL().glScissor(x, y, width, height);
}

RenderSurfaceGLES20* PendingColorSurface()
{
    return State().pending.colors[0];
}

RenderSurfaceGLES20* PendingDepthSurface()
{
    return State().pending.depth;
}

// False only for a pending surface with a depth format. No color surface and the screen both count
// as color.
bool PendingColorTargetIsColor()
{
    const RenderSurfaceGLES20* color = State().pending.colors[0];
    return !color || color->backBuffer || !IsDepthRenderTextureFormat(color->format);
}

bool PendingTargetIsMultisampled()
{
    const RenderSurfaceGLES20* color = State().pending.colors[0];
    return color && color->samples > 1;
}

// Answers the format of the pending color target, which need not be the screen. GL's channel bits
// are consulted when the set has no first color surface.
int BackBufferRenderTextureFormat()
{
    if (const RenderSurfaceGLES20* color = State().pending.colors[0])
        return color->format;
    return FormatFromGLBits();
}

// Null stands for the screen here. Its format comes from the state, as found at capture or at the
// shell's hand-over.
int SurfaceRenderTextureFormat(const RenderSurfaceBase* surface)
{
    if (!surface || surface->backBuffer)
        return State().backBufferFormat;
    return static_cast<const RenderSurfaceGLES20*>(surface)->format;
}

// The range is tested before the caps array is indexed. An unsupported format is replaced by 0.
int DefaultRenderTextureFormat()
{
    const int format = BackBufferRenderTextureFormat();
    const bool supported = format >= 0 && format < kGfxCapsRenderTextureFormatCount &&
                           GetGfxCaps().supportsRenderTextureFormat[format];
    return supported ? format : 0;
}

int DefaultHDRRenderTextureFormat()
{
    return GetGfxCaps().supportsRenderTextureFormat[2] ? 2 : DefaultRenderTextureFormat();
}

// Makes the screen the pending target without a discard step. The clear itself waits for the next
// apply, and passing false withdraws an earlier request.
void MarkBackBufferForClear(bool clear)
{
    SurfaceState& s = State();
    s.backColor.clearRequested = clear ? 1 : 0;
    s.backDepth.clearRequested = clear ? 1 : 0;
    s.pending = s.backSet;
    s.appliedFlag = false;
}

// Acts at once instead of setting a request, and only while the screen's depth is the one bound.
void DiscardBackBufferDepth()
{
    SurfaceState& s = State();
    if (s.applied.depth == &s.backDepth)
        DiscardAttachments(false, true, GL_FRAMEBUFFER);
}

// Empties the map without deleting framebuffers in GL and enters the screen again. The next apply
// then binds anew, even if the targets have not changed.
void ClearFramebufferCache()
{
    SurfaceState& s = State();
    s.cache.clear();
    s.cache[s.backSet] = GLuint(s.defaultFramebuffer);
    s.appliedFlag = false;
}

// Records the requests; nothing is sent to GL here. A discard is noted only for a surface that is
// currently the pending target, and is carried out when the targets change. A clear is noted for
// any surface and waits until it is next applied.
void DiscardSurfaceContents(RenderSurfaceBase* surface)
{
    if (!surface)
        return;
    SurfaceState& s = State();
    RenderSurfaceGLES20* record = static_cast<RenderSurfaceGLES20*>(surface);
    const RenderSurfaceGLES20* pending = record->colorSurface ? s.pending.colors[0] : s.pending.depth;
    const GfxCaps& caps = GetGfxCaps();
    record->discardRequested = caps.hasDiscardFramebuffer && record == pending ? 1 : 0;
    record->clearRequested = caps.clearOnDiscard;
}

// The source is checked but not bound: the resolve reads the framebuffer bound now, so the source
// has to be the current target.
void ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    const bool bothColor = source && destination && source->colorSurface && destination->colorSurface;
    if (bothColor && static_cast<RenderSurfaceGLES20*>(source)->renderbuffer != 0 &&
        HasGLTexture(static_cast<RenderSurfaceGLES20*>(destination)))
    {
        ResolveIntoSurface(static_cast<RenderSurfaceGLES20*>(destination));
        return;
    }
    LogString(kLogModeWarning,
              bothColor ? "RenderTexture: Resolving NULL buffers." : "RenderTexture: Resolving non-color surfaces.");
}

// Copies a rectangle of the bound target to the origin of the texture's mip level 0. The screen is
// refused as a destination.
void CopyTargetIntoRenderTexture(RenderSurfaceBase* destination, int x, int y, int width, int height)
{
    if (!destination || destination->backBuffer)
        return;
    SurfaceState& s = State();
    RenderSurfaceGLES20* target = static_cast<RenderSurfaceGLES20*>(destination);
    const GLint bound = CurrentFramebuffer();
    RenderSurfaceGLES20* temporary = nullptr;
    const RenderSurfaceGLES20* source = s.pending.colors[0];
    if (source && source->samples > 1 && GetGfxCaps().hasAppleMultisample)
    {
        // A rectangle covering the whole source can be resolved straight into the destination. For
        // a 512 by 512 source, a 256 by 256 rectangle goes through a temporary instead, because
        // the resolve has no rectangle.
        if (x == 0 && y == 0 && width == source->width && height == source->height)
        {
            ResolveIntoSurface(target);
            // The resolve left the destination bound for drawing.
            GL().glBindFramebuffer(GL_FRAMEBUFFER, bound);
            return;
        }
        temporary = ResolvePendingToTemporary();
    }
    BindOnUnit0(target->textureID, kDimension2D);
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GL().glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    // Rebound before the temporary is released, since releasing it deletes the framebuffer that
    // was bound for the copy.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, bound);
    ReleaseTemporary(temporary);
}

// Answers whether the image's format and memory allow reading at all. A rectangle cut down to
// nothing still returns true.
bool ReadPixelsIntoImage(const PixelBufferView& image, int x, int y, int width, int height, int destX, int destY)
{
    // A target change may still be waiting; without this the pixels would come from the previous
    // targets.
    ApplyPendingRenderTargets();
    const GLint bound = CurrentFramebuffer();
    RenderSurfaceGLES20* temporary = ResolvePendingToTemporary();
    // Rows are written without padding. At GL's default alignment of 4, a row of 5 RGB24 pixels
    // would take 16 bytes instead of 15.
    GL().glPixelStorei(GL_PACK_ALIGNMENT, 1);

    int bytesPerPixel = 0;
    switch (image.format)
    {
    case kTexFormatAlpha8: bytesPerPixel = 1; break;
    case kTexFormatRGB24: bytesPerPixel = 3; break;
    case kTexFormatRGBA32:
    case kTexFormatARGB32: bytesPerPixel = 4; break;
    case kTexFormatRGB565: bytesPerPixel = 2; break;
    default: break;
    }
    const bool written = bytesPerPixel != 0 && image.data != nullptr;
    // The rectangle is cut to the image: GL writes whole rows of width pixels
    // and knows nothing of where the image ends.
    if (destX < 0 || destY < 0)
        width = height = 0;
    // An image 100 pixels wide with destX 90 and width 20 leaves 10. If destX lies past the edge
    // the result is negative, and the test below skips the read.
    width = std::min(width, image.width - destX);
    height = std::min(height, image.height - destY);
    if (written && width > 0 && height > 0)
    {
        // With 400 bytes per row and 4 per pixel, destX 3 and destY 2 start at byte 812.
        uint8_t* destination = image.data + size_t(destY) * image.rowBytes + size_t(destX) * bytesPerPixel;
        const TextureUploadFormatGLES20& row = UploadFormatRowGLES20(image.format);
        GLint readFormat = 0, readType = 0;
        GL().glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
        GL().glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
        // Straight into the image only when its rows are exactly what GL packs.
        if (readFormat == row.linearFormat && readType == row.type && destX == 0 && width == image.width &&
            image.rowBytes == width * bytesPerPixel)
            GL().glReadPixels(x, y, width, height, GLenum(readFormat), GLenum(readType), destination);
        else
        {
            // Zeroed: GL leaves the texels of the rectangle that lie off the
            // target unwritten, and they must not carry old memory into the image.
            std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(std::max(width, 0)) * std::max(height, 0) * 4 + 4]());
            // OpenGL ES accepts RGBA with unsigned bytes for ordinary color framebuffers, whatever
            // pair the driver prefers, so the blit below does the conversion.
            GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());
            PixelBufferView from, to;
            PixelBufferView::Set(from, width, height, width * 4, kTexFormatRGBA32, rgba.get());
            // Keeps the image's own row size, so the blit steps over the pixels beside the
            // rectangle.
            PixelBufferView::Set(to, width, height, image.rowBytes, image.format, destination);
            PixelBufferView::BlitInto(to, from, 0);
        }
    }
    GL().glBindFramebuffer(GL_FRAMEBUFFER, bound);
    ReleaseTemporary(temporary);
    return written;
}
} // namespace RenderTargetsGLES20

// Wraps GL objects made by the shell in a record, or refills the record passed in. No storage is
// allocated here.
RenderSurfaceBase* CreateShellColorSurface(RenderSurfaceBase* surface, uint32_t glTexture, uint32_t renderbuffer,
                                           int width, int height, bool is32Bit, int samples, bool backBuffer)
{
    RenderSurfaceGLES20* record = static_cast<RenderSurfaceGLES20*>(surface);
    // An existing record keeps its texture ID. It is read now because FillRecord wipes the record.
    const int textureID = record ? record->textureID : RenderThreadGfxDevice().MakeTextureID();
    TextureIdMap::Update(textureID, glTexture);
    // 32-bit color is format 0; anything else is taken as format 4, the 5-6-5 layout.
    const int format = is32Bit ? 0 : 4;
    const GfxCaps& caps = GetGfxCaps();
    if (!caps.hasRenderTextures || !caps.supportsRenderTextureFormat[format])
        return nullptr;
    record = FillRecord(record, true, textureID, renderbuffer, width, height, 0, format, samples);
    record->dimensionOrStencil = kDimension2D;
    record->backBuffer = backBuffer ? 1 : 0;
    return record;
}

RenderSurfaceBase* CreateShellDepthSurface(RenderSurfaceBase* surface, uint32_t glTexture, uint32_t renderbuffer,
                                           int width, int height, bool is24Bit, int samples, bool backBuffer)
{
    RenderSurfaceGLES20* record = static_cast<RenderSurfaceGLES20*>(surface);
    const int textureID = record ? record->textureID : RenderThreadGfxDevice().MakeTextureID();
    TextureIdMap::Update(textureID, glTexture);
    if (!GetGfxCaps().hasRenderTextures)
        return nullptr;
    record = FillRecord(record, false, textureID, renderbuffer, width, height, 0, is24Bit ? 2 : 1, samples);
    // The shell's packed buffer carries stencil whenever the device has it.
    record->dimensionOrStencil = is24Bit && GetGfxCaps().hasStencil ? 1 : 0;
    record->backBuffer = backBuffer ? 1 : 0;
    return record;
}

// Frees the record but no GL object, unlike DestroySurface.
void DeleteShellSurface(RenderSurfaceBase* surface)
{
    RenderSurfaceGLES20* record = static_cast<RenderSurfaceGLES20*>(surface);
    if (record == nullptr)
        return;
    // The framebuffers are the shell's to delete; but their cache entries
    // must go, since a record made later at this address would find them.
    SurfaceState& s = State();
    for (auto it = s.cache.begin(); it != s.cache.end();)
        it = SetUsesSurface(it->first, record) ? s.cache.erase(it) : std::next(it);
    if (SetUsesSurface(s.pending, record) || SetUsesSurface(s.applied, record))
    {
        s.pending = s.backSet;
        s.applied = s.backSet;
        // The screen is bound at the next apply, not here.
        s.appliedFlag = false;
    }
    delete record;
}

void RegisterShellFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    SurfaceState& s = State();
    RenderSurfaceGLES20* c = color ? static_cast<RenderSurfaceGLES20*>(color) : &s.nullColor;
    RenderSurfaceGLES20* d = depth ? static_cast<RenderSurfaceGLES20*>(depth) : &s.nullDepth;
    s.cache[MakeSet(c, d)] = framebuffer;
}

// Copies the shell's records into the state's own, so every set that points at the screen follows
// the change without being rebuilt. A null argument leaves the earlier record in place.
void SetShellBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SurfaceState& s = State();
    // Framebuffers the device built around the back-buffer records (the
    // screen with another depth, face or mip) hold the old buffers: they go.
    for (auto it = s.cache.begin(); it != s.cache.end();)
    {
        // The screen's own entry is kept and overwritten further down; its framebuffer is not
        // deleted here.
        if (it->first == s.backSet ||
            (!SetUsesSurface(it->first, &s.backColor) && !SetUsesSurface(it->first, &s.backDepth)))
        {
            ++it;
            continue;
        }
        if (it->second != 0)
            GL().glDeleteFramebuffers(1, &it->second);
        it = s.cache.erase(it);
    }
    RenderSurfaceGLES20* c = static_cast<RenderSurfaceGLES20*>(color);
    if (c)
        s.backColor = *c;
    if (depth)
        s.backDepth = *static_cast<RenderSurfaceGLES20*>(depth);
    // The copies stand for the screen whatever the shell's records say.
    s.backColor.backBuffer = 1;
    s.backDepth.backBuffer = 1;
    s.backBufferFormat = s.backColor.format;
    RenderThreadGfxDevice().SetBackBufferDepthFormat(depth ? s.backDepth.format : 0);
    // Finds the framebuffer registered for this color surface with null depth, or builds one if
    // there is none.
    const GLuint framebuffer = RenderTargetsGLES20::FramebufferForTargets(MakeSet(c ? c : &s.nullColor, &s.nullDepth));
    s.cache[s.backSet] = framebuffer;
    s.defaultFramebuffer = GLint(framebuffer);
    // The hand-over is the capture: reading GL later would take whatever
    // framebuffer is bound then for the screen.
    s.captured = true;
}

void SetShellBackBufferAndClear(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetShellBackBuffer(color, depth);
    SurfaceState& s = State();
    // Set after the hand-over, which overwrites the records together with their flags.
    s.backColor.clearRequested = 1;
    s.backDepth.clearRequested = 1;
    s.pending = s.backSet;
    s.appliedFlag = false;
}

void BindShellBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetShellBackBuffer(color, depth);
    SurfaceState& s = State();
    s.captured = true;
    s.pending = s.backSet;
    // Forces a bind even if the screen was already the target, since its framebuffer may now be a
    // different one.
    s.appliedFlag = false;
    RenderTargetsGLES20::ApplyPendingRenderTargets();
}

void ApplyPendingRenderTargets()
{
    RenderTargetsGLES20::ApplyPendingRenderTargets();
}

bool CaptureBackBufferInfo()
{
    return RenderTargetsGLES20::CaptureBackBufferInfo();
}

void SetSurfaceViewport(int x, int y, int width, int height)
{
    RenderTargetsGLES20::SetSurfaceViewport(x, y, width, height);
}

void SetSurfaceScissor(int x, int y, int width, int height)
{
    RenderTargetsGLES20::SetSurfaceScissor(x, y, width, height);
}

bool PendingColorTargetIsColor()
{
    return RenderTargetsGLES20::PendingColorTargetIsColor();
}

bool PendingTargetIsMultisampled()
{
    return RenderTargetsGLES20::PendingTargetIsMultisampled();
}

// Has to run before targets are set: until then the screen's set does not point at its records.
void RegisterBackBufferSurfacesGLES20(GfxDevice& device)
{
    RenderTargetsGLES20::Initialize(device);
}
