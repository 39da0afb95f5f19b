// The player loop: the golden order of a frame's steps with fixed steps due
// and with time stopped, the timing record, how the device's states (lost,
// unable to render) change what the frame does, re-entry, resolution changes,
// text-field focus, the cursor-inside test and the frame-rate target.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/tests/PlayerLoopTestFixture.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Compares whole lines, so a search for "delayed 3" doesn't match "delayed 32". Tests that need
// only part of a text use AnyMessageContains on the console capture instead.
bool Contains(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

std::vector<std::string> Messages(LogCapture& capture)
{
    std::vector<std::string> texts;
    for (const CapturedConsoleLine& line : capture.Lines())
        texts.push_back(line.text);
    return texts;
}

// Looks for the text as a substring in both records the capture offers, first the console lines
// and then the plain messages, so a test need not know which of the two the loop wrote to. The
// result is false only when neither holds it.
bool AnyMessageContains(LogCapture& capture, const std::string& text)
{
    for (const std::string& message : Messages(capture))
        if (message.find(text) != std::string::npos)
            return true;
    for (const std::string& message : capture.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// The three cases share one fixture and run in sequence. The middle one advances the clock by 3
// fixed steps at time scale 0 and expects none to run. The last one then expects exactly 1, which
// also shows that the time passed while stopped is not made up later.
TEST_F(PlayerLoopTest, FramesRunTheirStepsInOrderAndCountTheirFixedSteps)
{
    WarmUp();
    struct Case
    {
        const char* name;
        int dueSteps;
        float timeScale;
        int expectedSteps;
    };
    const Case cases[] = {
        {"three fixed steps due", 3, 1.0f, 3},
        {"time scale 0", 3, 0.0f, 0},
        {"one fixed step due", 1, 1.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Time->SetTimeScale(c.timeScale);
        AdvanceClockByFixedSteps(c.dueSteps);
        int presentedBefore = m_Device->presented;
        int frameBefore = GetPlayerFrameCount();
        bool result = false;
        EXPECT_EQ(ExpectedFrame(c.expectedSteps, c.timeScale == 0.0f), RunFrame(&result));
        EXPECT_TRUE(result);
        EXPECT_EQ(frameBefore + 1, GetPlayerFrameCount());
        // Asserted rather than expected, because the next check calls back() on timingsAtPresent,
        // which needs a present to have been recorded.
        ASSERT_EQ(presentedBefore + 1, m_Device->presented);
        // Read from the copy taken at the present, since the live record no longer holds this
        // frame's count once the frame returns.
        EXPECT_EQ((uint32_t)c.expectedSteps, m_Device->timingsAtPresent.back().fixedStepCount);
        // Presenting cleared the record for the next frame.
        EXPECT_EQ(0u, PlayerLoopTimings().fixedStepCount);
        EXPECT_EQ(0, GetPlayerLoopFlags().inPlayerLoop);
        EXPECT_EQ(0, GetPlayerLoopFlags().frameOpen);
        EXPECT_EQ(1, GetPlayerLoopFlags().firstPresentDone);
        // The next case must start from normal speed, whatever scale this one used.
        m_Time->SetTimeScale(1.0f);
    }
}

// The expected log is the normal two-step frame with its audio lines taken out, so the order of
// the remaining steps is checked as well.
TEST_F(PlayerLoopTest, WithoutAnAudioModuleTheFrameSkipsTheAudioSteps)
{
    WarmUp();
    SetIAudioInstance(nullptr);
    AdvanceClockByFixedSteps(2);
    std::vector<std::string> expected = ExpectedFrame(2, false);
    // rfind with position 0 can match only at the start of the line, which makes this a prefix
    // test: "audio " in the middle of a line does not remove it.
    std::erase_if(expected, [](const std::string& line) { return line.rfind("audio ", 0) == 0; });
    // If ExpectedFrame had no audio lines, the filter would remove nothing and the test would
    // prove nothing about audio. This makes such a case fail.
    ASSERT_LT(expected.size(), ExpectedFrame(2, false).size()) << "the recorded frame has audio steps";
    EXPECT_EQ(expected, RunFrame());
}

TEST_F(PlayerLoopTest, TimingRecordOfAnUnpresentedFrameGoesOutWithItsLatePresent)
{
    WarmUp();
    m_Device->canRender = false; // the first present is done: this frame stays open
    AdvanceClockByFixedSteps(3);
    int presentedBefore = m_Device->presented;
    RunFrame();
    EXPECT_EQ(presentedBefore, m_Device->presented);
    // Taken by value, because the next frame's present clears the live record and the comparison
    // below needs the old numbers.
    const PlayerLoopTimingRecord kept = PlayerLoopTimings();
    EXPECT_EQ(3u, kept.fixedStepCount);
    EXPECT_GT(kept.fixedUpdateScripts, 0u);
    EXPECT_GT(kept.updateScripts, 0u);
    EXPECT_GT(kept.delayedCalls, 0u);
    EXPECT_GT(kept.rendering, 0u);

    // The clock is not advanced again, so this frame has no fixed steps of its own. The count of 3
    // seen at its present can therefore only come from the frame before.
    RunFrame(); // presents the open frame first, with the record as it stood
    ASSERT_EQ(presentedBefore + 1, m_Device->presented);
    const PlayerLoopTimingRecord& shown = m_Device->timingsAtPresent.back();
    EXPECT_EQ(3u, shown.fixedStepCount);
    EXPECT_EQ(kept.updateScripts, shown.updateScripts);
    EXPECT_EQ(kept.rendering, shown.rendering);
    // Zero for two reasons together: the late present cleared the 3, and the second frame added no
    // fixed steps.
    EXPECT_EQ(0u, PlayerLoopTimings().fixedStepCount);
}

TEST_F(PlayerLoopTest, DeviceLostAtTheStartSkipsTheWholeFrameUnlessItRecovers)
{
    WarmUp();
    struct Case
    {
        bool recovers;
        bool expectedResult;
    };
    // The recovering case runs first; the other one ends with the device still lost.
    for (Case c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.recovers ? "recovers" : "stays lost");
        m_Device->usable = false;
        m_Device->recovers = c.recovers;
        // Pretends an earlier frame is still open. When the device stays lost, the flag must end
        // at 0 with no present in the log, so the open frame is dropped and not shown later.
        GetPlayerLoopFlags().frameOpen = 1;
        AdvanceClockByFixedSteps(2);
        double timeBefore = m_Time->GetCurTime();
        int timeFramesBefore = m_Time->GetFrameCount();
        int framesBefore = GetPlayerFrameCount();
        LogCapture capture;
        bool result = true;
        std::vector<std::string> log = RunFrame(&result);
        EXPECT_EQ(c.expectedResult, result);
        EXPECT_EQ(0, GetPlayerLoopFlags().inPlayerLoop);
        if (!c.recovers)
        {
            EXPECT_EQ(std::vector<std::string>{"recover"}, log);
            EXPECT_TRUE(AnyMessageContains(capture, "Skipped frame because GfxDevice is in invalid state (device lost)"));
            // The clock was moved on by two fixed steps, yet neither the time manager nor the
            // frame counter may notice: a skipped frame leaves the simulation where it was.
            EXPECT_EQ(timeBefore, m_Time->GetCurTime());
            EXPECT_EQ(timeFramesBefore, m_Time->GetFrameCount());
            EXPECT_EQ(framesBefore, GetPlayerFrameCount());
            EXPECT_EQ(0, GetPlayerLoopFlags().frameOpen);
        }
        else
        {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ("recover", log.front());
            // After a recovery the frame is an ordinary one. The first log line is the recovery
            // itself, so the comparison starts one further on; the assertion above keeps begin() +
            // 1 valid.
            EXPECT_EQ(ExpectedFrame(2, false), std::vector<std::string>(log.begin() + 1, log.end()));
            EXPECT_EQ(framesBefore + 1, GetPlayerFrameCount());
        }
    }
}

TEST_F(PlayerLoopTest, DeviceLostAtRenderTimeRunsTheSimulationAndEndOfFrameButShowsNothing)
{
    WarmUp();
    // The device is usable when the frame starts and is lost only from this hook on, so the check
    // at the start passes and the one before rendering fails.
    HookActionFor(kHookAfterUpdateManager4) = [this] {
        m_Device->usable = false;
        m_Device->recovers = false;
    };
    int presentedBefore = m_Device->presented;
    LogCapture capture;
    bool result = false;
    std::vector<std::string> log = RunFrame(&result);
    // Unlike a loss at the start, a loss at this point still counts as a frame that ran, so the
    // loop returns true.
    EXPECT_TRUE(result);
    for (const char* ran : {"script update", "script late update", "system update", "hook 15", "delayed 32",
                            "close frame", "game center"})
        EXPECT_TRUE(Contains(log, ran)) << ran;
    for (const char* skipped : {"cameras to textures", "cameras to screen", "hook 16", "gui repaint"})
        EXPECT_FALSE(Contains(log, skipped)) << skipped;
    EXPECT_TRUE(AnyMessageContains(capture,
                                   "Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_EQ(presentedBefore, m_Device->presented);
    // No open frame is left behind, so the next frame has nothing to present late.
    EXPECT_EQ(0, GetPlayerLoopFlags().frameOpen);
}

// There is no WarmUp here, because its two frames would use up the first present that the first
// row is about. The rows depend on each other: presentedAfter is a running total, and each frame
// starts with the open flag the previous one left.
TEST_F(PlayerLoopTest, FramesTheDeviceCannotRenderArePresentedOnlyFirstOrWhenTheNextFrameFindsThemOpen)
{
    struct Frame
    {
        bool canRender;
        int presentedAfter;
        bool presentsBeforeTime; // the previous frame's open frame goes out at the start
        uint8_t frameOpenAfter;
    };
    // In the row with total 3 the frame before was left open, yet the total rises by only one and
    // the present comes at the end. An early present happens only while the device still cannot
    // render.
    const Frame frames[] = {
        {false, 1, false, 0}, // the first frame is always shown
        {false, 1, false, 1}, // rendered, left open
        {false, 2, true, 1},  // the open one is shown; this one is left open
        {true, 3, false, 0},  // can render again: shown at its end
        {true, 4, false, 0},
    };
    int index = 0;
    for (const Frame& f : frames)
    {
        SCOPED_TRACE("frame " + std::to_string(index++));
        m_Device->canRender = f.canRender;
        std::vector<std::string> log = RunFrame();
        EXPECT_EQ(f.presentedAfter, m_Device->presented);
        EXPECT_EQ(f.frameOpenAfter, GetPlayerLoopFlags().frameOpen);
        auto present = std::find(log.begin(), log.end(), "present 0");
        // This hook's line marks the time update and splits the log: a present before it belongs
        // to the previous frame, one after it to the current frame.
        auto time = std::find(log.begin(), log.end(), "hook 20");
        // In the second row there is no present at all, so find returns end() and the first half
        // of the condition rejects it.
        EXPECT_EQ(f.presentsBeforeTime, present != log.end() && present < time);
        // Stats are cleared at the start when the device cannot render, else at the end.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(!f.canRender, Contains(std::vector<std::string>(log.begin(), time), "clear stats"));
        EXPECT_EQ(f.canRender, log.back() == "clear stats");
    }
}

// With both flags reset, the third frame counts as a first one and is presented although the
// device cannot render. The fourth finds the first present done and nothing open, so the total
// stays put.
TEST_F(PlayerLoopTest, AppliedResolutionChangeMakesTheNextFramePresentAgain)
{
    RunFrame(); // first present done
    m_Device->canRender = false;
    ApplyRequestsResultFor() = true;
    RunFrame(); // left open, then the change resets both flags
    EXPECT_EQ(0, GetPlayerLoopFlags().frameOpen);
    EXPECT_EQ(0, GetPlayerLoopFlags().firstPresentDone);
    ApplyRequestsResultFor() = false;
    int presentedBefore = m_Device->presented;
    RunFrame();
    EXPECT_EQ(presentedBefore + 1, m_Device->presented);
    RunFrame();
    EXPECT_EQ(presentedBefore + 1, m_Device->presented);
}

TEST_F(PlayerLoopTest, ReentryLogsAndReturnsWhileTheOuterFrameCompletes)
{
    WarmUp();
    bool innerResult = false;
    std::vector<std::string> innerLog;
    // Calls the loop from inside a running frame. The log's length is noted first, so the slice
    // after it holds just what the inner call added, which must be nothing.
    HookActionFor(kHookNavigationUpdate) = [&] {
        size_t before = FrameLog().size();
        innerResult = PlayerLoop();
        innerLog.assign(FrameLog().begin() + (long)before, FrameLog().end());
    };
    int framesBefore = GetPlayerFrameCount();
    LogCapture capture;
    std::vector<std::string> log = RunFrame();
    // innerResult starts as false, so true can only come from the inner call: a refused re-entry
    // is not reported as a failed frame.
    EXPECT_TRUE(innerResult);
    EXPECT_TRUE(innerLog.empty());
    EXPECT_TRUE(AnyMessageContains(capture, "PlayerLoop called recursively!"));
    // The outer log equals that of an undisturbed frame. No fixed steps are due because the clock
    // was not advanced after WarmUp.
    EXPECT_EQ(ExpectedFrame(0, false), log);
    EXPECT_EQ(framesBefore + 1, GetPlayerFrameCount());
    EXPECT_EQ(0, GetPlayerLoopFlags().inPlayerLoop);
}

TEST_F(PlayerLoopTest, DeviceReplacedOrDestroyedDuringTheFrameIsAskedAgainAtEveryStep)
{
    struct Case
    {
        const char* name;
        bool replace; // else destroyed
    };
    for (Case c : {Case{"replaced", true}, Case{"destroyed", false}})
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh device, so present counts start at 0 and the second case does not
        // depend on what the first left behind.
        SetCurrentGfxDevice(m_Device = QORTA_NEW(LoopRecordingGfxDevice, kMemGfxDevice)());
        RunFrame();
        LoopRecordingGfxDevice* next = nullptr;
        HookActionFor(kHookNavigationUpdate) = [&] {
            next = c.replace ? QORTA_NEW(LoopRecordingGfxDevice, kMemGfxDevice)() : nullptr;
            SetCurrentGfxDevice(next); // deletes the device the frame started with
        };
        LogCapture capture;
        bool result = false;
        std::vector<std::string> log = RunFrame(&result);
        // The action refers to next, a local of this pass, and would swap the device again in the
        // following RunFrame calls.
        HookActionFor(kHookNavigationUpdate) = nullptr;
        EXPECT_TRUE(result);
        // Clearing the stats is a device call, so with no device the log ends one step earlier, at
        // "game center".
        EXPECT_EQ(c.replace ? "clear stats" : "game center", log.back());
        EXPECT_EQ(0, GetPlayerLoopFlags().inPlayerLoop);
        if (c.replace)
        {
            // The new device renders and presents what is left of the frame.
            ASSERT_NE(nullptr, next);
            EXPECT_EQ(1, next->presented);
            EXPECT_TRUE(Contains(log, "open frame"));
            EXPECT_TRUE(Contains(log, "hook 7"));
            EXPECT_TRUE(Contains(log, "skinning 1 none"));
            // m_Device still points at the device deleted in the hook until this assignment.
            m_Device = next;
            continue;
        }
        // Without a device the rest of the frame runs and nothing is drawn;
        // the next frame is skipped like one whose device is lost.
        for (const char* skipped : {"hook 7", "skinning 1 none", "open frame", "cameras to screen", "present 0"})
            EXPECT_FALSE(Contains(log, skipped)) << skipped;
        for (const char* ran : {"system update", "delayed 32", "game center"})
            EXPECT_TRUE(Contains(log, ran)) << ran;
        EXPECT_TRUE(AnyMessageContains(capture,
                                       "Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
        int framesBefore = GetPlayerFrameCount();
        // The log is empty, without even the "recover" line a lost device produces, because there
        // is no device to ask.
        EXPECT_TRUE(RunFrame(&result).empty());
        EXPECT_FALSE(result);
        // The same capture already holds the "Skipped rendering frame" message, but that text does
        // not contain "Skipped frame", so this check needs the second message.
        EXPECT_TRUE(AnyMessageContains(capture, "Skipped frame because GfxDevice is in invalid state (device lost)"));
        EXPECT_EQ(framesBefore, GetPlayerFrameCount());
        EXPECT_EQ(0, GetPlayerLoopFlags().inPlayerLoop);
        m_Device = nullptr;
    }
}

// A function-local static, because the cleanup callback captures nothing and could not reach a
// local of the test.
std::vector<std::string>& CleanedUp()
{
    static std::vector<std::string> cleaned;
    return cleaned;
}

// Each manager is destroyed from code that it or the loop is running at that moment, so the loop
// must look the instance up again before each later use. The delayed-call manager goes first, at
// the start of the frame; the time manager goes in the first fixed step.
TEST_F(PlayerLoopTest, ManagersDestroyedDuringTheFrameAreNotUsedAgain)
{
    WarmUp();
    CleanedUp().clear();
    // A start-of-frame delayed call destroys the delayed-call manager it runs in.
    m_Calls->ScheduleCall([](Object*, void* manager) { DestroyObjectNoChecks(static_cast<Object*>(manager)); }, m_Input,
                          0.0f, m_Calls, 0.0f, [](void*) { CleanedUp().push_back("destroying call"); },
                          kRunStartupFrame);
    // The first fixed step's animation hook destroys the time manager.
    HookActionFor(kHookAnimatorFixedStepFirstHalf) = [this] { DestroyObjectNoChecks(m_Time); };
    AdvanceClockByFixedSteps(3);
    bool result = false;
    std::vector<std::string> log = RunFrame(&result);
    // Both objects are gone, so the fixture's pointers are cleared and do not dangle.
    m_Calls = nullptr;
    m_Time = nullptr;
    EXPECT_TRUE(result);
    EXPECT_EQ(nullptr, DelayedCallManagerInstance());
    EXPECT_EQ(nullptr, TimeManagerInstance());
    // The cleanup of the running call happens exactly once, even though the call destroyed its own
    // manager.
    EXPECT_EQ(std::vector<std::string>{"destroying call"}, CleanedUp());
    // Three steps were due, but without a time manager the loop stops after the one in progress.
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "script fixed update"));
    for (const char* gone : {"delayed 1", "delayed 2", "delayed 32"})
        EXPECT_FALSE(Contains(log, gone)) << gone;
    EXPECT_TRUE(Contains(log, "script late update"));
    EXPECT_EQ("clear stats", log.back());
    EXPECT_TRUE(RunFrame(&result).size() > 0); // a frame without them still runs
    EXPECT_TRUE(result);
}

// What clears the key is the change from unfocused to focused within the frame, not the focus
// itself: a field that had focus before the frame leaves the key held.
TEST_F(PlayerLoopTest, TextFieldTakingFocusDuringTheFrameClearsHeldInput)
{
    const int kKeyA = 97;
    struct Case
    {
        const char* name;
        bool focusedBefore;
        bool focusedDuring;
        bool keyHeldAfter;
    };
    const Case cases[] = {
        {"gains focus", false, true, false},
        {"already focused", true, true, true},
        {"no text field", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Input->SetTextFieldInput(c.focusedBefore);
        m_Input->SetKeyState(kKeyA, true);
        HookActionFor(kHookNavigationUpdate) = [&] { m_Input->SetTextFieldInput(c.focusedDuring); };
        RunFrame();
        EXPECT_EQ(c.keyHeldAfter, m_Input->GetKey(kKeyA));
        // Releases the key where the frame left it held, so it is not carried past this case.
        m_Input->SetKeyState(kKeyA, false);
    }
}

TEST_F(PlayerLoopTest, CursorIsInsideTheScreenIncludingItsEdges)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The limits are 0 and 100 on both axes and belong to the inside: 100 passes, while 100.5 and
    // -0.5 fail, each tried on one axis with the other at 50.
    const Case cases[] = {
        {0.0f, 0.0f, true},    {100.0f, 100.0f, true}, {50.0f, 50.0f, true},  {-0.5f, 50.0f, false},
        {50.0f, -0.5f, false}, {100.5f, 50.0f, false}, {50.0f, 100.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        m_Input->SetMousePosition(Vector2f(c.x, c.y));
        UpdateCursorInsideWindow();
        EXPECT_EQ(c.inside, ScreenManagerInstance().ReadCursorStateFlag());
    }
}

TEST_F(PlayerLoopTest, TargetFrameRateIsStoredAndHandedToTheShellUnchanged)
{
    // Static so that the captureless lambda below can reach it. It keeps its contents if the test
    // is repeated in one process, hence the clear.
    static std::vector<int> told;
    told.clear();
    Registered<DisplayLinkSlots>().FramerateChange = [](int rate) { told.push_back(rate); };
    const int rates[] = {60, -5, 0, 1000, -1};
    for (int rate : rates)
    {
        SetTargetFrameRate(rate);
        EXPECT_EQ(rate, GetTargetFrameRate());
    }
    // One call per rate, in order, with negative, zero and large values passed on as they are:
    // nothing is clamped or filtered out.
    EXPECT_EQ(std::vector<int>(std::begin(rates), std::end(rates)), told);
    // Empties the slots, so the recording lambda is not called after this point.
    Registered<DisplayLinkSlots>() = {};
    SetTargetFrameRate(30); // an empty slot is skipped
    EXPECT_EQ(30, GetTargetFrameRate());
    SetTargetFrameRate(-1);
}
} // namespace
