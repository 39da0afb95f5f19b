// The surface handle every back end hands out for a colour or depth buffer;
// back ends extend it with their own fields.
#pragma once

#include <cstdint>

struct RenderSurfaceBase
{
    int32_t textureID;
    int32_t width;
    int32_t height;
    int32_t samples;
    uint8_t colorSurface; // 1 colour, 0 depth
    uint8_t backBuffer;   // belongs to the screen or the shell: never destroyed by ReleaseSurface
};
