// Texture formats and texture upload of the OpenGL ES 3.0 back end: which
// sized internal format, pixel format and type every engine format reaches GL
// as (unchanged, converted, compressed, or decoded to RGBA32 where the GPU
// lacks the compressed format), the render-texture and depth formats, and the
// 2D, region, cube and volume uploads behind the device's transfer slots.
// Everything runs on the thread that owns the context and binds through the
// render-thread device.
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

enum UploadKindGLES30 : int32_t
{
    kUploadNoneGLES30 = 0,
    kUploadNativeGLES30 = 1,
    kUploadConvertedGLES30 = 2,
    kUploadCompressedGLES30 = 3
};

struct TextureFormatInfoGLES30
{
    int32_t kind;
    uint32_t internalFormat;
    uint32_t srgbInternalFormat; // 0: none, internalFormat serves
    uint32_t pixelFormat;
    uint32_t pixelType;
    int32_t convertTo; // for converted rows
};

// The row of a texture format; formats outside 0..59 read as kind none.
const TextureFormatInfoGLES30& TextureFormatTableGLES30(TextureFormat format);
// Family named in the decompression warning ("PVRTC", "DXT", ..., "UNKNOWN").
const char* CompressedFormatFamilyName(TextureFormat format);

uint32_t RenderTextureInternalFormatGLES30(uint32_t renderTextureFormat);
uint32_t DepthInternalFormatGLES30(int depthFormat);
uint32_t DepthStencilInternalFormatGLES30(int depthFormat);
// Pixel format and type that allocate storage of a sized internal format
// with no data; (0, 0) for formats outside the table.
void PixelFormatForInternalFormatGLES30(uint32_t internalFormat, uint32_t& pixelFormat, uint32_t& pixelType);
// Sized format of the bound framebuffer's colour buffer, from its bit counts.
uint32_t ReadFramebufferColorFormatGLES30();

// Level uploaders for GL_TEXTURE_2D or a cube face; each returns the bytes it
// gave GL, which the caller reports to the memory tracker.
int UploadLevelsPlainGLES30(uint32_t target, TextureFormat format, bool srgb, int width, int height, int levelCount,
                            const uint8_t* data);
int UploadLevelsCompressedGLES30(uint32_t target, TextureFormat format, bool srgb, int width, int height,
                                 int levelCount, const uint8_t* data);
int UploadLevelsDecompressedGLES30(uint32_t target, TextureFormat format, bool srgb, int width, int height,
                                   int levelCount, const uint8_t* data);
int UploadLevelsConvertedGLES30(uint32_t target, TextureFormat sourceFormat, TextureFormat targetFormat, bool srgb,
                                int width, int height, int levelCount, const uint8_t* data);

// The device's transfer slots. Colour space 1 and 2 ask for sRGB storage.
void UploadTexture2DGLES30(int textureID, int dimension, const uint8_t* data, int width, int height,
                           TextureFormat format, int mipCount, int skipLevels, int colorSpace);
void UploadTexture2DRegionGLES30(int textureID, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                 TextureFormat format);
void UploadTextureCubeGLES30(int textureID, const uint8_t* data, int bytesPerFace, int faceSize, TextureFormat format,
                             int mipCount, int colorSpace);
void UploadTexture3DGLES30(int textureID, const uint8_t* data, int width, int height, int depth, TextureFormat format,
                           int mipCount);
