// The legacy world collider against the real physics world: a particle
// falling onto a box floor leaves at half its speed, placed 0.51 of its
// size above the point Bullet's own ray test of the same ray hits.
#include "runtime/particles/legacy/LegacyParticles.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace
{
// The centre at -0.1 and a height of 0.2 put the floor's top at y = 0, so a particle's y is its
// distance from the surface.
const Vector3f kLegacyFloorCentre(0.0f, -0.1f, 0.0f);
const Vector3f kLegacyFloorSize(4.0f, 0.2f, 4.0f);
} // namespace

class LegacyParticleColliderTest : public PhysicsTest
{
};

TEST_F(LegacyParticleColliderTest, BouncesAtHalfSpeedAboveBulletsHit)
{
    AddBox(NewObject("floor", kLegacyFloorCentre), kLegacyFloorSize);
    ASSERT_NE(IRaycastInstance(), nullptr);
    const float dt = 0.01f, size = 0.2f;
    LegacyParticle p{};
    // The particle is given as it stands at the end of its step, already 0.02 below the surface.
    // Going back by velocity times dt puts the start at y = 0.08. The ray is 0.1 + 0.1 = 0.2 long
    // and reaches down to -0.12, so it crosses the top at 0, and the particle should end near 0.51
    // * 0.2 = 0.102.
    p.position = Vector3f(0.3f, -0.02f, -0.4f);
    p.velocity = Vector3f(0.0f, -10.0f, 0.0f);
    p.size = size;
    p.energy = p.startEnergy = 5.0f;
    LegacyParticleArray particles = { p };
    LegacyParticleInfo info;
    int messages = 0;
    LegacyColliderSettings settings;
    settings.sendCollisionMessage = true;
    // The null matrix means the particles are in world space already. The callback counts the
    // collision messages, one for the single bounce.
    CollideLegacyParticles(settings, particles, info, dt, nullptr, IRaycastInstance(), [&](int) { ++messages; });
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(messages, 1);

    // A separate Bullet world with the same box gives the reference hit. The world keeps pointers
    // to the three objects declared ahead of it, so they have to outlive it, which this order of
    // declaration ensures.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Bullet takes half extents, here 2, 0.1 and 2.
    btBoxShape shape(btVector3(kLegacyFloorSize.x / 2, kLegacyFloorSize.y / 2, kLegacyFloorSize.z / 2));
    shape.setMargin(0.0f);
    btCollisionObject floor;
    floor.setCollisionShape(&shape);
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(btVector3(kLegacyFloorCentre.x, kLegacyFloorCentre.y, kLegacyFloorCentre.z));
    // The pose has to be set before the object is added, since the bounds that the ray test looks
    // up are computed from it.
    floor.setWorldTransform(pose);
    world.addCollisionObject(&floor);
    world.updateAabbs();
    // The collider's ray: from the step's start along it, its length plus half the size.
    const Vector3f from = p.position - p.velocity * dt;
    const Vector3f to = from + Vector3f(0.0f, -1.0f, 0.0f) * (0.1f + 0.5f * size);
    btCollisionWorld::ClosestRayResultCallback result(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
    world.rayTest(result.m_rayFromWorld, result.m_rayToWorld, result);
    // Without a hit the hit point holds nothing to compare with, so the test has to stop here.
    ASSERT_TRUE(result.hasHit());
    EXPECT_NEAR(particles[0].position.x, result.m_hitPointWorld.x(), 1e-5f);
    EXPECT_NEAR(particles[0].position.y, result.m_hitPointWorld.y() + 0.51f * size, 2e-4f);
    EXPECT_NEAR(particles[0].position.z, result.m_hitPointWorld.z(), 1e-5f);
    EXPECT_NEAR(particles[0].velocity.y, 5.0f, 1e-4f);
    EXPECT_NEAR(particles[0].velocity.x, 0.0f, 1e-5f);
    // floor is declared after world and so is destroyed first. It has to leave the world before
    // that, because the world's destructor still goes through its objects.
    world.removeCollisionObject(&floor);
}

// Against the same floor: the energy loss and the kill speed decide who
// survives a bounce, a step below 1e-5 casts nothing, and a rotated local
// emitter's particle bounces as the same motion in world space.
TEST_F(LegacyParticleColliderTest, KillsStepsAndLocalFramesAgainstTheFloor)
{
    AddBox(NewObject("floor", kLegacyFloorCentre), kLegacyFloorSize);
    // The first particle has energy 0.5 and loses 1, so it dies. The next two bounce at half
    // speed: 3.9 leaves 1.95, below the limit of 2, while 4.2 leaves 2.1 and survives. The last
    // one moves 0.0001 * 0.01 = 1e-6 in its step, too little for a ray.
    struct Case
    {
        float energy, loss, minKill, speed;
        bool survives;
    } cases[] = { { 0.5f, 1.0f, 0.0f, 10.0f, false }, { 5.0f, 0.0f, 2.0f, 3.9f, false },
                  { 5.0f, 0.0f, 2.0f, 4.2f, true }, { 5.0f, 0.0f, 0.0f, 0.0001f, true } };
    for (const Case& c : cases)
    {
        // The speed differs in each row, so it is enough to name the case in a failure.
        SCOPED_TRACE(c.speed);
        LegacyColliderSettings settings;
        settings.collisionEnergyLoss = c.loss;
        settings.minKillVelocity = c.minKill;
        LegacyParticle p{};
        p.position = Vector3f(0.1f, -0.01f, 0.2f);
        p.velocity = Vector3f(0.0f, -c.speed, 0.0f);
        p.size = 0.1f;
        p.energy = p.startEnergy = c.energy;
        LegacyParticleArray particles = { p };
        LegacyParticleInfo info;
        CollideLegacyParticles(settings, particles, info, 0.01f, nullptr, IRaycastInstance(), nullptr);
        // A killed particle is taken out of the array, so the size tells who survived.
        ASSERT_EQ(particles.size(), c.survives ? 1u : 0u);
        if (c.speed < 0.001f)
            EXPECT_EQ(particles[0].position.y, -0.01f); // too short a step: left inside the floor
    }

    // The sine and cosine are of half the angle, so this is a turn of 0.8 radians about z. The
    // floor's up direction is then no longer the emitter's local up, and a bounce that skipped the
    // conversion would come out wrong.
    const Quaternionf turn(0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f));
    const Matrix4x4f localToWorld = Matrix4x4f::FromRotationTranslation(Vector3f(0.5f, 1.0f, 0.0f), turn);
    const Matrix4x4f worldToLocal = Matrix4x4f::FromInverseRotationTranslation(Vector3f(0.5f, 1.0f, 0.0f), turn);
    LegacyParticle w{};
    w.position = Vector3f(0.3f, -0.02f, 0.2f);
    w.velocity = Vector3f(1.0f, -10.0f, 0.5f);
    w.size = 0.1f;
    w.energy = w.startEnergy = 5.0f;
    LegacyParticle l = w;
    // The position takes the translation along, while the velocity is a direction and is only
    // rotated.
    l.position = worldToLocal.MultiplyPoint3(w.position);
    l.velocity = worldToLocal.MultiplyVector3(w.velocity);
    LegacyParticleArray world = { w }, local = { l };
    LegacyParticleInfo a, b;
    CollideLegacyParticles(LegacyColliderSettings(), world, a, 0.01f, nullptr, IRaycastInstance(), nullptr);
    CollideLegacyParticles(LegacyColliderSettings(), local, b, 0.01f, &localToWorld, IRaycastInstance(), nullptr);
    // Makes sure the world-space particle did bounce. Two particles that both fell through would
    // agree with each other and prove nothing.
    ASSERT_GT(world[0].velocity.y, 0.0f);
    // The local result is brought back to world space before the two are compared.
    const Vector3f position = localToWorld.MultiplyPoint3(local[0].position);
    const Vector3f velocity = localToWorld.MultiplyVector3(local[0].velocity);
    EXPECT_NEAR(position.x, world[0].position.x, 1e-4f);
    EXPECT_NEAR(position.y, world[0].position.y, 1e-4f);
    EXPECT_NEAR(position.z, world[0].position.z, 1e-4f);
    EXPECT_NEAR(velocity.x, world[0].velocity.x, 1e-4f);
    EXPECT_NEAR(velocity.y, world[0].velocity.y, 1e-4f);
    EXPECT_NEAR(velocity.z, world[0].velocity.z, 1e-4f);
}
