// The shell's entry points for input besides the touch handlers (those are
// TouchInput's InputTouchesBegan and its three siblings): view modes for
// touches, keys and joystick axes for the input manager, and the motion
// sensors. Plain C functions over plain values, called on the main thread
// except PushAccelerationSample, which the sensor queue calls.
#pragma once

class DeviceView;

extern "C"
{
    // Mode 0: the view's touches are ignored; 1: they are located in the main
    // view; any other mode: default handling.
    void SetTouchViewModeEntry(const DeviceView* view, int mode);
    void ClearTouchViewModeEntry(const DeviceView* view);

    // Joystick 1 and up is a controller; the input manager's slot 0 stands for
    // any joystick and is its own to fill.
    void SetJoystickAxisEntry(int joystick, int axis, float value);
    void SetKeyStateEntry(int keyCode, bool pressed);
    // 0 for a name no key has.
    int KeyCodeForNameEntry(const char* name);

    void SetMotionRotationRate(float x, float y, float z);
    void SetMotionRotationRateUnbiased(float x, float y, float z);
    void SetMotionGravity(float x, float y, float z);
    void SetMotionUserAcceleration(float x, float y, float z);
    void SetMotionAttitude(float x, float y, float z, float w);
    void PushAccelerationSample(float x, float y, float z, double timestamp);

    void SetGyroUpdateIntervalEntry(float seconds);
    float GetGyroUpdateIntervalEntry();
    bool IsGyroEnabledEntry();
    bool IsGyroAvailableEntry();
    // The device has one gyroscope.
    int GetMainGyroIndex();
    // True starts the motion sensors again (which retries the gyroscope);
    // false stops the gyroscope only.
    void SetGyroEnabled(bool enabled);
}
