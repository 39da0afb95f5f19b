// Internal calls through which the managed tests of the sensor bindings feed
// the engine's sensor records and stand in for the shell's sensor services.
#include "managed/host/TestInternalCalls.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/LocationRecords.h"
#include "runtime/ios/MotionSensors.h"
#include "runtime/ios/TouchInput.h"

#include <cstdio>

#include <mono/metadata/loader.h>

namespace
{
struct ShellStandIn
{
    bool compensate = true;
    int joysticks = 0;
    int locationStatus = 0;
    float accuracy = 0, distance = 0;
    int starts = 0;
    bool compass = false;
};

ShellStandIn s_SensorShell;

void ResetSensors()
{
    ResetMotionSensorsForTests();
    ResetLocationRecordsForTests();
    ResetInputState();
    s_SensorShell = ShellStandIn();
    Registered<ShellSensorSlots>() = {};
}

void UseSensorShell(int joysticks)
{
    s_SensorShell.joysticks = joysticks;
    ShellSensorSlots& slots = Registered<ShellSensorSlots>();
    slots.GetCompensateSensors = [] { return s_SensorShell.compensate; };
    slots.SetCompensateSensors = [](bool compensate) { s_SensorShell.compensate = compensate; };
    slots.JoystickCount = [] { return s_SensorShell.joysticks; };
    slots.JoystickName = [](int index, char* buffer, int size) {
        std::snprintf(buffer, size_t(size), "[basic,wired] joystick %d by Test", index + 1);
    };
    slots.IsLocationServiceEnabledByUser = [] { return true; };
    slots.GetLocationServiceStatus = [] { return s_SensorShell.locationStatus; };
    slots.SetLocationDesiredAccuracy = [](float metres) { s_SensorShell.accuracy = metres; };
    slots.SetLocationDistanceFilter = [](float metres) { s_SensorShell.distance = metres; };
    slots.StartLocationService = [] {
        ++s_SensorShell.starts;
        s_SensorShell.locationStatus = 1;
    };
    slots.StopLocationService = [] { s_SensorShell.locationStatus = 0; };
    slots.SetCompassEnabled = [](bool enabled) { s_SensorShell.compass = enabled; };
    slots.IsCompassEnabled = [] { return s_SensorShell.compass; };
}

void PushAcceleration(float x, float y, float z, double timestamp) { AppendAccelerationSample(x, y, z, timestamp); }
void NextInputFrame() { AdvanceTouchFrame(); }

void SetDeviceMotion(float rate, float gravity, float attitudeZ, float attitudeW)
{
    StoreMotionRotationRate(rate, 0, 0);
    StoreMotionRotationRateUnbiased(0, rate, 0);
    StoreMotionGravity(0, gravity, 0);
    StoreMotionUserAcceleration(0, 0, rate);
    StoreMotionAttitude(0, 0, attitudeZ, attitudeW);
}

void SetLocationStatus(int status) { s_SensorShell.locationStatus = status; }
void LastLocationRequest(float* accuracy, float* distance, int* starts)
{
    *accuracy = s_SensorShell.accuracy;
    *distance = s_SensorShell.distance;
    *starts = s_SensorShell.starts;
}

void StoreTestLocation(double timestamp, float latitude, float longitude)
{
    StoreLocation(timestamp, latitude, longitude, 30.0f, 5.0f, 8.0f);
}
void StoreTestHeading(float magnetic, float trueHeading, double timestamp)
{
    StoreHeading(magnetic, trueHeading, 1.0f, 2.0f, 3.0f, timestamp);
}

struct SensorTestCall
{
    const char* name;
    const void* function;
};

const SensorTestCall kSensorTestCalls[] = {
    {"QortaEngine.Tests.SensorTestCalls::ResetSensors", (const void*)ResetSensors},
    {"QortaEngine.Tests.SensorTestCalls::UseSensorShell", (const void*)UseSensorShell},
    {"QortaEngine.Tests.SensorTestCalls::PushAcceleration", (const void*)PushAcceleration},
    {"QortaEngine.Tests.SensorTestCalls::NextInputFrame", (const void*)NextInputFrame},
    {"QortaEngine.Tests.SensorTestCalls::SetDeviceMotion", (const void*)SetDeviceMotion},
    {"QortaEngine.Tests.SensorTestCalls::SetLocationStatus", (const void*)SetLocationStatus},
    {"QortaEngine.Tests.SensorTestCalls::LastLocationRequest", (const void*)LastLocationRequest},
    {"QortaEngine.Tests.SensorTestCalls::StoreTestLocation", (const void*)StoreTestLocation},
    {"QortaEngine.Tests.SensorTestCalls::StoreTestHeading", (const void*)StoreTestHeading},
};
} // namespace

void RegisterSensorBindingTestCalls()
{
    for (const SensorTestCall& call : kSensorTestCalls)
        mono_add_internal_call(call.name, call.function);
}
