// The 2D world and Rigidbody2D: depth buckets, write-back (sleep, tilt,
// MovePosition's gravity), the smoothing factor, load clamps, the move
// stashes, teleports and root motion.
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/physics2d/tests/Physics2DTestFixture.h"

#include <cmath>

namespace
{
// Checks how Rigidbody2D, its transform and the Box2D body keep each other up to date around a
// fixed step. Most tests build objects through the fixture, change one side, call Step and compare
// the transform with the body's own pose, read through Box2DAdapter. Several read or write the
// rigidbody's fields directly to see pending moves, stashed velocities and load repairs. Where
// exact velocities matter gravity is set to zero first, so that the step itself adds nothing.
class Physics2DWorldTest : public Physics2DTest
{
};

TEST_F(Physics2DWorldTest, DeepRigidbodiesShareTheLastBucketAndAreWrittenAfterShallowOnes)
{
    Qorta::GameObject* root = NewObject("root");
    Transform* parent = TransformOf(root);
    // The root is depth 0, so the last link is at depth 70, past the highest bucket checked here,
    // 63. The expectations below show that such a depth is held in bucket 63 and not lost.
    for (int depth = 1; depth <= 70; ++depth)
        parent = NewChild(parent, "link");
    Rigidbody2D* deep = AddRigidbody(parent->GetGameObjectPtr());
    Rigidbody2D* shallow = AddRigidbody(root);
    ASSERT_NE(deep->GetBody(), nullptr);
    EXPECT_EQ(m_Manager->BucketMembers(63), std::vector<Rigidbody2D*>{deep});
    EXPECT_EQ(m_Manager->BucketMembers(0), std::vector<Rigidbody2D*>{shallow});

    // The deep body is written from its own pose (its resting ancestor is not).
    deep->SetIsKinematic(true);
    deep->SetPosition(Vector2f(5.0f, 5.0f));
    // Keeps the root from being written in this step, so the deep object's world position can only
    // come from its own body.
    shallow->Sleep();
    Step();
    const Vector3f written = parent->WorldPosition();
    EXPECT_NEAR(written.x, 5.0f, 1e-4f);
    EXPECT_NEAR(written.y, 5.0f, 1e-4f);
}

TEST_F(Physics2DWorldTest, WriteBackSkipsSleepingBodiesAndKeepsTilt)
{
    Qorta::GameObject* sleeper = NewObject("sleeper", 1.0f, 2.0f);
    Rigidbody2D* asleep = AddRigidbody(sleeper);
    // Moves the body but not yet the transform, which waits for write-back. As the body sleeps
    // before the step, the transform must still read (1, 2) afterwards, not (7, 7).
    asleep->SetPosition(Vector2f(7.0f, 7.0f));
    asleep->Sleep();

    Qorta::GameObject* tilted = NewObject("tilted");
    // A quaternion takes half the angle: 30 degrees is about 0.5236 radians, so half is about
    // 0.2618.
    const float half = 0.5f * 30.0f * 0.017453292f;
    const Quaternionf tiltX(std::sin(half), 0.0f, 0.0f, std::cos(half));
    TransformOf(tilted)->SetWorldRotation(tiltX);
    Rigidbody2D* body = AddRigidbody(tilted);
    body->SetRotation(90.0f);
    Step();

    EXPECT_EQ(TransformOf(sleeper)->WorldPosition(), Vector3f(1.0f, 2.0f, 0.0f));
    EXPECT_TRUE(asleep->IsSleeping());

    // The body's angle replaces the Z rotation; the tilt about X stays.
    const Quaternionf expected = Quaternionf(0.0f, 0.0f, std::sin(0.25f * 3.14159265f), std::cos(0.25f * 3.14159265f)) * tiltX;
    const Quaternionf rotation = TransformOf(tilted)->WorldRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. The expected value uses a quarter of pi because that is half of 90 degrees.
    EXPECT_NEAR(std::fabs(Dot(rotation, expected)), 1.0f, 1e-4f);
    EXPECT_NEAR(body->GetRotation(), 90.0f, 1e-3f);
}

// Mass 2, gravity scale 1, gravity (0, -10), dt 0.02: the transform lies
// gravity x dt / mass = 0.1 below the body.
TEST_F(Physics2DWorldTest, MovePositionWritesTheTransformBelowTheBodyByGravityOverMass)
{
    m_Settings->SetGravity(Vector2f(0.0f, -10.0f));
    m_Time->SetFixedDeltaTime(0.02f);
    Qorta::GameObject* mover = NewObject("mover");
    Rigidbody2D* body = AddRigidbody(mover);
    body->SetMass(2.0f);
    body->MovePosition(Vector2f(1.0f, 1.0f));
    Step();
    // The body's real position is the reference, so the offset check holds even if the solver
    // lands slightly off the target.
    const Vector2f position = Box2DAdapter::GetPosition(body->GetBody());
    const Vector3f written = TransformOf(mover)->WorldPosition();
    EXPECT_NEAR(written.x, position.x, 1e-5f);
    EXPECT_NEAR(written.y, position.y - 0.1f, 1e-5f);
    EXPECT_NEAR(position.x, 1.0f, 1e-4f);
    EXPECT_FALSE(body->m_MovePositionPending);
}

TEST_F(Physics2DWorldTest, InterpolationFactorTable)
{
    // The factor is (now - last) / step limited to 0..1, while delta is the plain difference and
    // keeps its sign and size. At 1.05 the ratio is 0.05 / 0.02 = 2.5, so t is 1 but delta stays
    // 0.05; at 0.99 t is 0 and delta is -0.01.
    struct Case
    {
        const char* name;
        double now, last;
        float step;
        float t, delta;
    };
    const Case cases[] = {
        {"frame before the step", 0.99, 1.0, 0.02f, 0.0f, -0.01f},
        {"half a step", 1.01, 1.0, 0.02f, 0.5f, 0.01f},
        {"more than a step", 1.05, 1.0, 0.02f, 1.0f, 0.05f},
        // Rounded to float first, both times lie on an 8 ms grid here.
        {"after 1e5 seconds", 100000.01, 100000.0, 0.02f, 0.5f, 0.01f},
        {"after a day", 86400.005, 86400.0, 0.02f, 0.25f, 0.005f},
    };
    for (const Case& c : cases)
    {
        float delta = 0.0f;
        // The times must be subtracted as doubles. As floats, 100000.01 would become about
        // 100000.0078 and t about 0.39 instead of 0.5, well outside the tolerance.
        const float t = InterpolationFactor(c.now, c.last, c.step, delta);
        EXPECT_NEAR(t, c.t, 1e-3f) << c.name;
        EXPECT_NEAR(delta, c.delta, 1e-5f) << c.name;
    }
}

TEST_F(Physics2DWorldTest, StoredValuesAreClampedOnLoad)
{
    Rigidbody2D* body = AddRigidbody(NewObject("body"));
    struct Case
    {
        const char* name;
        float mass;
        uint8_t interpolate, sleeping, detection;
        float expectedMass;
        uint8_t expectedInterpolate, expectedSleeping, expectedDetection;
    };
    // Mass is limited to 1e-4..1e6 and NaN becomes 1. The mode values are not moved to the nearest
    // legal one: 7, 5 and 2 in the first row fall back to 0, 1 and 0, while the second row shows
    // that 2, 2 and 1 are legal and kept.
    const Case cases[] = {
        {"zero mass", 0.0f, 7, 5, 2, 1e-4f, 0, 1, 0},
        {"huge mass", 1e9f, 2, 2, 1, 1e6f, 2, 2, 1},
        {"NaN mass", std::nanf(""), 1, 0, 0, 1.0f, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The fields are written directly, as loading would do, so that CheckConsistency alone is
        // responsible for the repair.
        body->m_Mass = c.mass;
        body->m_Interpolate = c.interpolate;
        body->m_SleepingMode = c.sleeping;
        body->m_CollisionDetection = c.detection;
        body->CheckConsistency();
        EXPECT_EQ(body->m_Mass, c.expectedMass) << c.name;
        EXPECT_EQ(body->m_Interpolate, c.expectedInterpolate) << c.name;
        EXPECT_EQ(body->m_SleepingMode, c.expectedSleeping) << c.name;
        EXPECT_EQ(body->m_CollisionDetection, c.expectedDetection) << c.name;
    }
}

TEST_F(Physics2DWorldTest, MoveStashesTakeVelocitiesSetDuringAMove)
{
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    Rigidbody2D* body = AddRigidbody(NewObject("body"));
    body->MovePosition(Vector2f(1.0f, 0.0f));
    // With a move pending, the new velocity goes to a stash that the getter reads back. The step
    // uses the body's velocity to reach the target and then restores the stash, which is why 3 is
    // found on the body afterwards.
    body->SetVelocity(Vector2f(0.0f, 3.0f));
    EXPECT_EQ(body->GetVelocity(), Vector2f(0.0f, 3.0f));
    body->MoveRotation(45.0f);
    body->SetAngularVelocity(90.0f);
    // The public calls use degrees but the stash holds radians: 90 becomes about 1.5708.
    EXPECT_NEAR(body->m_StashedAngularVelocity, 90.0f * 0.017453292f, 1e-6f);
    EXPECT_NEAR(body->GetAngularVelocity(), 90.0f, 1e-3f);
    Step();
    EXPECT_NEAR(Box2DAdapter::GetLinearVelocity(body->GetBody()).y, 3.0f, 1e-4f);
    EXPECT_NEAR(body->GetAngularVelocity(), 90.0f, 0.5f);

    // Made kinematic while a move is pending: it stops after the move.
    body->MovePosition(Vector2f(2.0f, 0.0f));
    body->SetIsKinematic(true);
    Step();
    EXPECT_EQ(body->GetVelocity(), Vector2f(0.0f, 0.0f));
}

TEST_F(Physics2DWorldTest, TransformMovesTeleportUnlessTinyWhileInterpolating)
{
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    Qorta::GameObject* object = NewObject("body", 1.0f, 1.0f);
    Rigidbody2D* body = AddRigidbody(object);
    body->SetInterpolation(kInterpolateSmooth);
    Step(2);
    // Makes sure there is a stored previous pose to lose; otherwise the last check of this test
    // would pass without a teleport having cleared anything.
    ASSERT_TRUE(body->m_PreviousPoseValid);

    // A shift of 0.00005 is small enough to be ignored while interpolating, so the body stays at
    // exactly (1, 1). The shift to x = 3 below moves the body at once and drops the previous pose,
    // so smoothing does not sweep across the jump.
    TransformOf(object)->SetWorldPosition(Vector3f(1.00005f, 1.0f, 0.0f));
    EXPECT_EQ(Box2DAdapter::GetPosition(body->GetBody()), Vector2f(1.0f, 1.0f));
    TransformOf(object)->SetWorldPosition(Vector3f(3.0f, 1.0f, 0.0f));
    EXPECT_EQ(Box2DAdapter::GetPosition(body->GetBody()), Vector2f(3.0f, 1.0f));
    EXPECT_FALSE(body->m_PreviousPoseValid);
}

TEST_F(Physics2DWorldTest, WithoutABodyTheRigidbodyIsAwakeAndReadsItsTransform)
{
    Qorta::GameObject* object = NewObject("body", 2.0f, 3.0f);
    Rigidbody2D* body = AddRigidbody(object);
    // Called directly to take the body away while the component stays on its object.
    body->OnDeactivate(0);
    ASSERT_EQ(body->GetBody(), nullptr);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_EQ(body->GetPosition(), Vector2f(2.0f, 3.0f));
    body->SetCenterOfMass(Vector2f(1.0f, 1.0f)); // ignored without a body
    // The new body has its centre of mass at the origin, which proves the value set without a body
    // was dropped and not kept for later.
    body->CreateBody();
    EXPECT_EQ(body->GetCenterOfMass(), Vector2f(0.0f, 0.0f));
}

TEST_F(Physics2DWorldTest, RootMotionMovesKinematicBodiesAndSteersDynamicOnes)
{
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    Rigidbody2D* kinematic = AddRigidbody(NewObject("kinematic", 1.0f, 1.0f));
    kinematic->SetIsKinematic(true);
    RootMotionPayload payload;
    // Only x and y can reach a 2D body: (1, 1) plus this delta gives (1.5, 0.75), and the z of 3
    // has no place to go.
    payload.positionDelta = Vector3f(0.5f, -0.25f, 3.0f);
    // Half of a 0.5 radian turn, as the quaternion needs; the body's angle is then expected to be
    // 0.5.
    const float half = 0.5f * 0.5f;
    payload.rotation = Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
    kinematic->OnAnimatorMove(payload);
    EXPECT_EQ(payload.handled, 1);
    EXPECT_NEAR(Box2DAdapter::GetPosition(kinematic->GetBody()).x, 1.5f, 1e-5f);
    EXPECT_NEAR(Box2DAdapter::GetPosition(kinematic->GetBody()).y, 0.75f, 1e-5f);
    EXPECT_NEAR(Box2DAdapter::GetAngle(kinematic->GetBody()), 0.5f, 1e-5f);

    // Handled already: nothing more.
    kinematic->OnAnimatorMove(payload);
    EXPECT_NEAR(Box2DAdapter::GetPosition(kinematic->GetBody()).x, 1.5f, 1e-5f);

    // Dynamic, weight 1: x from the animation, y keeps the body's own velocity.
    Rigidbody2D* dynamic = AddRigidbody(NewObject("dynamic"));
    dynamic->SetVelocity(Vector2f(0.0f, -2.0f));
    RootMotionPayload walk;
    walk.positionDelta = Vector3f(0.1f, 0.3f, 0.0f);
    walk.weight = 1.0f;
    // A dynamic body is steered by velocity, so the delta is multiplied by the inverse frame time:
    // at 50 per second, 0.1 would become 5. The y delta of 0.3 must leave no trace in the
    // velocity.
    const float k = m_Time->GetInvDeltaTime();
    dynamic->OnAnimatorMove(walk);
    EXPECT_NEAR(dynamic->GetVelocity().x, 0.1f * k, 1e-3f);
    EXPECT_NEAR(dynamic->GetVelocity().y, -2.0f, 1e-4f);
    // The turn is queued as a pending rotation for the next step, unlike the kinematic case, where
    // the angle changes at once.
    EXPECT_TRUE(dynamic->m_MoveRotationPending);
}
} // namespace
