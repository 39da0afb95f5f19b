// The OpenGL ES surfaces of the displays: each display's context, the
// framebuffer on its layer's drawable, an optional render texture (when the
// engine renders at another size), an optional multisample framebuffer and
// one depth buffer, wrapped into engine surface handles; and the end of each
// frame: resolve, the scaling blit, discards and the present.
#pragma once

#include "Classes/DisplayManager.h"

#include <cstdint>

class EAGLContext;
class EAGLLayer;

struct QortaDisplaySurfaceGLES : QortaDisplaySurfaceBase
{
    EAGLLayer* layer;
    EAGLContext* context; // owned by the surface
    uint32_t drawableFramebuffer;
    uint32_t drawableRenderbuffer;
    uint32_t renderFramebuffer; // 0: the engine renders straight to the drawable
    uint32_t renderTexture;
    uint32_t msaaFramebuffer; // 0: no multisampling
    uint32_t msaaRenderbuffer;
    uint32_t depthRenderbuffer;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// The process-wide capabilities InitRenderingGLES sets.
struct GlesCapabilities
{
    bool discardAvailable;
    bool multisamplingAvailable;
    bool packedDepthStencilAvailable;
};
GlesCapabilities& GetGlesCapabilities();
// Whether multisampling is available (the views and the displays ask).
bool IsMultisamplingAvailable();

// Sets the capabilities from the selected API (2: the extension string; 3: all).
void InitRenderingGLES();

// A context sharing the given one's objects and API; without one, API 3 (from
// iOS 7, when the player setting allows it) then 2. Null when none is made.
EAGLContext* CreateDisplayEAGLContext(EAGLContext* shareContext);

// Makes the context current for its lifetime and restores the previous one.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(EAGLContext* context);
    ~EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

private:
    EAGLContext* m_Context;
    EAGLContext* m_Previous;
};

bool AttachDrawableStorage(EAGLContext* context, EAGLLayer* layer);
void DetachDrawableStorage(EAGLContext* context);
// Prints "OpenGLES error 0x%04X in %s:%i" when GL has an error.
void CheckGLError(const char* file, int line);

void BuildDrawableFramebufferGLES(QortaDisplaySurfaceGLES* surface);
void ReleaseDrawableFramebufferGLES(QortaDisplaySurfaceGLES* surface);
void BuildRenderTargetGLES(QortaDisplaySurfaceGLES* surface);
void ReleaseRenderTargetGLES(QortaDisplaySurfaceGLES* surface);
void BuildDepthBufferGLES(QortaDisplaySurfaceGLES* surface);
void ReleaseDepthBufferGLES(QortaDisplaySurfaceGLES* surface);
void BindEngineSurfacesGLES(QortaDisplaySurfaceGLES* surface);
void ReleaseEngineSurfacesGLES(QortaDisplaySurfaceGLES* surface);

void BeginDisplayFrameGLES(QortaDisplaySurfaceGLES* surface);
void EndDisplayFrameGLES(QortaDisplaySurfaceGLES* surface);
void BeginMainFrameGLES(QortaDisplaySurfaceGLES* surface);
void EndMainFrameGLES(QortaDisplaySurfaceGLES* surface);
void PreparePresentGLES(QortaDisplaySurfaceGLES* surface);
void PresentGLES(QortaDisplaySurfaceGLES* surface);

// The GL entry points outside the core table, looked up once; tests replace
// them (a null entry is one the driver lacks).
struct ShellGLExtensions
{
    void (*blitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned);
    void (*renderbufferStorageMultisample)(unsigned, int, unsigned, int, int);
    void (*renderbufferStorageMultisampleAPPLE)(unsigned, int, unsigned, int, int);
    void (*resolveMultisampleFramebufferAPPLE)();
    void (*invalidateFramebuffer)(unsigned, int, const unsigned*);
    void (*discardFramebufferEXT)(unsigned, int, const unsigned*);
};
ShellGLExtensions& GetShellGLExtensions();
// Forgets the capabilities and looks the extensions up again on next use.
void ResetGlesHelperForTests();
