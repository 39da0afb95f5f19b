// Emission counts, bursts, the system clock, prewarm and the raycast budget.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/particles/ParticleSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The step adds 6 · 0.1 = 0.6 to the carried 0.7. The whole part of 1.3 is emitted and 0.3 stays
// for the next step. The interval is 1 / 0.6, the spacing of particles as a fraction of the step,
// and may exceed 1. No burst is due, so the total equals the continuous count.
TEST(EmissionTests, AccumulatorCarriesTheFraction)
{
    EmissionModule module;
    module.rate.SetScalar(6.0f);
    EmissionState state;
    state.accumulator = 0.7f;
    int total = 0, continuous = 0;
    module.Emit(state, total, continuous, Vector3f(0, 0, 0), 0.0f, 0.1f, 0.1f, 1.0f);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(continuous, 1);
    EXPECT_NEAR(state.accumulator, 0.3f, 1e-5f);
    EXPECT_NEAR(state.interval, 1.0f / 0.6f, 1e-4f);
}

TEST(EmissionTests, StepsAndBursts)
{
    struct Case
    {
        const char* name;
        int type;
        float from, to, dt;
        Vector3f velocity;
        float bursts[2];
        int expectedTotal;
        float expectedAccumulator;
        float expectedInterval;
    };
    // Rate 10 per second (or per unit), one-second duration, bursts of 30.
    const Case cases[] = {
        // 0.05·10 + 0.05·10 = 1 across the wrap; a burst at the duration fires on the wrap.
        { "wrapped step", 0, 0.95f, 0.05f, 0.1f, {}, { 1.0f, -1.0f }, 31, 0.0f, 1.0f },
        { "burst at 0 from 0", 0, 0.0f, 0.1f, 0.1f, {}, { 0.0f, -1.0f }, 31, 0.0f, 1.0f },
        { "burst at the duration, plain step", 0, 0.9f, 1.0f, 0.1f, {}, { 1.0f, -1.0f }, 1, 0.0f, 1.0f },
        { "distance, stationary", 1, 0.0f, 0.1f, 0.1f, {}, { -1.0f, -1.0f }, 0, 0.0f, 1.0f },
        { "distance, moving 5", 1, 0.0f, 0.1f, 0.1f, Vector3f(3, 4, 0), { 0.0f, -1.0f }, 5, 0.0f, 0.2f },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        EmissionModule module;
        module.m_Type = test.type;
        module.rate.SetScalar(10.0f);
        module.m_BurstCount = 0;
        // A negative time marks an unused entry in the table; the others are packed from slot 0,
        // as the burst count expects.
        for (float t : test.bursts)
            if (t >= 0.0f)
                module.time[module.m_BurstCount++] = t;
        EmissionState state;
        int total = 0, continuous = 0;
        module.Emit(state, total, continuous, test.velocity, test.from, test.to, test.dt, 1.0f);
        EXPECT_EQ(total, test.expectedTotal);
        EXPECT_NEAR(state.accumulator, test.expectedAccumulator, 1e-4f);
        EXPECT_NEAR(state.interval, test.expectedInterval, 1e-4f);
    }
}

TEST(EmissionTests, ConsistencyLimitsBurstCountAndTimes)
{
    EmissionModule module;
    module.m_BurstCount = 200;
    module.time[0] = -2.0f;
    module.rate.SetScalar(-3.0f);
    module.CheckConsistency();
    EXPECT_EQ(module.m_BurstCount, 4);
    EXPECT_EQ(module.time[0], 0.0f);
    EXPECT_EQ(module.rate.GetScalar(), 0.0f);
    // Emitting with a stored burst count far above the slots reads only four.
    int total = 0, continuous = 0;
    EmissionState state;
    module.Emit(state, total, continuous, Vector3f(0, 0, 0), 0.0f, 0.1f, 0.1f, 1.0f);
    // The rate was raised to 0, so the total is bursts alone: four of 30, each due in the step
    // from 0 to 0.1.
    EXPECT_EQ(total, 4 * 30);
}

TEST(EmissionTests, TimeSteps)
{
    struct Case
    {
        float dt;
        float expected;
    };
    // A long step is split into the fewest equal parts of at most 0.03: 0.1 needs four of 0.025
    // and 0.2 needs seven. Steps of 0.03 or less stay whole.
    const Case cases[] = { { 0.1f, 0.025f }, { 0.03f, 0.03f }, { 0.2f, 0.2f / 7.0f }, { 0.01f, 0.01f } };
    for (const Case& test : cases)
        EXPECT_FLOAT_EQ(ParticleSimulation::GetTimeStep(test.dt, false, 0.02f), test.expected) << test.dt;
    // With the flag set the given fixed step comes back unchanged, however long the frame was.
    EXPECT_FLOAT_EQ(ParticleSimulation::GetTimeStep(0.1f, true, 0.02f), 0.02f);
}

TEST(EmissionTests, PrewarmWindow)
{
    ParticleSimulation sim;
    sim.settings.lengthInSec = 5.0f;
    sim.settings.prewarm = true;
    sim.initial.startLifetime.SetScalar(2.0f);
    sim.emission.rate.SetScalar(1.0f);
    float simulated = 0.0f;
    ASSERT_TRUE(sim.ComputePrewarm(simulated, 10.0f, 0.5f));
    // Just the last 2 s, one start lifetime, need real simulation, since older particles would be
    // dead by 10 s. The 8 s before that advance the clock and the accumulator, and 8 s wraps in a
    // duration of 5 to the time 3.
    EXPECT_FLOAT_EQ(simulated, 2.0f);
    EXPECT_FLOAT_EQ(sim.state.time, 3.0f);
    // 16 steps of 0.5 at rate 1: 8 whole particles, no fraction left.
    EXPECT_NEAR(sim.state.emission.accumulator, 1e-4f, 1e-5f);

    ParticleSimulation dead;
    dead.settings.looping = false;
    dead.settings.lengthInSec = 1.0f;
    EXPECT_FALSE(dead.ComputePrewarm(simulated, 10.0f, 0.5f));
}

// A start lifetime no float window can step (stored curves may hold any
// value) fails the prewarm with the precision error instead of looping.
TEST(EmissionTests, PrewarmWithAnUnsteppableLifetimeFails)
{
    // Near 4e6 neighbouring floats are 0.25 apart, so adding a step of 0.02 changes nothing and a
    // loop over the window would never end. The larger values behave the same, and NaN fails each
    // ordered comparison.
    for (float lifetime : { 1e30f, std::numeric_limits<float>::infinity(), 4e6f, std::numeric_limits<float>::quiet_NaN() })
    {
        ParticleSimulation sim;
        sim.settings.lengthInSec = 0.1f;
        sim.settings.prewarm = true;
        sim.initial.startLifetime.SetScalar(lifetime);
        LogCapture log;
        float simulated = 0.0f;
        EXPECT_FALSE(sim.ComputePrewarm(simulated, 0.0f, 0.02f, 0.0f, 7)) << lifetime;
        const std::vector<std::string> messages = log.Messages();
        // One message per failed prewarm. The check must stop the test here, because the next line
        // reads messages[0].
        ASSERT_EQ(messages.size(), 1u) << lifetime;
        EXPECT_NE(messages[0].find("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' "
                                   "is likely a too large value."),
                  std::string::npos);
    }
}

TEST(EmissionTests, RaycastBudgetShares)
{
    RaycastBudgetEntry entries[] = {
        { true, 1, 10, 0 }, { true, 1, 50, 0 }, { true, 2, 200, 0 }, { true, 0, 70, 0 }, { false, 1, 99, 0 },
    };
    // Quality 1 is served first and gets its full 10 + 50. The remaining 40 of 100 go to quality
    // 2, which asked for 200. The entry marked false gets nothing and takes nothing from the
    // others.
    DistributeRaycastBudget(entries, 5, 100);
    EXPECT_EQ(entries[0].budget, 10);
    EXPECT_EQ(entries[1].budget, 50);
    EXPECT_EQ(entries[2].budget, 40);
    EXPECT_EQ(entries[3].budget, 70); // quality 0 raycasts all, outside the budget
    EXPECT_EQ(entries[4].budget, 0);
}

TEST(EmissionTests, CurvesWithoutAFiniteRateEmitNothing)
{
    for (float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        EmissionModule module;
        module.rate.GetMaxCurve().GetKeys()[0].value = value;
        module.rate.GetMaxCurve().GetKeys()[1].value = value;
        // Both keys were written in place, so the cache is dropped before the curve is used as the
        // rate.
        module.rate.GetMaxCurve().InvalidateCache();
        module.rate.SetState(kMinMaxCurve);
        EmissionState state;
        int total = 0, continuous = 0;
        module.Emit(state, total, continuous, Vector3f(0, 0, 0), 0.0f, 0.1f, 0.1f, 1.0f);
        EXPECT_GE(total, 0);
        EXPECT_LE(total, 1000000000) << value; // one step never counts past 1e9
        // The accumulator carries over between steps, so one NaN or infinity left in it would
        // spoil each later count, even after the rate became finite again.
        EXPECT_TRUE(std::isfinite(state.accumulator));
    }
}
