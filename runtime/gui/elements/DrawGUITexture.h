// DrawGUITexture: a texture drawn into a screen rectangle in GUI pixel space
// (y down), whole or as nine slices whose borders keep their pixel size, in
// one colour, through a material (the GUI blend material by default).
#pragma once

#include "runtime/core/math/Rectf.h"

#include <cstdint>

class Texture;
namespace Qorta
{
class Material;
}

// source is the part of the texture in texture coordinates; borders are in pixels.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, uint32_t color, Qorta::Material* material);
inline void DrawGUITexture(const Rectf& screenRect, Texture* texture, uint32_t color, Qorta::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}
inline void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                           int bottomBorder, uint32_t color, Qorta::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), leftBorder, rightBorder, topBorder, bottomBorder, color,
                   material);
}
