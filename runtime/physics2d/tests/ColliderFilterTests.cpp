// Stopping collisions of a collider made of several fixtures: every fixture
// is asked again, so a box resting on an edge's second segment falls
// through once the pair is ignored or the layers stop colliding.
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

TEST_F(ColliderSceneTest, IgnoringReachesEveryFixtureOfAnEdge)
{
    enum Change
    {
        kNothing,
        kIgnorePair,
        kEdgeLayerIgnored,
        kBoxLayerIgnored,
    };
    struct Case
    {
        const char* name;
        Change change;
        bool fallsThrough;
    };
    const Case cases[] = {
        {"nothing changes", kNothing, false},
        {"the pair is ignored", kIgnorePair, true},
        {"the edge moves to an ignored layer", kEdgeLayerIgnored, true},
        {"the box moves to an ignored layer", kBoxLayerIgnored, true},
    };
    m_Settings->IgnoreLayerCollision(0, 9, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Qorta::GameObject* ground = NewPlaced("ground", Vector3f(0, 0, 0));
        EdgeCollider2D* edge = AddEdge(ground, {{-2, 0}, {0, 0}, {4, 0}});
        ASSERT_EQ(edge->GetFixtures().size(), 2u);
        Qorta::GameObject* crate = NewPlaced("crate", Vector3f(2, 0.6f, 0));
        Rigidbody2D* body = AddBody(crate);
        BoxCollider2D* box = AddBox(crate, Vector2f(1, 1));
        Step(50);
        ASSERT_NEAR(body->GetPosition().y, 0.5f, 0.05f) << "resting on the second segment";

        if (c.change == kIgnorePair)
            GetPhysics2DManager()->IgnoreCollision(box, edge, true);
        else if (c.change == kEdgeLayerIgnored)
            ground->SetLayer(9);
        else if (c.change == kBoxLayerIgnored)
            crate->SetLayer(9);
        Step(30);
        if (c.fallsThrough)
            EXPECT_LT(body->GetPosition().y, -0.5f);
        else
            EXPECT_NEAR(body->GetPosition().y, 0.5f, 0.05f);
        DestroyGameObjectHierarchy(*crate);
        DestroyGameObjectHierarchy(*ground);
    }
}
