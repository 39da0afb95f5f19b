// The input entry points: forwarders to the touch layer, the input manager and
// the key-name table, and to the motion-sensor owner's slots.
#include "runtime/ios/EngineInputEntries.h"
#include "runtime/core/utility/Registration.h"

#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/input/KeyNames.h"

namespace
{
// Passes the shell's input to its owners: touch view modes to the touch layer, keys and joystick
// axes to the input manager, and motion values to the registered sensor slots. Nothing is stored
// here, and the slot records are looked up again on each call, so a later registration takes
// effect at once. Queries go through a helper that returns the given fallback when the slot is
// empty, and the fallback's type also sets the type of the answer.
template<class Result, class Slot>
Result AnswerOr(Slot slot, Result fallback)
{
    return slot != nullptr ? slot() : fallback;
}
} // namespace

extern "C" void SetTouchViewModeEntry(const DeviceView* view, int mode)
{
    SetTouchViewMode(view, mode);
}

extern "C" void ClearTouchViewModeEntry(const DeviceView* view)
{
    ClearTouchViewMode(view);
}

extern "C" void SetJoystickAxisEntry(int joystick, int axis, float value)
{
    // Without an input manager the value is dropped, not queued, so an axis moved before the
    // manager exists has to be sent again.
    if (InputManager* input = InputManagerInstance())
        input->SetJoystickPosition(joystick, axis, value);
}

extern "C" void SetKeyStateEntry(int keyCode, bool pressed)
{
    // As with the axes, a press or release that arrives without a manager is lost.
    if (InputManager* input = InputManagerInstance())
        input->SetKeyState(keyCode, pressed);
}

extern "C" int KeyCodeForNameEntry(const char* name)
{
    // A null name gets the same 0 as an unknown one and never reaches the lookup.
    return name != nullptr ? KeyCodeForName(name) : 0;
}

extern "C" void SetMotionRotationRate(float x, float y, float z)
{
    CallSlot(Registered<MotionSensorSlots>().SetRotationRate, x, y, z);
}

extern "C" void SetMotionRotationRateUnbiased(float x, float y, float z)
{
    CallSlot(Registered<MotionSensorSlots>().SetRotationRateUnbiased, x, y, z);
}

extern "C" void SetMotionGravity(float x, float y, float z)
{
    CallSlot(Registered<MotionSensorSlots>().SetGravity, x, y, z);
}

extern "C" void SetMotionUserAcceleration(float x, float y, float z)
{
    CallSlot(Registered<MotionSensorSlots>().SetUserAcceleration, x, y, z);
}

extern "C" void SetMotionAttitude(float x, float y, float z, float w)
{
    CallSlot(Registered<MotionSensorSlots>().SetAttitude, x, y, z, w);
}

extern "C" void PushAccelerationSample(float x, float y, float z, double timestamp)
{
    // This runs on the sensor queue and takes no lock here, so the function in the slot must
    // itself cope with running beside the main thread.
    CallSlot(Registered<MotionSensorSlots>().PushAccelerationSample, x, y, z, timestamp);
}

extern "C" void SetGyroUpdateIntervalEntry(float seconds)
{
    CallSlot(Registered<MotionSensorSlots>().SetGyroUpdateInterval, seconds);
}

extern "C" float GetGyroUpdateIntervalEntry()
{
    // An empty slot reads as an interval of 0 seconds.
    return AnswerOr(Registered<MotionSensorSlots>().GetGyroUpdateInterval, 0.0f);
}

extern "C" bool IsGyroEnabledEntry()
{
    return AnswerOr(Registered<MotionSensorSlots>().IsGyroEnabled, false);
}

extern "C" bool IsGyroAvailableEntry()
{
    // With no sensor owner registered, the shell is told there is no gyroscope.
    return AnswerOr(Registered<MotionSensorSlots>().IsGyroAvailable, false);
}

extern "C" int GetMainGyroIndex()
{
    return 0;
}

// The two directions use different records: enabling goes through the start-up slots that the
// graphics start also calls, disabling through the sensor owner's own.
extern "C" void SetGyroEnabled(bool enabled)
{
    // Starting is the graphics start's own step: with the motion manager
    // already made it only retries the gyroscope.
    if (enabled)
        CallSlot(Registered<InputStartupSlots>().StartMotionSensors);
    else
        CallSlot(Registered<MotionSensorSlots>().StopGyroUpdates);
}
