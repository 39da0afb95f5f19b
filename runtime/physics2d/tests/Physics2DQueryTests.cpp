// Rays, lines, overlaps and the 3D ray against a small fixed scene: three
// unit boxes along +x at depths 0, 1 and 2 (the last a trigger) and a
// zigzag edge above them.
#include "runtime/physics2d/Physics2DQueries.h"
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

#include <cfloat>
#include <cmath>
#include <string>

using namespace Physics2DQueries;

namespace
{
// All 32 bits set, so the mask lets each layer through. The `~1` row further down clears only bit
// 0 and expects nothing, which works because the scene's objects are on layer 0.
const int kAll = -1;
}

class Physics2DQueryTest : public ColliderSceneTest
{
protected:
    // The boxes span 1.5 to 2.5, 3.5 to 4.5 and 5.5 to 6.5 in x, and the expected numbers below
    // derive from those faces. Moving or resizing one means recomputing the tables.
    void SetUp() override
    {
        ColliderSceneTest::SetUp();
        m_Near = AddBox(NewPlaced("near", Vector3f(2, 0, 0)), Vector2f(1, 1));
        m_Middle = AddBox(NewPlaced("middle", Vector3f(4, 0, 1)), Vector2f(1, 1));
        m_Trigger = AddBox(NewPlaced("trigger", Vector3f(6, 0, 2)), Vector2f(1, 1));
        m_Trigger->SetIsTrigger(true);
        // Crosses y = 5 twice, at x = 0.5 and x = 1.5.
        m_Zigzag = AddEdge(NewPlaced("zigzag", Vector3f(0, 5, 0)), {{0, -1}, {1, 1}, {2, -1}});
    }

    // Joins the object names in list order with single spaces, so one string comparison checks
    // membership, order and duplicates at once. An empty list gives "".
    static std::string Names(const RaycastHit2DList& hits)
    {
        std::string names;
        for (const RaycastHit2D& hit : hits)
            names += std::string(names.empty() ? "" : " ") + hit.collider->GetGameObject().GetObjectName();
        return names;
    }
    static std::string Names(const Collider2DList& colliders)
    {
        std::string names;
        for (const Collider2D* collider : colliders)
            names += std::string(names.empty() ? "" : " ") + collider->GetGameObject().GetObjectName();
        return names;
    }

    // Kept for identity checks where a name alone would not prove which collider was reported.
    BoxCollider2D* m_Near = nullptr;
    BoxCollider2D* m_Middle = nullptr;
    BoxCollider2D* m_Trigger = nullptr;
    EdgeCollider2D* m_Zigzag = nullptr;
};

// Each row goes through LinecastAll and is compared by name. Order follows the fraction along the
// line, not creation or depth, which is why the backwards row expects the names reversed.
TEST_F(Physics2DQueryTest, RaysAndLinesFindEachColliderOnceInOrder)
{
    struct Case
    {
        const char* name;
        Vector2f start, end;
        int mask;
        float minDepth, maxDepth;
        bool hitTriggers;
        const char* expected;
    };
    // An infinite depth range switches that filter off. The range (1, 5) drops "near" at depth 0
    // but keeps "middle" at exactly 1, so the bound is inclusive. The short line from 2.6 to 3.4
    // fits in the gap between the faces at 2.5 and 3.5.
    const Case cases[] = {
        {"everything along +x", {0, 0}, {10, 0}, kAll, -INFINITY, INFINITY, true, "near middle trigger"},
        {"triggers hidden", {0, 0}, {10, 0}, kAll, -INFINITY, INFINITY, false, "near middle"},
        {"backwards", {10, 0}, {0, 0}, kAll, -INFINITY, INFINITY, true, "trigger middle near"},
        {"depth range (1, 5)", {0, 0}, {10, 0}, kAll, 1, 5, true, "middle trigger"},
        {"depth range (5, 1) is (1, 5)", {0, 0}, {10, 0}, kAll, 5, 1, true, "middle trigger"},
        {"layer mask without layer 0", {0, 0}, {10, 0}, ~1, -INFINITY, INFINITY, true, ""},
        {"starting inside the middle box", {4, 0}, {10, 0}, kAll, -INFINITY, INFINITY, true, "middle trigger"},
        {"zigzag crossed twice, reported once", {-1, 5}, {3, 5}, kAll, -INFINITY, INFINITY, true, "zigzag"},
        {"short line between colliders", {2.6f, 0}, {3.4f, 0}, kAll, -INFINITY, INFINITY, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->SetRaycastsHitTriggers(c.hitTriggers);
        RaycastHit2DList hits;
        const int count = LinecastAll(c.start, c.end, c.mask, c.minDepth, c.maxDepth, hits);
        EXPECT_EQ(count, (int)hits.size());
        EXPECT_EQ(Names(hits), c.expected);
        // Starts at 1 so that empty and single-hit lists need no special case. Equal fractions are
        // allowed, since colliders that both hold the start tie at 0.
        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_LE(hits[i - 1].fraction, hits[i].fraction);
    }
    m_Settings->SetRaycastsHitTriggers(true);
}

// One list serves all the calls, so each query has to replace the previous contents rather than
// append to them.
TEST_F(Physics2DQueryTest, HitRecordsOfRaysAndLines)
{
    RaycastHit2DList hits;
    ASSERT_EQ(LinecastAll(Vector2f(0, 0), Vector2f(10, 0), kAll, -INFINITY, INFINITY, hits), 3);
    EXPECT_VEC2_NEAR(hits[0].point, 1.5f, 0, 1e-4f);
    EXPECT_VEC2_NEAR(hits[0].centroid, 1.5f, 0, 1e-4f);
    EXPECT_VEC2_NEAR(hits[0].normal, -1, 0, 1e-4f);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
    // The fraction is the travelled part of the line: 1.5 of 10 is 0.15.
    EXPECT_NEAR(hits[0].fraction, 0.15f, 1e-5f);

    // The zigzag's nearer crossing wins.
    ASSERT_EQ(LinecastAll(Vector2f(-1, 5), Vector2f(3, 5), kAll, -INFINITY, INFINITY, hits), 1);
    EXPECT_VEC2_NEAR(hits[0].point, 0.5f, 5, 1e-4f);
    // The edge's world points are (0, 4), (1, 6) and (2, 4). From x = -1 the first crossing is 1.5
    // along a line of length 4, so 0.375; the second would give 0.625.
    EXPECT_NEAR(hits[0].fraction, 0.375f, 1e-5f);

    // A start inside: fraction and distance 0 at the start, normal back along the line.
    ASSERT_EQ(LinecastAll(Vector2f(4.2f, 0), Vector2f(4.2f, 10), kAll, -INFINITY, INFINITY, hits), 1);
    EXPECT_EQ(hits[0].collider, m_Middle);
    // Tolerance 0: the start point has to come back exactly, not as a computed intersection.
    EXPECT_VEC2_NEAR(hits[0].point, 4.2f, 0, 0);
    EXPECT_VEC2_NEAR(hits[0].normal, 0, -1, 1e-6f);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    // With this setting off the box is dropped altogether: the line still leaves through its top
    // face at y = 0.5, but that exit is not reported either.
    m_Settings->SetRaycastsStartInColliders(false);
    EXPECT_EQ(LinecastAll(Vector2f(4.2f, 0), Vector2f(4.2f, 10), kAll, -INFINITY, INFINITY, hits), 0);
    m_Settings->SetRaycastsStartInColliders(true);

    // A zero-length line inside two overlapping colliders: both, by depth, normal zero.
    Qorta::GameObject* deep = NewPlaced("deep", Vector3f(2, 0, -3));
    AddCircle(deep, 1.0f);
    // Both fractions are 0, so depth decides the order: "deep" at -3 comes before "near" at 0.
    // With no length there is no direction to turn back along, hence the zero normal.
    ASSERT_EQ(LinecastAll(Vector2f(2, 0), Vector2f(2, 0), kAll, -INFINITY, INFINITY, hits), 2);
    EXPECT_STREQ(hits[0].collider->GetGameObject().GetObjectName(), "deep");
    EXPECT_EQ(hits[1].collider, m_Near);
    EXPECT_VEC2_NEAR(hits[0].normal, 0, 0, 0);
    EXPECT_EQ(LinecastAll(Vector2f(3.2f, 0), Vector2f(3.2f, 0), kAll, -INFINITY, INFINITY, hits), 0);
    // Has to go before the rays below: its circle spans x = 1 to 3 and would become the first hit,
    // at 1.0, and raise the counts.
    DestroyGameObjectHierarchy(*deep);

    // Rays: infinite distance reads fractions as distances; buffers copy the first hits.
    ASSERT_EQ(RaycastAll(Vector2f(0, 0), Vector2f(3, 0), INFINITY, kAll, -INFINITY, INFINITY, hits), 3);
    // The direction has length 3, yet the fraction is 1.5 and not 0.5, so only its heading
    // matters.
    EXPECT_NEAR(hits[0].fraction, 1.5f, 1e-2f);
    EXPECT_NEAR(hits[2].fraction, 5.5f, 1e-2f);
    // The ray ends at x = 5, short of the trigger's face at 5.5. The middle box is met at 3.5 of
    // 5, which is 0.7.
    ASSERT_EQ(RaycastAll(Vector2f(0, 0), Vector2f(3, 0), 5, kAll, -INFINITY, INFINITY, hits), 2);
    EXPECT_NEAR(hits[1].fraction, 0.7f, 1e-5f);
    RaycastHit2D buffer[2];
    EXPECT_EQ(Raycast(Vector2f(0, 0), Vector2f(1, 0), 100, kAll, -INFINITY, INFINITY, buffer, 0), 0);
    // Three colliders lie in reach, but the return value is what was written, capped by the buffer
    // size.
    ASSERT_EQ(Raycast(Vector2f(0, 0), Vector2f(1, 0), 100, kAll, -INFINITY, INFINITY, buffer, 2), 2);
    EXPECT_EQ(buffer[0].collider, m_Near);
    EXPECT_EQ(buffer[1].collider, m_Middle);
    EXPECT_EQ(Linecast(Vector2f(10, 0), Vector2f(0, 0), kAll, -INFINITY, INFINITY, buffer, 1), 1);
    EXPECT_EQ(buffer[0].collider, m_Trigger);
    // A zero direction casts nothing and reports only what holds the origin.
    EXPECT_EQ(RaycastAll(Vector2f(0, 0), Vector2f(0, 0), 10, kAll, -INFINITY, INFINITY, hits), 0);
    EXPECT_EQ(RaycastAll(Vector2f(2, 0), Vector2f(0, 0), 10, kAll, -INFINITY, INFINITY, hits), 1);
}

// Checks the list form and the single-result form of each overlap query against the same
// expectation, once with triggers visible and once with them hidden.
TEST_F(Physics2DQueryTest, OverlapsTestTheShapes)
{
    struct Case
    {
        const char* name;
        int kind; // 0 point, 1 circle, 2 area
        Vector2f a, b;
        float radius;
        int mask;
        float minDepth, maxDepth;
        const char* expected;
    };
    // The circle at (3, 0) with radius 0.6 reaches 2.4 and 3.6, touching both boxes. The one at
    // (2.9, 0.9) is about 0.57 from the corner (2.5, 0.5), beyond its radius of 0.3. The reversed
    // depths 2 and 0.5 keep depths 1 and 2. The zero-width area runs through "near" and still
    // finds nothing.
    const Case cases[] = {
        {"point in a box", 0, {2.4f, 0.4f}, {}, 0, kAll, -INFINITY, INFINITY, "near"},
        {"point beside it", 0, {2.6f, 0}, {}, 0, kAll, -INFINITY, INFINITY, ""},
        {"point in the trigger", 0, {6, 0}, {}, 0, kAll, -INFINITY, INFINITY, "trigger"},
        {"radius 0 is a point", 1, {2.4f, 0.4f}, {}, 0, kAll, -INFINITY, INFINITY, "near"},
        {"radius 0 misses as a point", 1, {2.6f, 0}, {}, 0, kAll, -INFINITY, INFINITY, ""},
        {"circle over two boxes, by depth", 1, {3, 0}, {}, 0.6f, kAll, -INFINITY, INFINITY, "near middle"},
        {"circle in the box's corner gap", 1, {2.9f, 0.9f}, {}, 0.3f, kAll, -INFINITY, INFINITY, ""},
        {"area over all three", 2, {1, -1}, {7, 1}, 0, kAll, -INFINITY, INFINITY, "near middle trigger"},
        {"area corners swapped", 2, {7, 1}, {1, -1}, 0, kAll, -INFINITY, INFINITY, "near middle trigger"},
        {"area corners crossed", 2, {1, 1}, {7, -1}, 0, kAll, -INFINITY, INFINITY, "near middle trigger"},
        {"area depth (2, 0)", 2, {1, -1}, {7, 1}, 0, kAll, 2, 0.5f, "middle trigger"},
        {"area of zero width", 2, {2, -1}, {2, 1}, 0, kAll, -INFINITY, INFINITY, ""},
        {"area with NaN", 2, {NAN, -1}, {7, 1}, 0, kAll, -INFINITY, INFINITY, ""},
        {"area over the zigzag's second segment", 2, {1.4f, 4}, {1.6f, 5.5f}, 0, kAll, -INFINITY, INFINITY, "zigzag"},
    };
    for (bool hitTriggers : {true, false})
    {
        m_Settings->SetRaycastsHitTriggers(hitTriggers);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (hitTriggers ? "" : ", triggers hidden"));
            Collider2DList found;
            Collider2D* first = nullptr;
            if (c.kind == 0)
            {
                OverlapPointAll(c.a, c.mask, c.minDepth, c.maxDepth, found);
                first = OverlapPoint(c.a, c.mask, c.minDepth, c.maxDepth);
            }
            else if (c.kind == 1)
            {
                OverlapCircleAll(c.a, c.radius, c.mask, c.minDepth, c.maxDepth, found);
                first = OverlapCircle(c.a, c.radius, c.mask, c.minDepth, c.maxDepth);
            }
            else
            {
                OverlapAreaAll(c.a, c.b, c.mask, c.minDepth, c.maxDepth, found);
                first = OverlapArea(c.a, c.b, c.mask, c.minDepth, c.maxDepth);
            }
            // The table holds only the names with triggers visible; the hidden variant is derived
            // by cutting the trigger out along with the space before it. "near middle trigger" has
            // it at 12, so 8 characters go from 11, leaving "near middle"; on its own, 7 go from
            // 0. This relies on "trigger" being the last name in a row.
            std::string expected = c.expected;
            if (!hitTriggers)
            {
                const size_t at = expected.find("trigger");
                if (at != std::string::npos)
                    expected.erase(at > 0 ? at - 1 : at, at > 0 ? 8 : 7);
            }
            EXPECT_EQ(Names(found), expected);
            // The single form has to agree with the list's first entry, the lowest depth, and
            // answer null when the list is empty.
            EXPECT_EQ(first, found.empty() ? nullptr : found[0]);
        }
    }
    m_Settings->SetRaycastsHitTriggers(true);
}

TEST_F(Physics2DQueryTest, ThreeDimensionalRayMeetsCollidersAtTheirDepth)
{
    struct Case
    {
        const char* name;
        Vector3f origin, direction;
        float distance;
        const char* expected;
        float firstFraction;
    };
    // A collider counts only if the ray is inside its shape on reaching its depth. The slanted ray
    // has x = z + 2: at depth 0 it is at 2, inside "near", but at depths 1 and 2 it is at 3 and 4,
    // outside the other two. Its length to the hit is 2 * sqrt(2). The parallel ray never changes
    // depth, so it meets nothing although it passes through "near" in the plane.
    const Case cases[] = {
        {"straight down +z onto the middle box", {4.2f, 0.1f, -10}, {0, 0, 1}, INFINITY, "middle", 11},
        {"slanted: only the near box holds its crossing", {0, 0, -2}, {1, 0, 1}, INFINITY, "near", 2.828427f},
        {"parallel to the plane", {0, 0, 0}, {1, 0, 0}, 100, "", 0},
        {"finite distance: fractions of it", {4.2f, 0.1f, -10}, {0, 0, 1}, 20, "middle", 0.55f},
        {"pointing away", {4.2f, 0.1f, -10}, {0, 0, -1}, INFINITY, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaycastHit2DList hits;
        GetRayIntersectionAll(c.origin, c.direction, c.distance, kAll, hits);
        EXPECT_EQ(Names(hits), c.expected);
        if (!hits.empty())
        {
            EXPECT_NEAR(hits[0].fraction, c.firstFraction, 1e-3f);
            // Distance repeats the fraction here, even for the finite ray, where both are 0.55 (11
            // of 20) and not 11.
            EXPECT_EQ(hits[0].distance, hits[0].fraction);
        }
        RaycastHit2D one;
        EXPECT_EQ(GetRayIntersection(c.origin, c.direction, c.distance, kAll, &one, 1), hits.empty() ? 0 : 1);
    }
}
