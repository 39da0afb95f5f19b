// EAGL-style contexts over EGL with Mesa's surfaceless platform: one display
// for the process, opened on first use and ended when the process exits.
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/gpu/PngFrameWriter.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <unordered_map>
#include <unistd.h>

namespace
{
// Written once inside the call_once; read without it by threads that clear
// their context, which may run while another thread makes the first context.
std::atomic<EGLDisplay> gDisplay{EGL_NO_DISPLAY};
std::once_flag gDisplayOnce;

// A thread's current context may be destroyed on another thread, and a new
// context may then reuse its address; so each thread keeps the serial of its
// context too, and only a context still alive under that serial is reported.
std::mutex gLiveMutex;
std::unordered_map<const EAGLContext*, uint64_t> gLiveContexts;
uint64_t gNextSerial = 1;
thread_local EAGLContext* t_Current = nullptr;
thread_local uint64_t t_CurrentSerial = 0;
// Threads with a context current: while one has, the display must not end
// under a draw it may still be making.
std::atomic<int> gThreadsWithContext{0};
// The process that opened the display: a forked child has none of the
// driver's threads, and ending the display there would wait for them forever.
pid_t gDisplayProcess = 0;

// Indexed by API (2, 3); set by tests that play a device without that API.
std::atomic<bool> gCreationRefused[4];
std::atomic<bool> gKeepPresentedPixels{false};

uint64_t SerialOf(const EAGLContext* context)
{
    std::lock_guard<std::mutex> lock(gLiveMutex);
    auto found = gLiveContexts.find(context);
    return found != gLiveContexts.end() ? found->second : 0;
}

bool HasExtension(EGLDisplay display, const char* name)
{
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    return extensions && strstr(extensions, name);
}

// The driver keeps a few blocks past its display's end; unloaded, its module
// would leave them to the leak check as leaks of an unnamed module. It stays
// mapped instead, and they stay reachable from its data.
int KeepDriverMapped(dl_phdr_info* info, size_t, void*)
{
    const char* path = info->dlpi_name;
    const size_t length = path != nullptr ? strlen(path) : 0;
    if (length > 7 && strcmp(path + length - 7, "_dri.so") == 0)
        dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// The driver's threads (the rasterizer's, its work queues') would otherwise
// outlive main and still run while the leak check at exit stops every thread
// to scan it, which such threads can make crash. Ending the display joins
// them. Registered after the driver's own exit handlers, so it runs first.
void TerminateDisplayAtExit()
{
    const EGLDisplay display = gDisplay.load();
    if (display == EGL_NO_DISPLAY || getpid() != gDisplayProcess)
        return;
    if (t_Current != nullptr)
        SetCurrentEAGLContext(nullptr);
    if (gThreadsWithContext.load() != 0)
        return;
    eglTerminate(display);
    eglReleaseThread();
}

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
        gDisplayProcess = getpid();
        dl_iterate_phdr(KeepDriverMapped, nullptr);
        atexit(TerminateDisplayAtExit);
    });
    return gDisplay;
}

// Surfaceless contexts need no surface, but EGL still wants a config that can
// render the API unless the driver takes contexts without one.
EGLConfig ChooseConfig(EGLDisplay display, EAGLRenderingAPI api)
{
    if (HasExtension(display, "EGL_KHR_no_config_context"))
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
    // Only the two APIs: EGL would also open an OpenGL ES 1 context.
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return nullptr;
    if (gCreationRefused[api].load())
        return nullptr;
    EGLDisplay display = GetDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    EGLConfig config = ChooseConfig(display, api);
    if (!config && !HasExtension(display, "EGL_KHR_no_config_context"))
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, EGLint(api), EGL_NONE};
    EGLContext share = shareWith ? static_cast<EGLContext>(shareWith->m_Context) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, share, attributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    std::unique_ptr<EAGLContext> result(new EAGLContext(api, context));
    result->m_Sharegroup = shareWith ? shareWith->m_Sharegroup : std::make_shared<int>(0);
    std::lock_guard<std::mutex> lock(gLiveMutex);
    gLiveContexts[result.get()] = gNextSerial++;
    return result;
}

EAGLContext::~EAGLContext()
{
    // EGL keeps a context current on another thread alive until released
    // there; on this thread it is released now.
    if (GetCurrentEAGLContext() == this)
        SetCurrentEAGLContext(nullptr);
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        gLiveContexts.erase(this);
    }
    eglDestroyContext(gDisplay, static_cast<EGLContext>(m_Context));
}

void EAGLContext::SetCreationRefused(EAGLRenderingAPI api, bool refused)
{
    if (api == kEAGLRenderingAPIOpenGLES2 || api == kEAGLRenderingAPIOpenGLES3)
        gCreationRefused[api].store(refused);
}

bool EAGLContext::RenderbufferStorageFromDrawable(int width, int height)
{
    if (width <= 0 || height <= 0 || GetCurrentEAGLContext() != this)
        return false;
    // A device's layer gives 8 bits a channel; OpenGL ES 2.0 renderbuffers
    // have that only with the extension, else the 16-bit format that keeps alpha.
    GLenum format = GL_RGBA4;
    if (m_API == kEAGLRenderingAPIOpenGLES3)
        format = GL_RGBA8_OES; // the core GL_RGBA8 of OpenGL ES 3.0, same value
    else if (const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
             extensions && strstr(extensions, "GL_OES_rgb8_rgba8"))
        format = GL_RGBA8_OES;
    // An error left by earlier calls must not read as this call's.
    for (int stale = 0; stale < 16 && glGetError() != GL_NO_ERROR; ++stale)
    {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return glGetError() == GL_NO_ERROR;
}

bool EAGLContext::RenderbufferStorageFromLayer(const EAGLLayer* layer)
{
    if (GetCurrentEAGLContext() != this)
        return false;
    if (layer == nullptr)
    {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 0, 0);
        return true;
    }
    if (layer->ColorFormat() != kEAGLColorFormatRGB565)
        return RenderbufferStorageFromDrawable(layer->DrawableWidth(), layer->DrawableHeight());
    if (layer->DrawableWidth() <= 0 || layer->DrawableHeight() <= 0)
        return false;
    for (int stale = 0; stale < 16 && glGetError() != GL_NO_ERROR; ++stale)
    {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, layer->DrawableWidth(), layer->DrawableHeight());
    return glGetError() == GL_NO_ERROR;
}

void EAGLContext::SetKeepsPresentedPixels(bool keep) { gKeepPresentedPixels.store(keep); }

bool EAGLContext::PresentRenderbuffer()
{
    if (GetCurrentEAGLContext() != this)
        return false;
    // Nothing is shown, but the frame's commands are handed to the driver as
    // a present would.
    glFlush();
    ++m_PresentCount;
    const bool keep = gKeepPresentedPixels.load();
    const bool write = IsWritingPresentedFrames();
    m_PresentedPixels.clear();
    m_PresentedWidth = m_PresentedHeight = 0;
    int width = 0, height = 0;
    if ((!keep && !write) || !ReadRenderbufferPixels(width, height))
        return true;
    if (keep)
    {
        // GL's first row is the bottom one; a screen's is the top.
        const size_t rowBytes = size_t(width) * 4;
        m_PresentedPixels.resize(m_ReadBuffer.size());
        for (int y = 0; y < height; ++y)
            memcpy(m_PresentedPixels.data() + size_t(y) * rowBytes,
                   m_ReadBuffer.data() + size_t(height - 1 - y) * rowBytes, rowBytes);
        m_PresentedWidth = width;
        m_PresentedHeight = height;
    }
    // The file takes GL's rows as they are, last first: no flipped copy.
    if (write)
        WritePresentedFrame(width, height, m_ReadBuffer.data(), kPngRowsBottomFirst);
    return true;
}

bool EAGLContext::ReadRenderbufferPixels(int& width, int& height)
{
    GLint renderbuffer = 0, framebuffer = 0;
    width = height = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    if (renderbuffer != 0)
    {
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    }
    if (renderbuffer == 0 || width <= 0 || height <= 0)
        return false;
    // Read through a framebuffer of its own, so the engine's bindings stay.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    if (m_ReadFramebuffer == 0)
        glGenFramebuffers(1, &m_ReadFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_ReadFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(renderbuffer));
    m_ReadBuffer.resize(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_ReadBuffer.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // The renderbuffer may be deleted before the next present: it is let go now.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    return true;
}

bool SetCurrentEAGLContext(EAGLContext* context)
{
    if (!context)
    {
        if (EGLDisplay display = gDisplay.load(); display != EGL_NO_DISPLAY)
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (t_Current != nullptr)
            gThreadsWithContext.fetch_sub(1);
        t_Current = nullptr;
        t_CurrentSerial = 0;
        return true;
    }
    if (!eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->GetNativeContext())))
        return false;
    if (t_Current == nullptr)
        gThreadsWithContext.fetch_add(1);
    t_Current = context;
    t_CurrentSerial = SerialOf(context);
    return true;
}

EAGLContext* GetCurrentEAGLContext()
{
    if (!t_Current || SerialOf(t_Current) != t_CurrentSerial)
        return nullptr;
    return t_Current;
}

void* GetEAGLProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
