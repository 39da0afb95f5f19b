// The displays' OpenGL ES surfaces. Every GL call goes through the engine's
// table (the device's, or one of the shell's own before a device exists) and
// is followed by an error check that prints and carries on.
#include "Classes/GlesHelper.h"

#include "Classes/QortaAppController.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/ios/DeviceAssert.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/ios/DisplaySurfaceEntries.h"
#include "runtime/ios/EnginePresentEntry.h"
#include "runtime/ios/EngineSettingsEntries.h"

#include <GLES2/gl2ext.h>

#include <cstdio>

namespace
{
const char kGlesHelperFile[] = "Classes/GlesHelper";
const int kInitRenderingLine = 48;
const int kSystemBuffersLine = 322;

// All false until InitRenderingGLES fills them, so before that call Multisampled answers false and
// BuildDepthBufferGLES picks no packed format, whatever the surface asks for.
GlesCapabilities s_Caps = {};
ShellGLExtensions s_Extensions = {};
bool s_ExtensionsLoaded = false;

// Picks the table anew on each call, so the shell moves to the device's functions as soon as
// gGLFunctions is set. Until then its own copy serves, loaded on first use and kept for the life
// of the process. Callers should not hold on to the returned reference, since the choice can
// change between calls.
const GLFunctions& ShellGL()
{
    if (gGLFunctions != nullptr)
        return *gGLFunctions;
    static GLFunctions own{};
    static bool loaded = false;
    if (!loaded)
    {
        LoadGLFunctions(own);
        loaded = true;
    }
    return own;
}

// __LINE__ expands where the macro is used, so a printed error points at the failing call and not
// at this definition. The do/while shell makes it one statement, which is what lets it stand in an
// unbraced if with an else after it, as in Discard.
#define GLCHECK(call)                               \
    do                                              \
    {                                               \
        call;                                       \
        CheckGLError(kGlesHelperFile, __LINE__);    \
    } while (0)
#define GLC(name) ShellGL().name

// The live context decides, and the surface's own api field only stands in when there is no
// context. Results are compared by number: 3 and up takes the core ES3 entry points, anything
// lower the extension ones.
int ApiOf(const QortaDisplaySurfaceGLES* surface)
{
    return surface->context != nullptr ? int(surface->context->GetAPI()) : surface->api;
}

// The one test for multisampling, shared by the colour target, the depth buffer and the resolve so
// that they agree. A sampleCount of 0 or 1 means plain rendering; 4 counts only if
// InitRenderingGLES found the capability. Colour and depth attachments must have equal sample
// counts, or the framebuffer is incomplete.
bool Multisampled(const QortaDisplaySurfaceGLES* surface)
{
    return s_Caps.multisamplingAvailable && surface->sampleCount > 1;
}

// Allocates storage for whichever renderbuffer is bound to GL_RENDERBUFFER, so the caller binds
// first. ES3 uses the core function and ES2 the APPLE extension; if the one for this API was not
// found, the call does nothing.
void RenderbufferStorageMultisample(int api, int samples, GLenum format, int width, int height)
{
    ShellGLExtensions& ext = GetShellGLExtensions();
    if (api >= 3 && ext.renderbufferStorageMultisample)
        GLCHECK(ext.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
    else if (api < 3 && ext.renderbufferStorageMultisampleAPPLE)
        GLCHECK(ext.renderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, samples, format, width, height));
}

// Tells the driver that the listed attachments of the framebuffer bound to target need not be
// kept. Their contents are undefined afterwards, so it may come only after the last read of them.
// On tile-based GPUs this saves writing them out to memory.
void Discard(int api, GLenum target, int count, const GLenum* attachments)
{
    ShellGLExtensions& ext = GetShellGLExtensions();
    if (api >= 3 && ext.invalidateFramebuffer)
        GLCHECK(ext.invalidateFramebuffer(target, count, attachments));
    else if (api < 3 && ext.discardFramebufferEXT)
        GLCHECK(ext.discardFramebufferEXT(target, count, attachments));
}

// Takes the name by reference and zeroes it, so a repeated release finds 0 and skips the GL call.
// Zero also carries meaning elsewhere: the build, bind and present steps read a framebuffer name
// of 0 as "this stage is not in use".
void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        GLCHECK(GLC(glDeleteFramebuffers)(1, &name));
    name = 0;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        GLCHECK(GLC(glDeleteRenderbuffers)(1, &name));
    name = 0;
}
} // namespace

GlesCapabilities& GetGlesCapabilities() { return s_Caps; }

bool IsMultisamplingAvailable() { return s_Caps.multisamplingAvailable; }

ShellGLExtensions& GetShellGLExtensions()
{
    if (!s_ExtensionsLoaded)
    {
        // Set before the lookups and cleared only by the test reset, so each name is looked up
        // once and its result stands from then on. Callers test a pointer before calling through
        // it.
        s_ExtensionsLoaded = true;
        s_Extensions.blitFramebuffer = (decltype(s_Extensions.blitFramebuffer))LookupGLEntryPoint("glBlitFramebuffer");
        s_Extensions.renderbufferStorageMultisample = (decltype(s_Extensions.renderbufferStorageMultisample))
            LookupGLEntryPoint("glRenderbufferStorageMultisample");
        s_Extensions.renderbufferStorageMultisampleAPPLE = (decltype(s_Extensions.renderbufferStorageMultisampleAPPLE))
            LookupGLEntryPoint("glRenderbufferStorageMultisampleAPPLE");
        s_Extensions.resolveMultisampleFramebufferAPPLE = (decltype(s_Extensions.resolveMultisampleFramebufferAPPLE))
            LookupGLEntryPoint("glResolveMultisampleFramebufferAPPLE");
        s_Extensions.invalidateFramebuffer =
            (decltype(s_Extensions.invalidateFramebuffer))LookupGLEntryPoint("glInvalidateFramebuffer");
        s_Extensions.discardFramebufferEXT =
            (decltype(s_Extensions.discardFramebufferEXT))LookupGLEntryPoint("glDiscardFramebufferEXT");
    }
    return s_Extensions;
}

// Drops the capabilities and the looked-up entry points, so both have to be set up again. The
// fallback table inside ShellGL is a function static and stays loaded.
void ResetGlesHelperForTests()
{
    s_Caps = {};
    s_Extensions = {};
    s_ExtensionsLoaded = false;
}

void InitRenderingGLES()
{
    const int api = QortaSelectedRenderingAPI();
    DEVICE_ASSERT(api == apiOpenGLES2 || api == apiOpenGLES3, kGlesHelperFile, kInitRenderingLine);
    if (api == apiOpenGLES3)
    {
        // Framebuffer invalidation, multisampled renderbuffers and packed depth-stencil are all
        // core in ES3, so no extension string is consulted. On ES2 each one depends on its
        // extension below.
        s_Caps = {true, true, true};
        return;
    }
    s_Caps.discardAvailable = HasGLExtension("GL_EXT_discard_framebuffer");
    s_Caps.multisamplingAvailable = HasGLExtension("GL_APPLE_framebuffer_multisample");
    s_Caps.packedDepthStencilAvailable = HasGLExtension("GL_OES_packed_depth_stencil");
}

// The caller owns the returned context, as release() gives up the smart pointer. A context that
// shares takes its partner's API, because EAGL shares objects only between contexts of the same
// API. Otherwise ES3 is tried first, and if it is ruled out or its creation fails, ES2 follows.
// Null comes back when ES2 is not allowed either or cannot be made.
EAGLContext* CreateDisplayEAGLContext(EAGLContext* shareContext)
{
    if (shareContext != nullptr)
        return EAGLContext::Create(shareContext->GetAPI(), shareContext).release();
    if (IsSystemVersionAtLeast(kSystemVersion7_0) && EngineAllowsRenderingApi(apiOpenGLES3))
        if (std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3))
            return context.release();
    if (EngineAllowsRenderingApi(apiOpenGLES2))
        return EAGLContext::Create(kEAGLRenderingAPIOpenGLES2).release();
    return nullptr;
}

// Makes the context current for the lifetime of the object and remembers the one before it. If it
// is current already, neither end touches it, so nesting costs little:
// BuildDrawableFramebufferGLES opens a scope and the release it calls opens another on the same
// context.
EAGLContextScope::EAGLContextScope(EAGLContext* context) : m_Context(context), m_Previous(GetCurrentEAGLContext())
{
    if (m_Previous != m_Context)
        SetCurrentEAGLContext(m_Context);
}

EAGLContextScope::~EAGLContextScope()
{
    if (m_Previous != m_Context)
        SetCurrentEAGLContext(m_Previous);
}

// The storage goes to the renderbuffer bound in the context, so the caller binds the drawable's
// renderbuffer first. A null context gives false.
bool AttachDrawableStorage(EAGLContext* context, EAGLLayer* layer)
{
    return context != nullptr && context->RenderbufferStorageFromLayer(layer);
}

void DetachDrawableStorage(EAGLContext* context)
{
    if (context != nullptr)
        context->RenderbufferStorageFromLayer(nullptr);
}

// glGetError returns one recorded error and clears it, so an error left by an earlier unchecked
// call is printed at the next check, under that check's file and line. A context must be current
// for the answer to mean anything.
void CheckGLError(const char* file, int line)
{
    const GLenum error = ShellGL().glGetError();
    if (error != GL_NO_ERROR)
        printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

// Builds the framebuffer whose colour buffer is the layer's own storage, the one PresentGLES
// shows. It releases the old one first, so it also serves for a rebuild after a resize.
void BuildDrawableFramebufferGLES(QortaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface->context);
    ReleaseDrawableFramebufferGLES(surface);
    if (surface->layer != nullptr)
    {
        // The layer's properties are set before the storage is attached, because the storage takes
        // its colour format from them at that moment.
        surface->layer->SetOpaque(true);
        surface->layer->SetDrawableProperties(false, surface->use32BitColor ? kEAGLColorFormatRGBA8
                                                                            : kEAGLColorFormatRGB565);
    }
    // Kept on the surface for BuildRenderTargetGLES, whose multisampled buffer uses it too. That
    // way the resolve copies between equal formats, which ES3 requires of a multisampled blit.
    surface->colorFormat = surface->use32BitColor ? GL_RGBA8_OES : GL_RGB565;
    GLCHECK(GLC(glGenRenderbuffers)(1, &surface->drawableRenderbuffer));
    GLCHECK(GLC(glBindRenderbuffer)(GL_RENDERBUFFER, surface->drawableRenderbuffer));
    AttachDrawableStorage(surface->context, surface->layer);
    GLCHECK(GLC(glGenFramebuffers)(1, &surface->drawableFramebuffer));
    GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, surface->drawableFramebuffer));
    GLCHECK(GLC(glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           surface->drawableRenderbuffer));
}

void ReleaseDrawableFramebufferGLES(QortaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface->context);
    GLCHECK(GLC(glBindRenderbuffer)(GL_RENDERBUFFER, 0));
    GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, 0));
    if (surface->drawableRenderbuffer != 0)
    {
        // Bound again because detaching acts on the bound renderbuffer: the layer's storage is
        // taken off this name before the name is deleted.
        GLCHECK(GLC(glBindRenderbuffer)(GL_RENDERBUFFER, surface->drawableRenderbuffer));
        DetachDrawableStorage(surface->context);
        GLCHECK(GLC(glBindRenderbuffer)(GL_RENDERBUFFER, 0));
        DeleteRenderbuffer(surface->drawableRenderbuffer);
    }
    // Without a separate target the depth buffer hangs on the drawable's framebuffer.
    if (surface->renderFramebuffer == 0 && surface->msaaFramebuffer == 0)
        DeleteRenderbuffer(surface->depthRenderbuffer);
    DeleteFramebuffer(surface->drawableFramebuffer);
}

// Makes the stages between the engine and the drawable, each only if needed. Rendering 960x640 for
// a 1920x1280 drawable gives a texture target to be scaled up later. With equal sizes and no
// texture cache there is no texture, and the engine draws to the drawable directly or, with
// multisampling, to a buffer that resolves into it. It reads colorFormat, so the drawable's
// framebuffer is built before it.
void BuildRenderTargetGLES(QortaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface->context);
    ReleaseRenderTargetGLES(surface);
    const int width = int(surface->renderWidth), height = int(surface->renderHeight);
    if (surface->renderWidth != surface->drawableWidth || surface->renderHeight != surface->drawableHeight ||
        surface->useTextureCache)
    {
        // A null cache (always, without CoreVideo) gives an ordinary texture.
        if (surface->useTextureCache)
            surface->textureCache = NewCVTextureCache();
        GLCHECK(GLC(glGenTextures)(1, &surface->renderTexture));
        GLCHECK(GLC(glBindTexture)(GL_TEXTURE_2D, surface->renderTexture));
        // Only level 0 is allocated, and the default minifying filter wants mipmaps, which would
        // leave the texture incomplete. ES2 also demands edge clamping for sizes that are not
        // powers of two. Linear filtering smooths the scaling to the drawable.
        GLCHECK(GLC(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLCHECK(GLC(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLCHECK(GLC(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLCHECK(GLC(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        const GLenum format = surface->use32BitColor ? GL_RGBA : GL_RGB;
        const GLenum type = surface->use32BitColor ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
        GLCHECK(GLC(glTexImage2D)(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, type, nullptr));
        GLCHECK(GLC(glGenFramebuffers)(1, &surface->renderFramebuffer));
        GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, surface->renderFramebuffer));
        GLCHECK(GLC(glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                            surface->renderTexture, 0));
        GLCHECK(GLC(glBindTexture)(GL_TEXTURE_2D, 0));
    }
    if (Multisampled(surface))
    {
        GLCHECK(GLC(glGenRenderbuffers)(1, &surface->msaaRenderbuffer));
        GLCHECK(GLC(glBindRenderbuffer)(GL_RENDERBUFFER, surface->msaaRenderbuffer));
        GLCHECK(GLC(glGenFramebuffers)(1, &surface->msaaFramebuffer));
        GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, surface->msaaFramebuffer));
        RenderbufferStorageMultisample(ApiOf(surface), surface->sampleCount, surface->colorFormat, width, height);
        GLCHECK(GLC(glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                               surface->msaaRenderbuffer));
    }
}

void ReleaseRenderTargetGLES(QortaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface->context);
    if (surface->renderTexture != 0)
        GLCHECK(GLC(glDeleteTextures)(1, &surface->renderTexture));
    surface->renderTexture = 0;
    surface->textureCacheTexture = nullptr;
    surface->pixelBuffer = nullptr;
    surface->textureCache = nullptr;
    DeleteFramebuffer(surface->renderFramebuffer);
    DeleteRenderbuffer(surface->msaaRenderbuffer);
    DeleteFramebuffer(surface->msaaFramebuffer);
}

// Runs after the drawable and render target are built, since it attaches to framebuffers they
// made. The depth buffer has the render size and follows the same multisampling test as the colour
// target, so the two match.
void BuildDepthBufferGLES(QortaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface->context);
    ReleaseDepthBufferGLES(surface);
    // Stencil exists only in the packed format, so a surface with 16-bit depth, or a device
    // without packed depth-stencil, gets none.
    const bool packed = s_Caps.packedDepthStencilAvailable && surface->use24BitDepth;
    if (surface->use24BitDepth)
        surface->depthFormat = packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT24_OES;
    else
        surface->depthFormat = GL_DEPTH_COMPONENT16;
    const int width = int(surface->renderWidth), height = int(surface->renderHeight);
    GLCHECK(GLC(glGenRenderbuffers)(1, &surface->depthRenderbuffer));
    GLCHECK(GLC(glBindRenderbuffer)(GL_RENDERBUFFER, surface->depthRenderbuffer));
    if (Multisampled(surface))
        RenderbufferStorageMultisample(ApiOf(surface), surface->sampleCount, surface->depthFormat, width, height);
    else
        GLCHECK(GLC(glRenderbufferStorage)(GL_RENDERBUFFER, surface->depthFormat, width, height));
    // The framebuffer the engine draws into: multisampled if there is one, then the texture's,
    // then the drawable's. BindEngineSurfacesGLES follows the same order, and the two must stay in
    // step or the depth buffer ends up on a framebuffer the engine does not use.
    const uint32_t target = surface->msaaFramebuffer   ? surface->msaaFramebuffer
                            : surface->renderFramebuffer ? surface->renderFramebuffer
                                                         : surface->drawableFramebuffer;
    GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, target));
    GLCHECK(GLC(glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                           surface->depthRenderbuffer));
    // A packed buffer holds both parts, so the same renderbuffer goes on the stencil point as
    // well.
    if (packed)
        GLCHECK(GLC(glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                               surface->depthRenderbuffer));
}

void ReleaseDepthBufferGLES(QortaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface->context);
    DeleteRenderbuffer(surface->depthRenderbuffer);
}

// Wraps the GL names as the handles the engine's device works with, so it has to run again after
// any rebuild that changes the names. The engine pair describes what the game draws into. The
// system pair describes the drawable and exists only if that is a different framebuffer. Old
// handles are passed in and replaced by the returned ones.
void BindEngineSurfacesGLES(QortaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface->context);
    const int api = ApiOf(surface);
    // Just one of texture and renderbuffer is set below: the texture for a scaled target without
    // multisampling, a renderbuffer in the other two cases. The one left at 0 tells the wrapper
    // which kind of colour buffer it has.
    uint32_t texture = 0, renderbuffer = 0, framebuffer = 0;
    if (surface->msaaFramebuffer != 0)
        renderbuffer = surface->msaaRenderbuffer, framebuffer = surface->msaaFramebuffer;
    else if (surface->renderFramebuffer != 0)
        texture = surface->renderTexture, framebuffer = surface->renderFramebuffer;
    else
        renderbuffer = surface->drawableRenderbuffer, framebuffer = surface->drawableFramebuffer;
    const int width = int(surface->renderWidth), height = int(surface->renderHeight);
    surface->engineColorBuffer = WrapColorSurfaceGLES(api, surface->engineColorBuffer, texture, renderbuffer, width,
                                                      height, surface->use32BitColor, surface->sampleCount, 1);
    surface->engineDepthBuffer = WrapDepthSurfaceGLES(api, surface->engineDepthBuffer, 0, surface->depthRenderbuffer,
                                                      width, height, surface->use24BitDepth, surface->sampleCount, 1);
    AttachFramebufferGLES(api, surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);

    if (surface->msaaFramebuffer != 0 || surface->renderFramebuffer != 0)
    {
        const int drawableWidth = int(surface->drawableWidth), drawableHeight = int(surface->drawableHeight);
        surface->systemColorBuffer =
            WrapColorSurfaceGLES(api, surface->systemColorBuffer, 0, surface->drawableRenderbuffer, drawableWidth,
                                 drawableHeight, surface->use32BitColor, 1, 1);
        // Both names are 0: the drawable has no depth storage of its own here, as the real depth
        // buffer hangs on the engine's framebuffer. The sample count is 1 because the drawable
        // receives an image already resolved.
        surface->systemDepthBuffer = WrapDepthSurfaceGLES(api, surface->systemDepthBuffer, 0, 0, drawableWidth,
                                                          drawableHeight, surface->use24BitDepth, 1, 1);
        AttachFramebufferGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer,
                              surface->drawableFramebuffer);
    }
    else
    {
        // Handles from a scaled set-up before go with it.
        DestroyColorSurfaceGLES(api, surface->systemColorBuffer);
        DestroyDepthSurfaceGLES(api, surface->systemDepthBuffer);
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
}

// The handles are nulled after being destroyed, so BeginMainFrameGLES skips its work until
// BindEngineSurfacesGLES has made new ones.
void ReleaseEngineSurfacesGLES(QortaDisplaySurfaceGLES* surface)
{
    const int api = ApiOf(surface);
    DestroyColorSurfaceGLES(api, surface->engineColorBuffer);
    DestroyColorSurfaceGLES(api, surface->systemColorBuffer);
    DestroyDepthSurfaceGLES(api, surface->engineDepthBuffer);
    DestroyDepthSurfaceGLES(api, surface->systemDepthBuffer);
    surface->engineColorBuffer = surface->systemColorBuffer = nullptr;
    surface->engineDepthBuffer = surface->systemDepthBuffer = nullptr;
}

void BeginDisplayFrameGLES(QortaDisplaySurfaceGLES*) {}

void EndDisplayFrameGLES(QortaDisplaySurfaceGLES*) {}

void BeginMainFrameGLES(QortaDisplaySurfaceGLES* surface)
{
    // Before its first build the main display has no handles to give the device.
    if (surface == nullptr || surface->engineColorBuffer == nullptr)
        return;
    // Points the device's back buffer at the engine's target again; for a scaled display,
    // PreparePresentGLES left it on the drawable at the end of the frame before.
    SetBackBufferGLES(ApiOf(surface), surface->engineColorBuffer, surface->engineDepthBuffer);
}

void EndMainFrameGLES(QortaDisplaySurfaceGLES*) {}

// Brings the finished frame to the drawable in a fixed order: resolve the samples, take a
// requested screenshot, tell the render delegate, scale, then discard what is no longer needed.
// Each step reads what the one before it wrote. PresentGLES shows the result.
void PreparePresentGLES(QortaDisplaySurfaceGLES* surface)
{
    const int api = ApiOf(surface);
    ShellGLExtensions& ext = GetShellGLExtensions();
    static const GLenum kDepthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    static const GLenum kAll[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    {
        // The scope closes before the delegate is called below, so the delegate runs with the
        // context that was current on entry.
        EAGLContextScope scope(surface->context);
        if (Multisampled(surface) && surface->msaaFramebuffer != 0)
        {
            const uint32_t target = surface->renderFramebuffer ? surface->renderFramebuffer
                                                               : surface->drawableFramebuffer;
            GLCHECK(GLC(glBindFramebuffer)(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer));
            GLCHECK(GLC(glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, target));
            // Only colour is resolved, so depth and stencil can go before the resolve reads the
            // buffer.
            if (api >= 3 || s_Caps.discardAvailable)
                Discard(api, GL_READ_FRAMEBUFFER, 2, kDepthStencil);
            const int width = int(surface->renderWidth), height = int(surface->renderHeight);
            // Source and destination rectangles are equal because ES3 does not let a multisampled
            // blit scale; the scaling is a step of its own further down. The APPLE function takes
            // no arguments and works from the read and draw framebuffers bound above.
            if (api >= 3)
            {
                if (ext.blitFramebuffer)
                    GLCHECK(ext.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                                                GL_NEAREST));
            }
            else if (ext.resolveMultisampleFramebufferAPPLE)
                GLCHECK(ext.resolveMultisampleFramebufferAPPLE());
        }
        // After the resolve, before the scaling blit: the screenshot holds
        // the frame at the engine's render size.
        if (surface->screenshotEnabled && IsScreenshotRequested() == 1)
        {
            GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, surface->renderFramebuffer ? surface->renderFramebuffer
                                                                                      : surface->drawableFramebuffer));
            CaptureScreenshot();
        }
    }
    CallRenderDelegate("onFrameResolved");

    // A texture means the frame is not on the drawable yet. The back buffer is switched to the
    // system pair first, so that the blit lands there. BindEngineSurfacesGLES must therefore have
    // run since the texture was built.
    if (surface->renderTexture != 0)
    {
        EAGLContextScope scope(GetMainDisplayEAGLContext());
        DEVICE_ASSERT(surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0, kGlesHelperFile,
                      kSystemBuffersLine);
        SetBackBufferGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer);
        BlitToDrawableGLES(surface->renderTexture, int(surface->renderWidth), int(surface->renderHeight),
                           int(surface->drawableWidth), int(surface->drawableHeight));
    }

    // Comes last because colour is discarded too, and the scaling blit still had to read the
    // texture. The drawable loses only depth and stencil: its colour is the picture about to be
    // shown.
    if (s_Caps.discardAvailable)
    {
        EAGLContextScope scope(surface->context);
        if (surface->msaaFramebuffer != 0)
        {
            GLCHECK(GLC(glBindFramebuffer)(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer));
            Discard(api, GL_READ_FRAMEBUFFER, 3, kAll);
        }
        if (surface->renderFramebuffer != 0)
        {
            GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, surface->renderFramebuffer));
            Discard(api, GL_FRAMEBUFFER, 3, kAll);
        }
        GLCHECK(GLC(glBindFramebuffer)(GL_FRAMEBUFFER, surface->drawableFramebuffer));
        Discard(api, GL_FRAMEBUFFER, 2, kDepthStencil);
    }
}

void PresentGLES(QortaDisplaySurfaceGLES* surface)
{
    // Before the first build, or after a release, there is nothing to show.
    if (surface->context == nullptr || surface->drawableRenderbuffer == 0)
        return;
    EAGLContextScope scope(surface->context);
    // EAGL presents whichever renderbuffer is bound, and the steps before may have left another
    // one there, so the drawable's is bound again.
    GLCHECK(GLC(glBindRenderbuffer)(GL_RENDERBUFFER, surface->drawableRenderbuffer));
    surface->context->PresentRenderbuffer();
}
