// The whole 2D story in one scene: boxes stacked on an edge ground settle
// under the settings' gravity, a box crossing a trigger is reported entering
// and leaving, and a ray from above hits the top box.
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/Physics2DQueries.h"
#include "runtime/physics2d/tests/Physics2DTestFixture.h"

#include <string>

using namespace Physics2DQueries;

namespace
{
class Physics2DSceneTest : public Physics2DTest
{
};

TEST_F(Physics2DSceneTest, StackSettlesTriggerReportsAndRayHitsTheTopBox)
{
    m_Settings->SetGravity(Vector2f(0.0f, -20.0f));
    Qorta::GameObject* ground = NewObject("ground");
    // The middle point puts a joint of the edge at x = 0, directly under the stack.
    AddGround(ground, {Vector2f(-10, 0), Vector2f(0, 0), Vector2f(10, 0)});

    std::vector<Rigidbody2D*> stack;
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 3; ++i)
    {
        // Centres start at 0.6, 1.8 and 3.0, leaving small gaps, so each box has to fall before it
        // can rest.
        Qorta::GameObject* box = NewObject("box", 0.0f, 0.6f + 1.2f * i);
        stack.push_back(AddRigidbody(box));
        boxes.push_back(AddBox(box));
    }

    Qorta::GameObject* zone = NewObject("zone", 6.0f, 6.0f);
    AddBox(zone, Vector2f(1.0f, 1.0f))->SetIsTrigger(true);
    AddComponent<ContactRecorder2D>(zone, kClassContactRecorder2D);
    Qorta::GameObject* courier = NewObject("courier", 3.0f, 6.0f);
    Rigidbody2D* courierBody = AddRigidbody(courier);
    // Without gravity the courier keeps to y = 6 and passes straight through the zone, which spans
    // x = 5.5 to 6.5, clear of the stack.
    courierBody->SetGravityScale(0.0f);
    AddBox(courier, Vector2f(0.4f, 0.4f));
    courierBody->SetVelocity(Vector2f(3.0f, 0.0f));

    // Has to run long enough both for the courier to leave the zone and for the stack to fall
    // asleep.
    for (int i = 0; i < 400; ++i)
        Step();

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(stack[i]->IsSleeping()) << i;
        // Unit boxes resting on y = 0 have their centres at 0.5, 1.5 and 2.5.
        EXPECT_NEAR(TransformOf(stack[i]->GetGameObjectPtr())->WorldPosition().y, 0.5f + i, 0.05f) << i;
    }

    std::vector<std::string> zoneHeard;
    // Stay lines are left out because their number depends on how many steps the crossing takes;
    // exactly one enter and one exit must remain, in that order.
    for (const std::string& line : ContactRecorder2D::Log())
        if (line.rfind("zone ", 0) == 0 && line.find("Stay") == std::string::npos)
            zoneHeard.push_back(line);
    EXPECT_EQ(zoneHeard, (std::vector<std::string>{"zone OnTriggerEnter2D courier", "zone OnTriggerExit2D courier"}));

    RaycastHit2D hit;
    // The ray passes over all three boxes and the ground, but the buffer of one receives only the
    // nearest hit: the top face at 2.5 + 0.5 = 3.
    ASSERT_EQ(Raycast(Vector2f(0.0f, 20.0f), Vector2f(0.0f, -1.0f), kInfiniteQueryDistance, -1, -kInfiniteQueryDistance,
                      kInfiniteQueryDistance, &hit, 1),
              1);
    EXPECT_EQ(hit.collider, boxes[2]);
    EXPECT_NEAR(hit.point.y, 3.0f, 0.05f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}
} // namespace
