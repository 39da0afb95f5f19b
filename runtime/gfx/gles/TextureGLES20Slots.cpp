// The OpenGL ES 2.0 device's texture-upload slots: the image byte size, the
// upload flags and the usage code are not needed here.
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

// The dimension is passed on even in this 2D slot: TexturesGLES20 logs an error and uploads
// nothing when it is not kTexDim2D.
void GfxDeviceGLES20::TransferTexture2D(int textureID, int dimension, const uint8_t* data, int, int width, int height,
                                        int format, int mipCount, uint32_t, int skipLevels, int, int colorSpace)
{
    m_Textures.TransferTexture2D(textureID, dimension, data, width, height, format, mipCount, skipLevels, colorSpace);
}

// No dimension travels here, because the region upload binds the texture as kTexDim2D itself.
void GfxDeviceGLES20::TransferTexture2DRegion(int textureID, const uint8_t* data, int, int mipLevel, int x, int y,
                                              int width, int height, int format, int colorSpace)
{
    m_Textures.TransferTexture2DRegion(textureID, data, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES20::TransferTextureCube(int textureID, const uint8_t* data, int, int faceDataSize, int faceWidth,
                                          int format, int mipCount, uint32_t, int colorSpace)
{
    m_Textures.TransferTextureCube(textureID, data, faceDataSize, faceWidth, format, mipCount, colorSpace);
}

// Every argument is dropped: the call ends in a logged error, so no GL texture is made for the id.
void GfxDeviceGLES20::TransferTexture3D(int, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    m_Textures.TransferTexture3D();
}

// An id that has no GL texture is ignored further down, so freeing twice does nothing the second
// time.
void GfxDeviceGLES20::FreeDeviceTexture(int textureID)
{
    m_Textures.FreeDeviceTexture(textureID);
}
