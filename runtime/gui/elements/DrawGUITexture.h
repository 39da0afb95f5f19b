// DrawGUITexture: a texture drawn into a screen rectangle in GUI pixel space
// (y down), whole or as nine slices whose borders keep their pixel size, in
// one colour, through a material (the GUI blend material by default).
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>

class Texture;
namespace Qorta
{
class Material;
}

// A vertex of the GUI's textured quads: position, colour, uv0.
struct GUITextureVertex
{
    Vector3f position;
    uint32_t color;
    Vector2f uv;
};
// The 54 indices of nine slices over 16 vertices in four rows of four.
extern const uint16_t kGUITextureNineSliceIndices[54];
// Sends the triangles once per pass of the material through the device's dynamic buffer.
void DrawGUITextureVertices(Qorta::Material& material, const GUITextureVertex* vertices, int vertexCount,
                            const uint16_t* indices, int indexCount);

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
