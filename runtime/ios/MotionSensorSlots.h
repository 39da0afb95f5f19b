// What the shell's motion-sensor entries hand to the owner of the motion
// values and the acceleration events, and what they ask of the shell's
// gyroscope. Filled by that owner; while empty the values go nowhere, the
// interval reads 0 and the gyroscope reads as absent.
#pragma once

#include "runtime/core/utility/Registration.h"

struct MotionSensorSlots
{
    // Device motion, sampled once a frame on the main thread.
    void (*SetRotationRate)(float x, float y, float z);
    void (*SetRotationRateUnbiased)(float x, float y, float z);
    void (*SetGravity)(float x, float y, float z);
    void (*SetUserAcceleration)(float x, float y, float z);
    void (*SetAttitude)(float x, float y, float z, float w);
    // Called on the sensor queue's thread; the timestamp is in seconds.
    void (*PushAccelerationSample)(float x, float y, float z, double timestamp);
    void (*SetGyroUpdateInterval)(float seconds);
    float (*GetGyroUpdateInterval)();
    bool (*IsGyroEnabled)();
    bool (*IsGyroAvailable)();
    // Stops gyroscope and device-motion updates; the accelerometer runs on.
    void (*StopGyroUpdates)();
};

