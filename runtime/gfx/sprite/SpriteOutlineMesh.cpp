// Triangulation of sprite outlines: every outline is one contour of a single
// polygon, holes cancelling by the non-zero rule since they run the other way.
#include "runtime/gfx/sprite/SpriteOutline.h"

#include "platform/tess/Tessellator.h"

#include <cmath>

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
        for (int k = 0; k < TessGetElementCount(tess) * 3; ++k)
        {
            const float x = v[e[k] * 2], y = v[e[k] * 2 + 1];
            int index = -1;
            for (size_t j = firstVertex; j < vertices.size(); j += 2)
                if (std::fabs(vertices[j] - x) <= 1e-5f && std::fabs(vertices[j + 1] - y) <= 1e-5f)
                {
                    index = (int)(j / 2);
                    break;
                }
            if (index < 0)
            {
                index = (int)(vertices.size() / 2);
                vertices.push_back(x);
                vertices.push_back(y);
            }
            indices.push_back(index);
        }
        for (size_t j = firstVertex; j < vertices.size(); ++j)
            vertices[j] = std::floor(vertices[j] + 0.5f);
    }
    DeleteTessellator(tess);
}
