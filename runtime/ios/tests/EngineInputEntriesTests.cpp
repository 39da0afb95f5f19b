// The shell's input entries: keys and joystick axes reaching the input
// manager, key names, the touch view modes, and the motion entries going to
// the motion-sensor owner (or nowhere while there is none).
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/EngineInputEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scene/input/KeyNames.h"
#include "runtime/scene/tests/FrameManagerTestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
std::string gLog;

// Callers may pass fewer than four numbers: snprintf ignores arguments beyond those its format
// uses, so the zero defaults never show. A format must not ask for more than four values, and all
// of them must be doubles. Text past 95 characters is cut.
void Note(const char* format, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    gLog += text;
}

// The entries are matched to the slots by position, so their order must follow the struct. The
// getters return 0.25 and true because the entries give 0 and false when there is no owner.
const MotionSensorSlots kRecordingSensors = {
    [](float x, float y, float z) { Note("rate %g %g %g;", x, y, z); },
    [](float x, float y, float z) { Note("unbiased %g %g %g;", x, y, z); },
    [](float x, float y, float z) { Note("gravity %g %g %g;", x, y, z); },
    [](float x, float y, float z) { Note("user %g %g %g;", x, y, z); },
    [](float x, float y, float z, float w) { Note("attitude %g %g %g %g;", x, y, z, w); },
    [](float x, float y, float z, double t) { Note("sample %g %g %g at %g;", x, y, z, t); },
    [](float seconds) { Note("interval %g;", seconds); },
    [] { return 0.25f; },
    [] { return true; },
    [] { return true; },
    [] { Note("stop gyro;"); },
};

class InputEntriesTest : public FrameManagerTest
{
protected:
    void TearDown() override
    {
        // Both tables are shared by the whole process, so they are emptied before the base fixture
        // is taken down.
        Registered<MotionSensorSlots>() = {};
        Registered<InputStartupSlots>() = {};
        FrameManagerTest::TearDown();
    }
};

TEST_F(InputEntriesTest, KeyNamesAndKeyStatesReachTheInputManager)
{
    struct Case
    {
        const char* name;
        int code;
    };
    // Names are matched with their case, so "Space" is unknown although "space" is 32. Unknown,
    // empty and null names all give 0.
    const Case cases[] = {
        {"mouse 0", 323}, {"joystick button 0", 330}, {"joystick 2 button 3", 373}, {"space", 32},
        {"", 0}, {"no such key", 0}, {"Space", 0}, {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeForNameEntry(c.name), c.code) << (c.name ? c.name : "(null)");

    const int key = KeyCodeForNameEntry("joystick 2 button 3");
    SetKeyStateEntry(key, true);
    EXPECT_TRUE(m_Input->GetKeyDown(key));
    EXPECT_TRUE(m_Input->GetKey(key));
    // The new frame separates press from release. The press must read as both down and held in its
    // own frame, and the release as up and no longer held in the next.
    m_Input->NewInputFrame();
    SetKeyStateEntry(key, false);
    EXPECT_TRUE(m_Input->GetKeyUp(key));
    EXPECT_FALSE(m_Input->GetKey(key));
    // Codes outside the table are ignored, not written past it.
    SetKeyStateEntry(0, true);
    SetKeyStateEntry(kKeyCodeCount, true);
    // Code 0 is also what an unknown name resolves to, so a script asking for a misspelt key must
    // never find it held.
    EXPECT_FALSE(m_Input->GetKey(0));
}

TEST_F(InputEntriesTest, JoystickAxesReachTheirSlot)
{
    // The two writes use different slots and axes, so swapped indices would be noticed, and slot 1
    // axis 1 must stay at 0. Both values are exact in binary, which lets them be compared with
    // EXPECT_EQ.
    SetJoystickAxisEntry(2, 1, -0.5f);
    SetJoystickAxisEntry(1, 3, 0.75f);
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 1), -0.5f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 3), 0.75f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 1), 0.0f);
    // Outside the table: ignored.
    SetJoystickAxisEntry(kJoystickSlotCount, 0, 1.0f);
    SetJoystickAxisEntry(1, kJoystickAxesPerSlot, 1.0f);
    // A negative slot has to be refused as well as one past the end.
    SetJoystickAxisEntry(-1, 0, 1.0f);

    // Without an input manager (before start-up) the entries do nothing.
    SetGlobalManagerSlot(kInputManagerSlot, nullptr);
    SetJoystickAxisEntry(2, 1, 1.0f);
    SetKeyStateEntry(323, true);
    // The manager is put back before anything is checked. The earlier -0.5 must still be there,
    // and key 323 must not be held, which shows that the two calls in between left no trace.
    SetGlobalManagerSlot(kInputManagerSlot, m_Input);
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 1), -0.5f);
    EXPECT_FALSE(m_Input->GetKey(323));
}

TEST_F(InputEntriesTest, MotionEntriesGoToTheSensorOwner)
{
    struct Case
    {
        const char* name;
        void (*call)();
        const char* expected;
    };
    const Case cases[] = {
        {"rotation rate", [] { SetMotionRotationRate(1, 2, 3); }, "rate 1 2 3;"},
        {"unbiased rate", [] { SetMotionRotationRateUnbiased(4, 5, 6); }, "unbiased 4 5 6;"},
        {"gravity", [] { SetMotionGravity(0, -1, 0); }, "gravity 0 -1 0;"},
        {"user acceleration", [] { SetMotionUserAcceleration(0.5f, 0, 0); }, "user 0.5 0 0;"},
        {"attitude", [] { SetMotionAttitude(0, 0, 0, 1); }, "attitude 0 0 0 1;"},
        {"acceleration sample", [] { PushAccelerationSample(0.5f, 0.25f, -1, 12.5); }, "sample 0.5 0.25 -1 at 12.5;"},
        {"gyro interval", [] { SetGyroUpdateIntervalEntry(0.1f); }, "interval 0.1;"},
        {"gyro off", [] { SetGyroEnabled(false); }, "stop gyro;"},
        {"gyro on", [] { SetGyroEnabled(true); }, "start sensors;"},
    };
    // The first round runs with empty tables, where every entry must return without a call. The
    // second expects the same entries to reach the recording slots.
    for (bool filled : {false, true})
    {
        Registered<MotionSensorSlots>() = filled ? kRecordingSensors : MotionSensorSlots{};
        Registered<InputStartupSlots>() = {};
        // Switching the gyro on goes through the start-up slots, while switching it off goes to
        // the sensor owner. The two tables are therefore filled together.
        if (filled)
            Registered<InputStartupSlots>().StartMotionSensors = [] { Note("start sensors;"); };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (filled ? " (owner)" : " (no owner)"));
            gLog.clear();
            c.call();
            EXPECT_EQ(gLog, filled ? c.expected : "");
        }
        EXPECT_EQ(GetGyroUpdateIntervalEntry(), filled ? 0.25f : 0.0f);
        EXPECT_EQ(IsGyroEnabledEntry(), filled);
        EXPECT_EQ(IsGyroAvailableEntry(), filled);
        // The index is 0 in both rounds, so it does not depend on an owner.
        EXPECT_EQ(GetMainGyroIndex(), 0);
    }
}

// The screen is 320x480 pixels over a main view of 160x240 points.
class TouchModeScreen : public ScreenManager
{
public:
    TouchModeScreen()
    {
        m_Width = 320;
        m_Height = 480;
    }
};

class TouchViewModeEntriesTest : public InputEntriesTest
{
protected:
    void SetUp() override
    {
        InputEntriesTest::SetUp();
        CreateScreenManager<TouchModeScreen>();
        // The main view slot is a lambda without captures, so it finds this fixture's view through
        // a static pointer. The pointer is set before the slot is filled.
        s_Main = &m_Main;
        Registered<TouchInputSlots>() = {};
        Registered<TouchInputSlots>().MainView = [] { return s_Main; };
        ResetInputState();
    }
    void TearDown() override
    {
        // The banner is a member of the fixture, so a mode left set would refer to a view that is
        // about to be destroyed.
        ClearTouchViewModeEntry(&m_Banner);
        ResetInputState();
        Registered<TouchInputSlots>() = {};
        DestroyScreenManager();
        InputEntriesTest::TearDown();
    }

    // One touch that begins on the banner at (10, 20) of its points; the
    // reported touches and the first one's raw position.
    std::string TouchOnBanner()
    {
        DeviceTouch touch(&m_Banner);
        touch.Update(kDeviceTouchBegan, 10, 20, 1.0);
        DeviceTouchEvent event{{&touch}};
        InputTouchesBegan(DeviceTouchSet{&touch}, event);
        // A delivered touch is counted only after the frame advances, so the count is read after
        // this step.
        AdvanceTouchFrame();
        std::string text = std::to_string(GetTouchCount());
        TouchRecord record;
        // The record is read only when a touch was found, so an ignored touch yields just "0".
        if (GetTouch(0, &record))
            text += " at " + std::to_string(int(record.rawPositionX)) + "," + std::to_string(int(record.rawPositionY));
        // The touch is ended and two frames are passed before returning, so that the next case
        // does not count it beside its own.
        touch.Update(kDeviceTouchEnded, 10, 20, 1.1);
        InputTouchesEnded(DeviceTouchSet{&touch}, DeviceTouchEvent{});
        AdvanceTouchFrame();
        AdvanceTouchFrame();
        return text;
    }

    static inline DeviceView* s_Main = nullptr;
    DeviceView m_Main{0, 0, 160, 240};
    DeviceView m_Banner{0, 200, 160, 40};
};

TEST_F(TouchViewModeEntriesTest, ModesDecideWhereTheViewsTouchesGo)
{
    struct Case
    {
        const char* name;
        int mode; // -1: cleared after mode 0
        const char* expected;
    };
    // The banner's top edge is at 200, so a touch at (10, 20) on it is at (10, 220) in the main
    // view. Raw positions stay in points and are not doubled for the 320x480 screen. Mode 7 stands
    // for any value without special handling and leaves the banner's own coordinates.
    const Case cases[] = {
        {"ignored", 0, "0"},
        {"located in the main view", 1, "1 at 10,220"},
        {"default handling", 7, "1 at 10,20"},
        {"ignored, then cleared", -1, "1 at 10,20"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetTouchViewModeEntry(&m_Banner, c.mode < 0 ? 0 : c.mode);
        if (c.mode < 0)
            ClearTouchViewModeEntry(&m_Banner);
        EXPECT_EQ(TouchOnBanner(), c.expected);
    }
}

// A touch whose view is gone is located in the main view; a mode given for
// no view must not make every such touch ignored.
TEST_F(TouchViewModeEntriesTest, AModeForNoViewChangesNothing)
{
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // Mode 0 is the critical one here: if it were stored for the null view, the touch below,
        // which has no view either, would be dropped and the count would be 0.
        SetTouchViewModeEntry(nullptr, mode);
        DeviceTouch touch(nullptr);
        touch.Update(kDeviceTouchBegan, 10, 20, 1.0);
        InputTouchesBegan(DeviceTouchSet{&touch}, DeviceTouchEvent{{&touch}});
        AdvanceTouchFrame();
        EXPECT_EQ(GetTouchCount(), 1);
        touch.Update(kDeviceTouchEnded, 10, 20, 1.1);
        InputTouchesEnded(DeviceTouchSet{&touch}, DeviceTouchEvent{});
        AdvanceTouchFrame();
        AdvanceTouchFrame();
        // Clearing with no view must be harmless too, and it keeps the two rounds apart.
        ClearTouchViewModeEntry(nullptr);
    }
}
} // namespace
