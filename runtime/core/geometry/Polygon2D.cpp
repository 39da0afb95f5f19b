// The 2D polygon outline.
#include "runtime/core/geometry/Polygon2D.h"

#include "runtime/core/CoreRegistrations.h"
#include "runtime/core/log/Log.h"

void Polygon2D::Reset()
{
    m_Paths.assign(1, Path{Vector2f(-1.0f, -1.0f), Vector2f(-1.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, -1.0f)});
}

void Polygon2D::SetOnePath(const Vector2f* points, int count)
{
    // A null pointer or a count of zero or less still leaves one path, an empty one, so the path
    // count is 1 afterwards in every case.
    m_Paths.assign(1, Path(points, points + (points != nullptr && count > 0 ? count : 0)));
}

void Polygon2D::SetPathCount(int count) { m_Paths.resize(size_t(count > 0 ? count : 0)); }

void Polygon2D::SetPath(int index, const Path& points)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || index >= GetPathCount())
    {
        LogString(kLogModeError, "Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[size_t(index)] = points;
}

void Polygon2D::GenerateFromSprite(const Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance,
                                   bool holeDetection)
{
    // Cleared before the generator is looked up, so that no old path survives when there is none.
    m_Paths.clear();
    if (auto generate = Registered<Polygon2DSlots>().GenerateSpriteOutline)
        generate(sprite, detail, alphaTolerance, holeDetection, *this);
    // The generator writes into this object, so the offset is applied afterwards to whatever it
    // produced: an offset of (2, 0) moves a point (-1, 1) to (1, 1).
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
        {
            point.x += offset.x;
            point.y += offset.y;
        }
}
