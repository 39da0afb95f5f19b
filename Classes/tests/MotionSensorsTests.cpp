// The shell's motion sensors over the headless device: accelerometer samples
// from the sensor queue, device motion sampled per frame, orientation
// compensation, the gyroscope interval, and game controllers polled into the
// input manager.
#include "Classes/MotionSensors.h"
#include "Classes/QortaView.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceGameControllers.h"
#include "platform/ios/DeviceMotion.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/MotionSensors.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/input/KeyNames.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Feeds the headless motion manager and game controllers and reads the results through the
// runtime's own getters. Accelerometer samples are pushed through a queue, so tests wait for it,
// while device motion and controllers are read only when SampleDeviceMotion or PollJoysticks is
// called. The fixture supplies what those paths look up globally: player settings for the
// frequency, the input manager for keys and axes, and the view for the orientation. Sensors,
// devices and framework lookups keep global state, so TearDown resets them before it destroys the
// managers.
class MotionSensorsShellTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        // Both classes must be registered before CreateByClassID can create them by their class
        // IDs.
        SetUpRegistry({PlayerSettings::RegisterClass, InputManager::RegisterClass});
        m_Player = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_Input = static_cast<InputManager*>(
            Object::CreateByClassID(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
        // The shell finds the settings and the input manager through these global slots, so they
        // are filled before any sensor code runs.
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_Player);
        SetGlobalManagerSlot(kInputManagerSlot, m_Input);
        // Key lookups by name, such as "joystick 1 button 14", need this table.
        InitializeKeyNames();
        InstallMotionSensors();
        ResetMotionSensorsForTests();
        ResetInputState();
        SetAppQortaView(&m_View);
    }
    void TearDown() override
    {
        ResetMotionSensorsShellForTests();
        ResetMotionSensorsForTests();
        DeviceMotionManager::Reset();
        DeviceGameControllers::Reset();
        DeviceFrameworks::Reset();
        SetAppQortaView(nullptr);
        Registered<MotionSensorSlots>() = {};
        // The slots are cleared before the objects are destroyed, so no global lookup can reach a
        // dead manager. The registry goes last, as the objects' classes belong to it.
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        SetGlobalManagerSlot(kInputManagerSlot, nullptr);
        DestroyObjectNoChecks(m_Player);
        DestroyObjectNoChecks(m_Input);
        TearDownRegistry();
    }

    void Rotate(int orientation) { m_View.WillRotateTo(orientation); }

    // Reads the held state, so a key pressed and let go within the same poll reads as up.
    bool Key(const std::string& name) const { return m_Input->GetKey(KeyCodeForName(name)); }

    PlayerSettings* m_Player = nullptr;
    InputManager* m_Input = nullptr;
    QortaView m_View{0, 0, 320, 480, 1.0f};
};

TEST(MotionCompensation, VectorsTurnWithTheContentOrientation)
{
    struct Case { int orientation; float x, y; };
    // Orientation 2 negates both axes, 3 maps (x, y) to (-y, x) and 4 maps it to (y, -x). For
    // example, (0.5, 0.25) becomes (-0.25, 0.5) under 3. The values 0, 1 and 5 leave the vector
    // alone.
    const Case cases[] = {{0, 0.5f, 0.25f}, {1, 0.5f, 0.25f}, {2, -0.5f, -0.25f}, {3, -0.25f, 0.5f},
                          {4, 0.25f, -0.5f}, {5, 0.5f, 0.25f}};
    for (const Case& c : cases)
    {
        float x = 0.5f, y = 0.25f;
        CompensateForOrientation(c.orientation, x, y);
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
    }
}

TEST(MotionCompensation, HeadingsTurnByTheOrientationsQuarterTurns)
{
    // Orientation 3 adds 90 degrees, 2 adds 180 and 4 adds 270.
    EXPECT_EQ(CompensateHeadingForOrientation(3, 10.0f), 100.0f);
    EXPECT_EQ(CompensateHeadingForOrientation(2, 10.0f), 190.0f);
    EXPECT_EQ(CompensateHeadingForOrientation(4, 10.0f), 280.0f);
    EXPECT_EQ(CompensateHeadingForOrientation(1, 10.0f), 10.0f);
    // Just under a full circle and without a turn, the heading must come back unchanged, not
    // rounded or wrapped to 0.
    EXPECT_EQ(CompensateHeadingForOrientation(1, 359.5f), 359.5f);
}

TEST_F(MotionSensorsShellTest, AccelerometerSamplesArriveFromTheSensorQueueCompensated)
{
    Rotate(3);
    StartMotionSensors();
    DeviceAccelerometerData data;
    data.acceleration = {0.5, 0.25, -1.0};
    data.timestamp = 2.0;
    DeviceMotionManager::PostAccelerometerSample(&data);
    // Compensation is applied when the queued sample is handled. Without this wait, the switch on
    // the next line could already affect the first sample.
    FinishQueuedSensorSamples();
    SetCompensateSensors(false);
    data.timestamp = 2.5;
    DeviceMotionManager::PostAccelerometerSample(&data);
    FinishQueuedSensorSamples();

    ASSERT_EQ(GetAccelerationEventCount(), 2);
    AccelerationEvent compensated{}, plain{};
    ASSERT_TRUE(GetAccelerationEvent(0, &compensated));
    ASSERT_TRUE(GetAccelerationEvent(1, &plain));
    EXPECT_EQ(compensated.x, -0.25f);
    EXPECT_EQ(compensated.y, 0.5f);
    EXPECT_EQ(compensated.z, -1.0f);
    // The first sample has no earlier timestamp to measure from, so its delta is 0. The second
    // gets 2.5 - 2.0 = 0.5.
    EXPECT_EQ(compensated.deltaTime, 0.0f);
    EXPECT_EQ(plain.x, 0.5f) << "compensation off";
    EXPECT_EQ(plain.deltaTime, 0.5f);
}

TEST_F(MotionSensorsShellTest, TheAccelerometerRunsAtThePlayersFrequencyAndNotBelowOne)
{
    m_Player->m_AccelerometerFrequency = 0;
    StartMotionSensors();
    DeviceAccelerometerData data;
    DeviceMotionManager::PostAccelerometerSample(&data);
    FinishQueuedSensorSamples();
    EXPECT_EQ(GetAccelerationEventCount(), 0) << "frequency 0 starts no accelerometer";
    EXPECT_EQ(GetAcceleration().x, 0.0f);

    // The first start already created the manager, and a start with an existing manager leaves the
    // accelerometer alone. The reset is needed for the new frequency to take effect.
    ResetMotionSensorsShellForTests();
    m_Player->m_AccelerometerFrequency = 60;
    StartMotionSensors();
    StartMotionSensors(); // the manager exists: the accelerometer is not started twice
    // A null sample still makes one event. The exact count of 1 also shows that the second start
    // did not add a second delivery.
    DeviceMotionManager::PostAccelerometerSample(nullptr);
    FinishQueuedSensorSamples();
    EXPECT_EQ(GetAccelerationEventCount(), 1) << "a delivery without data is a zero sample";
    StopMotionSensors();
    EXPECT_EQ(DeviceMotionManager::LiveManagerCount(), 0);
}

TEST_F(MotionSensorsShellTest, DeviceMotionIsSampledOnlyWithGyroscopeSupport)
{
    DeviceMotionData motion;
    motion.attitude = {0.1, 0.2, 0.3, 0.9};
    motion.gravity = {0.0, -1.0, 0.0};
    // These readings stay available on the device throughout the test, so zeros further down mean
    // the shell did not read them, not that there was nothing to read.
    DeviceMotionManager::SetDeviceMotion(motion);
    DeviceMotionManager::SetGyroRotationRate({1.0, 2.0, 3.0});

    StartMotionSensors();
    SampleDeviceMotion();
    EXPECT_FALSE(IsGyroEnabled()) << "without gyroscope support nothing starts";
    EXPECT_EQ(GetMotionRotationRate().x, 0.0f);
    // Without a reading the attitude is the identity quaternion (0, 0, 0, 1), not all zeros.
    EXPECT_EQ(GetMotionAttitude().w, 1.0f);

    SetGyroscopeSupport(true);
    // Gyroscope updates are begun by a start that finds support switched on, even though the
    // manager already exists from the earlier start.
    StartMotionSensors();
    EXPECT_TRUE(IsGyroEnabled());
    SampleDeviceMotion();
    EXPECT_EQ(GetMotionRotationRate().z, 3.0f);
    EXPECT_EQ(GetMotionGravity().y, -1.0f);
    EXPECT_EQ(GetMotionAttitude().x, 0.1f);

    StopGyroUpdates();
    EXPECT_FALSE(IsGyroEnabled());
    // The next sample overwrites the stored rotation rate with zero, so the last reading does not
    // linger after a stop.
    SampleDeviceMotion();
    EXPECT_EQ(GetMotionRotationRate().z, 0.0f) << "stopped updates give no readings";
}

// The attitude is q times the orientation's correction: with no device
// motion the default attitude (0, 0, 0, 1) becomes the correction itself.
TEST_F(MotionSensorsShellTest, AttitudeCorrectionsFollowTheOrientation)
{
    // The sine and cosine of 45 degrees. A quaternion holds half the rotation angle, so a quarter
    // turn about z has this size in both z and w.
    const float h = 0.70710677f;
    struct Case { int orientation; bool motion; float x, y, z, w; };
    // With device motion q = (0, 0, 0.6, 0.8).
    const Case cases[] = {
        {1, false, 0, 0, 0, 1},
        {3, false, 0, 0, h, -h},
        {4, false, 0, 0, -h, -h},
        {2, false, 0, 0, 1, 0},
        {1, true, 0, 0, 0.6f, 0.8f},
        {2, true, 0, 0, 0.8f * 1 + 0.6f * 0, 0.8f * 0 - 0.6f * 1},
        {3, true, 0, 0, 0.8f * h + 0.6f * -h, 0.8f * -h - 0.6f * h},
    };
    SetGyroscopeSupport(true);
    StartMotionSensors();
    for (const Case& c : cases)
    {
        // Drops the motion left by the case before, so that a case without motion really starts
        // from the default attitude.
        DeviceMotionManager::Reset();
        if (c.motion)
        {
            DeviceMotionData motion;
            motion.attitude = {0.0, 0.0, 0.6, 0.8};
            DeviceMotionManager::SetDeviceMotion(motion);
        }
        Rotate(c.orientation);
        SampleDeviceMotion();
        const MotionQuaternion q = GetMotionAttitude();
        // The products are rounded in float, so these checks allow a few units in the last place,
        // not exact equality only.
        EXPECT_FLOAT_EQ(q.x, c.x) << c.orientation << " motion " << c.motion;
        EXPECT_FLOAT_EQ(q.y, c.y) << c.orientation << " motion " << c.motion;
        EXPECT_FLOAT_EQ(q.z, c.z) << c.orientation << " motion " << c.motion;
        EXPECT_FLOAT_EQ(q.w, c.w) << c.orientation << " motion " << c.motion;
    }
    // The last case left its device motion set. Orientation 3 would turn z into about 0.141, so
    // reading 0.6 shows that the correction was skipped.
    SetCompensateSensors(false);
    Rotate(3);
    SampleDeviceMotion();
    EXPECT_EQ(GetMotionAttitude().z, 0.6f) << "compensation off";
}

TEST_F(MotionSensorsShellTest, TheGyroscopeIntervalIsClampedAndNeedsTheManager)
{
    // Runs before StartMotionSensors on purpose: the interval lives with the manager, so a value
    // set too early is lost and not applied later.
    SetGyroUpdateInterval(0.5f);
    EXPECT_EQ(GetGyroUpdateInterval(), 0.0f) << "no manager: nothing stored";
    StartMotionSensors();
    struct Case { float in, out; };
    // The range is 1/60 of a second to 1 second: 0 and -3 rise to 0.016666668 and 5 falls to 1.
    // NaN compares false with everything, so its result depends on how the clamp's comparisons are
    // written; it must come out as 1.
    const Case cases[] = {{0.0f, 0.016666668f}, {-3.0f, 0.016666668f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {5.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const Case& c : cases)
    {
        SetGyroUpdateInterval(c.in);
        EXPECT_EQ(GetGyroUpdateInterval(), c.out) << c.in;
    }
}

TEST_F(MotionSensorsShellTest, ControllersNeedTheFrameworkWhichIsLookedUpOnce)
{
    // The controller is connected before the framework is present, so the count of 0 comes from
    // the missing framework and not from a lack of devices.
    DeviceGameControllers::Connect("Acme", true, true);
    LoadGameControllerFramework();
    EXPECT_EQ(GetJoystickCount(), 0);
    char name[64];
    // An index past the last joystick still fills the buffer, with "unknown".
    GetJoystickName(0, name, sizeof name);
    EXPECT_STREQ(name, "unknown");
    DeviceFrameworks::SetPresent("GameController", true);
    LoadGameControllerFramework();
    EXPECT_EQ(GetJoystickCount(), 0) << "the lookup is made once";
}

TEST_F(MotionSensorsShellTest, JoystickNamesTellProfileConnectionAndVendor)
{
    DeviceFrameworks::SetPresent("GameController", true);
    LoadGameControllerFramework();
    DeviceGameControllers::Connect("Acme", true, true);
    DeviceGameControllers::Connect("Pads Inc", false, false);
    DeviceGameControllers::Connect("Forwarded Pad", true, true);
    // The vendor name is marked absent after connecting. The name then ends right after "by " and
    // the connection reads unknown, although the controller was connected as wired.
    DeviceGameControllers::Connect("", false, true)->hasVendorName = false;
    // The third entry was also connected as wired, yet its "Forwarded" vendor name makes the
    // connection unknown. The fifth covers the index one past the four controllers.
    const char* expected[] = {"[extended,wired] joystick 1 by Acme", "[basic,wireless] joystick 2 by Pads Inc",
                              "[extended,unknown] joystick 3 by Forwarded Pad", "[basic,unknown] joystick 4 by ",
                              "unknown"};
    ASSERT_EQ(GetJoystickCount(), 4);
    for (int i = 0; i < 5; ++i)
    {
        char name[128];
        GetJoystickName(i, name, sizeof name);
        EXPECT_STREQ(name, expected[i]) << i;
    }
    // Eight bytes leave room for seven characters and the terminating zero.
    char small[8];
    GetJoystickName(0, small, sizeof small);
    EXPECT_STREQ(small, "[extend") << "cut to the buffer";
}

TEST_F(MotionSensorsShellTest, PollingWritesTheProfilesAxesAndButtons)
{
    DeviceFrameworks::SetPresent("GameController", true);
    LoadGameControllerFramework();
    auto extended = DeviceGameControllers::Connect("Acme", true, true);
    auto basic = DeviceGameControllers::Connect("Pads", false, true);
    // Each axis gets its own value or sign, so a swapped axis or a missing inversion shows up in
    // the checks below.
    extended->state.leftX = 0.5f;
    extended->state.leftY = 0.25f;
    extended->state.rightX = -1.0f;
    extended->state.rightY = 1.0f;
    extended->state.buttonA = true;
    extended->state.leftTrigger = true;
    basic->state.dpadX = 1.0f;
    basic->state.dpadY = -0.5f;
    basic->state.buttonX = true;
    basic->state.leftTrigger = true; // the basic profile has no triggers
    PollJoysticks();

    // Joysticks count from 1 in the input manager. The vertical axes are inverted: leftY 0.25
    // arrives as -0.25 on axis 1 and rightY 1 as -1 on axis 3. The basic profile puts its
    // direction pad on axes 0 and 1, with the same inversion.
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 0), 0.5f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 1), -0.25f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 2), -1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 3), -1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 0), 1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 1), 0.5f);
    struct Case { const char* key; bool down; };
    // Button A is 14, X is 15 and the left trigger is 10. Each press is written to the
    // controller's own key and to the shared "joystick button" key, which all controllers write in
    // polling order, so the last writer decides it.
    const Case cases[] = {
        {"joystick 1 button 14", true}, {"joystick 1 button 10", true}, {"joystick 1 button 15", false},
        {"joystick 2 button 15", true}, {"joystick 2 button 10", false}, {"joystick 2 button 14", false},
        {"joystick button 15", true},
        // Controller 2 writes no trigger buttons: controller 1's stays.
        {"joystick button 10", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Key(c.key), c.down) << c.key;
    // The shared key: controller 1 pressed it, controller 2, polled last, let it go.
    EXPECT_TRUE(m_Input->GetKeyUp(KeyCodeForName("joystick button 14")));
}

TEST_F(MotionSensorsShellTest, APausePressIsButtonZeroForOnePoll)
{
    DeviceFrameworks::SetPresent("GameController", true);
    LoadGameControllerFramework();
    auto controller = DeviceGameControllers::Connect("Acme", true, true);
    PollJoysticks(); // installs the pause handler
    controller->PressPause();
    // A new input frame separates this poll from the one before, as in the running game.
    m_Input->NewInputFrame();
    PollJoysticks();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    m_Input->NewInputFrame();
    // The poll before used up the press, so this one reports the button as let go without any
    // release event from the controller.
    PollJoysticks();
    EXPECT_FALSE(Key("joystick 1 button 0"));
    // Each press flips one pending flag instead of adding to a count: the first sets it, the
    // second clears it, and the poll finds nothing.
    controller->PressPause();
    controller->PressPause();
    m_Input->NewInputFrame();
    PollJoysticks();
    EXPECT_FALSE(Key("joystick 1 button 0")) << "two presses between polls cancel out";
}
} // namespace
