// The motion manager, its sensor queue and the controllers' poll.
#include "Classes/MotionSensors.h"

#include "Classes/QortaView.h"
#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceGameControllers.h"
#include "platform/ios/DeviceMotion.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/EngineInputEntries.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
const char kGameControllerFramework[] = "GameController";

// The one state shared by the functions below. The accelerometer handler, which runs for the
// sensor queue, reads nothing of it but the atomic flag; the other fields are plain and belong to
// the main thread.
struct MotionShellState
{
    std::unique_ptr<DeviceOperationQueue> queue;
    // Null while the sensors are stopped; the gyroscope calls test it before use.
    std::unique_ptr<DeviceMotionManager> manager;
    // Outlives the manager: StopMotionSensors leaves it, and the next start applies it to the new
    // manager.
    float gyroInterval = 0.0f;
    // Read on the sensor queue's thread too.
    std::atomic<bool> compensate{true};
    bool gyroscopeSupport = false;
    bool controllerClass = false;
    // Kept apart from controllerClass so that a lookup that found nothing is not repeated either.
    bool frameworkLookedUp = false;
    // Pause presses waiting for the next poll, indexed by controller position from 0, so joystick
    // 1 uses entry 0.
    bool pause[4] = {false, false, false, false};
};

// Never destroyed: the application ends without tearing the sensors down.
MotionShellState& s_MotionShell = *new MotionShellState;

// Right-hand corrections of the attitude for orientations 1 to 4 (x, y, z, w).
const float kAttitudeCorrections[4][4] = {
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.70710677f, -0.70710677f},
    {0.0f, 0.0f, -0.70710677f, -0.70710677f},
};

// Only x and y are passed because the interface turns about the screen's normal, which leaves z as
// it is.
void CompensateVector(float& x, float& y)
{
    if (s_MotionShell.compensate)
        CompensateForOrientation(SensorContentOrientation(), x, y);
}

// A null sample is still pushed, as a zero vector at time 0.
void OnAccelerometerData(const DeviceAccelerometerData* data)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    double timestamp = 0.0;
    if (data != nullptr)
    {
        x = float(data->acceleration.x);
        y = float(data->acceleration.y);
        z = float(data->acceleration.z);
        timestamp = data->timestamp;
    }
    CompensateVector(x, y);
    PushAccelerationSample(x, y, z, timestamp);
}

typedef void (*StoreVector)(float x, float y, float z);

// Works on copies of x and y, so the caller's array keeps the uncompensated reading.
void StoreCompensated(StoreVector store, const float (&value)[3])
{
    float x = value[0], y = value[1];
    CompensateVector(x, y);
    store(x, y, value[2]);
}

// Sets two keys for one button: for joystick 2, button 14 these are "joystick 2 button 14" and
// "joystick button 14", so scripts can ask about one controller or about none in particular.
void SetJoystickButton(int joystick, int button, bool pressed)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKeyStateEntry(KeyCodeForNameEntry(name), pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    SetKeyStateEntry(KeyCodeForNameEntry(name), pressed);
}

// Finds the controller by identity, not by name, and answers its position from 0, or -1 when it is
// no longer in the list.
int ControllerPosition(const DeviceGameController* controller)
{
    const auto& controllers = DeviceGameControllers::Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
        if (controllers[i].get() == controller)
            return int(i);
    return -1;
}

void OnControllerPause(DeviceGameController* controller)
{
    const int position = ControllerPosition(controller);
    // There are four pause entries; a controller that has gone (-1) or sits fifth or later is
    // ignored.
    if (position >= 0 && position < 4)
        s_MotionShell.pause[position] = !s_MotionShell.pause[position];
}

// The joystick number counts from 1, as the key names and PollJoysticks do. Axes are written
// first, then buttons, and the pending pause press is consumed last.
void PollController(int joystick, DeviceGameController& controller)
{
    // Installed at the first poll that sees the controller; a handler already present is kept. A
    // pause press before that poll is not recorded.
    if (!controller.pausedHandler)
        controller.pausedHandler = OnControllerPause;
    const DeviceGamepadState& pad = controller.state;
    const bool extended = controller.extendedGamepad;
    // An extended pad drives axes 0 to 3 from its sticks; a basic one has only the directional pad
    // for axes 0 and 1. The y values change sign, so a stick pushed up (+1) is stored as -1.
    if (extended)
    {
        SetJoystickAxisEntry(joystick, 0, pad.leftX);
        SetJoystickAxisEntry(joystick, 1, -pad.leftY);
        SetJoystickAxisEntry(joystick, 2, pad.rightX);
        SetJoystickAxisEntry(joystick, 3, -pad.rightY);
    }
    else
    {
        SetJoystickAxisEntry(joystick, 0, pad.dpadX);
        SetJoystickAxisEntry(joystick, 1, -pad.dpadY);
    }
    // The directional pad is reported as buttons 4 to 7 for both kinds of pad, even when it also
    // drives the axes.
    SetJoystickButton(joystick, 4, pad.dpadUp);
    SetJoystickButton(joystick, 5, pad.dpadRight);
    SetJoystickButton(joystick, 6, pad.dpadDown);
    SetJoystickButton(joystick, 7, pad.dpadLeft);
    SetJoystickButton(joystick, 14, pad.buttonA);
    SetJoystickButton(joystick, 13, pad.buttonB);
    SetJoystickButton(joystick, 12, pad.buttonY);
    SetJoystickButton(joystick, 15, pad.buttonX);
    SetJoystickButton(joystick, 8, pad.leftShoulder);
    SetJoystickButton(joystick, 9, pad.rightShoulder);
    // A basic pad leaves buttons 10 and 11 untouched.
    if (extended)
    {
        SetJoystickButton(joystick, 10, pad.leftTrigger);
        SetJoystickButton(joystick, 11, pad.rightTrigger);
    }
    // A pause press shows as button 0 down for one poll.
    bool paused = false;
    // Guards the index into the four pause entries; from joystick 5 on, button 0 is stored as
    // released.
    if (joystick <= 4)
    {
        paused = s_MotionShell.pause[joystick - 1];
        s_MotionShell.pause[joystick - 1] = false;
    }
    SetJoystickButton(joystick, 0, paused);
}
} // namespace

void CompensateForOrientation(int orientation, float& x, float& y)
{
    // Both inputs are copied first because each output is computed from the other coordinate. For
    // (1, 0), orientation 2 gives (-1, 0), orientation 3 gives (0, 1) and orientation 4 gives (0,
    // -1).
    const float inX = x, inY = y;
    switch (orientation)
    {
    case 2: x = -inX; y = -inY; break;
    case 3: x = -inY; y = inX; break;
    case 4: x = inY; y = -inX; break;
    default: break;
    }
}

// Multiplies the quaternion on the right by the table's row for the orientation; the order
// matters, since quaternion products do not commute. The identity (0, 0, 0, 1) at orientation 2
// becomes (0, 0, 1, 0), a half turn about z.
void CorrectAttitudeForOrientation(int orientation, float& x, float& y, float& z, float& w)
{
    if (orientation < 2 || orientation > 4)
        return;
    const float* c = kAttitudeCorrections[orientation - 1];
    // The old components are saved because each of the four results reads all of them.
    const float qx = x, qy = y, qz = z, qw = w;
    w = qw * c[3] - qx * c[0] - qy * c[1] - qz * c[2];
    x = qw * c[0] + qx * c[3] + qy * c[2] - qz * c[1];
    y = qw * c[1] - qx * c[2] + qy * c[3] + qz * c[0];
    z = qw * c[2] + qx * c[1] - qy * c[0] + qz * c[3];
}

float CompensateHeadingForOrientation(int orientation, float heading)
{
    float k = 0.0f;
    switch (orientation)
    {
    case 2: k = -180.0f; break;
    case 3: k = -270.0f; break;
    case 4: k = -90.0f; break;
    default: break;
    }
    // fmod keeps the sign of its dividend, so 360 is added first to keep headings from 0 up to 360
    // in that range. Heading 10 at orientation 2 gives 10 + 360 - 180 = 190; without the addition
    // it would be -170.
    return std::fmod(heading + 360.0f + k, 360.0f);
}

int SensorContentOrientation()
{
    const QortaView* view = AppQortaView();
    // The 0 for a missing view matches no case in the compensation functions, so values pass
    // through unchanged.
    return view != nullptr ? view->ContentOrientation() : 0;
}

// May be called again while running: the queue and manager are reused, and the gyroscope and
// device motion are started again if supported. That is how they resume after StopGyroUpdates.
extern "C" void StartMotionSensors()
{
    if (!s_MotionShell.queue)
        s_MotionShell.queue = std::make_unique<DeviceOperationQueue>();
    const bool created = !s_MotionShell.manager;
    if (created)
        s_MotionShell.manager = std::make_unique<DeviceMotionManager>();
    DeviceMotionManager& manager = *s_MotionShell.manager;
    if (s_MotionShell.gyroscopeSupport)
    {
        if (manager.IsGyroAvailable())
        {
            manager.StartGyroUpdates();
            manager.SetGyroUpdateInterval(s_MotionShell.gyroInterval);
        }
        if (manager.IsDeviceMotionAvailable())
        {
            manager.StartDeviceMotionUpdates();
            manager.SetDeviceMotionUpdateInterval(s_MotionShell.gyroInterval);
        }
    }
    // Only for a new manager, so a repeated start does not subscribe the accelerometer handler a
    // second time.
    if (created && manager.IsAccelerometerAvailable())
    {
        const int frequency = GetAccelerometerFrequency();
        // A frequency below 1 leaves the accelerometer off and keeps zero out of the division
        // below. A frequency of 50 gives an interval of 0.02 s.
        if (frequency >= 1)
        {
            manager.StartAccelerometerUpdates(s_MotionShell.queue.get(), OnAccelerometerData);
            manager.SetAccelerometerUpdateInterval(1.0f / float(frequency));
        }
    }
}

// The manager stays, so the accelerometer keeps delivering.
extern "C" void StopGyroUpdates()
{
    if (!s_MotionShell.manager)
        return;
    s_MotionShell.manager->StopGyroUpdates();
    s_MotionShell.manager->StopDeviceMotionUpdates();
}

extern "C" void StopMotionSensors()
{
    if (s_MotionShell.manager)
    {
        s_MotionShell.manager->StopGyroUpdates();
        s_MotionShell.manager->StopDeviceMotionUpdates();
        s_MotionShell.manager->StopAccelerometerUpdates();
        // The manager goes before the queue because it was given a raw pointer to the queue for
        // its samples. With it gone, the next start counts as new and subscribes the accelerometer
        // again.
        s_MotionShell.manager.reset();
    }
    // Samples already queued run before the queue's thread ends.
    s_MotionShell.queue.reset();
}

// Reads the latest gyroscope and motion values and hands all five to the engine in every call.
// Whatever has no reading goes out as its default, zero vectors and the identity attitude, so no
// value of an earlier frame lingers.
extern "C" void SampleDeviceMotion()
{
    float rotationRate[3] = {0, 0, 0}, unbiased[3] = {0, 0, 0}, user[3] = {0, 0, 0}, gravity[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
    if (s_MotionShell.manager)
    {
        DeviceVector3 rate;
        if (s_MotionShell.manager->GyroData(rate))
        {
            rotationRate[0] = float(rate.x);
            rotationRate[1] = float(rate.y);
            rotationRate[2] = float(rate.z);
        }
        DeviceMotionData motion;
        if (s_MotionShell.manager->DeviceMotion(motion))
        {
            // A motion sample without an attitude yields the all-zero quaternion, which differs
            // from the identity sent when there is no motion sample at all.
            if (motion.hasAttitude)
            {
                attitude[0] = float(motion.attitude.x);
                attitude[1] = float(motion.attitude.y);
                attitude[2] = float(motion.attitude.z);
                attitude[3] = float(motion.attitude.w);
            }
            else
                attitude[3] = 0.0f;
            // Sources and targets are matched by index, so both lists must keep the same order.
            const DeviceVector3* sources[3] = {&motion.rotationRate, &motion.userAcceleration, &motion.gravity};
            float* targets[3] = {unbiased, user, gravity};
            for (int i = 0; i < 3; ++i)
            {
                targets[i][0] = float(sources[i]->x);
                targets[i][1] = float(sources[i]->y);
                targets[i][2] = float(sources[i]->z);
            }
        }
    }
    StoreCompensated(SetMotionRotationRate, rotationRate);
    StoreCompensated(SetMotionRotationRateUnbiased, unbiased);
    StoreCompensated(SetMotionUserAcceleration, user);
    StoreCompensated(SetMotionGravity, gravity);
    // The attitude is a rotation, not a vector, and so takes the quaternion correction in place of
    // the x and y swap.
    if (s_MotionShell.compensate)
        CorrectAttitudeForOrientation(SensorContentOrientation(), attitude[0], attitude[1], attitude[2], attitude[3]);
    SetMotionAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
}

// Limits the interval to between 1/60 s and 1 s: 0.001 becomes 0.016666668, 0.5 stays and 5
// becomes 1.
extern "C" void SetGyroUpdateInterval(float seconds)
{
    // NaN compares neither below nor at most 1, and so becomes 1.
    float interval = 1.0f;
    if (seconds < 0.016666668f)
        interval = 0.016666668f;
    else if (seconds <= 1.0f)
        interval = seconds;
    // Without a manager the request is dropped, not remembered: GetGyroUpdateInterval goes on
    // answering the earlier value.
    if (!s_MotionShell.manager)
        return;
    s_MotionShell.gyroInterval = interval;
    s_MotionShell.manager->SetGyroUpdateInterval(interval);
    s_MotionShell.manager->SetDeviceMotionUpdateInterval(interval);
}

extern "C" float GetGyroUpdateInterval() { return s_MotionShell.gyroInterval; }

extern "C" bool IsGyroEnabled()
{
    return s_MotionShell.manager && s_MotionShell.manager->IsGyroAvailable() && s_MotionShell.manager->IsGyroActive();
}

extern "C" bool IsGyroAvailable() { return s_MotionShell.manager && s_MotionShell.manager->IsGyroAvailable(); }
extern "C" bool GetCompensateSensors() { return s_MotionShell.compensate; }
extern "C" void SetCompensateSensors(bool compensate) { s_MotionShell.compensate = compensate; }

// Has to run before controllers are visible: until it finds the framework, the count is 0, names
// are "unknown" and polling does nothing.
extern "C" void LoadGameControllerFramework()
{
    if (s_MotionShell.frameworkLookedUp)
        return;
    // The bundle at /System/Library/Frameworks/GameController.framework, whose
    // controller class answers the controller list.
    s_MotionShell.controllerClass = DeviceFrameworks::IsPresent(kGameControllerFramework);
    s_MotionShell.frameworkLookedUp = true;
}

extern "C" int GetJoystickCount()
{
    return s_MotionShell.controllerClass ? int(DeviceGameControllers::Controllers().size()) : 0;
}

// The index counts from 0 but the text shows it from 1: index 0, a basic wired pad with vendor
// name "Pad", gives "[basic,wired] joystick 1 by Pad". Longer text is cut to the buffer and still
// terminated.
extern "C" void GetJoystickName(int index, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    const auto& controllers = DeviceGameControllers::Controllers();
    if (!s_MotionShell.controllerClass || index < 0 || size_t(index) >= controllers.size())
    {
        std::snprintf(buffer, size_t(size), "%s", "unknown");
        return;
    }
    const DeviceGameController& controller = *controllers[size_t(index)];
    const char* connection = "unknown";
    // The connection stays "unknown" for a controller without a vendor name or with "Forwarded" in
    // it.
    if (controller.hasVendorName && controller.vendorName.find("Forwarded") == std::string::npos)
        connection = controller.attachedToDevice ? "wired" : "wireless";
    std::snprintf(buffer, size_t(size), "[%s,%s] joystick %d by %s", controller.extendedGamepad ? "extended" : "basic",
                  connection, index + 1, controller.hasVendorName ? controller.vendorName.c_str() : "");
}

extern "C" void PollJoysticks()
{
    if (!s_MotionShell.controllerClass)
        return;
    // The count is read again after each controller: a poll may see one go.
    for (int joystick = 1; size_t(joystick - 1) < DeviceGameControllers::Controllers().size(); ++joystick)
    {
        // A shared pointer of its own keeps the controller alive through the poll even if the list
        // drops it meanwhile.
        const std::shared_ptr<DeviceGameController> controller = DeviceGameControllers::Controllers()[size_t(joystick - 1)];
        PollController(joystick, *controller);
    }
}

void SetGyroscopeSupport(bool supported) { s_MotionShell.gyroscopeSupport = supported; }

// Only fills function slots; no sensor is started and no framework looked up here.
void RegisterMotionSensors()
{
    MotionSensorSlots& motion = Registered<MotionSensorSlots>();
    motion.SetGyroUpdateInterval = SetGyroUpdateInterval;
    motion.GetGyroUpdateInterval = GetGyroUpdateInterval;
    motion.IsGyroEnabled = IsGyroEnabled;
    motion.IsGyroAvailable = IsGyroAvailable;
    motion.StopGyroUpdates = StopGyroUpdates;
    Registered<InputStartupSlots>().StartMotionSensors = StartMotionSensors;
    Registered<InputStartupSlots>().SampleDeviceMotion = SampleDeviceMotion;
    Registered<ShellServiceSlots>().StopMotionSensors = StopMotionSensors;
    Registered<TouchInputSlots>().PollJoysticks = PollJoysticks;
    ShellSensorSlots& sensors = Registered<ShellSensorSlots>();
    sensors.GetCompensateSensors = GetCompensateSensors;
    sensors.SetCompensateSensors = SetCompensateSensors;
    sensors.JoystickCount = GetJoystickCount;
    sensors.JoystickName = GetJoystickName;
}

void FinishQueuedSensorSamples()
{
    if (s_MotionShell.queue)
        s_MotionShell.queue->WaitUntilAllOperationsAreFinished();
}

void ResetMotionSensorsShellForTests()
{
    // Stopping comes first so that samples still queued run with the old compensation flag, before
    // the fields are reset.
    StopMotionSensors();
    s_MotionShell.gyroInterval = 0.0f;
    s_MotionShell.compensate = true;
    s_MotionShell.gyroscopeSupport = false;
    s_MotionShell.controllerClass = false;
    s_MotionShell.frameworkLookedUp = false;
    for (bool& pause : s_MotionShell.pause)
        pause = false;
}
