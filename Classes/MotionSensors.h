// The shell's motion sensors and game controllers (CoreMotion and the
// GameController framework of the device): the accelerometer delivers its
// samples on a sensor queue of its own, the gyroscope and device motion are
// sampled once a frame, the controllers polled once a frame into the input
// manager's joystick axes and keys. Vectors are turned to the engine view's
// interface orientation while sensor compensation is on (the default).
// Main thread only, except the accelerometer handler.
#pragma once

#include <cstddef>

// Rotates (x, y) for content orientation 2, 3 or 4 (portrait upside down,
// landscape with the home button right, left); other values leave it.
void CompensateForOrientation(int orientation, float& x, float& y);
// The attitude q becomes q times the orientation's correction for 2, 3 and 4.
void CorrectAttitudeForOrientation(int orientation, float& x, float& y, float& z, float& w);
// fmod(h + 360 + k, 360) with k -180, -270, -90 for 2, 3, 4; 0 otherwise.
float CompensateHeadingForOrientation(int orientation, float heading);
// The engine view's content orientation; 0 without a view.
int SensorContentOrientation();

extern "C"
{
    void StartMotionSensors();
    void StopGyroUpdates();
    void StopMotionSensors();
    void SampleDeviceMotion();
    void SetGyroUpdateInterval(float seconds);
    float GetGyroUpdateInterval();
    bool IsGyroEnabled();
    bool IsGyroAvailable();
    bool GetCompensateSensors();
    void SetCompensateSensors(bool compensate);

    void LoadGameControllerFramework();
    void PollJoysticks();
    int GetJoystickCount();
    void GetJoystickName(int index, char* buffer, int size);
}

// The gyroscope and device-motion updates start only with this on; the
// process entry turns it off.
void SetGyroscopeSupport(bool supported);
// Fills the engine's motion, input-step and shell-service slots and the
// sensor slots' compensation and joystick entries.
void RegisterMotionSensors();
// Returns once every sample the sensor queue holds has been handed to the
// engine; for tests.
void FinishQueuedSensorSamples();
// Stops everything and forgets the framework lookup, the flags and the
// interval; for tests.
void ResetMotionSensorsShellForTests();
