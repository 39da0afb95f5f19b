// The OpenGL ES 2.0 device's texture-upload slots (placeholder).
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

void GfxDeviceGLES20::TransferTexture2D(int, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) {}
void GfxDeviceGLES20::TransferTexture2DRegion(int, const uint8_t*, int, int, int, int, int, int, int, int) {}
void GfxDeviceGLES20::TransferTextureCube(int, const uint8_t*, int, int, int, int, int, uint32_t, int) {}
void GfxDeviceGLES20::TransferTexture3D(int, const uint8_t*, int, int, int, int, int, int, uint32_t) {}
void GfxDeviceGLES20::FreeDeviceTexture(int) {}
