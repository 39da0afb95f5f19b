// Sprite outlines and their triangulation over small alpha bitmaps with any
// parameters: tracing must end, every kept outline must be a closed polygon
// of at least three points within the rectangle's pushed bounds, and the
// triangle indices must name vertices. A broken rule aborts.
//
// Input: width and height bytes (1..32), the amount byte (0..200 as 0..1,
// above that automatic), the alpha threshold, a flags byte (bit 0 holes,
// bit 1 tight mode, bits 2-3 dilation), then the alpha bytes row by row
// (zero past the end of the input).
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/sprite/SpriteOutline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
[[noreturn]] void Fault(const char* what, size_t outline)
{
    fprintf(stderr, "sprite outline fault: %s (outline %zu)\n", what, outline);
    abort();
}

std::string Seed(int width, int height, int amount, int threshold, int flags, const std::vector<std::string>& rows)
{
    std::string seed;
    seed += (char)(width - 1);
    seed += (char)(height - 1);
    seed += (char)amount;
    seed += (char)threshold;
    seed += (char)flags;
    for (const std::string& r : rows)
        for (char c : r)
            seed += (char)(c == '#' ? 0xFF : c == '+' ? 0x80 : 0);
    return seed;
}
} // namespace

void WriteFuzzSeeds()
{
    const std::vector<std::string> ring = { "########", "########", "##....##", "##....##",
                                            "##....##", "##....##", "########", "########" };
    FuzzSeeds::Add("ring-holes-plain", Seed(8, 8, 0, 0, 1, ring));
    FuzzSeeds::Add("ring-holes-tight", Seed(8, 8, 100, 0, 3, ring));
    FuzzSeeds::Add("ring-automatic-dilated", Seed(8, 8, 255, 0, 1 | 4, ring));
    const std::vector<std::string> shapes = { "##..+.#.", "##.+++..", "...+++.#", "#.......",
                                              ".#.####.", "..#.##.#", "...#####", "#.#....." };
    FuzzSeeds::Add("shapes-threshold", Seed(8, 8, 50, 0x7F, 1 | 2, shapes));
    FuzzSeeds::Add("shapes-dilated-tight", Seed(8, 8, 200, 0, 1 | 2 | 8, shapes));
    FuzzSeeds::Add("single-pixel", Seed(3, 3, 0, 0, 1, { "...", ".#.", "..." }));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const int width = input.Take<uint8_t>() % 32 + 1;
    const int height = input.Take<uint8_t>() % 32 + 1;
    const uint8_t amountByte = input.Take<uint8_t>();
    const int threshold = input.Take<uint8_t>();
    const uint8_t flags = input.Take<uint8_t>();
    const float amount = amountByte > 200 ? -1.0f : amountByte / 200.0f;
    const int dilation = flags >> 2 & 3;
    const int mode = flags & 2 ? kSpriteOutlineTight : kSpriteOutlinePlain;

    std::vector<uint8_t> rgba((size_t)width * height * 4, 0);
    for (size_t i = 0; i < (size_t)width * height; ++i)
        rgba[i * 4 + 3] = input.Take<uint8_t>();

    const float push = 1.0f;
    SpriteOutlineSet set;
    GenerateSpriteOutlines(set, rgba.data(), width, height, amount, threshold, flags & 1, dilation, push, mode);
    for (size_t i = 0; i < set.outlines.size(); ++i)
    {
        const SpriteOutline& o = set.outlines[i];
        if (o.points.size() < 3 || o.cleanedPoints.size() < 3)
            Fault("fewer than three points", i);
        if (o.area < 4)
            Fault("a contour below the kept area", i);
        for (const OutlinePoint& p : o.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < -push - 1 || p.y < -push - 1 ||
                p.x > width + push + 1 || p.y > height + push + 1)
                Fault("a point outside the pushed rectangle", i);
        const SpriteOutline copy = CopySpriteOutline(set, (int)i);
        if (copy.points.size() > o.points.size())
            Fault("the copy gained points", i);
    }

    std::vector<float> vertices;
    std::vector<int> indices;
    TriangulateSpriteOutlines(set.outlines, vertices, indices);
    if (indices.size() % 3 != 0)
        Fault("an incomplete triangle", 0);
    for (int index : indices)
        if (index < 0 || (size_t)index * 2 + 1 >= vertices.size())
            Fault("an index past the vertices", 0);
    Rectf bounds;
    if (SpriteOutlinesBounds(set.outlines, bounds) == set.outlines.empty())
        Fault("bounds disagree with the outline count", 0);
    return 0;
}
