// The shell's video-sampling record: turns one decoded BGRA frame into a
// texture the engine can draw. Without a texture cache (always on this host)
// frames are uploaded into two GL names that alternate, so the name being
// sampled is never the one being filled.
#pragma once

#include "platform/ios/DeviceCaptureDevice.h"

#include <cstdint>
#include <memory>

struct VideoSampling
{
    void* textureCache = nullptr;
    void* textureCacheTexture = nullptr;
    // The last frame, kept until the next one.
    std::shared_ptr<const DeviceCaptureDevice::Frame> imageBuffer;
    uint32_t glTex[2] = { 0, 0 };
    // The name the last frame went into, without a cache.
    uint32_t lastUploaded = 0;
};

void VideoSampling_Initialize(VideoSampling& sampling);
void VideoSampling_Release(VideoSampling& sampling);
// The texture of this frame (0 without a GL context); width and height are
// the frame's.
intptr_t VideoSampling_SampleBuffer(VideoSampling& sampling, std::shared_ptr<const DeviceCaptureDevice::Frame> frame,
                                    int* width, int* height);
// The last frame's texture: the cache texture's native name, or without a
// cache the name the last frame was uploaded into (0 before the first), so
// that a second read within one frame time gives the same texture.
intptr_t VideoSampling_LastSampledTexture(const VideoSampling& sampling);
