// The EAGL-style OpenGL ES context layer: contexts of API 2 or 3 on Mesa's
// surfaceless EGL display, optionally sharing their objects, and the context
// current on the calling thread. There is no window: framebuffer 0 has no
// colour buffer, so all drawing goes to framebuffer objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class EAGLLayer;

// A fixed underlying type: a caller may hand any int over, which is then
// refused rather than undefined.
enum EAGLRenderingAPI : int
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

class EAGLContext
{
public:
    // Null when the display cannot be opened or the driver refuses the API.
    // With shareWith, textures, buffers and programs are shared with it (and
    // with every context it shares with); the API is this call's.
    static std::unique_ptr<EAGLContext> Create(EAGLRenderingAPI api, const EAGLContext* shareWith = nullptr);
    ~EAGLContext();

    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    // Makes the next creations of that API fail (as a device without it
    // would), or succeed again; for tests.
    static void SetCreationRefused(EAGLRenderingAPI api, bool refused);

    // Storage for the renderbuffer bound to GL_RENDERBUFFER from a drawable of
    // that pixel size: an offscreen colour buffer here, as there is no window.
    // False when the size is not positive or GL refuses. The context must be
    // current.
    bool RenderbufferStorageFromDrawable(int width, int height);
    // The same from a layer: its drawable's pixel size, RGB565 when the layer
    // asks for it. A null layer detaches the storage (an empty buffer).
    bool RenderbufferStorageFromLayer(const EAGLLayer* layer);
    // Shows the bound renderbuffer's contents: nothing is shown here, so the
    // frame's commands are flushed and the present counted. Its pixels are
    // read back only when someone looks at them: written as the next PNG
    // frame when a frame folder is set (PngFrameWriter.h), kept (top row
    // first, RGBA8) when presented pixels are kept. A read-back stalls on the
    // GPU, so a plain present does none.
    bool PresentRenderbuffer();
    // Whether presents keep their pixels (PresentedPixels); off by default,
    // for tests. Process-wide.
    static void SetKeepsPresentedPixels(bool keep);
    int PresentCount() const { return m_PresentCount; }
    const std::vector<uint8_t>& PresentedPixels() const { return m_PresentedPixels; }
    int PresentedWidth() const { return m_PresentedWidth; }
    int PresentedHeight() const { return m_PresentedHeight; }

    EAGLRenderingAPI GetAPI() const { return m_API; }
    // Contexts that share their objects have the same sharegroup: the first
    // context's EGL share context stands for the group.
    const void* GetSharegroup() const { return m_Sharegroup.get(); }
    // The EGL context handle, for code of this layer and its tests.
    void* GetNativeContext() const { return m_Context; }

private:
    EAGLContext(EAGLRenderingAPI api, void* context) : m_API(api), m_Context(context) {}
    // Reads the bound renderbuffer into m_ReadBuffer (bottom row first);
    // false when none with a size is bound.
    bool ReadRenderbufferPixels(int& width, int& height);

    EAGLRenderingAPI m_API;
    void* m_Context;
    std::shared_ptr<int> m_Sharegroup;
    int m_PresentCount = 0;
    std::vector<uint8_t> m_PresentedPixels;
    // Kept between presents, so a present of the same size allocates nothing.
    std::vector<uint8_t> m_ReadBuffer;
    unsigned m_ReadFramebuffer = 0;
    int m_PresentedWidth = 0;
    int m_PresentedHeight = 0;
};

// Makes the context current on the calling thread; null clears it. False when
// EGL refuses (the context is current on another thread).
bool SetCurrentEAGLContext(EAGLContext* context);
EAGLContext* GetCurrentEAGLContext();

// EGL's address for a GL entry point. Mesa answers non-null even for names
// that no driver implements, so a non-null answer proves nothing.
void* GetEAGLProcAddress(const char* name);
