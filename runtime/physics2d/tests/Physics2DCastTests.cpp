// Circle and box casts: the time of contact, the hit record at that moment,
// one hit per collider, and what a cast does not report.
#include "runtime/physics2d/Physics2DQueries.h"
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

#include <cmath>

using namespace Physics2DQueries;

namespace
{
const int kAll = -1;
}

TEST_F(ColliderSceneTest, CircleCastMeetsTheBoxFace)
{
    // A box whose left face is at x = 5.
    AddBox(NewPlaced("wall", Vector3f(5.5f, 0, 0)), Vector2f(1, 4));
    RaycastHit2DList hits;
    ASSERT_EQ(CircleCastAll(Vector2f(0, 0), 0.5f, Vector2f(1, 0), 10, kAll, -INFINITY, INFINITY, hits), 1);
    EXPECT_NEAR(hits[0].fraction, 0.45f, 0.002f);
    EXPECT_VEC2_NEAR(hits[0].centroid, 4.5f, 0, 0.02f);
    EXPECT_VEC2_NEAR(hits[0].point, 5, 0, 0.02f);
    EXPECT_VEC2_NEAR(hits[0].normal, -1, 0, 1e-4f);
    EXPECT_NEAR(hits[0].distance, 5, 0.02f);

    // Infinite distance: fractions read as distances.
    ASSERT_EQ(CircleCastAll(Vector2f(0, 0), 0.5f, Vector2f(2, 0), INFINITY, kAll, -INFINITY, INFINITY, hits), 1);
    EXPECT_NEAR(hits[0].fraction, 4.5f, 0.02f);
    // The same through a buffer.
    RaycastHit2D buffer[1];
    EXPECT_EQ(CircleCast(Vector2f(0, 0), 0.5f, Vector2f(1, 0), INFINITY, kAll, -INFINITY, INFINITY, buffer, 0), 0);
    ASSERT_EQ(CircleCast(Vector2f(0, 0), 0.5f, Vector2f(1, 0), INFINITY, kAll, -INFINITY, INFINITY, buffer, 1), 1);
    EXPECT_NEAR(buffer[0].fraction, 4.5f, 0.02f);
}

TEST_F(ColliderSceneTest, CastsReportEachColliderOnceAndNotFromInside)
{
    // A zigzag edge of three segments across the path (vertical at x = 3 and
    // x = 4) and a box around the start of the second path.
    EdgeCollider2D* zigzag = AddEdge(NewPlaced("zigzag", Vector3f(0, 0, 0)), {{3, -1}, {3, 1}, {4, -1}, {4, 1}});
    ASSERT_EQ(zigzag->GetFixtures().size(), 3u);
    BoxCollider2D* around = AddBox(NewPlaced("around", Vector3f(0, 10, 0)), Vector2f(2, 2));
    BoxCollider2D* ahead = AddBox(NewPlaced("ahead", Vector3f(5, 10, 0)), Vector2f(1, 1));
    BoxCollider2D* trigger = AddBox(NewPlaced("trigger", Vector3f(8, 10, 0)), Vector2f(1, 1));
    trigger->SetIsTrigger(true);

    struct Case
    {
        const char* name;
        bool box;
        float radius;
        Vector2f size;
        float angle;
        Vector2f origin;
        bool hitTriggers;
        std::vector<Collider2D*> expected;
        float firstFraction;
    };
    const Case cases[] = {
        {"circle through the zigzag", false, 0.25f, {}, 0, {0, 0}, true, {zigzag}, 0.275f},
        {"box through the zigzag", true, 0, {0.5f, 0.5f}, 0, {0, 0}, true, {zigzag}, 0.275f},
        {"box at 360 degrees as at 0", true, 0, {0.5f, 0.5f}, 360, {0, 0}, true, {zigzag}, 0.275f},
        {"diamond reaches the face with its tip", true, 0, {0.5f, 0.5f}, 45, {0, 0}, true, {zigzag}, 0.2646f},
        {"start inside a box: not reported", false, 0.25f, {}, 0, {0, 10}, true, {ahead, trigger}, 0.4255f},
        {"triggers hidden", false, 0.25f, {}, 0, {0, 10}, false, {ahead}, 0.4255f},
        {"radius at the limit casts nothing", false, 0.0001f, {}, 0, {0, 0}, true, {}, 0},
        {"radius just above it casts", false, 0.00011f, {}, 0, {0, 0}, true, {zigzag}, 0.3f},
        {"box side at the limit", true, 0, {0.0001f, 1}, 0, {0, 0}, true, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->SetRaycastsHitTriggers(c.hitTriggers);
        RaycastHit2DList hits;
        if (c.box)
            BoxCastAll(c.origin, c.size, c.angle, Vector2f(1, 0), 10, kAll, -INFINITY, INFINITY, hits);
        else
            CircleCastAll(c.origin, c.radius, Vector2f(1, 0), 10, kAll, -INFINITY, INFINITY, hits);
        ASSERT_EQ(hits.size(), c.expected.size());
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(hits[i].collider, c.expected[i]) << i;
        if (!hits.empty())
        {
            EXPECT_NEAR(hits[0].fraction, c.firstFraction, 0.002f);
            EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
        }
    }
    m_Settings->SetRaycastsHitTriggers(true);
    EXPECT_NE(around, nullptr);
}

// A cast shape far wider than any scene: the library's time of impact loses
// its precision and asserts, so sizes beyond the circle's cap cast at the cap.
TEST_F(ColliderSceneTest, HugeCastShapesCastAtTheCap)
{
    BoxCollider2D* floor = AddBox(NewPlaced("floor", Vector3f(0, 0, 0)), Vector2f(4, 1));
    BoxCollider2D* crate = AddBox(NewPlaced("crate", Vector3f(0, 3, 0)), Vector2f(1, 1));
    RaycastHit2DList hits, capped;
    BoxCastAll(Vector2f(0, 10), Vector2f(1e20f, 1e-3f), 30, Vector2f(0, -1), INFINITY, kAll, -INFINITY, INFINITY, hits);
    BoxCastAll(Vector2f(0, 10), Vector2f(1e6f, 1e-3f), 30, Vector2f(0, -1), INFINITY, kAll, -INFINITY, INFINITY, capped);
    EXPECT_EQ(hits.size(), capped.size());

    CircleCastAll(Vector2f(0, 1e6f + 5.5f), 1e20f, Vector2f(0, -1), 10, kAll, -INFINITY, INFINITY, hits);
    CircleCastAll(Vector2f(0, 1e6f + 5.5f), 1e6f, Vector2f(0, -1), 10, kAll, -INFINITY, INFINITY, capped);
    EXPECT_EQ(hits.size(), capped.size());
    EXPECT_NE(floor, nullptr);
    EXPECT_NE(crate, nullptr);
}
