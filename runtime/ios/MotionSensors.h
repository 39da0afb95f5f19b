// The engine's side of the motion sensors: the acceleration events of the
// current input frame (appended on the sensor queue's thread), the last
// acceleration, and the device-motion values the shell stores once a frame.
// InstallMotionSensors fills the shell entries' MotionSensorSlots store slots
// and the touch layer's ClearAccelerationEvents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exactly the managed AccelerationEvent (and iPhoneAccelerationEvent).
struct AccelerationEvent
{
    float x, y, z;
    float deltaTime; // seconds since the previous sample
};
static_assert(sizeof(AccelerationEvent) == 16, "the managed record's layout");

struct MotionVector
{
    float x = 0, y = 0, z = 0;
};

struct MotionQuaternion
{
    float x = 0, y = 0, z = 0, w = 1;
};

void InstallMotionSensors();

// Any thread. The first sample of a new input frame empties the list first;
// the first sample ever has delta time 0.
void AppendAccelerationSample(float x, float y, float z, double timestamp);
// Empties the list (its storage stays) and zeroes the last acceleration; the
// previous timestamp stays.
void ClearAccelerationEvents();
int GetAccelerationEventCount();
// False, leaving the output alone, when the index is not below the count.
bool GetAccelerationEvent(int index, AccelerationEvent* event);
MotionVector GetAcceleration();

void StoreMotionRotationRate(float x, float y, float z);
void StoreMotionRotationRateUnbiased(float x, float y, float z);
void StoreMotionGravity(float x, float y, float z);
void StoreMotionUserAcceleration(float x, float y, float z);
void StoreMotionAttitude(float x, float y, float z, float w);
MotionVector GetMotionRotationRate();
MotionVector GetMotionRotationRateUnbiased();
MotionVector GetMotionGravity();
MotionVector GetMotionUserAcceleration();
MotionQuaternion GetMotionAttitude();

// The connected controllers' names through the shell (none without it).
void CollectJoystickNames(std::vector<std::string>& names);

// Program-start values again, the list's frame and timestamp included; for tests.
void ResetMotionSensorsForTests();
