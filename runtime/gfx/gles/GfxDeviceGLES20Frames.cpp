// The OpenGL ES 2.0 device's vertex-buffer, frame, context and immediate-mode
// slots (placeholder).
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/gles/GLFunctions.h"

VBO* GfxDeviceGLES20::MakeVBO() { return nullptr; }
void GfxDeviceGLES20::ReleaseVBO(VBO*) {}
DynamicVBO& GfxDeviceGLES20::AccessDynamicVBO()
{
    static GfxDeviceNull* placeholder = new GfxDeviceNull();
    return placeholder->AccessDynamicVBO();
}
void GfxDeviceGLES20::OpenFrame() { m_InsideFrame = true; }
void GfxDeviceGLES20::CloseFrame() { m_InsideFrame = false; }
void GfxDeviceGLES20::PresentBackBuffer() {}
bool GfxDeviceGLES20::IsDeviceUsable() { return true; }
bool GfxDeviceGLES20::RecoverInvalidState() { return true; }
void GfxDeviceGLES20::WaitForGpuIdle() { GL().glFinish(); }
void GfxDeviceGLES20::AcquireContextOnThread() {}
void GfxDeviceGLES20::ReleaseContextOnThread() {}
void GfxDeviceGLES20::ImmModeVertex(float, float, float) {}
void GfxDeviceGLES20::ImmModeNormal(float, float, float) {}
void GfxDeviceGLES20::ImmModeColor(float, float, float, float) {}
void GfxDeviceGLES20::ImmModeTexCoordAllSlots(float, float, float) {}
void GfxDeviceGLES20::ImmModeTexCoord(int, float, float, float) {}
void GfxDeviceGLES20::ImmModeBegin(int) {}
void GfxDeviceGLES20::ImmModeEnd() {}
bool GfxDeviceGLES20::CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32)
{
    GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}
void GfxDeviceGLES20::ResetAfterContextLoss() {}
