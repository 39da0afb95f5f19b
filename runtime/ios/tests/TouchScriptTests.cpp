// The player's touch script: its lines read back as steps (and written again
// the same), malformed lines named with their reason, and the steps of each
// frame reaching the engine's touch table.
#include "platform/ios/DeviceScreen.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/ios/TouchScript.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/tests/FrameManagerTestFixture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace
{
TEST(TouchScriptTest, LinesReadAsStepsAndWriteBackTheSame)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("# a tap and a drag\n\n3 0 began 10 20\r\n4 0 1 12.5 20\n  6 1 ended -1 0\n", steps, error)) << error;
    ASSERT_EQ(3u, steps.size());
    EXPECT_EQ(3, steps[0].frame);
    EXPECT_EQ(kDeviceTouchBegan, steps[0].phase);
    EXPECT_EQ(12.5f, steps[1].x);
    EXPECT_EQ(kDeviceTouchMoved, steps[1].phase);
    EXPECT_EQ(1, steps[2].finger);
    EXPECT_EQ(kDeviceTouchEnded, steps[2].phase);
    std::vector<TouchScriptStep> again;
    ASSERT_TRUE(ParseTouchScript(FormatTouchScript(steps), again, error)) << error;
    EXPECT_EQ(FormatTouchScript(steps), FormatTouchScript(again));
}

// A wait names its level with the rest of its line, and writes back the same.
TEST(TouchScriptTest, AWaitReadsAsAStepAndWritesBackTheSame)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("0 wait level Play Field \n1 0 began 10 20\n", steps, error)) << error;
    ASSERT_EQ(2u, steps.size());
    EXPECT_EQ("Play Field", steps[0].waitLevel);
    EXPECT_TRUE(steps[1].waitLevel.empty());
    EXPECT_EQ("0 wait level Play Field\n1 0 began 10 20\n", FormatTouchScript(steps));
    for (const char* text : {"0 wait level", "0 wait scene PlayField", "-1 wait level PlayField"})
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseTouchScript(text, steps, error));
        EXPECT_EQ(0u, error.find("line 1: ")) << error;
    }
}

// Points too small for a normal float are still points (the reader once
// took them for out-of-range ones), so every script the writer emits reads
// back.
TEST(TouchScriptTest, TinyPointsReadAndWriteBack)
{
    for (const char* text : {"0 0 began 1e-40 0", "0 0 began 0x1p-149 -1e-45"})
    {
        SCOPED_TRACE(text);
        std::vector<TouchScriptStep> steps;
        std::string error;
        ASSERT_TRUE(ParseTouchScript(text, steps, error)) << error;
        ASSERT_EQ(1u, steps.size());
        EXPECT_GT(steps[0].x, 0.0f);
        std::vector<TouchScriptStep> again;
        ASSERT_TRUE(ParseTouchScript(FormatTouchScript(steps), again, error)) << error;
        EXPECT_EQ(FormatTouchScript(steps), FormatTouchScript(again));
    }
}

TEST(TouchScriptTest, MalformedLinesAreNamedWithTheirReason)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 0 began 10", "line 1: needs frame finger phase x y"},
        {"1 0 began 10 20 30", "line 1: has more than five fields"},
        {"-1 0 began 10 20", "line 1: frame must be a count of 0 or more"},
        {"x 0 began 10 20", "line 1: frame must be a count of 0 or more"},
        {"1 -2 began 10 20", "line 1: finger must be a number from 0"},
        {"1 0 pressed 10 20", "line 1: phase must be"},
        {"1 0 5 10 20", "line 1: phase must be"},
        {"1 0 began nan 20", "line 1: x and y must be finite numbers"},
        {"1 0 began 10 2O", "line 1: x and y must be finite numbers"},
        {"1 0 began 1e39 20", "line 1: x and y must be finite numbers"},
        {"5 0 began 1 1\n4 0 ended 1 1", "line 2: frames must not go back"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<TouchScriptStep> steps;
        std::string error;
        EXPECT_FALSE(ParseTouchScript(c.text, steps, error));
        EXPECT_EQ(0u, error.find(c.error)) << error;
    }
}

class TouchScriptScreen : public ScreenManager
{
public:
    TouchScriptScreen()
    {
        m_Width = 320;
        m_Height = 480;
    }
};

DeviceView* s_ScriptView = nullptr;

struct TouchScriptFeedTest : FrameManagerTest
{
    void SetUp() override
    {
        FrameManagerTest::SetUp();
        CreateScreenManager<TouchScriptScreen>();
        s_ScriptView = &m_View;
        Registered<TouchInputSlots>() = {};
        Registered<TouchInputSlots>().MainView = [] { return s_ScriptView; };
        ResetInputState();
    }
    void TearDown() override
    {
        ResetInputState();
        Registered<TouchInputSlots>() = {};
        DestroyScreenManager();
        FrameManagerTest::TearDown();
    }

    // The published touches after the frame's steps: (phase, x, y) each.
    std::vector<TouchRecord> Frame(TouchScriptPlayer& player, long frame)
    {
        player.FeedFrame(frame, &m_View, double(frame) / 60.0);
        AdvanceTouchFrame();
        std::vector<TouchRecord> touches(GetTouchCount());
        for (size_t i = 0; i < touches.size(); ++i)
            GetTouch(int(i), &touches[i]);
        return touches;
    }

    DeviceView m_View{0, 0, 160, 240};
};

// View points double into the 320 x 480 screen, y from the bottom; frames
// without steps keep a held finger stationary.
TEST_F(TouchScriptFeedTest, EachFramesStepsReachTheTouchTable)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("1 0 began 10 20\n3 0 moved 30 20\n4 0 ended 30 20\n", steps, error)) << error;
    TouchScriptPlayer player(steps);
    EXPECT_EQ(0u, Frame(player, 0).size());
    std::vector<TouchRecord> down = Frame(player, 1);
    ASSERT_EQ(1u, down.size());
    EXPECT_EQ(kDeviceTouchBegan, down[0].phase);
    EXPECT_EQ(20.0f, down[0].positionX);
    EXPECT_EQ(440.0f, down[0].positionY);
    ASSERT_EQ(1u, Frame(player, 2).size());
    EXPECT_EQ(kDeviceTouchStationary, Frame(player, 2)[0].phase);
    std::vector<TouchRecord> moved = Frame(player, 3);
    ASSERT_EQ(1u, moved.size());
    EXPECT_EQ(kDeviceTouchMoved, moved[0].phase);
    EXPECT_EQ(60.0f, moved[0].positionX);
    std::vector<TouchRecord> up = Frame(player, 4);
    ASSERT_EQ(1u, up.size());
    EXPECT_EQ(kDeviceTouchEnded, up[0].phase);
    EXPECT_EQ(0u, Frame(player, 5).size());
}

// A wait for a level that is not in holds the script: its later steps keep
// their distance from it, counted from the frame it passes.
TEST_F(TouchScriptFeedTest, AWaitHoldsTheStepsAfterItUntilItsLevelIsIn)
{
    ResetLoadedLevelState(-1);
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("1 wait level Somewhere\n2 0 began 10 20\n", steps, error)) << error;
    TouchScriptPlayer player(steps);
    for (long frame = 0; frame < 6; ++frame)
        EXPECT_EQ(0u, Frame(player, frame).size()) << frame;
    EXPECT_EQ(5, player.HeldFrames());
}

// A finger's first step begins a touch whatever it says; an end without a
// touch is dropped.
TEST_F(TouchScriptFeedTest, AFingersFirstStepBeginsItsTouch)
{
    TouchScriptPlayer player({{0, 2, kDeviceTouchEnded, 5, 5}, {1, 7, kDeviceTouchMoved, 5, 5}});
    EXPECT_EQ(0u, Frame(player, 0).size());
    std::vector<TouchRecord> touches = Frame(player, 1);
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kDeviceTouchBegan, touches[0].phase);
}

// A held finger's second "began" moves it; once lifted, the same finger
// begins a new touch; steps of a frame the run skipped are dropped.
TEST_F(TouchScriptFeedTest, AHeldFingerMovesAndALiftedOneBeginsAgain)
{
    TouchScriptPlayer player({{0, 0, kDeviceTouchBegan, 5, 5},
                              {1, 0, kDeviceTouchBegan, 6, 5},
                              {2, 0, kDeviceTouchEnded, 6, 5},
                              {3, 0, kDeviceTouchBegan, 9, 9},
                              {4, 0, kDeviceTouchEnded, 9, 9}});
    ASSERT_EQ(1u, Frame(player, 0).size());
    std::vector<TouchRecord> again = Frame(player, 1);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(kDeviceTouchMoved, again[0].phase);
    ASSERT_EQ(1u, Frame(player, 2).size());
    std::vector<TouchRecord> fresh = Frame(player, 3);
    ASSERT_EQ(1u, fresh.size());
    EXPECT_EQ(kDeviceTouchBegan, fresh[0].phase);
    EXPECT_EQ(18.0f, fresh[0].positionX);
    // Frame 4's end never comes: the finger stays down, stationary.
    std::vector<TouchRecord> skipped = Frame(player, 5);
    ASSERT_EQ(1u, skipped.size());
    EXPECT_EQ(kDeviceTouchStationary, skipped[0].phase);
}

// A view of the window that takes touches and notes what it hears, in its own points.
class HearingView : public DeviceView
{
public:
    HearingView(float x, float y, float width, float height) : DeviceView(x, y, width, height)
    {
        SetUserInteractionEnabled(true);
    }
    void TouchesBegan(const DeviceTouchSet& touches, const DeviceTouchEvent&) override { Hear("began", touches); }
    void TouchesMoved(const DeviceTouchSet& touches, const DeviceTouchEvent&) override { Hear("moved", touches); }
    void TouchesEnded(const DeviceTouchSet& touches, const DeviceTouchEvent&) override { Hear("ended", touches); }
    void TouchesCancelled(const DeviceTouchSet& touches, const DeviceTouchEvent&) override { Hear("cancelled", touches); }

    std::vector<std::string> heard;

private:
    void Hear(const char* phase, const DeviceTouchSet& touches)
    {
        for (const DeviceTouch* touch : touches)
        {
            const DevicePoint point = touch->LocationInView(this);
            heard.push_back(std::string(phase) + " " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y)));
        }
    }
};

// Two fingers: one on a view of the key window that takes touches (a movie's
// cancel view), which hears all of its touch, and one beside it, which the
// engine alone gets. When that view goes while its finger is down and a new
// one takes its place (its very address), the new one hears nothing of the
// old finger; a view that takes no touches lets them through to the engine.
TEST_F(TouchScriptFeedTest, ATouchOnAViewThatTakesTouchesIsThatViewsAlone)
{
    struct KeyWindowRestore
    {
        DeviceWindow* previous = DeviceWindow::KeyWindow();
        ~KeyWindowRestore()
        {
            if (previous != nullptr)
                previous->MakeKeyAndVisible();
        }
    } restore;
    DeviceWindow window(DeviceScreen::Main());
    window.MakeKeyAndVisible();
    alignas(HearingView) unsigned char storage[sizeof(HearingView)];
    HearingView* first = new (storage) HearingView(100, 0, 60, 60);
    window.AddSubview(first);
    TouchScriptPlayer player({{0, 0, kDeviceTouchBegan, 110, 20},
                              {0, 1, kDeviceTouchBegan, 10, 20},
                              {1, 0, kDeviceTouchMoved, 120, 30},
                              {1, 1, kDeviceTouchEnded, 10, 20},
                              {2, 0, kDeviceTouchEnded, 120, 30},
                              {3, 2, kDeviceTouchBegan, 130, 10}});
    std::vector<TouchRecord> engine = Frame(player, 0);
    ASSERT_EQ(1u, engine.size());
    EXPECT_EQ(kDeviceTouchBegan, engine[0].phase);
    EXPECT_EQ(20.0f, engine[0].positionX);
    engine = Frame(player, 1);
    ASSERT_EQ(1u, engine.size());
    EXPECT_EQ(kDeviceTouchEnded, engine[0].phase);
    EXPECT_EQ(first->heard, (std::vector<std::string>{"began 10 20", "moved 20 30"}));

    // The view goes (a movie's end frees its cancel view) and another takes its place.
    first->~HearingView();
    HearingView* second = new (storage) HearingView(100, 0, 60, 60);
    window.AddSubview(second);
    EXPECT_EQ(0u, Frame(player, 2).size());
    EXPECT_EQ(second->heard, std::vector<std::string>{});

    second->SetUserInteractionEnabled(false);
    engine = Frame(player, 3);
    ASSERT_EQ(1u, engine.size());
    EXPECT_EQ(kDeviceTouchBegan, engine[0].phase);
    EXPECT_EQ(260.0f, engine[0].positionX);
    EXPECT_EQ(second->heard, std::vector<std::string>{});
    second->~HearingView();
}
} // namespace
