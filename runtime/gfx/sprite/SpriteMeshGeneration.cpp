// Sprite meshes: the quad and the traced outline of a sprite's pixels.
#include "runtime/gfx/sprite/SpriteMeshGeneration.h"

#include "runtime/gfx/sprite/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const uint32_t kMaxOutlineExtrude = 32;
const int kMaxAlphaTolerance = 254;
} // namespace

void SpriteRenderData::MakeQuadMesh(const Rectf& rect, const Vector2f& offset, float ppu)
{
    // The transform takes a vertex back to texture pixels: position times ppu, plus the stored
    // centre. With rect.x 10, width 20 and offset.x 4 the centre is 24 and the left edge is -14 /
    // ppu, which maps back to pixel 10.
    uvTransform = Vector4f(ppu, rect.x + rect.width / 2 + offset.x, ppu, rect.y + rect.height / 2 + offset.y);
    const float hw = rect.width / 2, hh = rect.height / 2;
    const float left = (-hw - offset.x) / ppu, right = (hw - offset.x) / ppu;
    const float top = (hh - offset.y) / ppu, bottom = (-hh - offset.y) / ppu;
    vertices.assign(4, SpriteVertex());
    vertices[0].pos = Vector3f(left, top, 0.0f);
    vertices[1].pos = Vector3f(right, top, 0.0f);
    vertices[2].pos = Vector3f(left, bottom, 0.0f);
    vertices[3].pos = Vector3f(right, bottom, 0.0f);
    // Both triangles run clockwise with y up, over corners stored as top left, top right, bottom
    // left, bottom right.
    indices = {0, 1, 2, 2, 1, 3};
}

bool ComputeSpritePixelRect(const Rectf& rect, int width, int height, int& x0, int& y0, int& x1, int& y1)
{
    // Widened to whole pixels: x 3.2 with width 4.5 covers columns 3 up to, but not including, 8.
    const float fx0 = std::floor(rect.x), fy0 = std::floor(rect.y);
    const float fx1 = std::ceil(rect.x + rect.width), fy1 = std::ceil(rect.y + rect.height);
    // Compared as floats: stored rectangles may hold anything, NaN included.
    if (!(fx0 >= 0.0f && fy0 >= 0.0f && fx1 <= (float)width + 1.0f && fy1 <= (float)height + 1.0f))
        return false;
    x0 = (int)fx0;
    y0 = (int)fy0;
    // The range test lets an end one past the texture through, so rounding noise such as 64.00001
    // on 64 pixels is cut back here instead of failing.
    x1 = std::min((int)fx1, width);
    y1 = std::min((int)fy1, height);
    return x1 > x0 && y1 > y0;
}

void GenerateSpriteOutlineFromPixels(const uint8_t* rgba, int width, int height, const SpriteOutlineRequest& r)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (rgba == nullptr || !ComputeSpritePixelRect(r.rect, width, height, x0, y0, x1, y1))
        return;
    const int w = x1 - x0, h = y1 - y0;
    // The rectangle is copied out so that tracing sees no pixels beyond it; from here on,
    // coordinates are block pixels.
    std::vector<uint8_t> block((size_t)w * h * 4);
    for (int row = 0; row < h; ++row)
        memcpy(&block[(size_t)row * w * 4], rgba + ((size_t)(y0 + row) * width + x0) * 4, (size_t)w * 4);

    // Detail and simplification run in opposite directions: detail 1 becomes amount 0, the least
    // simplification. A negative detail goes through unchanged and selects the automatic amount.
    const float tolerance = r.detail >= 0.0f ? 1.0f - std::clamp(r.detail, 0.0f, 1.0f) : r.detail;
    const int extrude = r.extrude == 0 ? 1 : (int)std::min(r.extrude, kMaxOutlineExtrude);
    // A pixel is traced when its alpha is above the tolerance: at most 254,
    // so an opaque pixel is always traced and a tolerance of 255 cannot turn
    // a solid sprite into no outline.
    const int alphaTolerance = std::clamp(r.alphaTolerance, 0, kMaxAlphaTolerance);
    SpriteOutlineSet set;
    GenerateSpriteOutlines(set, block.data(), w, h, tolerance, alphaTolerance, r.holeDetection ? 1 : 0, extrude,
                           1.0f, r.tight ? kSpriteOutlineTight : kSpriteOutlinePlain);

    // For a rectangle on whole pixels this is the pivot in block pixels: width 20 and offset 0
    // give 10, so block pixel 0 lands at -0.1 with 100 pixels per unit.
    const float cx = r.offset.x + (float)w / 2 - (r.rect.x - (float)x0);
    const float cy = r.offset.y + (float)h / 2 - (r.rect.y - (float)y0);
    auto toSprite = [&](float px, float py) {
        return Vector2f((px - cx) / r.pixelsToUnits, (py - cy) / r.pixelsToUnits);
    };
    if (r.uvTransform != nullptr)
        *r.uvTransform = Vector4f(r.pixelsToUnits, cx + r.rect.x, r.pixelsToUnits, cy + r.rect.y);
    if (r.paths != nullptr)
    {
        r.paths->resize(set.outlines.size());
        for (size_t i = 0; i < set.outlines.size(); ++i)
        {
            // Paths come from copies without collinear points; the triangulation below takes the
            // outlines in the set as they are.
            const SpriteOutline path = CopySpriteOutline(set, (int)i);
            std::vector<Vector2f>& out = (*r.paths)[i];
            out.clear();
            for (const OutlinePoint& p : path.points)
                out.push_back(toSprite(p.x, p.y));
        }
    }
    if (r.vertices != nullptr && r.indices != nullptr)
    {
        std::vector<float> points;
        std::vector<int> triangles;
        TriangulateSpriteOutlines(set.outlines, points, triangles);
        // A mesh past the 16-bit index range cannot be stored; it keeps the old one.
        if (!triangles.empty() && points.size() / 2 <= 0x10000)
        {
            // Reading the list backwards reverses the winding of each triangle.
            r.indices->assign(triangles.rbegin(), triangles.rend());
            r.vertices->assign(points.size() / 2, SpriteVertex());
            for (size_t i = 0; i < r.vertices->size(); ++i)
            {
                const Vector2f p = toSprite(points[i * 2], points[i * 2 + 1]);
                (*r.vertices)[i].pos = Vector3f(p.x, p.y, 0.0f);
            }
        }
    }
    if (r.coveredRect != nullptr)
    {
        // With no outline, the whole block counts as covered.
        Rectf bounds;
        *r.coveredRect = SpriteOutlinesBounds(set.outlines, bounds) ? bounds : Rectf(0.0f, 0.0f, (float)w, (float)h);
    }
}
