// Welding equal vertices: the survivors keep their order, the remap table and
// the index list follow, and nothing changes when no vertex repeats.
#include "runtime/core/geometry/WeldVertices.h"

#include <gtest/gtest.h>

namespace
{
// remap has one entry per original vertex, giving its new position; keptIndices is indices passed
// through it.
struct WeldCase
{
    const char* name;
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    bool welded;
    std::vector<Vector3f> keptPositions;
    std::vector<uint16_t> remap;
    std::vector<uint16_t> keptIndices;
};

// Compares exactly, since a tolerance would hide the merging of vertices that are merely close.
bool SamePositions(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

TEST(WeldVertices, MergesExactRepeatsOnly)
{
    // r differs from p by two float steps in z (the spacing just above 3 is about 0.00000024), so
    // it must survive.
    const Vector3f p{1, 2, 3}, q{4, 5, 6}, r{1, 2, 3.0000005f};
    const WeldCase cases[] = {
        {"third repeats first", {p, q, p}, {0, 1, 2, 2, 1, 0}, true, {p, q}, {0, 1, 0}, {0, 1, 0, 0, 1, 0}},
        {"none repeats", {p, q, r}, {0, 1, 2}, false, {p, q, r}, {0, 1, 2}, {0, 1, 2}},
        {"all equal", {q, q, q, q}, {3, 2, 1}, true, {q}, {0, 0, 0, 0}, {0, 0, 0}},
        {"empty", {}, {}, false, {}, {}, {}},
    };
    for (const WeldCase& c : cases)
    {
        // Copies, because WeldVertices changes both lists in place.
        std::vector<Vector3f> positions = c.positions;
        std::vector<uint16_t> indices = c.indices;
        std::vector<uint16_t> remap;
        // With {p, q, p} the third vertex maps to 0, so index 2 becomes 0. When nothing repeats
        // the result is false, yet remap is still filled, with each vertex mapped to itself.
        EXPECT_EQ(WeldVertices(positions, indices, remap), c.welded) << c.name;
        EXPECT_TRUE(SamePositions(positions, c.keptPositions)) << c.name;
        EXPECT_EQ(remap, c.remap) << c.name;
        EXPECT_EQ(indices, c.keptIndices) << c.name;
    }
}
} // namespace
