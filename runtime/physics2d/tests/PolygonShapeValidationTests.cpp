// The polygon test that guards the library: what it accepts, what it
// refuses, and the hull it hands on.
#include "runtime/physics2d/PolygonShapeValidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Runs IsValidPolygonShape over a table of outlines and checks its verdict and, for accepted ones,
// the vertex count, the winding and the first vertex of the hull. A second test pins the exact
// vertex order when two points share the largest x. Both hand in a buffer of
// kMaxPolygonShapeVertices for the hull.
TEST(PolygonShapeValidation, AcceptsOnlyWhatTheLibraryCanBuild)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool valid;
        int hullCount;
    };
    std::vector<Vector2f> octagon, nonagon;
    for (int i = 0; i < 8; ++i)
        octagon.push_back(Vector2f(std::cos(i * 0.7853982f), std::sin(i * 0.7853982f)));
    for (int i = 0; i < 9; ++i)
        nonagon.push_back(Vector2f(std::cos(i * 0.6981317f), std::sin(i * 0.6981317f)));
    // The refusals have different causes. The sliver's points lie well apart and only its area,
    // 0.5 * 1 * 1e-7 = 5e-8, is too small, while the 1e-4 wide box has corners closer together
    // than the welded ones 0.002 apart. In the concave outline (1, 0.5) lies inside the square of
    // the other four points.
    const Case cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 4},
        {"square given clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true, 4},
        {"two points", {{0, 0}, {1, 0}}, false, 0},
        {"eight points", octagon, true, 8},
        {"nine points", nonagon, false, 0},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false, 0},
        {"all within the weld distance", {{0, 0}, {0.002f, 0}, {0, 0.002f}, {0.0015f, 0.0015f}}, false, 0},
        {"a widget's box at a UI root's scale", {{0, 0}, {0.035f, 0}, {0.035f, 0.176f}, {0, 0.176f}}, true, 4},
        {"welded corner leaves a triangle", {{0, 0}, {1, 0}, {1, 1}, {1.01f, 1.01f}}, true, 3},
        {"box loaded as (1e-4, 5)", {{-5e-5f, -2.5f}, {5e-5f, -2.5f}, {5e-5f, 2.5f}, {-5e-5f, 2.5f}}, false, 0},
        {"concave outline keeps its hull", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, true, 4},
        {"sliver below the area limit", {{0, 0}, {1, 0}, {0.5f, 1e-7f}}, false, 0},
        {"a point at infinity", {{0, 0}, {1, 0}, {INFINITY, 1}}, false, 0},
        {"not a number", {{0, 0}, {1, 0}, {NAN, 1}, {0, 1}}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector2f hull[kMaxPolygonShapeVertices];
        int hullCount = -1;
        EXPECT_EQ(IsValidPolygonShape(c.points.data(), (int)c.points.size(), hull, &hullCount), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(hullCount, c.hullCount);
        // Counter-clockwise with a positive area, starting at the largest x.
        float area = 0.0f;
        for (int i = 0; i < hullCount; ++i)
        {
            const Vector2f& a = hull[i];
            const Vector2f& b = hull[(i + 1) % hullCount];
            // For the unit square the four terms are 0.5, 0.5, 0 and 0, which sum to 1; a
            // clockwise hull would give -1.
            area += 0.5f * (a.x * b.y - a.y * b.x);
            EXPECT_LE(a.x, hull[0].x);
        }
        EXPECT_GT(area, 0.0f);
    }
}

TEST(PolygonShapeValidation, HullStartsAtLargestXWithTheSmallerYOnTies)
{
    // (1, 1) stands before (1, 0), so simply taking the first point with the largest x would fail
    // here.
    const Vector2f points[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    Vector2f hull[kMaxPolygonShapeVertices];
    int count = 0;
    ASSERT_TRUE(IsValidPolygonShape(points, 4, hull, &count));
    ASSERT_EQ(count, 4);
    const Vector2f expected[] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(hull[i].x, expected[i].x) << i;
        EXPECT_EQ(hull[i].y, expected[i].y) << i;
    }
}
