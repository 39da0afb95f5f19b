// A frame the player wrote as a PNG file (-write-frames), read back for its
// pixels, and the check of one pixel against a colour computed by the test.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct PlayerFrame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

inline bool ReadPlayerFrame(const std::string& path, PlayerFrame& frame)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    frame.width = int(image.width);
    frame.height = int(image.height);
    frame.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, frame.rgba.data(), 0, nullptr) != 0;
}

inline int FrameChannel(float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

inline void ExpectFramePixel(const PlayerFrame& frame, int x, int y, const ColorRGBAf& expected, const char* what,
                             int tolerance = 2)
{
    const uint8_t* p = frame.At(x, y);
    const int want[3] = {FrameChannel(expected.r), FrameChannel(expected.g), FrameChannel(expected.b)};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(p[c]), want[c], tolerance) << what << " at " << x << "," << y << " channel " << c;
}
