// Which body a collider builds on and the matrix from its space to that
// body's space: the rigidbody's own, an ancestor's, or the ground's.
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

TEST_F(ColliderSceneTest, ShapeMatrixFollowsTheChosenBody)
{
    // Names a body in two roles: the one to leave out of the search and the one expected to be
    // found.
    enum Owner
    {
        kGround,
        kOwn,
        kParent,
    };
    struct Case
    {
        const char* name;
        bool parentBody;
        bool ownBody;
        Vector3f parentPosition;
        float parentDegrees;
        Vector3f childPosition;
        float childDegrees;
        Vector3f childScale;
        Owner excluded; // kGround: nothing excluded
        Owner expectedBody;
        // These are mapped points, not directions, so the translation is part of all three.
        Vector2f origin, xAxis, yAxis; // (0,0), (1,0), (0,1) mapped
    };
    const float c30 = 0.8660254f;
    // In the first case (1, 0) is scaled to (2, 0), turned 90 degrees to (0, 2) and moved by (1,
    // 2) to (1, 4). On its own body the position and the turn belong to the body, and just the
    // scale is left. Under a parent body the parent's pose drops out and the child's local one
    // counts: (1, 0) becomes (2, 0), then (3, 0). Turned 30 degrees, (2, 0) becomes (2 * cos 30, 2
    // * sin 30) = (1.732, 1).
    const Case cases[] = {
        {"ground keeps the world matrix", false, false, {1, 2, 0}, 90, {0, 0, 0}, 0, {2, 1, 1}, kGround, kGround,
         {1, 2}, {1, 4}, {0, 2}},
        {"own body keeps scale only", false, true, {1, 2, 0}, 90, {0, 0, 0}, 0, {2, 1, 1}, kGround, kOwn,
         {0, 0}, {2, 0}, {0, 1}},
        {"parent body takes the local pose", true, false, {1, 0, 0}, 90, {1, 0, 0}, 0, {2, 1, 1}, kGround, kParent,
         {1, 0}, {3, 0}, {1, 1}},
        {"scaled (2, 1) and turned 30 degrees under the body", true, false, {0, 0, 0}, 0, {0, 0, 0}, 30, {2, 1, 1},
         kGround, kParent, {0, 0}, {2 * c30, 1}, {-0.5f, c30}},
        {"own body excluded: the parent's", true, true, {0, 0, 0}, 0, {1, 1, 0}, 0, {1, 1, 1}, kOwn, kParent,
         {1, 1}, {2, 1}, {1, 2}},
        {"parent excluded: the ground", true, false, {3, 0, 0}, 0, {1, 0, 0}, 0, {1, 1, 1}, kParent, kGround,
         {4, 0}, {5, 0}, {4, 1}},
        {"depth does not reach the plane", false, false, {0, 0, 7}, 0, {1, 0, 2}, 0, {1, 1, 1}, kGround, kGround,
         {1, 0}, {2, 0}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Qorta::GameObject* parent = NewPlaced("parent", c.parentPosition, c.parentDegrees);
        Transform* childTransform = NewChild(TransformOf(parent), "child");
        childTransform->SetLocalPosition(c.childPosition);
        childTransform->SetLocalEulerAngles(Vector3f(0, 0, c.childDegrees));
        childTransform->SetLocalScale(c.childScale);
        Qorta::GameObject* child = childTransform->GetGameObjectPtr();
        // Bodies are added before the box, so its first build can already choose among them.
        Rigidbody2D* parentBody = c.parentBody ? AddBody(parent) : nullptr;
        Rigidbody2D* ownBody = c.ownBody ? AddBody(child) : nullptr;
        BoxCollider2D* box = AddBox(child, Vector2f(1, 1));

        Rigidbody2D* excluded = c.excluded == kOwn ? ownBody : c.excluded == kParent ? parentBody : nullptr;
        // Starts as null, so a match with the expected body shows that the call filled it in.
        b2Body* body = nullptr;
        Matrix4x4f m;
        box->FindBodyAndShapeMatrix(excluded, body, m);
        // Without a rigidbody to carry it, a collider belongs to the world's ground body.
        b2Body* expected = c.expectedBody == kOwn      ? ownBody->GetBody()
                           : c.expectedBody == kParent ? parentBody->GetBody()
                                                       : GetPhysics2DGroundBody();
        EXPECT_EQ(body, expected);
        // Three points that are not on one line fix a plane affine map completely, so scale, turn
        // and offset are all covered.
        EXPECT_VEC2_NEAR(MapColliderPoint(m, 0, 0), c.origin.x, c.origin.y, 1e-5f);
        EXPECT_VEC2_NEAR(MapColliderPoint(m, 1, 0), c.xAxis.x, c.xAxis.y, 1e-5f);
        EXPECT_VEC2_NEAR(MapColliderPoint(m, 0, 1), c.yAxis.x, c.yAxis.y, 1e-5f);

        // The built fixture sits on that body unless something was excluded.
        if (c.excluded == kGround)
        {
            // Excluding a body affects just the query above; the fixture was built with no body
            // left out, so it can be compared in the other cases alone.
            ASSERT_EQ(box->GetShapeCount(), 1);
            EXPECT_EQ(Box2DAdapter::FixtureBody(box->GetFixtures()[0]), expected);
            EXPECT_EQ(box->GetAttachedRigidbody(),
                      c.expectedBody == kOwn ? ownBody : c.expectedBody == kParent ? parentBody : nullptr);
        }
        // Takes the child and the bodies along, so the next case starts without them.
        DestroyGameObjectHierarchy(*parent);
    }
}

TEST_F(ColliderSceneTest, ParentChangeMovesFixturesBetweenBodies)
{
    Qorta::GameObject* holder = NewPlaced("holder", Vector3f(0, 0, 0));
    Rigidbody2D* rigidbody = AddBody(holder);
    Qorta::GameObject* loose = NewPlaced("loose", Vector3f(5, 0, 0));
    BoxCollider2D* box = AddBox(loose, Vector2f(1, 1));
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    // The box has no rigidbody of its own, so the new parent's body takes it over.
    TransformOf(loose)->SetParent(TransformOf(holder));
    // Still one shape: the fixture has left the ground body and was not merely added to the second
    // one.
    ASSERT_EQ(box->GetShapeCount(), 1);
    EXPECT_EQ(box->GetAttachedRigidbody(), rigidbody);
    // With no parent there is no body above, and the box returns to the ground.
    TransformOf(loose)->SetParent(nullptr);
    ASSERT_EQ(box->GetShapeCount(), 1);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
}

TEST_F(ColliderSceneTest, RigidbodyAddedAboveTakesTheFixturesAndGivesThemBack)
{
    Qorta::GameObject* holder = NewPlaced("holder", Vector3f(1, 0, 0));
    Transform* childTransform = NewChild(TransformOf(holder), "child");
    // The child sits at world x = 1 + 2 = 3, the value both bounds checks below expect.
    childTransform->SetLocalPosition(Vector3f(2, 0, 0));
    CircleCollider2D* circle = AddCircle(childTransform->GetGameObjectPtr(), 0.5f);
    ASSERT_EQ(circle->GetShapeCount(), 1);
    EXPECT_EQ(Box2DAdapter::FixtureBody(circle->GetFixtures()[0]), GetPhysics2DGroundBody());

    // The collider exists first here, so adding the body has to make the circle below it rebuild.
    Rigidbody2D* rigidbody = AddBody(holder, true);
    ASSERT_EQ(circle->GetShapeCount(), 1);
    EXPECT_EQ(circle->GetAttachedRigidbody(), rigidbody);
    EXPECT_EQ(Box2DAdapter::FixtureBody(circle->GetFixtures()[0]), rigidbody->GetBody());
    // The matrix is now relative to the body at x = 1 and holds an offset of 2, yet the world
    // bounds must not move.
    EXPECT_NEAR(circle->GetBounds().center.x, 3.0f, 1e-5f);

    // Destroys the component alone; the game objects stay. The circle must let go of the body and
    // build on the ground again, and `rigidbody` must not be used after this.
    DestroyObjectWithChecks(rigidbody, 0);
    ASSERT_EQ(circle->GetShapeCount(), 1);
    EXPECT_EQ(circle->GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(Box2DAdapter::FixtureBody(circle->GetFixtures()[0]), GetPhysics2DGroundBody());
    EXPECT_NEAR(circle->GetBounds().center.x, 3.0f, 1e-5f);
}
