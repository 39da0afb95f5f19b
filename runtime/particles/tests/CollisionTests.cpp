// Plane collisions: the frame's planes, detection, the response, kills and
// events.
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// One particle above the ground plane y = 0, moving by v; 10 s left of 10.
ParticleSimulation FallingOnGround(const Vector3f& position, const Vector3f& v)
{
    ParticleSimulation sim;
    // With no shape the single particle is placed entirely by the values below.
    sim.shape.SetEnabled(false);
    sim.collision.SetEnabled(true);
    // UpdateParticles reads the planes from the run state, so filling them here takes the place of
    // PrepareFrame and needs no scene.
    sim.state.collisionPlanes = { CollisionPlane{ Vector3f(0, 1, 0), 0.0f } };
    sim.buffer.Resize(1);
    sim.buffer.position[0] = position;
    sim.buffer.velocity[0] = v;
    // Both lifetimes must be set: one is what is left, the other is the base for the energy loss.
    sim.buffer.lifetime[0] = sim.buffer.startLifetime[0] = 10.0f;
    return sim;
}
} // namespace

TEST(CollisionTests, BounceAndDampenShapeTheReflection)
{
    struct Case
    {
        float dampen, bounce;
        Vector3f velocity, expected;
    };
    // Bounce scales the part along the normal, then dampen takes its share of the whole velocity.
    // Last row: y is 10 · 1 · (1 - 0.5) = 5 and x is 3 · (1 - 0.5) = 1.5. In the row before,
    // bounce 0.5 halves y and leaves x at 3.
    const Case cases[] = {
        { 0.0f, 1.0f, Vector3f(0, -10, 0), Vector3f(0, 10, 0) },
        { 0.0f, 0.5f, Vector3f(3, -10, 0), Vector3f(3, 5, 0) },
        { 0.5f, 1.0f, Vector3f(3, -10, 0), Vector3f(1.5f, 5, 0) },
    };
    for (const Case& test : cases)
    {
        // Falling 10 · 0.01 = 0.1 from a height of 0.05 crosses the plane within the one step.
        ParticleSimulation sim = FallingOnGround(Vector3f(0, 0.05f, 0), test.velocity);
        sim.collision.dampen = test.dampen;
        sim.collision.bounce = test.bounce;
        sim.UpdateParticles(0, 0.01f);
        ASSERT_EQ(sim.buffer.Count(), 1u);
        EXPECT_NEAR(sim.buffer.velocity[0].x, test.expected.x, 1e-4f);
        EXPECT_NEAR(sim.buffer.velocity[0].y, test.expected.y, 1e-4f);
        // Back above the plane: the step's rest reflected from the contact.
        EXPECT_GE(sim.buffer.position[0].y, sim.collision.particleRadius - 1e-5f);
    }
}

TEST(CollisionTests, KillSpeedEnergyLossAndRest)
{
    // minKillSpeed 3: 2.9 after the bounce dies, exactly 3 survives.
    for (float speed : { 2.9f, 3.0f })
    {
        // Either speed covers at least 0.029 in the step, more than the height of 0.005, so both
        // cases hit the plane and differ just in the kill check.
        ParticleSimulation sim = FallingOnGround(Vector3f(0, 0.005f, 0), Vector3f(0, -speed, 0));
        sim.collision.minKillSpeed = 3.0f;
        sim.UpdateParticles(0, 0.01f);
        EXPECT_EQ(sim.buffer.Count(), speed < 3.0f ? 0u : 1u) << speed;
    }

    // A quarter of a start lifetime of 4 per collision; below 0 it dies.
    ParticleSimulation sim = FallingOnGround(Vector3f(0, 0.005f, 0), Vector3f(0, -5, 0));
    sim.buffer.lifetime[0] = 3.0f;
    sim.buffer.startLifetime[0] = 4.0f;
    sim.collision.energyLossOnCollision = 0.25f;
    sim.UpdateParticles(0, 0.01f);
    ASSERT_EQ(sim.buffer.Count(), 1u);
    // The loss is a share of the start lifetime, not of what is left: 3 - 0.01 - 0.25 · 4 = 1.99.
    EXPECT_NEAR(sim.buffer.lifetime[0], 3.0f - 0.01f - 1.0f, 1e-5f);
    // Position and velocity are set again because the first bounce left the particle rising. This
    // time 0.5 - 0.01 - 1 is below 0, so the collision itself kills it.
    sim.buffer.lifetime[0] = 0.5f;
    sim.buffer.velocity[0] = Vector3f(0, -5, 0);
    sim.buffer.position[0] = Vector3f(0, 0.005f, 0);
    sim.UpdateParticles(0, 0.01f);
    EXPECT_EQ(sim.buffer.Count(), 0u);

    // At rest inside the radius: never resolved, never killed by the plane.
    ParticleSimulation resting = FallingOnGround(Vector3f(0, 0.0f, 0), Vector3f(0, 0, 0));
    // A speed of 0 is below this limit, so the particle would die if the contact were resolved. It
    // survives because it is not moving into the plane.
    resting.collision.minKillSpeed = 1.0f;
    resting.UpdateParticles(0, 0.01f);
    EXPECT_EQ(resting.buffer.Count(), 1u);
}

TEST(CollisionTests, FirstTouchedPlaneCountsAndPlanesMakeNoEvents)
{
    ParticleSimulation sim = FallingOnGround(Vector3f(0, 0.0f, 0), Vector3f(0, -1, 0));
    // The origin lies on both planes. The wall comes first in the list, so it gives the one hit,
    // although the particle moves towards the ground.
    sim.state.collisionPlanes = { CollisionPlane{ Vector3f(1, 0, 0), 0.0f }, CollisionPlane{ Vector3f(0, 1, 0), 0.0f } };
    CollisionResults results;
    const CollisionParameters parameters{ 0, 0, 0, 0.01f, 1, 0, 0, 0.5f };
    CollisionModule::DetectPlaneCollisions(results, sim.state, sim.buffer, parameters, 0);
    EXPECT_EQ(results.planeHitCount, 1);
    EXPECT_EQ(results.hits[0].normal.x, 1.0f);

    sim.collision.collisionMessages = true;
    // One unit away from the wall, the particle can reach just the ground in this step.
    sim.buffer.position[0] = Vector3f(1, 0.005f, 0);
    sim.UpdateParticles(0, 0.01f);
    EXPECT_GT(sim.buffer.velocity[0].y, 0.0f); // bounced off the ground
    // Flip comes before the count so that an event written during the step would be among the
    // readable ones.
    sim.buffer.collisionEvents.Flip();
    EXPECT_EQ(sim.buffer.collisionEvents.ReadableCount(), 0u);
}

// The limits protect the response: a dampen of 1.5 would scale the reflected velocity by 1 - 1.5 =
// -0.5 and send it back into the plane. Bounce may go above 1, so a particle can leave faster than
// it came, up to a factor of 2.
TEST(CollisionTests, StoredResponseIsKeptInRange)
{
    CollisionModule module;
    module.dampen = 1.5f;
    module.bounce = 3.0f;
    module.particleRadius = 0.0f;
    module.CheckConsistency();
    EXPECT_EQ(module.dampen, 1.0f);
    EXPECT_EQ(module.bounce, 2.0f);
    EXPECT_EQ(module.particleRadius, 0.01f);
}

// The frame's planes come from the live plane transforms, in the emitter's
// space while particles move with it.
class CollisionSceneTest : public SceneTest
{
};

TEST_F(CollisionSceneTest, PlanesFromTransforms)
{
    Transform* ground = NewObject("ground")->FindTransformComponent();
    ground->SetLocalPosition(Vector3f(0, 2, 0));
    Transform* gone = NewObject("gone")->FindTransformComponent();
    CollisionModule module;
    module.planes[0] = PPtr<Transform>(gone);
    module.planes[3] = PPtr<Transform>(ground);
    // Destroyed after it was stored, so slot 0 holds a reference that no longer resolves, not an
    // empty one. Slots 1 and 2 are left unset, and the plane in slot 3 must still be found past
    // all of them.
    DestroyGameObjectHierarchy(*gone->GetGameObjectPtr());

    ParticleSystemMainSettings settings;
    ParticleSystemRunState state;
    state.localToWorld.SetPosition(Vector3f(0, 1, 0));
    for (bool local : { true, false })
    {
        settings.moveWithTransform = local;
        module.PrepareFrame(settings, state);
        // Still one plane on the second round: PrepareFrame replaces the last frame's list and
        // does not add to it.
        ASSERT_EQ(state.collisionPlanes.size(), 1u);
        EXPECT_FLOAT_EQ(state.collisionPlanes[0].normal.y, 1.0f);
        // A point p on the plane satisfies normal · p + distance = 0. In world space the ground at
        // y = 2 gives -2; seen from the emitter at y = 1 it is at 1 and gives -1.
        EXPECT_FLOAT_EQ(state.collisionPlanes[0].distance, local ? -1.0f : -2.0f);
    }
    CollisionModule::ReleaseFrame(state);
    EXPECT_TRUE(state.collisionPlanes.empty());
}
