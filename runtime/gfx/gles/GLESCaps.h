// What the OpenGL ES back ends write into the capability record: the driver
// strings, limits and vendor flags every set-up shares, the OpenGL ES 2.0 and
// 3.0 set-ups, and the live test of which render-texture formats the driver
// can render to. Everything here needs a current context and runs on its
// thread, once per device creation.
#pragma once

#include <string>

struct GfxCaps;

// The extension string of the current context through the active GL table
// (null without one): the source that device creation hands the extension
// helper (GLExtensionString.h).
const char* GlesExtensionString();
// Renderer, vendor and version strings, the driver version, graphics memory,
// the shared limits, vendor flags and debug entry points; prints the
// Renderer, Vendor and Version lines and the extension list.
void DetectGlesVendor(GfxCaps& caps);
// The first OpenGL ES 2.0 step (entry points, multisampling, then vendor
// detection), beside the extension entry points.
void InitGles20ExtensionCaps(GfxCaps& caps);
// The OpenGL ES 2.0 set-up; runs the extension step first.
void InitGles20Caps(GfxCaps& caps);
// The OpenGL ES 3.0 set-up and its first step.
void InitGles30Caps(GfxCaps& caps);
void InitGles30ExtensionCaps(GfxCaps& caps);
// Fills the OpenGL ES 3.0 entry-point table from core functions and makes it active.
void LoadGles30EntryPoints();

// Scratch objects for the render-format test: made on construction, the
// caller's framebuffer and renderbuffer bindings restored on destruction.
class RenderTargetProbe
{
public:
    RenderTargetProbe();
    ~RenderTargetProbe();
    RenderTargetProbe(const RenderTargetProbe&) = delete;
    RenderTargetProbe& operator=(const RenderTargetProbe&) = delete;

    unsigned GetTexture() const { return m_Texture; }
    unsigned GetDepthBuffer() const { return m_DepthBuffer; }

private:
    int m_SavedFramebuffer = 0;
    int m_SavedRenderbuffer = 0;
    unsigned m_Framebuffer = 0;
    unsigned m_DepthBuffer = 0;
    unsigned m_Texture = 0;
};

// Whether an 8 x 8 texture of that kind is a complete colour attachment.
bool ProbeRenderTextureFormat(RenderTargetProbe& probe, unsigned internalFormat, unsigned format, unsigned type);

// What follows "OpenGL ES <number> " in a version text; "n/a" for another form.
std::string DriverVersionFromVersionText(const char* versionText);
// A quarter of the physical memory rounded up to a power of two.
float GraphicsMemoryFromSystemMemory(int systemMemoryMB);

// Puts the record and the extension helper (no source, nothing kept) back to
// their start, for tests that set up both APIs in one process.
void ResetGlesCapsState();
