// Sprite outlines: the alpha of a sprite's pixels turned into closed outlines
// (outer contours and, when wanted, holes) on pixel corners, simplified to a
// level of detail, and triangulated into a vertex and index list. The sprite
// code reads the pixels and converts the results into sprite space.
#pragma once

#include "runtime/core/math/Rectf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct OutlinePoint
{
    float x, y; // pixel-corner coordinates
    float normalX, normalY;
    int32_t convexity; // +1 or -1
    float accumulatedCost;
    float removalCost; // -1 when the point cannot be removed
    float pushDistance;
};
static_assert(sizeof(OutlinePoint) == 32, "the tessellator reads outline points at a 32-byte stride");

struct SpriteOutline
{
    std::vector<OutlinePoint> points;
    int width = 0, height = 0;
    int sign = '+'; // '+' outer contour, '-' hole
    float area = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The points as traced and cleaned of staircases: every simplification
    // starts again from them.
    std::vector<OutlinePoint> cleanedPoints;
    std::vector<int> pointsToUpdate;
};

// One bit per cell, row after row.
struct OutlineBitmap
{
    int width = 0, height = 0;
    std::vector<uint32_t> bits;

    void Resize(int w, int h);
    bool Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const size_t i = (size_t)y * width + x;
        return (bits[i >> 5] >> (i & 31)) & 1;
    }
    void Set(int x, int y, bool value)
    {
        const size_t i = (size_t)y * width + x;
        if (value)
            bits[i >> 5] |= 1u << (i & 31);
        else
            bits[i >> 5] &= ~(1u << (i & 31));
    }
};

struct SpriteOutlineSet
{
    std::vector<SpriteOutline> outlines;
    OutlineBitmap reference; // corner cells of the opaque pixels
    OutlineBitmap working;   // consumed as contours are traced
};

enum SpriteOutlineMode
{
    kSpriteOutlinePlain = 0,
    kSpriteOutlineTight = 1,
};

// Fills the set from width x height RGBA pixels. amount is 0 (most points)
// to 1 (fewest), or negative for automatic; a pixel counts when its alpha is
// above alphaThreshold; bit 0 of holeFlags keeps holes; dilation grows the
// opaque area by that many pixels (city-block) first; pushDistance moves the
// traced points outwards; mode 1 is the tight mode, anything else plain.
void GenerateSpriteOutlines(SpriteOutlineSet& set, const uint8_t* rgba, int width, int height, float amount,
                            int alphaThreshold, int holeFlags, int dilation, float pushDistance, int mode);

// A copy of outline index with its collinear points removed.
SpriteOutline CopySpriteOutline(const SpriteOutlineSet& set, int index);

// Vertices as x, y pairs and three indices per triangle; nothing for no
// outlines.
void TriangulateSpriteOutlines(const std::vector<SpriteOutline>& outlines, std::vector<float>& vertices,
                               std::vector<int>& indices);

// (min x, min y, width, height) over the outlines' bounds; false for none.
bool SpriteOutlinesBounds(const std::vector<SpriteOutline>& outlines, Rectf& bounds);

// City-block distance of every cell to the nearest set cell (set cells 0,
// the rest at most width + height), row after row.
std::vector<int> ComputeL1DistanceField(const std::vector<uint8_t>& set, int width, int height);

// Repeatedly drops points that lie within 1e-4 of the segment between their
// neighbours; the first and last points are tested against the wrap-around.
void RemoveCollinearPoints(std::vector<OutlinePoint>& points);
