// The 2D polygon outline: its square start, path editing and its bounds,
// and an outline generated from a sprite moved by the offset.
#include "runtime/core/CoreRegistrations.h"
#include "runtime/core/geometry/Polygon2D.h"
#include "runtime/core/tests/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST(Polygon2D, PathsAreEditedWithinTheirBounds)
{
    Polygon2D polygon;
    // A new polygon already holds one path, the four-point square.
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
    EXPECT_EQ(polygon.GetPath(0)[1].y, 1.0f);

    LogCapture capture;
    polygon.SetPathCount(0);
    polygon.SetPath(0, {Vector2f(1, 2)}); // creates the first path
    ASSERT_EQ(polygon.GetPathCount(), 1);
    polygon.SetPathCount(2);
    EXPECT_TRUE(polygon.GetPath(1).empty());
    // Index 2 equals the path count, so it is refused, unlike index 0 on the empty polygon above.
    // Both bad indices leave the count at 2 and log one message each.
    polygon.SetPath(2, {Vector2f(3, 4)});
    polygon.SetPath(-1, {Vector2f(3, 4)});
    EXPECT_EQ(polygon.GetPathCount(), 2);
    ASSERT_EQ(capture.Messages().size(), 2u);
    // rfind from position 0 can match only at the start, so this tests a prefix and ignores what
    // follows it.
    EXPECT_EQ(capture.Messages()[0].rfind("Failed setting path. Index is out of bounds.", 0), 0u);

    const Vector2f points[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    // Replaces both existing paths, not just the first.
    polygon.SetOnePath(points, 3);
    EXPECT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
}

TEST(Polygon2D, SpriteOutlinesAreMovedByTheOffset)
{
    Registered<Polygon2DSlots>().GenerateSpriteOutline = [](const Sprite*, float, uint8_t, bool, Polygon2D& out) {
        out.SetPathCount(1);
        out.SetPath(0, {Vector2f(1, 1), Vector2f(2, 1)});
    };
    Polygon2D polygon;
    polygon.GenerateFromSprite(nullptr, Vector2f(0.5f, -1.0f), 0.5f, 0, true);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    // The second point (2, 1) plus the offset (0.5, -1) is (2.5, 0).
    EXPECT_EQ(polygon.GetPath(0)[1].x, 2.5f);
    EXPECT_EQ(polygon.GetPath(0)[1].y, 0.0f);
    // Clears the global slot, which keeps the lambda from leaking into later tests and sets up the
    // next case: with no generator, the old path is dropped as well.
    Registered<Polygon2DSlots>() = {};
    polygon.GenerateFromSprite(nullptr, Vector2f(0, 0), 0.5f, 0, true);
    EXPECT_EQ(polygon.GetPathCount(), 0);
}
} // namespace
