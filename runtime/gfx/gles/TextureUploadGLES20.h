// Texture upload for the OpenGL ES 2.0 device: which GL format each engine
// texture format travels as, the conversions and software decoding for
// formats the driver cannot sample, and the 2D, region and cube uploads with
// the texture-id map and the tracked texture memory they keep up to date.
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

// One row per engine texture format: the GL format for linear and for sRGB
// data (also the internal format), the GL type, and the format to convert to
// when the row's format cannot be uploaded as it is (0 or less: RGBA32).
struct TextureUploadFormatGLES20
{
    int32_t linearFormat;
    int32_t srgbFormat;
    int32_t type;
    int32_t fallback;
};

const TextureUploadFormatGLES20& UploadFormatRowGLES20(TextureFormat format);
// The colour-space argument of the upload slots: 1 and 2 pick the sRGB column.
inline bool IsSRGBColorSpaceGLES20(int colorSpace) { return colorSpace == 1 || colorSpace == 2; }

// The format a texture of this format is uploaded as. A compressed format the
// driver lacks is decoded in software (decompress set, compressed cleared, a
// one-line warning by family); an uncompressed one converts silently.
TextureFormat ChooseUploadFormat(TextureFormat format, bool& compressed, bool& decompress);
// Internal format and byte size of one compressed level.
void CompressedImageSize(TextureFormat format, bool srgb, int width, int height, int32_t& internalFormat,
                         int& byteSize);

// The upload slots of the device; all run on the thread that owns the context
// and bind through the render-thread device.
class TexturesGLES20
{
public:
    void TransferTexture2D(int textureID, int dimension, const uint8_t* data, int width, int height,
                           TextureFormat format, int mipCount, int skipLevels, int colorSpace);
    void TransferTexture2DRegion(int textureID, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                 TextureFormat format, int colorSpace);
    void TransferTextureCube(int textureID, const uint8_t* data, int faceDataSize, int faceWidth, TextureFormat format,
                             int mipCount, int colorSpace);
    void TransferTexture3D();
    // Resets the records of units below unitCount that hold the texture's GL
    // name, so the next bind there reaches GL.
    void FreeDeviceTexture(int textureID);

    // The upload stall workaround waits once a frame; CloseFrame ends the frame.
    void WaitBeforeTextureUpload(int textureID);
    void OnCloseFrame() { m_WaitedThisFrame = false; }

private:
    bool m_WaitedThisFrame = false;
};

// The GL texture of a texture id, made (and recorded in the map) when absent.
uint32_t EnsureGLTextureGLES20(int textureID);
// The memory tracker's record of a texture id's device memory.
void RecordTextureMemoryGLES20(int textureID, int bytes);
void ForgetTextureMemoryGLES20(int textureID);
