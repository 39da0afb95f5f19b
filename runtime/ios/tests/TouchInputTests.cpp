// Touch scripts: touches delivered between frames, one handler call per event,
// and the snapshot that scripts read after each frame's advance.
#include "platform/ios/DeviceOrientationState.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scene/tests/FrameManagerTestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The screen is 320×480 pixels; the main view is 160×240 points.
class FixedScreen : public ScreenManager
{
public:
    FixedScreen()
    {
        m_Width = 320;
        m_Height = 480;
    }
};

enum Phase
{
    B = kDeviceTouchBegan,
    M = kDeviceTouchMoved,
    S = kDeviceTouchStationary,
    E = kDeviceTouchEnded,
    C = kDeviceTouchCancelled,
};

// One system touch event: which finger of the script, its phase and where it
// is in its view's points. A finger that begins again is a new system touch.
struct Event
{
    int finger;
    int phase;
    float x, y;
    int view = 0; // 0 the main view, 1 the ignored toolbar, 2 the banner located in the main view
    int vanish = -1; // a finger missing from the event's set of all touches from this event on
};

struct TouchTest : FrameManagerTest
{
    void SetUp() override
    {
        FrameManagerTest::SetUp();
        CreateScreenManager<FixedScreen>();
        s_Main = &m_Main;
        Registered<TouchInputSlots>() = {};
        Registered<TouchInputSlots>().MainView = [] { return s_Main; };
        Registered<TouchInputSlots>().QueueGuiEvent = [](const TouchMouseEvent& e) { s_Events.push_back(e); };
        s_Events.clear();
        SetTouchViewMode(&m_Toolbar, 0);
        SetTouchViewMode(&m_Banner, 1);
        ResetInputState();
    }
    void TearDown() override
    {
        ClearTouchViewMode(&m_Toolbar);
        ClearTouchViewMode(&m_Banner);
        ResetInputState();
        Registered<TouchInputSlots>() = {};
        DestroyScreenManager();
        FrameManagerTest::TearDown();
    }

    DeviceView* ViewAt(int index) { return index == 1 ? &m_Toolbar : index == 2 ? &m_Banner : &m_Main; }

    // Delivers one frame's events, one handler call each, then advances.
    void RunFrame(const std::vector<Event>& events)
    {
        for (const Event& e : events)
        {
            std::unique_ptr<DeviceTouch>& touch = m_Fingers[e.finger];
            if (e.phase == B)
            {
                m_Retired.push_back(std::move(touch)); // the old system touch keeps its address
                touch = std::make_unique<DeviceTouch>(ViewAt(e.view));
            }
            touch->Update(DeviceTouchPhase(e.phase), e.x, e.y, m_Time += 0.01);
            if (e.vanish >= 0)
                m_Vanished[e.vanish] = true;
            DeviceTouchEvent event;
            for (auto& [finger, held] : m_Fingers)
                if (held && !m_Vanished[finger] && (held->Phase() != kDeviceTouchEnded && held->Phase() != kDeviceTouchCancelled))
                    event.allTouches.push_back(held.get());
            ProcessTouchSet(DeviceTouchSet{touch.get()}, event.allTouches);
        }
        AdvanceTouchFrame();
    }

    // "finger:phase x,y d dx,dy" for each reported touch, in slot order.
    static std::string Snapshot()
    {
        static const char* const names[] = {"began", "moved", "stationary", "ended", "cancelled"};
        std::string text;
        TouchRecord touch;
        for (int i = 0; i < GetTouchCount(); ++i)
        {
            EXPECT_TRUE(GetTouch(i, &touch));
            char line[96];
            std::snprintf(line, sizeof line, "%s%d:%s %g,%g d%g,%g", text.empty() ? "" : " | ", touch.fingerId,
                          names[touch.phase], touch.positionX, touch.positionY, touch.deltaX, touch.deltaY);
            text += line;
        }
        return text;
    }

    static inline DeviceView* s_Main = nullptr;
    static inline std::vector<TouchMouseEvent> s_Events;
    DeviceView m_Main{0, 0, 160, 240};
    DeviceView m_Toolbar{0, 200, 160, 40};
    DeviceView m_Banner{0, 200, 160, 40};
    std::map<int, std::unique_ptr<DeviceTouch>> m_Fingers;
    std::map<int, bool> m_Vanished;
    std::vector<std::unique_ptr<DeviceTouch>> m_Retired;
    double m_Time = 1.0;
};

struct TouchScript
{
    const char* name;
    std::vector<std::vector<Event>> frames;
    std::vector<std::string> expected; // one snapshot per frame
};

// Points (x, y) of the main view are pixels (2x, 480 - 2y).
const TouchScript kScripts[] = {
    {"began and ended between frames: began with the movement, then ended, then gone",
     {{{0, B, 10, 20}, {0, M, 15, 20}, {0, E, 15, 20}}, {}, {}},
     {"0:began 30,440 d10,0", "0:ended 30,440 d0,0", ""}},
    {"began and moved in one frame, then stationary, then moved",
     {{{0, B, 10, 20}, {0, M, 20, 20}}, {}, {{0, M, 20, 30}}},
     {"0:began 40,440 d20,0", "0:stationary 40,440 d0,0", "0:moved 40,420 d0,-20"}},
    {"moved then stationary events in one frame are reported as moved; no events: stationary",
     {{{0, B, 10, 20}}, {{0, M, 12, 20}, {0, S, 12, 20}}, {}, {}},
     {"0:began 20,440 d0,0", "0:moved 24,440 d4,0", "0:stationary 24,440 d0,0", "0:stationary 24,440 d0,0"}},
    {"a second finger while the first is down gets 1; the first lifted, a new finger in the same frame gets the next slot",
     {{{0, B, 10, 20}}, {{1, B, 50, 60}}, {{0, E, 10, 20}, {2, B, 80, 120}}},
     {"0:began 20,440 d0,0", "0:stationary 20,440 d0,0 | 1:began 100,360 d0,0",
      "0:ended 20,440 d0,0 | 1:stationary 100,360 d0,0 | 2:began 160,240 d0,0"}},
    {"a new finger in a later frame than the one the first lifted in reuses 0",
     {{{0, B, 10, 20}}, {{0, E, 10, 20}}, {{0, B, 30, 40}}},
     {"0:began 20,440 d0,0", "0:ended 20,440 d0,0", "0:began 60,400 d0,0"}},
    {"a touch on an ignored view is never reported; one on the banner is located in the main view",
     {{{0, B, 10, 10, 1}, {1, B, 10, 10, 2}}, {{0, E, 10, 10, 1}}},
     {"0:began 20,60 d0,0", "0:stationary 20,60 d0,0"}},
    {"top-left corner of the full-screen view: (0, H)",
     {{{0, B, 0, 0}}},
     {"0:began 0,480 d0,0"}},
    {"a stale touch not updated this frame: cancelled in the next snapshot with zero delta, then gone",
     {{{0, B, 10, 20}, {1, B, 50, 60}}, {{1, M, 52, 60, 0, 0}}, {}},
     {"0:began 20,440 d0,0 | 1:began 100,360 d0,0", "0:cancelled 20,440 d0,0 | 1:moved 104,360 d4,0",
      "1:stationary 104,360 d0,0"}},
    {"a stale touch updated this frame is reported as cancelled with its movement",
     {{{0, B, 10, 20}, {1, B, 50, 60}}, {{0, M, 12, 20}, {1, M, 52, 60, 0, 0}}, {}},
     {"0:began 20,440 d0,0 | 1:began 100,360 d0,0", "0:cancelled 24,440 d4,0 | 1:moved 104,360 d4,0",
      "1:stationary 104,360 d0,0"}},
    {"an update after the end in the same frame opens no second finger",
     {{{0, B, 10, 20}}, {{0, E, 10, 20}, {0, M, 12, 20}}, {}},
     {"0:began 20,440 d0,0", "0:ended 20,440 d0,0", ""}},
    {"an end delivered twice is reported once",
     {{{0, B, 10, 20}}, {{0, E, 10, 20}, {0, E, 10, 20}}, {}},
     {"0:began 20,440 d0,0", "0:ended 20,440 d0,0", ""}},
    {"began, ended and moved again between frames: one finger, began then ended",
     {{{0, B, 10, 20}, {0, E, 10, 20}, {0, M, 12, 20}}, {}, {}},
     {"0:began 20,440 d0,0", "0:ended 20,440 d0,0", ""}},
};

TEST_F(TouchTest, ScriptsPublishOneSnapshotPerFrame)
{
    for (const TouchScript& script : kScripts)
    {
        SCOPED_TRACE(script.name);
        ResetInputState();
        m_Fingers.clear();
        m_Vanished.clear();
        for (size_t frame = 0; frame < script.frames.size(); ++frame)
        {
            RunFrame(script.frames[frame]);
            EXPECT_EQ(Snapshot(), script.expected[frame]) << "frame " << frame + 1;
        }
    }
}

TEST_F(TouchTest, AStaleTouchIsLoggedOnce)
{
    static std::vector<std::string> logged;
    logged.clear();
    SetLogEntryHandler([](const char* text, int, const char*, int line, int mode, int, int) {
        logged.push_back(std::string(text) + " line " + std::to_string(line) + " mode " + std::to_string(mode));
    });
    RunFrame({{0, B, 10, 20}, {1, B, 50, 60}});
    RunFrame({{1, M, 52, 60, 0, 0}});
    RunFrame({{1, M, 54, 60}});
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(logged, (std::vector<std::string>{"Stale touch detected!\n line 345 mode 1"}));
}

TEST_F(TouchTest, The129thSimultaneousTouchIsDroppedSilently)
{
    std::vector<Event> began;
    for (int finger = 0; finger < kTouchSlotCount + 1; ++finger)
        began.push_back({finger, B, 1.0f * finger, 10});
    std::vector<Event> moved;
    for (int finger = 0; finger < kTouchSlotCount + 1; ++finger)
        moved.push_back({finger, M, 1.0f * finger, 11});
    RunFrame(began);
    ASSERT_EQ(GetTouchCount(), kTouchSlotCount);
    TouchRecord last;
    ASSERT_TRUE(GetTouch(kTouchSlotCount - 1, &last));
    EXPECT_EQ(last.fingerId, kTouchSlotCount - 1);
    EXPECT_EQ(last.positionX, 2.0f * (kTouchSlotCount - 1)) << "the 128th finger, not the 129th";

    // Every slot held: the 129th stays out also when it moves.
    RunFrame(moved);
    EXPECT_EQ(GetTouchCount(), kTouchSlotCount);
    EXPECT_FALSE(GetTouch(kTouchSlotCount, &last));

    // The last slot frees a frame after its finger lifts; the waiting touch
    // then takes it, as finger 127, moved.
    RunFrame({{kTouchSlotCount - 1, E, 0, 11}, {kTouchSlotCount, M, 2, 11}});
    ASSERT_EQ(GetTouchCount(), kTouchSlotCount);
    ASSERT_TRUE(GetTouch(kTouchSlotCount - 1, &last));
    EXPECT_EQ(last.phase, E);
    RunFrame({{kTouchSlotCount, M, 3, 11}});
    ASSERT_EQ(GetTouchCount(), kTouchSlotCount);
    ASSERT_TRUE(GetTouch(kTouchSlotCount - 1, &last));
    EXPECT_EQ(last.fingerId, kTouchSlotCount - 1);
    EXPECT_EQ(last.phase, M);
    EXPECT_EQ(last.positionX, 6.0f);
    EXPECT_NEAR(last.timeDelta, 0.0f, 1e-4f) << "no time measured against the slot's previous finger";

    // Every finger lifted: the table empties and the next finger is 0 again.
    std::vector<Event> lifted;
    for (int finger = 0; finger <= kTouchSlotCount; ++finger)
        if (finger != kTouchSlotCount - 1)
            lifted.push_back({finger, E, 0, 11});
    RunFrame(lifted);
    EXPECT_EQ(GetTouchCount(), kTouchSlotCount);
    RunFrame({{0, B, 5, 5}});
    ASSERT_EQ(GetTouchCount(), 1);
    ASSERT_TRUE(GetTouch(0, &last));
    EXPECT_EQ(last.fingerId, 0);
}

struct MouseStep
{
    const char* name;
    std::vector<Event> events;
    bool simulate;
    std::vector<bool> keys;           // mouse 0, 1, 2 held afterwards
    std::vector<std::string> queued; // GUI events of the frame: "type button x,y"
    float mouseX, mouseY;
};

TEST_F(TouchTest, TouchesEmulateTheMouse)
{
    // Each step's frame follows the previous one's.
    const MouseStep steps[] = {
        {"one finger: button 0 down, after a move from where the mouse was", {{0, B, 10, 20}}, true, {true, false, false},
         {"2 0 20,40", "0 0 20,40"}, 20, 440},
        {"a second finger: button 1 down, the mouse at the average, dragging with button 0",
         {{1, B, 30, 20}}, true, {true, true, false}, {"3 0 40,40", "0 1 40,40"}, 40, 440},
        {"lifting the second: button 1 up, then the far-away up",
         {{1, E, 30, 20}}, true, {true, false, false}, {"1 1 40,40", "1 0 3.40282e+38,3.40282e+38"}, 40, 440},
        {"lifting the last: the mouse moves to it, button 0 up, the far-away up",
         {{0, E, 10, 20}}, true, {false, false, false},
         {"2 0 20,40", "1 0 20,40", "1 0 3.40282e+38,3.40282e+38"}, 20, 440},
        {"no touch reported: the mouse stays where it was", {}, true, {false, false, false}, {}, 20, 440},
        {"simulation off: the position follows, no key changes", {{2, B, 50, 60}}, false, {false, false, false},
         {"2 0 100,120", "0 0 100,120"}, 100, 360},
    };
    for (const MouseStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        m_Input->m_SimulateMouseWithTouches = step.simulate;
        s_Events.clear();
        m_Input->NewInputFrame();
        RunFrame(step.events);
        std::vector<bool> keys;
        for (int code = 323; code <= 325; ++code)
            keys.push_back(m_Input->GetKey(code));
        EXPECT_EQ(keys, step.keys);
        std::vector<std::string> queued;
        for (const TouchMouseEvent& e : s_Events)
        {
            char line[96];
            std::snprintf(line, sizeof line, "%d %d %g,%g", e.type, e.button, e.position.x, e.position.y);
            queued.push_back(line);
        }
        EXPECT_EQ(queued, step.queued);
        EXPECT_EQ(m_Input->GetMousePosition().x, step.mouseX);
        EXPECT_EQ(m_Input->GetMousePosition().y, step.mouseY);
    }
}

// A reset (graphics start) with fingers down begins the emulated mouse
// afresh: the buttons they held go up, and the next touch presses again.
TEST_F(TouchTest, AResetWithFingersDownLiftsTheButtonsTheyHeld)
{
    m_Input->m_SimulateMouseWithTouches = true;
    m_Input->NewInputFrame();
    RunFrame({{0, B, 10, 20}, {1, B, 30, 20}});
    ASSERT_TRUE(m_Input->GetKey(323));
    ASSERT_TRUE(m_Input->GetKey(324));
    ResetInputState();
    m_Fingers.clear();
    m_Input->NewInputFrame();
    EXPECT_FALSE(m_Input->GetKey(323));
    EXPECT_FALSE(m_Input->GetKey(324));
    RunFrame({{0, B, 12, 20}});
    EXPECT_TRUE(m_Input->GetKey(323));
    EXPECT_TRUE(m_Input->GetKeyDown(323)) << "a fresh press";
    EXPECT_FALSE(m_Input->GetKey(324));
}

TEST_F(TouchTest, OrientationQueriesStartNotificationsAndMultiTouchFollowsTheMainView)
{
    DeviceOrientationState::EndGeneratingNotifications();
    DeviceOrientationState::SetOrientation(5);
    EXPECT_EQ(DeviceOrientationQuery(), 5);
    EXPECT_TRUE(DeviceOrientationState::IsGeneratingNotifications());
    ShutdownInput();
    EXPECT_FALSE(DeviceOrientationState::IsGeneratingNotifications());

    SetMultiTouchEnabled(true);
    EXPECT_TRUE(m_Main.IsMultipleTouchEnabled());
    EXPECT_TRUE(GetMultiTouchEnabled());
    Registered<TouchInputSlots>().MainView = nullptr;
    EXPECT_FALSE(GetMultiTouchEnabled()) << "no engine view yet";
}
// Touches the layer cannot place: a touch whose view is gone is located in
// the main view; with no view to locate in, or a location that gives no finite
// pixel (a view without size, NaN or huge points), the touch keeps its phase
// and its last position and adds no movement.
TEST_F(TouchTest, TouchesThatCannotBePlacedKeepTheirLastPosition)
{
    struct Case
    {
        const char* name;
        bool noView;     // the touch has lost its view
        bool noMain;     // no main view yet
        float x, y;      // the moved location, main-view points
        float viewWidth; // the main view's width when the touch moves
        const char* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"view gone: located in the main view", true, false, 20, 20, 160, "0:moved 40,440 d20,0"},
        {"view gone and no main view", true, true, 20, 20, 160, "0:moved 20,440 d0,0"},
        {"banner touch with no main view", false, true, 20, 20, 160, "0:moved 20,440 d0,0"},
        {"main view without size", false, false, 20, 20, 0, "0:moved 20,440 d0,0"},
        {"NaN location", false, false, nan, 20, 160, "0:moved 20,440 d0,0"},
        {"huge location", false, false, 3e38f, 20, 160, "0:moved 20,440 d0,0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetInputState();
        m_Main.SetFrame(0, 0, 160, 240);
        Registered<TouchInputSlots>().MainView = [] { return s_Main; };
        DeviceTouch touch(c.noMain && !c.noView ? &m_Banner : &m_Main);
        DeviceTouch lost(nullptr);
        DeviceTouch& moved = c.noView ? lost : touch;
        // The banner is 200 points down the window: its (10, -180) is the main view's (10, 20).
        float originY = &moved == &touch && c.noMain ? -200.0f : 0.0f;
        moved.Update(kDeviceTouchBegan, 10, 20 + originY, 1.0);
        ProcessTouchSet({&moved}, {&moved});
        AdvanceTouchFrame();
        if (c.noMain)
            Registered<TouchInputSlots>().MainView = nullptr;
        m_Main.SetFrame(0, 0, c.viewWidth, 240);
        moved.Update(kDeviceTouchMoved, c.x, c.y + originY, 1.1);
        ProcessTouchSet({&moved}, {&moved});
        AdvanceTouchFrame();
        EXPECT_EQ(Snapshot(), c.expected);
        EXPECT_EQ(m_Input->GetMousePosition().x, c.noView && !c.noMain ? 40.0f : 20.0f);
    }
    m_Main.SetFrame(0, 0, 160, 240);
}

} // namespace
