// The frame step: sub-steps, start delay, playback, particle start, killing,
// the particle limit, seeding and gravity in local space.
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "testing/GravityOnlyPhysics.h"

#include <gtest/gtest.h>

namespace
{
// A playing system whose particles hold still: start speed 0, no emission
// unless a test asks for it.
ParticleSimulation MakeStillSystem(float rate)
{
    ParticleSimulation sim;
    sim.settings.randomSeed = 42;
    sim.initial.startSpeed.SetScalar(0.0f);
    sim.initial.startLifetime.SetScalar(5.0f);
    sim.initial.ResetSeed(sim.settings);
    sim.emission.rate.SetScalar(rate);
    sim.Play(true);
    return sim;
}

} // namespace

TEST(SimulationTests, FramesAreCutIntoSubSteps)
{
    ParticleSimulation sim = MakeStillSystem(0.0f);
    sim.Update(0.1f, false, 0.02f);
    EXPECT_NEAR(sim.state.time, 0.1f, 1e-6f);
    EXPECT_LT(sim.state.pendingTime, 0.025f);

    // Speed 0: nothing is simulated and the bounds stay as they were.
    sim.settings.speed = 0.0f;
    sim.state.boundsMax = Vector3f(7, 7, 7);
    sim.Update(0.1f, false, 0.02f);
    EXPECT_NEAR(sim.state.time, 0.1f, 1e-6f);
    EXPECT_EQ(sim.state.boundsMax.x, 7.0f);
}

// A stored playback speed may be any size: an update runs a bounded number of
// sub-steps (a frame whose time outgrows the step's precision used to loop
// for ever) and drops the time beyond them.
TEST(SimulationTests, HugePlaybackSpeedEndsTheUpdate)
{
    for (float speed : { 1e30f, 1e9f })
    {
        ParticleSimulation sim = MakeStillSystem(0.0f);
        sim.settings.speed = speed;
        sim.Update(0.05f, false, 0.02f);
        EXPECT_LT(sim.state.pendingTime, 0.03f) << speed;
        EXPECT_NEAR(float(sim.state.loopCount), 600.0f, 2.0f) << speed; // 100000 steps of 0.03 through 5 s
    }
}

TEST(SimulationTests, StartDelayIsConsumedFirst)
{
    ParticleSimulation sim = MakeStillSystem(0.0f);
    sim.settings.startDelay = 0.5f;
    sim.state.stopped = true;
    sim.Play(true);
    const float expected[] = { 0.0f, 0.0f, 3.0f * 0.2f / 7.0f };
    for (float time : expected)
    {
        sim.Update(0.2f, false, 0.02f);
        EXPECT_NEAR(sim.state.time, time, 1e-6f);
    }
    EXPECT_NEAR(sim.state.pendingTime, 0.1f - 3.0f * 0.2f / 7.0f, 1e-6f);
}

TEST(SimulationTests, PlaybackStates)
{
    ParticleSimulation sim = MakeStillSystem(0.0f);
    sim.Update(0.1f, false, 0.02f);
    // Play after a start from stopped restarts: stopped stays set.
    sim.Play(true);
    EXPECT_EQ(sim.state.time, 0.0f);
    sim.Update(0.1f, false, 0.02f);
    sim.Pause();
    EXPECT_FALSE(sim.state.playing);
    sim.Play(true);
    EXPECT_NEAR(sim.state.time, 0.1f, 1e-6f); // resumed
    sim.Play(true);
    EXPECT_NEAR(sim.state.time, 0.1f, 1e-6f); // and a further Play does not restart

    // A non-looping system stops itself at the end of its duration.
    ParticleSimulation once = MakeStillSystem(0.0f);
    once.settings.looping = false;
    once.settings.lengthInSec = 0.2f;
    once.Update(0.25f, false, 0.02f);
    EXPECT_TRUE(once.state.stopped);
    EXPECT_TRUE(once.state.stopEmitting);
    EXPECT_FLOAT_EQ(once.state.time, 0.2f);
}

TEST(SimulationTests, ContinuousParticlesSpreadBurstsAtTheEnd)
{
    ParticleSimulation sim = MakeStillSystem(300.0f);
    sim.emission.time[0] = 0.0f;
    sim.emission.count[0] = 10;
    sim.emission.m_BurstCount = 1;
    // One step of 0.03 s: 9 continuous particles and the burst of 10.
    sim.state.pendingTime = 0.0f;
    sim.Update(0.03f, false, 0.02f);
    ASSERT_EQ(sim.buffer.Count(), 19u);
    const float interval = sim.state.emission.interval;
    EXPECT_NEAR(interval, 1.0f / 9.0f, 1e-4f);
    for (size_t k = 0; k < 19; ++k)
    {
        const float frac = k < 9 ? std::clamp((float(k) + sim.state.emission.accumulator) * interval, 0.0f, 1.0f) : 0.0f;
        EXPECT_NEAR(sim.buffer.lifetime[k], 5.0f - frac * 0.03f, 1e-5f) << k;
    }
}

TEST(SimulationTests, ParticleLimitCutsTheEmission)
{
    struct Case
    {
        int limit;
        size_t before;
        int total;
        size_t expected;
    };
    const Case cases[] = { { 5, 0, 8, 5 }, { 5, 5, 3, 5 }, { 10, 4, 3, 7 }, { 2, 4, 3, 2 } };
    for (const Case& test : cases)
    {
        ParticleSimulation sim = MakeStillSystem(0.0f);
        sim.initial.maxNumParticles = test.limit;
        sim.StartParticles(sim.buffer, 0.0f, 0.1f, 0, int(test.before), 0);
        sim.buffer.Resize(test.before);
        sim.StartParticles(sim.buffer, 0.1f, 0.1f, 0, test.total, 0);
        EXPECT_EQ(sim.buffer.Count(), test.expected) << test.limit << " " << test.before;
    }
}

TEST(SimulationTests, DeadParticlesAreReplacedByTheLast)
{
    ParticleSimulation sim = MakeStillSystem(0.0f);
    sim.buffer.Resize(3);
    const float lifetimes[] = { 0.01f, 1.0f, 2.0f };
    for (size_t i = 0; i < 3; ++i)
    {
        sim.buffer.lifetime[i] = lifetimes[i];
        sim.buffer.velocity[i] = Vector3f(1, 0, 0);
        sim.buffer.position[i] = Vector3f(float(i), 0, 0);
        sim.buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
    }
    sim.KillAndIntegrate(0, 0.1f);
    ASSERT_EQ(sim.buffer.Count(), 2u);
    EXPECT_FLOAT_EQ(sim.buffer.lifetime[0], 1.9f);
    EXPECT_FLOAT_EQ(sim.buffer.position[0].x, 2.1f);
}

TEST(SimulationTests, SeedZeroReseedsFreshly)
{
    ParticleSystemMainSettings zero;
    InitialModule a, b;
    a.ResetSeed(zero);
    b.ResetSeed(zero);
    EXPECT_NE(a.random.x, b.random.x);
    ParticleSystemMainSettings fixed;
    fixed.randomSeed = 99;
    a.ResetSeed(fixed);
    b.ResetSeed(fixed);
    EXPECT_EQ(a.random.NextWord(), b.random.NextWord());
}

TEST(SimulationTests, GravityInLocalSpace)
{
    GravityOnlyPhysics physics;
    SetIPhysicsInstance(&physics);
    ParticleSimulation sim;
    sim.initial.gravityModifier = 1.0f;
    // 90 degrees about x: local y is world z, local z is world -y.
    Matrix4x4f m = Matrix4x4f::Identity();
    m.Get(1, 1) = 0.0f, m.Get(2, 1) = 1.0f;
    m.Get(1, 2) = -1.0f, m.Get(2, 2) = 0.0f;
    sim.state.localToWorld = m;
    const Vector3f local = sim.initial.GetGravity(sim.settings, sim.state);
    EXPECT_NEAR(local.x, 0.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.z, 9.81f, 1e-5f);
    sim.settings.moveWithTransform = false;
    EXPECT_NEAR(sim.initial.GetGravity(sim.settings, sim.state).y, -9.81f, 1e-5f);
    SetIPhysicsInstance(nullptr);
    EXPECT_EQ(sim.initial.GetGravity(sim.settings, sim.state).y, 0.0f);
}

TEST(SimulationTests, BoundsArePaddedBySize)
{
    ParticleSimulation sim;
    sim.UpdateBounds();
    EXPECT_EQ(sim.state.boundsMin.x, 0.0f);
    EXPECT_EQ(sim.state.boundsMax.x, 0.0f);
    sim.buffer.Resize(1);
    sim.buffer.position[0] = Vector3f(1, 2, 3);
    sim.buffer.velocity[0] = Vector3f(0, 0, 2);
    sim.buffer.animatedVelocity[0] = Vector3f(0, 0, 0);
    sim.buffer.size[0] = 1.0f;
    sim.UpdateBounds();
    EXPECT_FLOAT_EQ(sim.state.boundsMin.x, 1.0f - 0.71f);
    EXPECT_FLOAT_EQ(sim.state.boundsMax.z, 3.0f + 0.71f);
    // Stretched: the box reaches back by velocityScale · speed + lengthScale · size.
    sim.UpdateBounds(1, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(sim.state.boundsMin.z, 3.0f - (0.5f * 2.0f + 2.0f * 1.0f) - 0.71f);
}
