// The time manager against a clock set by hand: the frames after a reset,
// capped and tiny frames, time scale, capture frame rate, fixed steps, the
// range rules of the tunables and their stored form.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/tests/FrameManagerTestFixture.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// NaN makes every ordered comparison false, so a range test written as "too low or too high" lets
// it through; the tests below use it to hold the setters and the load path to a separate rule.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// The limit on one step that the tests expect while nothing has raised it. Some checks compare it
// with EXPECT_EQ, so it has to stay a float computed the same way; a double 1.0 / 3.0 would not
// compare equal.
const float kThird = 1.0f / 3.0f;

// Drives the time manager in the order a player loop would: set the clock, update, then drain the
// fixed steps that came due. Time moves only when a test moves the clock, so each expected value
// can be worked out by hand.
class TimeManagerTest : public FrameManagerTest
{
protected:
    void Frame(double clock)
    {
        Clock() = clock;
        m_Time->Update();
    }
    // Reset at clock 0, then the two start frames, so that the next frame
    // follows real time.
    void WarmUp()
    {
        // The clock is set before the reset because the reset takes its start from it. The two
        // frames then leave the clock at 0.032 but the game time at 0.02: the first keeps time at
        // 0 and the second adds the nominal 0.02. A following Frame(0.048) therefore has a delta
        // of 0.016.
        Clock() = 0.0;
        m_Time->ResetState();
        Frame(0.016);
        Frame(0.032);
    }
    int RunFixedSteps()
    {
        int steps = 0;
        // Each true result puts the manager inside one fixed step; the final false result brings
        // it back to the dynamic time. Leaving the loop early would leave later readers on the
        // fixed time.
        while (m_Time->StepFixedTime())
        {
            EXPECT_TRUE(m_Time->IsInFixedStep());
            EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime()) << "readers see the fixed line during a step";
            // Bounds the loop if StepFixedTime keeps returning true. The break happens inside a
            // step, so the check after the loop then fails instead of the test hanging.
            if (++steps > 100000)
                break;
        }
        EXPECT_FALSE(m_Time->IsInFixedStep());
        EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetDynamicTimeLine().m_CurTime);
        return steps;
    }
};
} // namespace

TEST_F(TimeManagerTest, FramesAfterAResetStartUnchangedThenNominalThenRealTime)
{
    // A start other than 0 shows that unscaled time counts from the reset: clock 10.048 must give
    // 0.048. It stays 0 during the two start frames, then jumps to the full elapsed time.
    Clock() = 10.0;
    m_Time->ResetState();
    struct Case { double clock; double time; float delta; float smooth; int frame; double unscaled; } cases[] = {
        {10.016, 0.0, 0.02f, 0.0f, 1, 0.0},        // time unchanged
        {10.032, 0.02, 0.02f, 0.02f, 2, 0.0},      // one nominal step
        {10.048, 0.036, 0.016f, 0.016f, 3, 0.048}, // real time, smoothing started over
        {10.064, 0.052, 0.016f, 0.016f, 4, 0.064},
        {10.080, 0.068, 0.016f, 0.016f, 5, 0.080},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        Frame(c.clock);
        EXPECT_NEAR(m_Time->GetCurTime(), c.time, 1e-6);
        EXPECT_NEAR(m_Time->GetDeltaTime(), c.delta, 1e-6);
        EXPECT_NEAR(m_Time->GetSmoothDeltaTime(), c.smooth, 1e-6);
        EXPECT_EQ(m_Time->GetFrameCount(), c.frame);
        EXPECT_EQ(m_Time->GetRenderedFrameCount(), c.frame);
        EXPECT_NEAR(m_Time->GetUnscaledTime(), c.unscaled, 1e-9);
    }
    EXPECT_NEAR(m_Time->RealtimeSinceStartup(), 0.080, 1e-9);
}

TEST_F(TimeManagerTest, ALongFrameIsCappedByTheMaximumStepAndTheNextIsMeasuredFromThere)
{
    struct Case { float timeScale; double advance; float nextDelta; } cases[] = {
        {1.0f, kThird, 0.016f},
        {2.0f, 2.0f * kThird, 0.032f},
        {0.5f, 0.5f * kThird, 0.008f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        WarmUp();
        m_Time->SetTimeScale(c.timeScale);
        // This ordinary frame makes 0.048 the point the long frame is measured from, so that frame
        // lasts exactly 2.0 seconds of real time.
        Frame(0.048);
        double before = m_Time->GetCurTime();
        Frame(2.048);
        // The cap applies before the time scale: 2.0 seconds become 1/3, and at scale 2 the game
        // time moves 2/3. The cut part is dropped, so the next 0.016 of real time gives 0.032 and
        // no catching up.
        EXPECT_NEAR(m_Time->GetCurTime() - before, c.advance, 1e-6);
        EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 2.0, 1e-9) << "real time is not capped";
        Frame(2.064);
        EXPECT_NEAR(m_Time->GetDeltaTime(), c.nextDelta, 1e-6);
    }
}

TEST_F(TimeManagerTest, TinyFramesAdvanceByTheMinimumStep)
{
    // The minimum step is also scaled: 0.00001 at scale 0.5 gives 0.000005. At these smallest
    // steps the inverse is reported as 1 rather than 100000 or more, while a delta of 0.00002
    // gives the true 50000.
    struct Case { float timeScale; double frame; float delta; float inverse; } cases[] = {
        {1.0f, 0.0, 0.00001f, 1.0f},
        {1.0f, 0.000005, 0.00001f, 1.0f},
        {0.5f, 0.0, 0.000005f, 1.0f},
        {1.0f, 0.00002, 0.00002f, 50000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.timeScale << " " << c.frame);
        WarmUp();
        m_Time->SetTimeScale(c.timeScale);
        Frame(0.048);
        Frame(0.048 + c.frame);
        EXPECT_NEAR(m_Time->GetDeltaTime(), c.delta, 1e-9);
        // The tolerance is relative because the expected inverses run from 1 to 50000; for the
        // latter it allows 5.
        EXPECT_NEAR(m_Time->GetInvDeltaTime(), c.inverse, c.inverse * 1e-4);
    }
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeButNotRealTime)
{
    WarmUp();
    // Runs the steps already due from the warm-up, at times 0 and 0.02. Without this the zero
    // counts expected in the loop would include them.
    RunFixedSteps();
    m_Time->SetTimeScale(0.0f);
    double stopped = m_Time->GetCurTime();
    for (int i = 1; i <= 5; ++i)
    {
        SCOPED_TRACE(i);
        Frame(0.032 + 0.016 * i);
        EXPECT_EQ(m_Time->GetCurTime(), stopped);
        // A zero scale gives a delta of exactly 0, not the minimum step, and the inverse falls
        // back to 1 so that nobody divides by zero.
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
        EXPECT_EQ(RunFixedSteps(), 0);
        EXPECT_NEAR(m_Time->GetUnscaledTime(), 0.032 + 0.016 * i, 1e-9);
    }
}

TEST_F(TimeManagerTest, CaptureFrameRateAdvancesByExactSteps)
{
    struct Case { float timeScale; float step; } cases[] = {{1.0f, 0.04f}, {2.0f, 0.08f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        WarmUp();
        m_Time->SetTimeScale(c.timeScale);
        m_Time->SetCaptureFramerate(25);
        double unscaled = m_Time->GetUnscaledTime();
        // The clock gaps differ widely, 0.0001 and then about 6.5 seconds, yet each frame must
        // advance by 1/25 times the scale, which is 0.04 at scale 1 and 0.08 at scale 2. Neither
        // the minimum step nor the cap plays a part.
        for (double clock : {0.5, 0.5001, 7.0})
        {
            double before = m_Time->GetCurTime();
            Frame(clock);
            EXPECT_NEAR(m_Time->GetCurTime() - before, c.step, 1e-7);
            EXPECT_EQ(m_Time->GetUnscaledTime(), unscaled);
        }
        // Capture also has to be off before the next case, whose warm-up relies on ordinary
        // frames.
        m_Time->SetCaptureFramerate(-3);
        Frame(7.016);
        EXPECT_NE(m_Time->GetUnscaledTime(), unscaled) << "0 or less switches capture off";
    }
}

TEST_F(TimeManagerTest, TheFirstFixedStepAfterAResetRunsAtTimeZero)
{
    Clock() = 0.0;
    m_Time->ResetState();
    Frame(0.016);
    // The first frame leaves the dynamic time at 0, and a step is due when the fixed time is not
    // later than that, so one runs at once. Only the second call returns false and ends the step.
    EXPECT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f) << "the fixed delta time during the step";
    EXPECT_FALSE(m_Time->StepFixedTime());
    Frame(0.032);
    EXPECT_EQ(RunFixedSteps(), 1) << "due once the dynamic time reaches 0.02";
    EXPECT_NEAR(m_Time->GetFixedTime(), 0.02, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsFollowTheDynamicTimeInWholeSteps)
{
    // 1/64 is exact in binary, so repeated steps add up without rounding and the expected counts
    // cannot drift by one.
    m_Time->SetFixedDeltaTime(1.0f / 64.0f);
    WarmUp();
    EXPECT_EQ(RunFixedSteps(), 2) << "the step at time 0 and the one due by 0.02";
    // From 0.02, a frame of 0.1 reaches 0.12, where the last whole step is number 7 (7.68 rounded
    // down); step 1 had already run, so 6 are due. At 0.124 it is still 7, hence 0. At 0.424 it is
    // 27, hence 20. The 2.0 frame is capped to 1/3 and reaches about 0.757, step 48, hence 21.
    struct Case { double frame; int steps; } cases[] = {{0.1, 6}, {0.004, 0}, {0.3, 20}, {2.0, 21}};
    double clock = 0.032;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        clock += c.frame;
        Frame(clock);
        EXPECT_EQ(RunFixedSteps(), c.steps);
        EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetCurTime());
        // Together with the line above: after draining, the fixed time trails the dynamic time by
        // less than one step.
        EXPECT_GT(m_Time->GetFixedTime() + 1.0 / 64.0, m_Time->GetCurTime());
    }
}

TEST_F(TimeManagerTest, ALevelLoadRestartsTimeSinceLevelLoad)
{
    WarmUp();
    Frame(0.048);
    // Gives a delta of 0.012, which differs from the nominal 0.02 and the usual 0.016, so the
    // check after the load can tell that the old delta was kept.
    Frame(0.060);
    float previousDelta = m_Time->GetDeltaTime();
    m_Time->DidLoadLevel();
    Frame(3.0);
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    EXPECT_EQ(m_Time->GetDeltaTime(), previousDelta);
    // Half a second passes on the clock, yet the second frame after the load counts as 0.02, like
    // the second frame after a reset.
    Frame(3.5);
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-6) << "then the nominal step";
}

TEST_F(TimeManagerTest, APauseChangeMakesTheNextFrameNominal)
{
    WarmUp();
    m_Time->SetTimeScale(2.0f);
    Frame(0.048);
    m_Time->MarkPauseChanged();
    double before = m_Time->GetCurTime();
    Frame(9.0);
    // The nominal 0.02 is still scaled, so at scale 2 the game time moves 0.04. The frame after it
    // is measured from clock 9.0 again.
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.04, 1e-6) << "the time spent paused is not counted";
    Frame(9.016);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.032f, 1e-6);
}

TEST_F(TimeManagerTest, FixedDeltaTimeIsClampedAndRaisesTheMaximumStep)
{
    struct Case { float value; float fixed; float maximum; } cases[] = {
        {0.0f, 0.0001f, kThird}, {-1.0f, 0.0001f, kThird}, {20.0f, 10.0f, 10.0f}, {kInf, 10.0f, 10.0f},
        {0.5f, 0.5f, 0.5f},      {0.05f, 0.05f, kThird},   {kNaN, 0.02f, kThird},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The fixed delta goes first: after a case that left it at 10, setting the maximum to 1/3
        // would be held at 10.
        m_Time->SetFixedDeltaTime(0.02f);
        m_Time->SetMaximumDeltaTime(kThird);
        m_Time->SetFixedDeltaTime(c.value);
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), c.fixed);
        // The inverse and smooth values are derived from the fixed delta, so the setter has to
        // renew them with the clamped value, not the one passed in.
        EXPECT_EQ(m_Time->GetFixedTimeLine().m_InvDeltaTime, 1.0f / c.fixed);
        EXPECT_EQ(m_Time->GetFixedTimeLine().m_SmoothDeltaTime, c.fixed);
        EXPECT_EQ(m_Time->GetMaximumDeltaTime(), c.maximum);
    }
}

TEST_F(TimeManagerTest, MaximumStepIsNeverBelowTheFixedDeltaTime)
{
    struct Case { float value; float maximum; } cases[] = {{0.01f, 0.02f}, {-1.0f, 0.02f}, {0.5f, 0.5f}, {kNaN, kThird}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Every case starts from 1/3, so a low value shows being lifted to the fixed delta of
        // 0.02, and NaN must leave 1/3.
        m_Time->SetMaximumDeltaTime(kThird);
        m_Time->SetMaximumDeltaTime(c.value);
        EXPECT_EQ(m_Time->GetMaximumDeltaTime(), c.maximum);
    }
}

TEST_F(TimeManagerTest, TimeScaleOutsideZeroToHundredIsRefused)
{
    struct Case { float value; bool accepted; } cases[] = {
        {100.0f, true}, {0.0f, true}, {1.5f, true}, {100.5f, false}, {-0.1f, false}, {kNaN, false}, {kInf, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // 3 appears in no case, so reading it back proves that a refused value was dropped and not
        // clamped. Both limits, 0 and 100, are accepted.
        m_Time->SetTimeScale(3.0f);
        LogCapture log;
        m_Time->SetTimeScale(c.value);
        std::vector<std::string> messages = log.Messages();
        if (c.accepted)
        {
            EXPECT_EQ(m_Time->GetTimeScale(), c.value);
            EXPECT_TRUE(messages.empty());
        }
        else
        {
            EXPECT_EQ(m_Time->GetTimeScale(), 3.0f);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("Time.timeScale is out of range. Needs to be between 0 and 100."), std::string::npos);
        }
    }
}

TEST_F(TimeManagerTest, StoredTunablesAreThreeFloatsAndAreRepairedWhenLoaded)
{
    m_Time->SetFixedDeltaTime(0.05f);
    m_Time->SetMaximumDeltaTime(0.25f);
    m_Time->SetTimeScale(2.0f);
    std::string stored = WriteWithBody(*m_Time);
    float expected[] = {0.05f, 0.25f, 2.0f};
    // The stored form is 12 raw bytes in the order fixed delta, maximum, scale, with no header or
    // padding.
    EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));

    // Loading clamps where the setter refuses: a scale of 150 becomes 100 and -3 becomes 0. NaN
    // turns into 0.02, 1/3 and 1. The maximum is raised after the fixed delta is repaired: 20
    // becomes 10, which then lifts a maximum of 1 to 10.
    struct Case { float stored[3]; float fixed; float maximum; float scale; } cases[] = {
        {{0.05f, 0.25f, 2.0f}, 0.05f, 0.25f, 2.0f},
        {{kNaN, kNaN, kNaN}, 0.02f, kThird, 1.0f},
        {{0.0f, 0.01f, 150.0f}, 0.0001f, 0.01f, 100.0f},
        {{20.0f, 1.0f, -3.0f}, 10.0f, 10.0f, 0.0f},
        {{0.05f, 0.01f, 0.0f}, 0.05f, 0.05f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored[0] << " " << c.stored[1] << " " << c.stored[2]);
        TimeManager* loaded = NewTestObject<TimeManager>(kClassTimeManager);
        std::string bytes(reinterpret_cast<const char*>(c.stored), sizeof(c.stored));
        TestMemoryBlocks blocks(bytes, 16);
        BinaryReadTransfer read(0);
        read.GetCursor().Begin(blocks.Reader(), 0, bytes.size());
        loaded->SerializeRead(read);
        EXPECT_EQ(read.GetCursor().EndReading(), bytes.size());
        // Reading takes the raw floats; the limits are checked after these two calls, in this
        // order. The inverse is not stored and has to be rebuilt from the repaired fixed delta.
        loaded->CheckConsistency();
        loaded->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(loaded->GetFixedDeltaTime(), c.fixed);
        EXPECT_EQ(loaded->GetFixedTimeLine().m_InvDeltaTime, 1.0f / c.fixed);
        EXPECT_EQ(loaded->GetMaximumDeltaTime(), c.maximum);
        EXPECT_EQ(loaded->GetTimeScale(), c.scale);
    }
}

TEST_F(TimeManagerTest, LayoutNamesTheThreeTunables)
{
    TypeTree layout;
    BuildObjectLayout(*m_Time, layout, 0);
    EXPECT_EQ(layout.m_Name, "Base");
    EXPECT_EQ(layout.m_Type, "TimeManager");
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    // Fatal on purpose: the loop indexes the three names by child, so a longer list would run past
    // the array.
    ASSERT_EQ(layout.m_Children.size(), 3u);
    int i = 0;
    for (const TypeTree& field : layout.m_Children)
    {
        SCOPED_TRACE(names[i]);
        // The index moves on here, after the trace above has used it; another use of it further
        // down the loop body would see the next field.
        EXPECT_EQ(field.m_Name, names[i++]);
        EXPECT_EQ(field.m_Type, "float");
        EXPECT_EQ(field.m_ByteSize, 4);
        EXPECT_EQ(field.m_MetaFlag, (uint32_t)kMetaFlag800);
    }
}
