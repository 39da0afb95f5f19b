/*
 * Uploads video frames into a pair of GL textures used in turn. Initialize creates the names,
 * SampleBuffer fills the one at index 1 and swaps it to index 0, LastSampledTexture repeats the
 * latest result, and Release deletes both. Initialize has to come before the first frame, because
 * SampleBuffer returns 0 while it has no names. Without GL functions the record still keeps the
 * frame and reports its size, but no texture results.
 */
#include "Classes/VideoSampling.h"

#include "Classes/GlesHelper.h"
#include "Classes/QortaAppController.h"
#include "runtime/gfx/gles/GLFunctions.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{
const char kVideoSamplingFile[] = "Classes/Qorta/CMVideoSampling";

// GL is touched only while a device has installed its table: the frame
// arrives on the main thread, where that device's context is current.
bool HasGL() { return gGLFunctions != nullptr; }

// The do-while makes the macro a single statement, so it can stand under an unbraced if. Errors
// are checked after every call, with the line of the use.
#define SAMPLING_GL(call)                            \
    do                                               \
    {                                                \
        GL().call;                                   \
        CheckGLError(kVideoSamplingFile, __LINE__);  \
    } while (0)
} // namespace

void VideoSampling_Initialize(VideoSampling& sampling)
{
    // This resets every field, forgetting texture names without deleting them; a record already in
    // use must go through Release first.
    sampling = VideoSampling();
    // No CoreVideo texture cache on this host: two plain names.
    if (HasGL())
        SAMPLING_GL(glGenTextures(2, sampling.glTex));
}

void VideoSampling_Release(VideoSampling& sampling)
{
    sampling.imageBuffer.reset();
    sampling.textureCacheTexture = nullptr;
    sampling.textureCache = nullptr;
    if (sampling.glTex[0] != 0 || sampling.glTex[1] != 0)
    {
        if (HasGL())
            SAMPLING_GL(glDeleteTextures(2, sampling.glTex));
        // Zeroed even when GL is gone, so a second Release finds nothing to delete.
        sampling.glTex[0] = sampling.glTex[1] = 0;
    }
    sampling.lastUploaded = 0;
}

intptr_t VideoSampling_SampleBuffer(VideoSampling& sampling, std::shared_ptr<const DeviceCaptureDevice::Frame> frame,
                                    int* width, int* height)
{
    // The record shares ownership of the frame from here on, which keeps the pixel pointer below
    // valid through the upload.
    sampling.imageBuffer = std::move(frame);
    const DeviceCaptureDevice::Frame* image = sampling.imageBuffer.get();
    const int w = image != nullptr ? image->width : 0, h = image != nullptr ? image->height : 0;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    // A zero name means that Initialize has not run or had no GL; binding it would send the pixels
    // to GL's default texture.
    if (image == nullptr || !HasGL() || sampling.glTex[1] == 0)
        return 0;

    const uint8_t* pixels = image->bytes.data();
    std::vector<uint8_t> packed;
    const size_t rowBytes = (size_t)w * 4;
    // A frame 3 pixels wide with 16-byte rows has 12 bytes of pixels and 4 of padding in each:
    // rows at 0, 16 and 32 move to 0, 12 and 24. Packed rows stay multiples of 4 bytes, matching
    // GL's default unpack alignment.
    if ((size_t)image->rowBytes != rowBytes)
    {
        // GL ES 2 has no unpack row length: rows with padding are packed.
        packed.resize(rowBytes * (size_t)h);
        for (int row = 0; row < h; ++row)
            memcpy(&packed[(size_t)row * rowBytes], pixels + (size_t)row * (size_t)image->rowBytes, rowBytes);
        pixels = packed.data();
    }
    SAMPLING_GL(glBindTexture(GL_TEXTURE_2D, sampling.glTex[1]));
    // GL ES takes BGRA only with the same internal format.
    SAMPLING_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels));
    // With names 7 and 8, the first frame goes into 8 and the pair becomes 8, 7; the next goes
    // into 7 while 8 may still be drawn.
    std::swap(sampling.glTex[0], sampling.glTex[1]);
    const uint32_t result = sampling.glTex[0];
    sampling.lastUploaded = result;

    const int api = QortaSelectedRenderingAPI();
    // The default minifying filter needs mipmaps, which are never uploaded here, and plain GL ES 2
    // samples sizes that are not powers of two only with clamped edges. Without these settings
    // such a texture would read as black.
    if (api == 2 || api == 3)
    {
        SAMPLING_GL(glBindTexture(GL_TEXTURE_2D, result));
        SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        SAMPLING_GL(glBindTexture(GL_TEXTURE_2D, 0));
    }
    return (intptr_t)result;
}

intptr_t VideoSampling_LastSampledTexture(const VideoSampling& sampling)
{
    return sampling.textureCacheTexture != nullptr ? (intptr_t)sampling.textureCacheTexture
                                                   : (intptr_t)sampling.lastUploaded;
}
