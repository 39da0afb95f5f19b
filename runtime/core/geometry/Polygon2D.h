// The outline that 2D polygon colliders edit: a list of paths of 2D points.
// It lives in the core so that 2D physics need not link the graphics layer:
// generating it from a sprite goes through the sprite outline generator,
// which the sprites fill into Polygon2DSlots (CoreRegistrations.h).
#pragma once

#include "runtime/core/math/Vector2f.h"

#include <cstdint>
#include <vector>

class Sprite;

class Polygon2D
{
public:
    typedef std::vector<Vector2f> Path;

    // One square path (-1, -1), (-1, 1), (1, 1), (1, -1).
    Polygon2D() { Reset(); }
    void Reset();
    void SetOnePath(const Vector2f* points, int count);
    // New paths are empty; surplus paths go.
    void SetPathCount(int count);
    // Index 0 of an empty outline makes the first path; any other index
    // outside the paths is refused with an error and changes nothing.
    void SetPath(int index, const Path& points);
    // Replaces every path with the sprite's traced outline, moved by the
    // offset; with no generator the outline is left empty.
    void GenerateFromSprite(const Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance,
                            bool holeDetection);

    int GetPathCount() const { return (int)m_Paths.size(); }
    const Path& GetPath(int index) const { return m_Paths[size_t(index)]; }

private:
    std::vector<Path> m_Paths;
};
