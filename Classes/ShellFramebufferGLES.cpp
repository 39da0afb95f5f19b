#include "Classes/ShellFramebufferGLES.h"

#include "platform/gpu/EAGLContext.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace
{
struct ShellFramebuffer
{
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
} s_Shell;
} // namespace

bool CreateShellFramebufferGLES(EAGLContext& context, int width, int height)
{
    DestroyShellFramebufferGLES();
    ShellFramebuffer made;
    glGenRenderbuffers(1, &made.colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, made.colorBuffer);
    bool ok = context.RenderbufferStorageFromDrawable(width, height);
    glGenRenderbuffers(1, &made.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, made.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &made.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, made.depthBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, made.depthBuffer);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (ok)
    {
        made.color = CreateShellColorSurface(nullptr, 0, made.colorBuffer, width, height, true, 1, true);
        made.depth = CreateShellDepthSurface(nullptr, 0, made.depthBuffer, width, height, true, 1, true);
        ok = made.color && made.depth;
    }
    s_Shell = made;
    if (!ok)
    {
        DestroyShellFramebufferGLES();
        return false;
    }
    // The device looks the screen's framebuffer up under the colour buffer
    // alone: its depth buffer is attached here, not by the device.
    RegisterShellFramebuffer(made.color, nullptr, made.framebuffer);
    SetShellBackBufferAndClear(made.color, made.depth);
    return true;
}

bool PresentShellFramebufferGLES(EAGLContext& context)
{
    if (s_Shell.framebuffer == 0)
        return false;
    glBindRenderbuffer(GL_RENDERBUFFER, s_Shell.colorBuffer);
    return context.PresentRenderbuffer();
}

void DestroyShellFramebufferGLES()
{
    DeleteShellSurface(s_Shell.color);
    DeleteShellSurface(s_Shell.depth);
    if (s_Shell.framebuffer)
        glDeleteFramebuffers(1, &s_Shell.framebuffer);
    if (s_Shell.colorBuffer)
        glDeleteRenderbuffers(1, &s_Shell.colorBuffer);
    if (s_Shell.depthBuffer)
        glDeleteRenderbuffers(1, &s_Shell.depthBuffer);
    s_Shell = ShellFramebuffer{};
}

unsigned ShellFramebufferGLES()
{
    return s_Shell.framebuffer;
}
