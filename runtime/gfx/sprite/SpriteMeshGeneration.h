// Sprite meshes traced from a texture's pixels: the outline paths (for 2D
// polygon colliders) and the triangulated mesh of a sprite's rectangle, in
// world units around its pivot.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/sprite/SpriteRenderData.h"

#include <cstdint>
#include <vector>

// The pixel rectangle of a sprite rectangle (x0, y0, x1, y1 from floor and
// ceil); false when it lies outside a width x height texture.
bool ComputeSpritePixelRect(const Rectf& rect, int width, int height, int& x0, int& y0, int& x1, int& y1);

// What one trace asks for; a null output is not produced.
struct SpriteOutlineRequest
{
    float pixelsToUnits = 100.0f;
    Rectf rect;
    Vector2f offset;
    float detail = -1.0f;    // 0..1, negative for automatic
    int alphaTolerance = 0;
    bool holeDetection = true;
    uint32_t extrude = 0;    // passed on as 1..32
    bool tight = false;
    std::vector<std::vector<Vector2f>>* paths = nullptr;
    std::vector<SpriteVertex>* vertices = nullptr;
    std::vector<uint16_t>* indices = nullptr;
    Rectf* coveredRect = nullptr; // block pixels
    Vector4f* uvTransform = nullptr;
};

// Traces the request over width x height RGBA32 pixels of the whole texture
// (rows from the bottom). Nothing is written when the rectangle lies outside.
void GenerateSpriteOutlineFromPixels(const uint8_t* rgba, int width, int height, const SpriteOutlineRequest& request);
