// The collider base and the three simple shapes: rebuilding on change,
// repairs, bounds, shape counts and the edge collider's segments.
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

#include "runtime/scene/tests/SerializeTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cmath>

using Box2DAdapter::FixtureIsSensor;

namespace
{
// A new object of the same class read from the object's stored body, with
// the body's last floats replaced; it belongs to no game object.
template<class T>
T* ReadStoredTail(T& object, std::initializer_list<float> tail)
{
    // The object is written out as its own class, so the body carries valid leading fields and
    // just the shape values at its end differ.
    SerializedFileWriter writer;
    std::string body = writer.WriteBody(object);
    // The tail must list the class's last stored fields in stored order, four bytes each: size x,
    // size y, center x, center y for a box, and the radius ahead of the center for a circle. The
    // body's length stays the same.
    body.replace(body.size() - 4 * tail.size(), 4 * tail.size(), Floats(tail));
    T* loaded = static_cast<T*>(Object::CreateByClassID(object.DynamicClassID(), 0, kMemBaseObject, 0));
    loaded->ResetToDefaults();
    TestMemoryBlocks blocks(body, 16);
    BinaryReadTransfer read(0);
    read.GetCursor().Begin(blocks.Reader(), 0, body.size());
    loaded->SerializeRead(read);
    // The read must end exactly at the body's length, which shows that the replaced floats were
    // taken as the last fields and nothing was left over.
    EXPECT_EQ(read.GetCursor().EndReading(), body.size());
    return loaded;
}
} // namespace

TEST_F(ColliderSceneTest, EnablingTriggerAndSizeRebuildOnlyOnChange)
{
    Qorta::GameObject* gameObject = NewPlaced("box", Vector3f(0, 0, 0));
    BoxCollider2D* box = AddBox(gameObject, Vector2f(2, 1));
    ASSERT_EQ(box->GetShapeCount(), 1);
    // Kept to compare addresses: a rebuild is noticed by the first fixture being another object.
    b2Fixture* first = box->GetFixtures()[0];

    box->SetSize(Vector2f(2, 1));
    box->SetCenter(Vector2f(0, 0));
    box->SetIsTrigger(false);
    EXPECT_EQ(box->GetFixtures()[0], first) << "equal values do not rebuild";

    // A changed value rebuilds, so from here on the fixture is fetched again and `first` is no
    // longer used.
    box->SetIsTrigger(true);
    ASSERT_EQ(box->GetShapeCount(), 1);
    EXPECT_TRUE(FixtureIsSensor(box->GetFixtures()[0]));

    // The trigger flag is changed while there are no fixtures. Enabling must then build from the
    // stored value, so the new fixture is no sensor although the last one built was.
    box->ChangeEnabled(false);
    EXPECT_EQ(box->GetShapeCount(), 0);
    box->SetIsTrigger(false);
    EXPECT_EQ(box->GetShapeCount(), 0) << "a disabled collider only stores";
    box->ChangeEnabled(true);
    ASSERT_EQ(box->GetShapeCount(), 1);
    EXPECT_FALSE(FixtureIsSensor(box->GetFixtures()[0]));

    // An inactive game object takes the shapes away just as disabling does, so even the box's own
    // center no longer overlaps.
    gameObject->SetActive(false);
    EXPECT_EQ(box->GetShapeCount(), 0);
    EXPECT_FALSE(box->OverlapPoint(Vector2f(0, 0)));
    gameObject->SetActive(true);
    EXPECT_EQ(box->GetShapeCount(), 1);
    // A 2 by 1 box at the origin reaches from -1 to 1 in x and from -0.5 to 0.5 in y: (0.9, 0.4)
    // lies inside, and (1.1, 0) is 0.1 past the right side.
    EXPECT_TRUE(box->OverlapPoint(Vector2f(0.9f, 0.4f)));
    EXPECT_FALSE(box->OverlapPoint(Vector2f(1.1f, 0)));
}

TEST_F(ColliderSceneTest, BoundsAreTheShapesOwn)
{
    struct Case
    {
        const char* name;
        int kind; // 0 box, 1 circle, 2 edge
        Vector3f position;
        Vector3f scale;
        // Extents are half sizes, measured from the center.
        Vector2f center, extents;
    };
    // The box is 2 by 1, so a scale of (2, 3) gives extents (2 * 2 / 2, 1 * 3 / 2) = (2, 1.5). The
    // circle of radius 0.5 takes the larger absolute scale: 0.5 * 3 = 1.5 on both axes. The edge
    // runs from x = 0 to 2 at height 1, which centers it on (1, 1) with no height at all.
    const Case cases[] = {
        {"box", 0, {1, 2, 3}, {1, 1, 1}, {1, 2}, {1, 0.5f}},
        {"box scaled", 0, {0, 0, 0}, {2, 3, 1}, {0, 0}, {2, 1.5f}},
        {"box at a UI root's scale", 0, {0, 0, 0}, {0.02f, 0.1f, 1}, {0, 0}, {0.02f, 0.05f}},
        {"circle under (-3, 1)", 1, {0, 0, 0}, {-3, 1, 1}, {0, 0}, {1.5f, 1.5f}},
        {"edge as a chain: no skin", 2, {0, 1, 0}, {1, 1, 1}, {1, 1}, {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Qorta::GameObject* gameObject = NewPlaced(c.name, c.position);
        // The scale is in place before the collider is added, so the shape is built with it from
        // the start.
        TransformOf(gameObject)->SetLocalScale(c.scale);
        Collider2D* collider = c.kind == 0   ? (Collider2D*)AddBox(gameObject, Vector2f(2, 1))
                               : c.kind == 1 ? (Collider2D*)AddCircle(gameObject, 0.5f)
                                             : (Collider2D*)AddEdge(gameObject, {{0, 0}, {1, 0}, {2, 0}});
        ASSERT_EQ(collider->GetShapeCount(), 1);
        const Collider2DBounds bounds = collider->GetBounds();
        EXPECT_NEAR(bounds.center.x, c.center.x, 1e-5f);
        EXPECT_NEAR(bounds.center.y, c.center.y, 1e-5f);
        // Depth is not part of the shape: z comes unchanged from the transform, 3 in the first
        // case, and the z extent is zero.
        EXPECT_EQ(bounds.center.z, c.position.z);
        EXPECT_NEAR(bounds.extents.x, c.extents.x, 1e-5f);
        EXPECT_NEAR(bounds.extents.y, c.extents.y, 1e-5f);
        EXPECT_EQ(bounds.extents.z, 0.0f);

        // Without shapes the bounds shrink to a point at the transform's position. For the edge
        // the center goes from (1, 1) back to (0, 1).
        collider->ChangeEnabled(false);
        const Collider2DBounds empty = collider->GetBounds();
        EXPECT_EQ(empty.center, c.position);
        EXPECT_EQ(empty.extents, Vector3f(0, 0, 0));
    }
}

TEST_F(ColliderSceneTest, LoadRepairsAndDegenerateShapes)
{
    Qorta::GameObject* gameObject = NewPlaced("shapes", Vector3f(0, 0, 0));
    BoxCollider2D* box = AddBox(gameObject, Vector2f(1, 1));
    struct BoxCase
    {
        Vector2f size, center;
        Vector2f repairedSize, repairedCenter;
        int errorState;
    };
    // A NaN or infinite component resets the whole vector: size (NAN, 2) becomes (1, 1), losing
    // the valid 2, and center (INFINITY, 1) becomes (0, 0). A zero or negative side is raised to
    // 1e-4 by itself, so (3, -2) becomes (3, 1e-4). Such a thin box is a legal value but yields no
    // shape and error state 1.
    const BoxCase boxCases[] = {
        {{0, 5}, {0, 0}, {1e-4f, 5}, {0, 0}, 1},
        {{NAN, 2}, {INFINITY, 1}, {1, 1}, {0, 0}, 0},
        {{3, -2}, {NAN, 0}, {3, 1e-4f}, {0, 0}, 1},
        {{0.2f, 0.2f}, {1, 1}, {0.2f, 0.2f}, {1, 1}, 0},
    };
    for (const BoxCase& c : boxCases)
    {
        SCOPED_TRACE(testing::Message() << "box " << c.size.x << " x " << c.size.y);
        BoxCollider2D* loaded = ReadStoredTail(*box, {c.size.x, c.size.y, c.center.x, c.center.y});
        loaded->CheckConsistency();
        // Exact comparison also catches a NaN that was left in place, since NaN equals nothing.
        EXPECT_EQ(loaded->GetSize().x, c.repairedSize.x);
        EXPECT_EQ(loaded->GetSize().y, c.repairedSize.y);
        EXPECT_EQ(loaded->GetCenter().x, c.repairedCenter.x);
        EXPECT_EQ(loaded->GetCenter().y, c.repairedCenter.y);
        // The repaired values on a live box.
        box->SetSize(loaded->GetSize());
        // The same live box serves all cases, so it also has to recover: the error state goes 1,
        // 0, 1, 0 and the shape comes back each time the state returns to 0.
        box->SetCenter(loaded->GetCenter());
        EXPECT_EQ(box->GetErrorState(), c.errorState);
        EXPECT_EQ(box->GetShapeCount(), c.errorState == 0 ? 1 : 0);
    }

    Qorta::GameObject* round = NewPlaced("circle", Vector3f(0, 0, 0));
    CircleCollider2D* circle = AddCircle(round, 0.5f);
    // Each pair is the value given and the value kept. The radius is held between 1e-4 and 1e6;
    // NaN ends at the lower limit and infinity at the upper one.
    const float radii[][2] = {{NAN, 1e-4f}, {-1, 1e-4f}, {0, 1e-4f}, {2e6f, 1e6f}, {INFINITY, 1e6f}, {0.25f, 0.25f}};
    for (const auto& r : radii)
    {
        SCOPED_TRACE(r[0]);
        CircleCollider2D* loaded = ReadStoredTail(*circle, {r[0], 0, 0});
        loaded->CheckConsistency();
        EXPECT_EQ(loaded->GetRadius(), r[1]);
        // Going back to 0.5 first keeps the cases apart. The first three all end at 1e-4, so
        // without this a setter that did nothing would still pass the second and third.
        circle->SetRadius(0.5f);
        circle->SetRadius(r[0]);
        EXPECT_EQ(circle->GetRadius(), r[1]);
        ASSERT_EQ(circle->GetShapeCount(), 1);
        EXPECT_FLOAT_EQ(Box2DAdapter::FixtureShapeRadius(circle->GetFixtures()[0]), r[1]);
    }
    // A disabled circle stores the new radius and builds nothing.
    circle->ChangeEnabled(false);
    circle->SetRadius(3.0f);
    EXPECT_EQ(circle->GetRadius(), 3.0f);
    EXPECT_EQ(circle->GetShapeCount(), 0);
}

TEST_F(ColliderSceneTest, EdgePointsWeldAndBecomeOneShape)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        // Segments left after welding, which is also the number of fixtures. However many there
        // are, they count as one shape.
        int segments;
        int errorState;
    };
    // The weld distance lies between 0.005 and 0.0071. In the first case the middle point is
    // dropped and two points make one segment; in the third a single point survives, which leaves
    // no segment and gives error state 1.
    const Case cases[] = {
        {"middle point within the weld distance", {{0, 0}, {0.005f, 0}, {1, 0}}, 1, 0},
        {"three kept points", {{0, 0}, {1, 0}, {1, 1}}, 2, 0},
        {"all coincide", {{2, 2}, {2, 2}, {2.001f, 2}}, 0, 1},
        {"just beyond the weld distance", {{0, 0}, {0.0071f, 0}}, 1, 0},
    };
    Qorta::GameObject* gameObject = NewPlaced("edge", Vector3f(0, 0, 0));
    EdgeCollider2D* edge = AddEdge(gameObject, {{-0.5f, 0}, {0.5f, 0}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(edge->SetPoints(c.points.data(), (int)c.points.size()));
        EXPECT_EQ(edge->GetPointCount(), (int)c.points.size());
        // Point and edge counts come from the stored points, not the welded ones: the first case
        // reports 3 points and 2 edges while it has one fixture.
        EXPECT_EQ(edge->GetEdgeCount(), (int)c.points.size() - 1);
        EXPECT_EQ((int)edge->GetFixtures().size(), c.segments);
        EXPECT_EQ(edge->GetShapeCount(), c.segments > 0 ? 1 : 0);
        EXPECT_EQ(edge->GetErrorState(), c.errorState);
        // Must hold the points of the longest case; the present ones have at most three.
        Vector2f kept[8];
        EXPECT_EQ(EdgeCollider2D::TransformAndWeldPoints(c.points.data(), (int)c.points.size(), Matrix4x4f(), kept),
                  c.segments + 1);
    }
    const Vector2f one(7, 7);
    // One point cannot form an edge. The call is refused and the two points of the last case stay.
    EXPECT_FALSE(edge->SetPoints(&one, 1));
    EXPECT_EQ(edge->GetPointCount(), 2);

    edge->ResetToDefaults();
    ASSERT_EQ(edge->GetPointCount(), 2);
    // The last case also had two points, so the coordinates, not the count, show that the defaults
    // are back.
    EXPECT_EQ(edge->GetPoints()[0].x, -0.5f);
    EXPECT_EQ(edge->GetPoints()[1].x, 0.5f);
}

TEST_F(ColliderSceneTest, StoredFormsEndWithTheShapeFields)
{
    Qorta::GameObject* gameObject = NewPlaced("stored", Vector3f(0, 0, 0));
    // The values within each shape all differ, so two fields stored in the wrong order would show
    // up.
    BoxCollider2D* box = AddBox(gameObject, Vector2f(2, 3), Vector2f(0.5f, -1));
    box->SetIsTrigger(true);
    CircleCollider2D* circle = AddCircle(gameObject, 0.75f);
    circle->SetCenter(Vector2f(4, 5));
    EdgeCollider2D* edge = AddEdge(gameObject, {{1, 2}, {3, 4}, {5, 6}});
    SerializedFileWriter writer;
    const std::string boxBody = writer.WriteBody(*box);
    const std::string circleBody = writer.WriteBody(*circle);
    const std::string edgeBody = writer.WriteBody(*edge);
    // The trigger byte padded to 4, then the shape.
    const std::string boxTail = std::string("\1\0\0\0", 4) + Floats({2, 3, 0.5f, -1});
    // The length is passed because a string built from the bare literal would end at its first
    // zero byte.
    const std::string circleTail = std::string("\0\0\0\0", 4) + Floats({0.75f, 4, 5});
    // An edge stores its point count ahead of the coordinates: 4 + 4 + 24 = 32 bytes, against 4 +
    // 16 = 20 for the box and 4 + 12 = 16 for the circle.
    const std::string edgeTail = std::string("\0\0\0\0", 4) + Words({3}) + Floats({1, 2, 3, 4, 5, 6});
    // A shorter body would make the subtraction below wrap around.
    ASSERT_GE(boxBody.size(), boxTail.size());
    EXPECT_EQ(boxBody.substr(boxBody.size() - boxTail.size()), boxTail);
    EXPECT_EQ(circleBody.substr(circleBody.size() - circleTail.size()), circleTail);
    EXPECT_EQ(edgeBody.substr(edgeBody.size() - edgeTail.size()), edgeTail);
    // Everything before is the behaviour and the material reference.
    EXPECT_EQ(boxBody.size() - 20, circleBody.size() - 16);
    EXPECT_EQ(edgeBody.size() - edgeTail.size(), boxBody.size() - boxTail.size());

    // Read back into a fresh collider.
    EdgeCollider2D* copy = static_cast<EdgeCollider2D*>(Object::CreateByClassID(kClassEdgeCollider2D, 0, kMemBaseObject, 0));
    TestMemoryBlocks blocks(edgeBody, 8);
    BinaryReadTransfer read(0);
    read.GetCursor().Begin(blocks.Reader(), 0, edgeBody.size());
    copy->SerializeRead(read);
    EXPECT_EQ(read.GetCursor().EndReading(), edgeBody.size());
    // Stops the test before the third point is read if fewer were loaded.
    ASSERT_EQ(copy->GetPointCount(), 3);
    EXPECT_EQ(copy->GetPoints()[2].x, 5.0f);
    EXPECT_EQ(copy->GetPoints()[2].y, 6.0f);
}
