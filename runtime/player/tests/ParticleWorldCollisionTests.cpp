// Particle world collision against the real physics world: the bounce
// points of quality 0 equal the ones Bullet's own ray test of the same
// segments gives, the cached qualities see static colliders only, and a
// floor destroyed between updates stays only in the cache.
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"

#include <btBulletCollisionCommon.h>

#include <memory>

namespace
{
// A floor box 8 x 0.2 x 7 under the particles whose top is y = 0 (small:
// Bullet's own ray test of a box loses precision with the box's size).
const Vector3f kFloorCentre(0.2f, -0.1f, 0.3f);
const Vector3f kFloorSize(8.0f, 0.2f, 7.0f);
constexpr size_t kCount = 100;
constexpr float kStep = 0.01f;

Vector3f StartOf(size_t i) { return Vector3f(float(i % 10) * 0.7f - 3.0f, 0.05f, float(i / 10) * 0.6f - 2.5f); }
Vector3f VelocityOf(size_t i) { return Vector3f(0.5f - 0.1f * float(i % 10), -10.0f, 0.3f); }

void Falling(ParticleSimulation& sim, int quality)
{
    sim.shape.SetEnabled(false);
    sim.collision.SetEnabled(true);
    sim.collision.type = CollisionModule::kWorld;
    sim.collision.quality = quality;
    sim.collision.bounce = 0.5f;
    sim.collision.dampen = 0.25f;
    sim.buffer.Resize(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        sim.buffer.position[i] = StartOf(i);
        sim.buffer.velocity[i] = VelocityOf(i);
        sim.buffer.lifetime[i] = sim.buffer.startLifetime[i] = 10.0f;
    }
}
} // namespace

class ParticleWorldCollisionTest : public PhysicsTest
{
};

TEST_F(ParticleWorldCollisionTest, QualityZeroBouncesWhereBulletsRayTestHits)
{
    AddBox(NewObject("floor", kFloorCentre), kFloorSize);
    ParticleSimulation sim;
    Falling(sim, 0);
    sim.UpdateParticles(0, kStep);

    // Bullet's own world of the same box, made once the kit is up.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape shape(btVector3(kFloorSize.x / 2, kFloorSize.y / 2, kFloorSize.z / 2));
    shape.setMargin(0.0f); // the kit's boxes are exact
    btCollisionObject floor;
    floor.setCollisionShape(&shape);
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(btVector3(kFloorCentre.x, kFloorCentre.y, kFloorCentre.z));
    floor.setWorldTransform(pose);
    world.addCollisionObject(&floor);
    world.updateAabbs();

    ASSERT_EQ(sim.buffer.Count(), kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(i);
        // The segment the module cast: the step from its start.
        const Vector3f v = VelocityOf(i), x = StartOf(i) + v * kStep, prev = x - v * kStep;
        btCollisionWorld::ClosestRayResultCallback result(btVector3(prev.x, prev.y, prev.z), btVector3(x.x, x.y, x.z));
        world.rayTest(result.m_rayFromWorld, result.m_rayToWorld, result);
        ASSERT_TRUE(result.hasHit());
        const Vector3f n(result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z());
        const Vector3f point(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z());
        // The response by hand: the step's rest mirrored at the surface,
        // then dampen (0.25) and bounce (0.5).
        const Vector3f s = v * kStep;
        const float f = -(-Dot(n, point) + Dot(n, prev)) / Dot(n, s);
        const Vector3f c = prev + s * f + n * 1e-5f;
        Vector3f r = x - c;
        r = r - n * (2.0f * Dot(r, n));
        r = r * 0.75f;
        r = r - n * (0.5f * Dot(r, n));
        // Bullet's ray test of a box is a convex cast that stops within
        // about 1e-4 of the face; the floor's top y = 0 itself gives the
        // bounce exactly.
        const Vector3f expected = c + r;
        EXPECT_NEAR(sim.buffer.position[i].x, expected.x, 2e-4f);
        EXPECT_NEAR(sim.buffer.position[i].y, expected.y, 2e-4f);
        EXPECT_NEAR(sim.buffer.position[i].z, expected.z, 2e-4f);
        const float t = prev.y / (prev.y - x.y);
        const Vector3f exactContact = prev + (x - prev) * t + Vector3f(0.0f, 1e-5f, 0.0f);
        Vector3f rest = x - exactContact;
        rest.y = -rest.y;
        rest = rest * 0.75f;
        rest.y *= 0.5f;
        const Vector3f exact = exactContact + rest;
        EXPECT_NEAR(sim.buffer.position[i].x, exact.x, 1e-5f);
        EXPECT_NEAR(sim.buffer.position[i].y, exact.y, 1e-5f);
        EXPECT_NEAR(sim.buffer.position[i].z, exact.z, 1e-5f);
        EXPECT_NEAR(sim.buffer.velocity[i].y, 10.0f * 0.75f * 0.5f, 2e-4f);
    }
    world.removeCollisionObject(&floor);
}

// A floor on a rigidbody moves: the cached qualities cast against static
// colliders only and pass through it; quality 0 still bounces.
TEST_F(ParticleWorldCollisionTest, CachedQualitiesDoNotSeeABoxOnARigidbody)
{
    Qorta::GameObject* moving = NewObject("moving floor", kFloorCentre);
    AddBox(moving, kFloorSize);
    AddBody(moving)->SetIsKinematic(true);
    for (int quality : { 0, 1, 2 })
    {
        SCOPED_TRACE(quality);
        ParticleSimulation sim;
        Falling(sim, quality);
        sim.state.raycastBudget = int(kCount);
        sim.UpdateParticles(0, kStep);
        for (size_t i = 0; i < kCount; ++i)
            EXPECT_EQ(sim.buffer.velocity[i].y > 0.0f, quality == 0) << i;
    }
}

// A floor destroyed between two updates: quality 0 casts again and passes
// where it stood; quality 1 still bounces on the surface its cache holds.
TEST_F(ParticleWorldCollisionTest, AFloorDestroyedBetweenUpdates)
{
    Qorta::GameObject* floor = NewObject("floor", kFloorCentre);
    AddBox(floor, kFloorSize);
    ParticleSimulation exact, cached;
    Falling(exact, 0);
    Falling(cached, 1);
    for (ParticleSimulation* sim : { &exact, &cached })
    {
        sim->collision.collisionMessages = true;
        sim->state.raycastBudget = int(kCount);
        sim->UpdateParticles(0, kStep);
    }
    DestroyGameObjectHierarchy(*floor);
    for (ParticleSimulation* sim : { &exact, &cached })
    {
        SCOPED_TRACE(sim == &exact ? "quality 0" : "quality 1");
        Falling(*sim, sim->collision.quality);
        sim->state.raycastBudget = 0;
        sim->UpdateParticles(0, kStep);
        for (size_t i = 0; i < kCount; ++i)
            EXPECT_EQ(sim->buffer.velocity[i].y > 0.0f, sim == &cached) << i;
    }
}
