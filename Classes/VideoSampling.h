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
};

void VideoSampling_Initialize(VideoSampling& sampling);
void VideoSampling_Release(VideoSampling& sampling);
// The texture of this frame (0 without a GL context); width and height are
// the frame's.
intptr_t VideoSampling_SampleBuffer(VideoSampling& sampling, std::shared_ptr<const DeviceCaptureDevice::Frame> frame,
                                    int* width, int* height);
// The cache texture's native name; 0 without a cache.
intptr_t VideoSampling_LastSampledTexture(const VideoSampling& sampling);
