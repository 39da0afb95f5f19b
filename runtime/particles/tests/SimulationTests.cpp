// The frame step: sub-steps, start delay, playback, particle start, killing,
// the particle limit, seeding and gravity in local space.
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "testing/GravityOnlyPhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
    // Must follow the seed above, which it reads; a seed of 0 would give new random numbers on
    // each run.
    sim.initial.ResetSeed(sim.settings);
    sim.emission.rate.SetScalar(rate);
    sim.Play(true);
    return sim;
}

} // namespace

TEST(SimulationTests, FramesAreCutIntoSubSteps)
{
    ParticleSimulation sim = MakeStillSystem(0.0f);
    // 0.1 s divides into four steps of 0.025, so the clock reaches 0.1 and less than one step may
    // stay pending.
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
    // Both frames, 5e28 s and 5e7 s long, exceed what 100000 steps of 0.03 can take, 3000 s. At 5
    // s a loop that is 600 loops; the tolerance of 2 leaves room for float rounding.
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
    // The helper has already played the system with its old delay. Marking it stopped makes the
    // next Play a new start, which takes up the 0.5 s.
    sim.state.stopped = true;
    sim.Play(true);
    // Two frames of 0.2 s use 0.4 of the delay; the third uses the last 0.1 and has 0.1 left to
    // simulate. Its steps are 0.2 / 7, about 0.0286 s, so three fit, 0.0857 s, and a fourth would
    // pass 0.1.
    const float expected[] = { 0.0f, 0.0f, 3.0f * 0.2f / 7.0f };
    for (float time : expected)
    {
        sim.Update(0.2f, false, 0.02f);
        EXPECT_NEAR(sim.state.time, time, 1e-6f);
    }
    EXPECT_NEAR(sim.state.pendingTime, 0.1f - 3.0f * 0.2f / 7.0f, 1e-6f);
}

// The same Play call has three results, chosen by the state it finds: back to time 0 while stopped
// is still set, on from 0.1 after a pause, and no change once that resume has gone through.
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
        // The first nine are the continuous ones, spread over the step by their fraction of it;
        // the burst follows with fraction 0 and keeps its whole life. With the accumulator at 0,
        // particle 3 has fraction 3 / 9 and a lifetime of 5 - 0.01 = 4.99, and particle 9 has 5.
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
    // A limit of 5 with none before cuts 8 to 5; 4 before and 3 new stay under 10 and give 7. In
    // the last case the buffer already holds more than the limit, and the start cuts it back to 2.
    const Case cases[] = { { 5, 0, 8, 5 }, { 5, 5, 3, 5 }, { 10, 4, 3, 7 }, { 2, 4, 3, 2 } };
    for (const Case& test : cases)
    {
        ParticleSimulation sim = MakeStillSystem(0.0f);
        sim.initial.maxNumParticles = test.limit;
        sim.StartParticles(sim.buffer, 0.0f, 0.1f, 0, int(test.before), 0);
        // The first start obeys the limit too, so for limit 2 it cannot leave 4 particles; the
        // resize forces the count the case asks for.
        sim.buffer.Resize(test.before);
        sim.StartParticles(sim.buffer, 0.1f, 0.1f, 0, test.total, 0);
        EXPECT_EQ(sim.buffer.Count(), test.expected) << test.limit << " " << test.before;
    }
}

TEST(SimulationTests, DeadParticlesAreReplacedByTheLast)
{
    ParticleSimulation sim = MakeStillSystem(0.0f);
    sim.buffer.Resize(3);
    // Only the first runs out within the 0.1 s. The last one, at x = 2, then moves into slot 0 and
    // still gets its own step: 2.0 - 0.1 = 1.9 s of life and x = 2 + 1 · 0.1 = 2.1. A copy without
    // the step would show 2.0 for both.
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
    // The instance is shared by the whole program and points to a local object, so the test has to
    // clear it before returning.
    SetIPhysicsInstance(&physics);
    ParticleSimulation sim;
    sim.initial.gravityModifier = 1.0f;
    // 90 degrees about x: local y is world z, local z is world -y.
    Matrix4x4f m = Matrix4x4f::Identity();
    // Get takes row, then column. Column 1 becomes (0, 0, 1) and column 2 (0, -1, 0), so world
    // gravity of (0, -9.81, 0) lies along local +z.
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

// The preparation leaves the emitter's inverse to the update, whose gravity
// then reads it instead of inverting again: for random turned, scaled and
// singular emitter matrices the update leaves exactly InvertAffinePart's
// inverse, and the particles exactly the velocities a fresh gravity query
// gives.
TEST(SimulationTests, TheUpdateInvertsThePreparedEmitterAsTheGravityQueryDoes)
{
    GravityOnlyPhysics physics;
    SetIPhysicsInstance(&physics);
    std::mt19937 random(78);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int c = 0; c < 50; ++c)
    {
        Quaternionf q(unit(random), unit(random), unit(random), unit(random));
        const float length = Magnitude(q);
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
        Matrix4x4f m = Matrix4x4f::FromRotationTranslation(Vector3f(unit(random), unit(random), unit(random)), q);
        // Of every five cases the first zeroes the 3x3 part, which then has no inverse, the second
        // multiplies each of its entries by its own factor from 0 to 2, and the other three stay
        // pure rotations. The translation is left alone.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m.Get(i, j) *= c % 5 == 0 ? 0.0f : c % 5 == 1 ? 1.0f + unit(random) : 1.0f;
        ParticleSimulation sim = MakeStillSystem(0.0f);
        sim.initial.gravityModifier = 0.5f + float(c % 3);
        sim.buffer.Resize(1);
        sim.buffer.velocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
        sim.buffer.lifetime[0] = sim.buffer.startLifetime[0] = 5.0f;
        sim.PrepareUpdate(m, Vector3f(1.0f, 1.0f, 1.0f), 0.02f);
        sim.Update(0.02f, false, 0.0f);
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffinePart(m, inverse);
        // == takes 0 and -0 as equal and fails NaN against itself; the bytes ask for exactly the
        // same result, singular matrices included.
        EXPECT_EQ(std::memcmp(&sim.state.worldToLocal, &inverse, sizeof inverse), 0) << "case " << c;
        ASSERT_EQ(sim.buffer.Count(), 1u) << "case " << c;
        // The added zero repeats the step's own sum: a product of -0 becomes +0, and leaving it
        // out could fail the byte comparison below over a sign.
        const Vector3f expected = Vector3f(0.0f, 0.0f, 0.0f) + sim.initial.GetGravity(sim.settings, sim.state) * 0.02f;
        EXPECT_EQ(std::memcmp(&sim.buffer.velocity[0], &expected, sizeof expected), 0)
            << "case " << c << ": " << sim.buffer.velocity[0].z << " against " << expected.z;
    }
    SetIPhysicsInstance(nullptr);
}

TEST(SimulationTests, BoundsArePaddedBySize)
{
    ParticleSimulation sim;
    sim.UpdateBounds();
    EXPECT_EQ(sim.state.boundsMin.x, 0.0f);
    EXPECT_EQ(sim.state.boundsMax.x, 0.0f);
    // Particles placed by hand: the closed form cannot follow them.
    sim.state.proceduralInvalidated = true;
    sim.buffer.Resize(1);
    sim.buffer.position[0] = Vector3f(1, 2, 3);
    sim.buffer.velocity[0] = Vector3f(0, 0, 2);
    sim.buffer.animatedVelocity[0] = Vector3f(0, 0, 0);
    sim.buffer.size[0] = 1.0f;
    sim.UpdateBounds();
    // The padding is 0.71 times the size: x goes from 1 to 0.29 at the low side, z from 3 to 3.71
    // at the high side.
    EXPECT_FLOAT_EQ(sim.state.boundsMin.x, 1.0f - 0.71f);
    EXPECT_FLOAT_EQ(sim.state.boundsMax.z, 3.0f + 0.71f);
    // Stretched: the box reaches back by velocityScale · speed + lengthScale · size.
    sim.UpdateBounds(1, 0.5f, 2.0f);
    // The speed is 2 along +z, so the reach is 0.5 · 2 + 2 · 1 = 3 towards -z, and the low side
    // ends at 3 - 3 - 0.71 = -0.71.
    EXPECT_FLOAT_EQ(sim.state.boundsMin.z, 3.0f - (0.5f * 2.0f + 2.0f * 1.0f) - 0.71f);
}

namespace
{
// Unlike ==, this tells 0 from -0 and matches a NaN with a NaN of the same bits.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// The box as one walk in particle order finds it.
void WalkedBox(const std::vector<Vector3f>& positions, Vector3f& lo, Vector3f& hi)
{
    // Starting from infinity lets the first number win each side. With no positions, or a
    // component that is NaN throughout, the box stays inside out: lo at +infinity, hi at
    // -infinity.
    const float inf = std::numeric_limits<float>::infinity();
    lo = Vector3f(inf, inf, inf);
    hi = Vector3f(-inf, -inf, -inf);
    for (const Vector3f& p : positions)
        for (int c = 0; c < 3; ++c)
        {
            // The order of the operands decides two cases. A comparison with NaN is false, so the
            // old bound stays; 0 and -0 compare equal, so the zero met first stays.
            lo[c] = p[c] < lo[c] ? p[c] : lo[c];
            hi[c] = p[c] > hi[c] ? p[c] : hi[c];
        }
}
} // namespace

TEST(SimulationTests, PositionBoxIsTheBoxOfAWalkInParticleOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        size_t count;
        // Written over the random positions: particle, component, value.
        std::vector<std::tuple<size_t, int, float>> set;
    };
    // The counts surround a block of eight: 7 is a tail alone, 8 a block alone, and 123 is fifteen
    // blocks with a tail of 3.
    const Case cases[] = {
        {"none", 0, {}},
        {"one", 1, {}},
        {"a short tail only", 7, {}},
        {"one block", 8, {}},
        {"blocks and a tail", 123, {}},
        {"NaN never counts", 40, {{3, 0, nan}, {17, 1, nan}, {39, 2, nan}}},
        {"every x NaN", 20, {}},
        {"-0 before 0 is the smallest", 30, {}},
        {"0 before -0 is the smallest", 30, {}},
        {"-0 in a tail is the largest", 21, {}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-50.0f, 50.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector3f> positions(c.count);
        for (Vector3f& p : positions)
            p = Vector3f(spread(random), spread(random), spread(random));
        for (const auto& [particle, component, value] : c.set)
            positions[particle][component] = value;
        // The cases below are picked by their name, so renaming one in the table without its match
        // here drops its special positions.
        const std::string name = c.name;
        if (name == "every x NaN")
            for (Vector3f& p : positions)
                p.x = nan;
        if (name == "-0 before 0 is the smallest" || name == "0 before -0 is the smallest")
        {
            // Every y at or above zero, zeros of both signs spread over the lanes.
            for (Vector3f& p : positions)
                p.y = std::fabs(p.y) + 1.0f;
            const bool negativeFirst = name[0] == '-';
            // Particle 5 is in lane 5 of the first block and particle 9 in lane 1 of the second.
            // Joining the lanes in order would meet 9 first, while the walk meets 5 first, so the
            // sign of the resulting zero shows which order was kept.
            positions[5].y = negativeFirst ? -0.0f : 0.0f;
            positions[9].y = negativeFirst ? 0.0f : -0.0f;
            positions[26].y = -0.0f;
        }
        if (name == "-0 in a tail is the largest")
        {
            for (Vector3f& p : positions)
                p.z = -std::fabs(p.z) - 1.0f;
            // Both zeros lie past the two full blocks of the 21 positions, and everything else is
            // at most -1. The -0 comes first and 0 > -0 is false, so -0 must remain the largest.
            positions[18].z = -0.0f;
            positions[20].z = 0.0f;
        }
        Vector3f lo, hi, expectedLo, expectedHi;
        ParticleSimulation::PositionBox(positions.data(), positions.size(), lo, hi);
        WalkedBox(positions, expectedLo, expectedHi);
        for (int component = 0; component < 3; ++component)
        {
            EXPECT_TRUE(SameBits(expectedLo[component], lo[component])) << component << ": " << lo[component];
            EXPECT_TRUE(SameBits(expectedHi[component], hi[component])) << component << ": " << hi[component];
        }
    }
}

TEST(SimulationTests, StepOfManyParticlesEqualsTheStepOfEachInTurn)
{
    GravityOnlyPhysics physics;
    SetIPhysicsInstance(&physics);
    const float dt = 0.02f;
    struct Case
    {
        const char* name;
        size_t count;
        bool rotates;
        std::vector<size_t> dying; // particles whose lifetime runs out in this step
        // Animated velocities before the step: (1, 2, 3) for every particle
        // unless the case clears them and then sets these (particle, value).
        bool cleared = false;
        std::vector<std::pair<size_t, Vector3f>> animated = {};
    };
    // Trace of 16 particles with 9, 14 and 15 dying: slot 9 takes 15, which dies there, then 14,
    // which dies too, then 13, which lives, and 13 particles are left.
    const Case cases[] = {
        {"none die", 64, false, {}},
        {"deaths spread over blocks", 203, false, {0, 7, 8, 40, 41, 42, 100, 199, 202}},
        {"the last particles die", 37, true, {30, 31, 32, 33, 34, 35, 36}},
        {"every particle dies", 16, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"from inside a block", 50, false, {12, 30}},
        {"animated velocities already cleared", 40, false, {17}, true},
        {"one animated velocity left in a block", 40, false, {}, true, {{13, Vector3f(0, 0, 0.5f)}}},
        {"a -0 animated velocity", 24, true, {}, true, {{3, Vector3f(0, -0.0f, 0)}, {22, Vector3f(-0.0f, 0, 0)}}},
        {"deaths inside blocks after cleared ones", 48, true, {5, 19, 20, 47}, true, {{30, Vector3f(0, 1, 0)}}},
        // Blocks that hold the buffer's end: a dying slot takes a particle
        // of its own block, already stepped, which may die too.
        {"a dying slot takes a living one of its block", 16, false, {10}, true},
        {"a dying slot takes dying ones of its block", 16, true, {9, 14, 15}, true},
        {"every particle of the last block dies", 24, false, {3, 16, 17, 18, 19, 20, 21, 22, 23}, true},
        {"replacements from beyond the block die", 19, false, {9, 10, 17, 18}, true},
        {"chains run into the block from beyond", 20, true, {0, 4, 5, 6, 7, 11, 12, 17, 18, 19}},
        {"deaths in every lane of a block", 40, false, {8, 9, 10, 11, 12, 13, 14, 15, 38}, true},
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-5.0f, 5.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared cases run once more with the mark that every animated
        // velocity is +0 (as after a step from particle 0): the step and its
        // copies then leave them alone.
        for (const bool marked : {false, true})
        {
            // The mark is a promise that all animated velocities are +0, so only cases for which
            // that holds may run with it.
            if (marked && !(c.cleared && c.animated.empty()))
                continue;
            SCOPED_TRACE(marked ? "marked cleared" : "not marked");
            ParticleSimulation sim;
            sim.initial.gravityModifier = 1.5f;
            if (c.rotates)
                sim.buffer.EnableRotationalSpeed();
            sim.buffer.Resize(c.count);
            for (size_t i = 0; i < c.count; ++i)
            {
                sim.buffer.position[i] = Vector3f(spread(random), spread(random), spread(random));
                sim.buffer.velocity[i] = Vector3f(spread(random), spread(random), spread(random));
                sim.buffer.animatedVelocity[i] = c.cleared ? Vector3f(0, 0, 0) : Vector3f(1, 2, 3);
                sim.buffer.lifetime[i] = 1.0f + std::fabs(spread(random));
                // The index serves as a name: after the step it shows which particle ended up in
                // which slot.
                sim.buffer.randomSeed[i] = uint32_t(i);
                if (c.rotates)
                    sim.buffer.rotationalSpeed[i] = 4.0f;
            }
            // 0.01 s of life against a step of 0.02; the others have between 1 and 6 s and cannot
            // run out.
            for (size_t i : c.dying)
                sim.buffer.lifetime[i] = dt * 0.5f;
            for (const auto& [i, value] : c.animated)
                sim.buffer.animatedVelocity[i] = value;
            // Starting at 5 leaves particles 0 to 4 untouched, with their animated velocities
            // still (1, 2, 3), and begins the step in the middle of a block.
            const size_t from = std::string(c.name) == "from inside a block" ? 5 : 0;
            // Has to come after the writes above, since a later write would take the mark away
            // again.
            if (marked)
                sim.buffer.animatedVelocity.MarkCleared();

            // Each particle in turn: the killed one takes the last, not yet stepped.
            ParticleBuffer expected = sim.buffer;
            const Vector3f gravity = sim.initial.GetGravity(sim.settings, sim.state) * dt;
            size_t count = expected.Count();
            for (size_t i = from; i < count;)
            {
                // The order is part of the result: velocity first, then life, and only a survivor
                // moves, by its already changed velocity.
                expected.velocity[i] += gravity;
                expected.animatedVelocity[i] = Vector3f(0, 0, 0);
                if (c.rotates)
                    expected.rotationalSpeed[i] = 0.0f;
                expected.lifetime[i] -= dt;
                if (expected.lifetime[i] < 0.0f)
                {
                    // The count drops before the copy, so it is the index of the last particle.
                    // The slot is not advanced, as its new particle still needs a step; if the
                    // dying one was itself the last, it is copied onto itself and the loop ends.
                    expected.CopyParticle(i, --count);
                    continue;
                }
                expected.position[i] += expected.velocity[i] * dt;
                ++i;
            }
            expected.Resize(count);

            sim.UpdateParticles(from, dt);
            ASSERT_EQ(expected.Count(), sim.buffer.Count());
            for (size_t i = 0; i < count; ++i)
            {
                for (int k = 0; k < 3; ++k)
                {
                    EXPECT_TRUE(SameBits(expected.position[i][k], sim.buffer.position[i][k])) << i;
                    EXPECT_TRUE(SameBits(expected.velocity[i][k], sim.buffer.velocity[i][k])) << i;
                    EXPECT_TRUE(SameBits(expected.animatedVelocity[i][k], sim.buffer.animatedVelocity[i][k])) << i;
                }
                EXPECT_TRUE(SameBits(expected.lifetime[i], sim.buffer.lifetime[i])) << i;
                EXPECT_EQ(expected.randomSeed[i], sim.buffer.randomSeed[i]) << i;
                if (c.rotates)
                {
                    // The rotating cases all start at particle 0, so no slot may keep its 4.
                    EXPECT_EQ(0.0f, sim.buffer.rotationalSpeed[i]) << i;
                }
            }
        }
    }
    SetIPhysicsInstance(nullptr);
}

// The update finds the box of the positions while it steps them, then takes
// in the particles started and merged after the step: its bounds equal the
// box of the particles it leaves, found afresh.
TEST(SimulationTests, BoundsOfAnUpdateEqualAFreshBox)
{
    GravityOnlyPhysics physics;
    SetIPhysicsInstance(&physics);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        size_t count;
        float dt;
        float rate;
        int limit = 100000;
        size_t staged = 0;
        float startDelay = 0.0f;
        int renderMode = 0;
        bool stillAtZero = false; // every particle at the origin, not moving
        std::vector<size_t> nanAt = {};
    };
    // A cut takes particles away after the step has already boxed them, and a 1 s delay lets no
    // step run at all; in both cases the bounds must still match what the buffer then holds.
    const Case cases[] = {
        {"deaths and starts", 300, 0.02f, 1000.0f},
        {"several sub-steps", 203, 0.1f, 500.0f},
        {"no particles before the starts", 0, 0.02f, 2000.0f},
        {"a cut by the particle limit", 120, 0.02f, 1000.0f, 40},
        {"staged particles merged", 90, 0.02f, 300.0f, 100000, 5},
        {"no step in the start delay", 64, 0.02f, 1000.0f, 100000, 0, 1.0f},
        {"stretched", 77, 0.02f, 1000.0f, 100000, 0, 0.0f, 1},
        {"zero bounds", 50, 0.02f, 0.0f, 100000, 0, 0.0f, 0, true},
        {"NaN never counts", 61, 0.02f, 1000.0f, 100000, 0, 0.0f, 0, false, {0, 9, 60}},
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-5.0f, 5.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSimulation sim = MakeStillSystem(c.rate);
        sim.initial.startSpeed.SetScalar(c.stillAtZero ? 0.0f : 3.0f);
        sim.initial.gravityModifier = c.stillAtZero ? 0.0f : 1.0f;
        sim.initial.maxNumParticles = c.limit;
        sim.settings.startDelay = c.startDelay;
        // The helper played the system before the delay was set, so the remaining time is filled
        // in by hand.
        sim.state.delayRemaining = c.startDelay;
        sim.boundsRenderMode = c.renderMode;
        sim.boundsVelocityScale = 0.25f;
        sim.boundsLengthScale = 0.5f;
        auto fill = [&](ParticleBuffer& buffer, size_t n, float offset) {
            buffer.Resize(n);
            for (size_t i = 0; i < n; ++i)
            {
                buffer.position[i] = c.stillAtZero ? Vector3f(0, 0, 0)
                                                   : Vector3f(spread(random), spread(random) + offset, spread(random));
                buffer.velocity[i] = c.stillAtZero ? Vector3f(0, 0, 0)
                                                   : Vector3f(spread(random), spread(random), spread(random));
                buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
                // From 0 to 0.1 s, so a step of 0.02 s kills about one particle in five.
                buffer.lifetime[i] = std::fabs(spread(random)) * 0.02f; // some die in the first steps
                buffer.size[i] = 1.0f;
                buffer.randomSeed[i] = uint32_t(i);
            }
        };
        fill(sim.buffer, c.count, 0.0f);
        // The offset lifts the staged particles to y around 100, far from the others, which are
        // placed within 5 of the origin on each axis; bounds that missed the merge would be
        // plainly too low.
        fill(sim.staging, c.staged, 100.0f);
        for (size_t i : c.nanAt)
            sim.buffer.position[i].x = nan;
        sim.Update(c.dt, false, 0.02f);

        ParticleSimulation fresh = sim;
        fresh.UpdateBounds(c.renderMode, 0.25f, 0.5f);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(SameBits(fresh.state.boundsMin[k], sim.state.boundsMin[k])) << k << ": " << sim.state.boundsMin[k];
            EXPECT_TRUE(SameBits(fresh.state.boundsMax[k], sim.state.boundsMax[k])) << k << ": " << sim.state.boundsMax[k];
        }
    }
    SetIPhysicsInstance(nullptr);
}

// The update skips animated velocities it knows to be cleared; any write to
// them after a step, however it comes, makes the next step clear them again.
TEST(SimulationTests, AnimatedVelocitiesWrittenAfterAStepAreClearedByTheNext)
{
    GravityOnlyPhysics physics;
    SetIPhysicsInstance(&physics);
    const Vector3f written(1.0f, -2.0f, 0.5f);
    enum Write
    {
        kIndexed,
        kThroughData,
        kFromScript,
        kMergedFromStaging,
    };
    for (Write write : {kIndexed, kThroughData, kFromScript, kMergedFromStaging})
    {
        SCOPED_TRACE(int(write));
        ParticleSimulation sim;
        sim.buffer.Resize(40);
        for (size_t i = 0; i < 40; ++i)
        {
            sim.buffer.animatedVelocity[i] = written;
            sim.buffer.lifetime[i] = 10.0f;
            sim.buffer.randomSeed[i] = uint32_t(i);
        }
        // The first step clears the velocities and leaves them known as cleared, the state each
        // kind of write has to end.
        sim.UpdateParticles(0, 0.02f);
        // Read through a const view: the non-const index hands out a writable reference and could
        // itself count as a write, which would hide a missed one below.
        ASSERT_EQ(0.0f, std::as_const(sim.buffer.animatedVelocity)[17].y);
        const size_t at = 17;
        switch (write)
        {
        case kIndexed:
            sim.buffer.animatedVelocity[at] = written;
            break;
        case kThroughData:
            // A store through a plain pointer cannot be noticed, so asking for the writable
            // pointer has to end the cleared state by itself.
            sim.buffer.animatedVelocity.data()[at] = written;
            break;
        case kFromScript:
        {
            std::vector<ScriptParticle> records(sim.buffer.Count());
            sim.buffer.CopyToScript(records.data(), records.size());
            records[at].animatedVelocity = written;
            sim.buffer.CopyFromScript(records.data(), records.size());
            break;
        }
        case kMergedFromStaging:
            // A whole block of them, which the next step takes eight at a time.
            sim.staging.Resize(8);
            for (size_t i = 0; i < 8; ++i)
            {
                sim.staging.animatedVelocity[i] = written;
                sim.staging.lifetime[i] = 10.0f;
            }
            // The buffer grows from 40 to 48, five full blocks and the merged one.
            sim.MergeStaging();
            break;
        }
        sim.UpdateParticles(0, 0.02f);
        for (size_t i = 0; i < sim.buffer.Count(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(SameBits(0.0f, std::as_const(sim.buffer.animatedVelocity)[i][k])) << i;
    }
    SetIPhysicsInstance(nullptr);
}
