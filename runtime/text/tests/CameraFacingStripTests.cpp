// The camera-facing strip: offsets across the line in camera space, widths,
// colours along it and the bounds of the input points.
#include "runtime/text/CameraFacingStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Built
{
    std::vector<StripVertex> vertices;
    float bounds[6];
};

Built Build(const std::vector<Vector3f>& points, float startWidth, float endWidth, const uint32_t* table = nullptr,
            uint32_t startColor = 0xFFFFFFFF, uint32_t endColor = 0xFFFFFFFF)
{
    Built out;
    out.vertices.resize(points.size() * 2);
    const float inf = std::numeric_limits<float>::infinity();
    float init[6] = { inf, inf, inf, -inf, -inf, -inf };
    std::copy(init, init + 6, out.bounds);
    LineParameters p;
    p.outVertices = out.vertices.data();
    p.outBounds = out.bounds;
    p.colorTable = table;
    p.startColor = startColor;
    p.endColor = endColor;
    p.startWidth = startWidth;
    p.endWidth = endWidth;
    // The camera at the origin looking down +z (world = camera space).
    BuildCameraFacingStrip(p, points.data(), (int)points.size());
    return out;
}
} // namespace

TEST(CameraFacingStrip, TwoPointsFaceTheCameraWithTheSegmentsDirection)
{
    // A horizontal segment 10 units ahead: the ribbon spreads along y.
    const Built b = Build({ { -1, 0, 10 }, { 1, 0, 10 } }, 2.0f, 4.0f);
    ASSERT_EQ(b.vertices.size(), 4u);
    // Point 0: half width 1; point 1: half width 2 (t = 1); both use the one segment.
    EXPECT_NEAR(std::fabs(b.vertices[0].position.y - b.vertices[1].position.y), 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(b.vertices[2].position.y - b.vertices[3].position.y), 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(b.vertices[0].position.x, -1.0f);
    EXPECT_FLOAT_EQ(b.vertices[0].position.z, 10.0f);
    // u runs along, v across.
    EXPECT_EQ(b.vertices[0].u, 0.0f);
    EXPECT_EQ(b.vertices[2].u, 1.0f);
    EXPECT_EQ(b.vertices[0].v, 1.0f);
    EXPECT_EQ(b.vertices[1].v, 0.0f);
    // Bounds: the input points only.
    EXPECT_EQ(b.bounds[0], -1.0f);
    EXPECT_EQ(b.bounds[3], 1.0f);
    EXPECT_EQ(b.bounds[1], 0.0f);
    EXPECT_EQ(b.bounds[4], 0.0f);
}

TEST(CameraFacingStrip, DegenerateCasesCollapseTheRibbon)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> points;
        float startWidth, endWidth;
        int collapsedPoint; // -1: none
    };
    const Case cases[] = {
        { "segment pointing at the camera", { { 0, 0, 5 }, { 0, 0, 10 } }, 1, 1, 0 },
        { "width 0 at the end", { { -1, 0, 10 }, { 1, 0, 10 } }, 1, 0, 1 },
        { "width 0 at the start", { { -1, 0, 10 }, { 1, 0, 10 } }, 0, 1, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Built b = Build(c.points, c.startWidth, c.endWidth);
        const StripVertex& a = b.vertices[2 * c.collapsedPoint];
        const StripVertex& d = b.vertices[2 * c.collapsedPoint + 1];
        EXPECT_EQ(a.position.x, d.position.x);
        EXPECT_EQ(a.position.y, d.position.y);
    }
    const Built atCamera = Build({ { 0, 0, 5 }, { 0, 0, 10 } }, 1, 1);
    for (const StripVertex& v : atCamera.vertices)
        EXPECT_FALSE(std::isnan(v.position.x) || std::isnan(v.position.y));
}

TEST(CameraFacingStrip, ColourTableKeysAreHitAtQuarterSteps)
{
    // Five points give t = 0, 0.25, 0.5, 0.75, 1.
    const uint32_t table[5] = { 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x00FFFFFFu };
    const Built b = Build({ { 0, 0, 10 }, { 1, 0, 10 }, { 2, 0, 10 }, { 3, 0, 10 }, { 4, 0, 10 } }, 1, 1, table);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((b.vertices[2 * i].color >> shift) & 0xFF), int((table[i] >> shift) & 0xFF), 1);
        EXPECT_EQ(b.vertices[2 * i].color, b.vertices[2 * i + 1].color);
    }
    // t = 1: table[3] + (table[4] - table[3]) x 255/256, floored per channel.
    const uint32_t last = b.vertices[8].color;
    EXPECT_EQ(last & 0xFF, 0xFEu);              // 0 + 255 * 255 / 256
    EXPECT_EQ((last >> 24) & 0xFF, 0u);          // 255 - 255 * 255 / 256 floored: 255 + floor(-254.00..) = 0
    // Without a table: start x (1 - t) + end x t per channel.
    const Built blend = Build({ { 0, 0, 10 }, { 1, 0, 10 }, { 2, 0, 10 } }, 1, 1, nullptr, 0xFF0000FFu, 0xFFFF0000u);
    EXPECT_EQ(blend.vertices[2].color, 0xFF800080u);
}
