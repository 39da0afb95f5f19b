// EAGL-style contexts over EGL with Mesa's surfaceless platform: one display
// for the process, opened on first use and kept to the end.
#include "platform/gpu/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <mutex>

namespace
{
EGLDisplay gDisplay = EGL_NO_DISPLAY;
std::once_flag gDisplayOnce;
thread_local EAGLContext* t_Current = nullptr;

EGLDisplay GetDisplay()
{
    std::call_once(gDisplayOnce, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            return;
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
            return;
        gDisplay = display;
    });
    return gDisplay;
}

// Surfaceless contexts need no surface, but EGL still wants a config that can
// render the API unless the driver takes contexts without one.
EGLConfig ChooseConfig(EGLDisplay display, EAGLRenderingAPI api)
{
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (extensions && strstr(extensions, "EGL_KHR_no_config_context"))
        return EGL_NO_CONFIG_KHR;
    const EGLint renderable = api == kEAGLRenderingAPIOpenGLES3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count == 0)
        return nullptr;
    return config;
}
} // namespace

std::unique_ptr<EAGLContext> EAGLContext::Create(EAGLRenderingAPI api, const EAGLContext* shareWith)
{
    EGLDisplay display = GetDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    EGLConfig config = ChooseConfig(display, api);
    if (!config && !strstr(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context"))
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, EGLint(api), EGL_NONE};
    EGLContext share = shareWith ? static_cast<EGLContext>(shareWith->m_Context) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, share, attributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return std::unique_ptr<EAGLContext>(new EAGLContext(api, context));
}

EAGLContext::~EAGLContext()
{
    // EGL keeps a context current on another thread alive until released
    // there; on this thread it is released now.
    if (t_Current == this)
        SetCurrentEAGLContext(nullptr);
    eglDestroyContext(gDisplay, static_cast<EGLContext>(m_Context));
}

bool SetCurrentEAGLContext(EAGLContext* context)
{
    if (!context)
    {
        if (gDisplay != EGL_NO_DISPLAY)
            eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_Current = nullptr;
        return true;
    }
    if (!eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->GetNativeContext())))
        return false;
    t_Current = context;
    return true;
}

EAGLContext* GetCurrentEAGLContext()
{
    return t_Current;
}

void* GetEAGLProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
