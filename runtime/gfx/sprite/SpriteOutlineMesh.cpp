// Triangulation of sprite outlines: every outline is one contour of a single
// polygon, holes cancelling by the non-zero rule since they run the other way.
#include "runtime/gfx/sprite/SpriteOutline.h"

#include "platform/tess/Tessellator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace
{
// Tessellator vertices closer than this on both axes are one mesh vertex.
const float kWeldDistance = 1e-5f;

// Finds each emitted vertex's earlier twin, as a search of the emitted list
// in order would (the first vertex within the weld distance wins), through a
// grid of cells much wider than that distance: only the cells a vertex's
// neighbourhood touches are looked at.
class VertexWelder
{
public:
    explicit VertexWelder(size_t expected) { m_Cells.reserve(expected); }

    // The index of the first added vertex within the weld distance, else -1.
    int Find(float x, float y, const std::vector<float>& vertices, size_t firstVertex) const
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return -1; // never within any distance, as the search found
        int best = -1;
        const int64_t x0 = Cell(double(x) - 2 * kWeldDistance), x1 = Cell(double(x) + 2 * kWeldDistance);
        const int64_t y0 = Cell(double(y) - 2 * kWeldDistance), y1 = Cell(double(y) + 2 * kWeldDistance);
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int64_t cy = y0; cy <= y1; ++cy)
            {
                auto cell = m_Cells.find(Key(cx, cy));
                if (cell == m_Cells.end())
                    continue;
                for (int index = cell->second; index >= 0; index = m_NextInCell[(size_t)index])
                {
                    const size_t j = firstVertex + (size_t)index * 2;
                    if ((best < 0 || index < best) && std::fabs(vertices[j] - x) <= kWeldDistance &&
                        std::fabs(vertices[j + 1] - y) <= kWeldDistance)
                        best = index;
                }
            }
        return best;
    }

    // Records vertex index (counted from the first vertex of this call).
    void Add(int index, float x, float y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
        {
            m_NextInCell.push_back(-1);
            return;
        }
        auto inserted = m_Cells.emplace(Key(Cell(x), Cell(y)), index);
        m_NextInCell.push_back(inserted.second ? -1 : inserted.first->second);
        inserted.first->second = index;
    }

private:
    static constexpr double kCellsPerUnit = 64;

    static int64_t Cell(double value)
    {
        // Far coordinates share the outermost cells; the distance test decides.
        return int64_t(std::clamp(std::floor(value * kCellsPerUnit), -1e15, 1e15));
    }
    static uint64_t Key(int64_t cx, int64_t cy)
    {
        uint64_t h = uint64_t(cx) * 0x9E3779B97F4A7C15ull;
        return h ^ (uint64_t(cy) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
    }

    // Cell key to the newest vertex in the cell; each vertex links to the
    // one added before it in the same cell (or -1). Distinct cells whose keys
    // collide share a chain, which the distance test sorts out.
    std::unordered_map<uint64_t, int> m_Cells;
    std::vector<int> m_NextInCell;
};
} // namespace

void TriangulateSpriteOutlines(const std::vector<SpriteOutline>& outlines, std::vector<float>& vertices,
                               std::vector<int>& indices)
{
    if (outlines.empty())
        return;
    Tessellator* tess = NewTessellator();
    if (tess == nullptr)
        return;
    for (const SpriteOutline& outline : outlines)
    {
        std::vector<OutlinePoint> points = outline.points;
        RemoveCollinearPoints(points);
        if (!points.empty())
            TessAddContour(tess, points.data(), (int)sizeof(OutlinePoint), (int)points.size());
    }
    if (TessTessellate(tess))
    {
        const float* v = TessGetVertices(tess);
        const int* e = TessGetElements(tess);
        const size_t firstVertex = vertices.size();
        const int elementCount = TessGetElementCount(tess) * 3;
        VertexWelder welder((size_t)TessGetVertexCount(tess));
        for (int k = 0; k < elementCount; ++k)
        {
            const float x = v[e[k] * 2], y = v[e[k] * 2 + 1];
            int added = welder.Find(x, y, vertices, firstVertex);
            if (added < 0)
            {
                added = (int)((vertices.size() - firstVertex) / 2);
                vertices.push_back(x);
                vertices.push_back(y);
                welder.Add(added, x, y);
            }
            indices.push_back((int)(firstVertex / 2) + added);
        }
        for (size_t j = firstVertex; j < vertices.size(); ++j)
            vertices[j] = std::floor(vertices[j] + 0.5f);
    }
    DeleteTessellator(tess);
}
