// Internal calls of the managed Input, Gyroscope, LocationService and Compass
// classes: keys, buttons and axes from the input manager, touches and
// orientation from the touch layer, acceleration and device motion from the
// motion-sensor records, and the shell's compensation, controllers, location
// service and compass.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/SensorBindingCalls.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/EngineInputEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Answers script queries by polling: a call reads the current state from its source and returns it
// by value, with nothing cached here. Functions backed by the input manager look the instance up
// on each call; when there is none, getters give a neutral result such as false, zero or an empty
// string, and setters do nothing. Key and mouse queries share templates whose argument picks the
// held, pressed or released read, so one body serves three table rows. Sensor, location and
// compass calls bypass the manager and go to device functions or to slots registered by the shell.
// Script mistakes in key codes, key names and touch indices become managed exceptions.
struct Vector3Value { float x, y, z; };

// Mouse buttons share the key code space: button 0 is code 323, button 1 is 324, and so on.
// ReadMouseButton uses this constant both for its bound and for its addition, so the two stay in
// step.
const int kFirstMouseKeyCode = 323;

// Code 0 is "no key" and reads false; the rest outside 1..569 are a script's error.
template<bool (InputManager::*Read)(int) const>
MonoBoolean ReadKey(int code)
{
    // This has to come before the validity test: 0 lies outside the valid range and would
    // otherwise raise an exception instead of reading false.
    if (code == 0)
        return 0;
    // Code 569 passes and 570 raises. The test runs before the manager is looked up, so a bad code
    // is reported even when there is no manager.
    if (!IsValidKeyCode(code))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Invalid KeyCode enum."), 0);
    const InputManager* input = InputManagerInstance();
    // && binds tighter than the conditional operator, so the choice of 1 or 0 covers the whole
    // test, and the manager is not touched when the pointer is null. Read is a template argument,
    // fixed at compile time for each table row.
    return input != nullptr && (input->*Read)(code) ? 1 : 0;
}

// Resolves the name to a key code, then reads it as ReadKey does. Code 0 has a different meaning
// here: it is the lookup's answer for a name it does not know, so it raises an exception instead
// of reading false.
template<bool (InputManager::*Read)(int) const>
MonoBoolean ReadKeyByName(MonoString* name)
{
    // The text stays in a local because it is used twice: the view passed to the lookup borrows
    // its buffer, and the error message prints it.
    EngineString text = ScriptStringToUTF8String(name);
    int code = KeyCodeForName(std::string_view(text.c_str(), text.size()));
    if (code == 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Input Key named: %s is unknown", text.c_str()), 0);
    const InputManager* input = InputManagerInstance();
    return input != nullptr && (input->*Read)(code) ? 1 : 0;
}

// A button past the key sets reads false rather than outside them; the
// button is bounded before the add, which would overflow near int.MaxValue.
template<bool (InputManager::*Read)(int) const>
MonoBoolean ReadMouseButton(int button)
{
    // A button outside the range is not treated as a script error, unlike a bad code in ReadKey.
    // The lower bound matters as well: -1 would become code 322, just below the mouse buttons, and
    // report some other key.
    if (button < 0 || button >= kKeyCodeCount - kFirstMouseKeyCode)
        return 0;
    const InputManager* input = InputManagerInstance();
    // For example, button 2 reads code 323 + 2 = 325.
    return input != nullptr && (input->*Read)(kFirstMouseKeyCode + button) ? 1 : 0;
}

// Shared body for axes and buttons looked up by name. Result is float for an axis and bool for a
// button. An unknown name is left to the manager's method, as no test is made here.
template<class Result, Result (InputManager::*Read)(std::string_view) const>
Result ReadByName(MonoString* name)
{
    const InputManager* input = InputManagerInstance();
    // Result() is 0.0f for an axis and false for a button. Returning before the conversion also
    // spares building a string nobody would read.
    if (input == nullptr)
        return Result();
    // Keep this a named local: the view below borrows its buffer for the length of the read.
    EngineString text = ScriptStringToUTF8String(name);
    return (input->*Read)(std::string_view(text.c_str(), text.size()));
}

float Input_CUSTOM_GetAxis(MonoString* name) { return ReadByName<float, &InputManager::GetAxis>(name); }
float Input_CUSTOM_GetAxisRaw(MonoString* name) { return ReadByName<float, &InputManager::GetAxisRaw>(name); }
// The template returns bool, which converts to a MonoBoolean of exactly 1 or 0, so no explicit
// choice is needed here as it is in the key reads.
MonoBoolean Input_CUSTOM_GetButton(MonoString* name) { return ReadByName<bool, &InputManager::GetButton>(name); }
MonoBoolean Input_CUSTOM_GetButtonDown(MonoString* name) { return ReadByName<bool, &InputManager::GetButtonDown>(name); }
MonoBoolean Input_CUSTOM_GetButtonUp(MonoString* name) { return ReadByName<bool, &InputManager::GetButtonUp>(name); }

void Input_CUSTOM_ResetInputAxes() {}

// Scripts receive three floats although the manager tracks two; z is fixed at 0. Without a manager
// all three are 0, which looks the same as a pointer resting at the origin.
Vector3Value Input_Get_Custom_PropMousePosition()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr ? Vector3Value{input->GetMousePosition().x, input->GetMousePosition().y, 0.0f} : Vector3Value{};
}

// Built like the mouse position: two scroll axes from the manager and a z of 0. A zero result
// therefore means either no scrolling or no manager.
Vector3Value Input_Get_Custom_PropMouseScrollDelta()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr ? Vector3Value{input->GetScrollDelta().x, input->GetScrollDelta().y, 0.0f} : Vector3Value{};
}

MonoBoolean Input_Get_Custom_PropSimulateMouseWithTouches()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->m_SimulateMouseWithTouches ? 1 : 0;
}

// Any non-zero value is stored as true. Without a manager the write is lost, and a later read
// gives false until a manager exists and holds true.
void Input_Set_Custom_PropSimulateMouseWithTouches(MonoBoolean value)
{
    if (InputManager* input = InputManagerInstance())
        input->m_SimulateMouseWithTouches = value != 0;
}

MonoBoolean Input_Get_Custom_PropAnyKey()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->GetAnyKey() ? 1 : 0;
}

MonoBoolean Input_Get_Custom_PropAnyKeyDown()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->GetAnyKeyDown() ? 1 : 0;
}

// Without a manager the script gets an empty string rather than null, so it can take the length or
// loop over the characters without a test.
MonoString* Input_Get_Custom_PropInputString()
{
    InputManager* input = InputManagerInstance();
    // The byte length is passed along with the pointer, so the conversion does not have to search
    // for a terminator. It counts UTF-8 bytes, not characters: a single accented letter can count
    // as 2.
    return input != nullptr ? ScriptStringNewUTF8Len(input->GetInputString().c_str(), (int)input->GetInputString().size())
                            : ScriptStringNewUTF8("");
}

// Follows the same rules as the input string: an explicit byte length, and an empty string rather
// than null when there is no manager.
MonoString* Input_Get_Custom_PropCompositionString()
{
    InputManager* input = InputManagerInstance();
    return input != nullptr
               ? ScriptStringNewUTF8Len(input->GetCompositionString().c_str(), (int)input->GetCompositionString().size())
               : ScriptStringNewUTF8("");
}

MonoBoolean Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->EatKeyPressOnTextFieldFocus() ? 1 : 0;
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(MonoBoolean value)
{
    if (InputManager* input = InputManagerInstance())
        input->SetEatKeyPressOnTextFieldFocus(value != 0);
}

// The mode crosses as a plain integer in both directions. 0 is also the answer when there is no
// manager, so it does not prove that a script chose mode 0.
int Input_Get_Custom_PropImeCompositionMode()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr ? input->m_IMECompositionMode : 0;
}

void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    if (InputManager* input = InputManagerInstance())
        input->m_IMECompositionMode = mode;
}

MonoBoolean Input_Get_Custom_PropImeIsSelected()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->m_IMESelected ? 1 : 0;
}

// The vector comes back through a pointer to the script's variable instead of as a return value.
// Both branches assign it, so a missing manager does not leave the variable as it was. The pointer
// has to be valid, since it is written without a test.
void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    const InputManager* input = InputManagerInstance();
    *value = input != nullptr ? input->m_CompositionCursorPos : Vector2f();
}

// The vector is copied into the manager, so the script's variable need not outlive the call. The
// pointer is followed only when a manager exists.
void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    if (InputManager* input = InputManagerInstance())
        input->m_CompositionCursorPos = *value;
}

// The 40-byte record scripts read in place; a call returning it by value
// allocates nothing.
struct TouchValue
{
    // Kept as raw bytes because this code only carries the record from the touch layer to the
    // script and reads no field of it. The size has to equal that of the managed struct, or the
    // by-value return would no longer line up.
    unsigned char bytes[kTouchScriptBytes];
};

// The game calls this for every touch every frame: the table is asked once,
// and the count only when the fetch failed, to tell the two errors apart.
TouchValue Input_CUSTOM_GetTouch(int index)
{
    // Left unfilled on purpose of speed: on success GetTouch is relied on to write the whole
    // record, and zeroing happens only on the failure path below.
    TouchValue touch;
    if (GetTouch(index, touch.bytes))
        return touch;
    // The function still has to return a record alongside the exception. Zeroing it here means
    // neither unset memory nor a partly written touch goes out.
    touch = {};
    // With two touches, index 2 or -1 is reported as out of bounds, while a failed fetch for index
    // 1 falls through to the internal error, because that index should have had a touch.
    if (index < 0 || index >= GetTouchCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Index out of bounds."), touch);
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Internal error."), touch);
}

int Input_Get_Custom_PropTouchCount() { return GetTouchCount(); }
MonoBoolean Input_Get_Custom_PropMultiTouchEnabled() { return GetMultiTouchEnabled() ? 1 : 0; }
void Input_Set_Custom_PropMultiTouchEnabled(MonoBoolean value) { SetMultiTouchEnabled(value != 0); }
int Input_Get_Custom_PropDeviceOrientation() { return DeviceOrientationQuery(); }

// The answer comes from a function the shell registers. The slot is tested before it is called, so
// an unregistered one reads false instead of calling through null.
MonoBoolean Input_Get_Custom_PropCompensateSensors()
{
    const ShellSensorSlots& shell = Registered<ShellSensorSlots>();
    return shell.GetCompensateSensors != nullptr && shell.GetCompensateSensors() ? 1 : 0;
}
void Input_Set_Custom_PropCompensateSensors(MonoBoolean value)
{
    // The setter has no result to make up, so it goes through CallSlot instead of spelling out the
    // test and fallback the getter needs.
    CallSlot(Registered<ShellSensorSlots>().SetCompensateSensors, value != 0);
}
MonoBoolean Input_Get_Custom_PropIsGyroAvailable() { return IsGyroAvailableEntry() ? 1 : 0; }
// The Gyroscope calls below take an index as their first argument but ignore it, so whichever
// value this gives, they read the same device.
int Input_CUSTOM_mainGyroIndex_Internal() { return GetMainGyroIndex(); }

MonoArray* Input_CUSTOM_GetJoystickNames()
{
    // Two lists are needed because the collector fills std::string while the conversion to a
    // managed array takes EngineString; each name is copied across once, in the same order.
    std::vector<std::string> names;
    CollectJoystickNames(names);
    std::vector<EngineString> texts;
    // The final size is known, so reserving it avoids moving strings already built while the list
    // grows. With no controllers both lists stay empty.
    texts.reserve(names.size());
    for (const std::string& name : names)
        texts.emplace_back(name.data(), name.size());
    return StringVectorToScriptArray(texts);
}

MotionVector Input_Get_Custom_PropAcceleration() { return GetAcceleration(); }
int Input_Get_Custom_PropAccelerationEventCount() { return GetAccelerationEventCount(); }
// The index is passed on as it came; unlike Input_CUSTOM_GetTouch, no bounds test or exception is
// added at this level.
AccelerationEvent Input_CUSTOM_GetAccelerationEvent(int index) { return ScriptAccelerationEvent(index); }

// The gyroscope's index comes first; there is one gyroscope.
MotionVector Gyroscope_CUSTOM_rotationRate_Internal(int) { return GetMotionRotationRate(); }
MotionVector Gyroscope_CUSTOM_rotationRateUnbiased_Internal(int) { return GetMotionRotationRateUnbiased(); }
MotionVector Gyroscope_CUSTOM_gravity_Internal(int) { return GetMotionGravity(); }
MotionVector Gyroscope_CUSTOM_userAcceleration_Internal(int) { return GetMotionUserAcceleration(); }
// Attitude is a rotation, so it travels as a quaternion, while the other motion readings here are
// three-part vectors. The return type is part of the contract with the managed declaration.
MotionQuaternion Gyroscope_CUSTOM_attitude_Internal(int) { return GetMotionAttitude(); }
MonoBoolean Gyroscope_CUSTOM_getEnabled_Internal(int) { return IsGyroEnabledEntry() ? 1 : 0; }
// The unnamed index cannot be dropped even though it is unused: the caller still passes it first,
// and without the parameter the index would be taken for the enabled flag.
void Gyroscope_CUSTOM_setEnabled_Internal(int, MonoBoolean enabled) { SetGyroEnabled(enabled != 0); }
float Gyroscope_CUSTOM_getUpdateInterval_Internal(int) { return GetGyroUpdateIntervalEntry(); }
void Gyroscope_CUSTOM_setUpdateInterval_Internal(int, float seconds) { SetGyroUpdateIntervalEntry(seconds); }

// The unnamed object is the managed instance that an instance method passes first. It is unused in
// the location and compass functions, so all script objects of these classes see the same device
// state.
MonoBoolean LocationService_Get_Custom_PropIsEnabledByUser(MonoObject*) { return ScriptLocationServiceEnabledByUser() ? 1 : 0; }
int LocationService_Get_Custom_PropStatus(MonoObject*) { return ScriptLocationServiceStatus(); }
LocationRecord LocationService_Get_Custom_PropLastData(MonoObject*) { return ScriptLastLocation(); }
// Accuracy comes first and distance second. Both are floats, so swapping them would compile
// without complaint.
void LocationService_CUSTOM_Start(MonoObject*, float desiredAccuracy, float updateDistance)
{
    ScriptStartLocationService(desiredAccuracy, updateDistance);
}
void LocationService_CUSTOM_Stop(MonoObject*) { ScriptStopLocationService(); }

// Each compass property fetches the heading record afresh and picks one field. Two properties read
// one after the other can therefore come from different updates if a new heading arrives in
// between.
float Compass_Get_Custom_PropMagneticHeading(MonoObject*) { return GetHeadingRecord().magneticHeading; }
float Compass_Get_Custom_PropTrueHeading(MonoObject*) { return GetHeadingRecord().trueHeading; }
float Compass_Get_Custom_PropHeadingAccuracy(MonoObject*) { return GetHeadingRecord().headingAccuracy; }
MotionVector Compass_Get_Custom_PropRawVector(MonoObject*)
{
    // One copy supplies all three axes, so x, y and z belong to the same reading; three separate
    // fetches could mix two.
    const HeadingRecord heading = GetHeadingRecord();
    return MotionVector{heading.rawX, heading.rawY, heading.rawZ};
}
// Stays a double all the way to the script. A float keeps only about seven significant digits, too
// few to tell close readings apart once the time value grows large.
double Compass_Get_Custom_PropTimestamp(MonoObject*) { return GetHeadingRecord().timestamp; }
// Same pattern as the sensor compensation getter: a slot the shell has not registered reads as a
// disabled compass.
MonoBoolean Compass_Get_Custom_PropEnabled(MonoObject*)
{
    const ShellSensorSlots& shell = Registered<ShellSensorSlots>();
    return shell.IsCompassEnabled != nullptr && shell.IsCompassEnabled() ? 1 : 0;
}
void Compass_Set_Custom_PropEnabled(MonoObject*, MonoBoolean enabled)
{
    CallSlot(Registered<ShellSensorSlots>().SetCompassEnabled, enabled != 0);
}

// Naming a template with its member function here is what creates that version of it. The held,
// pressed and released rows differ only in that argument, so a wrong one still compiles and simply
// answers a different question. The Int and String rows are separate managed names because one
// takes a code and the other a name.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyInt", &ReadKey<&InputManager::GetKey>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyString", &ReadKeyByName<&InputManager::GetKey>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyDownInt", &ReadKey<&InputManager::GetKeyDown>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyDownString", &ReadKeyByName<&InputManager::GetKeyDown>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyUpInt", &ReadKey<&InputManager::GetKeyUp>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyUpString", &ReadKeyByName<&InputManager::GetKeyUp>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetAxis", &Input_CUSTOM_GetAxis),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetAxisRaw", &Input_CUSTOM_GetAxisRaw),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetButton", &Input_CUSTOM_GetButton),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetButtonDown", &Input_CUSTOM_GetButtonDown),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetButtonUp", &Input_CUSTOM_GetButtonUp),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetMouseButton", &ReadMouseButton<&InputManager::GetKey>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetMouseButtonDown", &ReadMouseButton<&InputManager::GetKeyDown>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetMouseButtonUp", &ReadMouseButton<&InputManager::GetKeyUp>),
    INTERNAL_CALL_ROW("QortaEngine.Input::ResetInputAxes", &Input_CUSTOM_ResetInputAxes),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_mousePosition", &Input_Get_Custom_PropMousePosition),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_mouseScrollDelta", &Input_Get_Custom_PropMouseScrollDelta),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_simulateMouseWithTouches", &Input_Get_Custom_PropSimulateMouseWithTouches),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_simulateMouseWithTouches", &Input_Set_Custom_PropSimulateMouseWithTouches),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_anyKey", &Input_Get_Custom_PropAnyKey),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_anyKeyDown", &Input_Get_Custom_PropAnyKeyDown),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_inputString", &Input_Get_Custom_PropInputString),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_compositionString", &Input_Get_Custom_PropCompositionString),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_eatKeyPressOnTextFieldFocus", &Input_Get_Custom_PropEatKeyPressOnTextFieldFocus),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_eatKeyPressOnTextFieldFocus", &Input_Set_Custom_PropEatKeyPressOnTextFieldFocus),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_imeCompositionMode", &Input_Get_Custom_PropImeCompositionMode),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_imeCompositionMode", &Input_Set_Custom_PropImeCompositionMode),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_imeIsSelected", &Input_Get_Custom_PropImeIsSelected),
    INTERNAL_CALL_ROW("QortaEngine.Input::INTERNAL_get_compositionCursorPos", &Input_CUSTOM_INTERNAL_get_compositionCursorPos),
    INTERNAL_CALL_ROW("QortaEngine.Input::INTERNAL_set_compositionCursorPos", &Input_CUSTOM_INTERNAL_set_compositionCursorPos),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetTouch", &Input_CUSTOM_GetTouch),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_touchCount", &Input_Get_Custom_PropTouchCount),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_multiTouchEnabled", &Input_Get_Custom_PropMultiTouchEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_multiTouchEnabled", &Input_Set_Custom_PropMultiTouchEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_deviceOrientation", &Input_Get_Custom_PropDeviceOrientation),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_compensateSensors", &Input_Get_Custom_PropCompensateSensors),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_compensateSensors", &Input_Set_Custom_PropCompensateSensors),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_isGyroAvailable", &Input_Get_Custom_PropIsGyroAvailable),
    INTERNAL_CALL_ROW("QortaEngine.Input::mainGyroIndex_Internal", &Input_CUSTOM_mainGyroIndex_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetJoystickNames", &Input_CUSTOM_GetJoystickNames),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_acceleration", &Input_Get_Custom_PropAcceleration),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_accelerationEventCount", &Input_Get_Custom_PropAccelerationEventCount),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetAccelerationEvent", &Input_CUSTOM_GetAccelerationEvent),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::rotationRate_Internal", &Gyroscope_CUSTOM_rotationRate_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::rotationRateUnbiased_Internal", &Gyroscope_CUSTOM_rotationRateUnbiased_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::gravity_Internal", &Gyroscope_CUSTOM_gravity_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::userAcceleration_Internal", &Gyroscope_CUSTOM_userAcceleration_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::attitude_Internal", &Gyroscope_CUSTOM_attitude_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::getEnabled_Internal", &Gyroscope_CUSTOM_getEnabled_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::setEnabled_Internal", &Gyroscope_CUSTOM_setEnabled_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::getUpdateInterval_Internal", &Gyroscope_CUSTOM_getUpdateInterval_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Gyroscope::setUpdateInterval_Internal", &Gyroscope_CUSTOM_setUpdateInterval_Internal),
    INTERNAL_CALL_ROW("QortaEngine.LocationService::get_isEnabledByUser", &LocationService_Get_Custom_PropIsEnabledByUser),
    INTERNAL_CALL_ROW("QortaEngine.LocationService::get_status", &LocationService_Get_Custom_PropStatus),
    INTERNAL_CALL_ROW("QortaEngine.LocationService::get_lastData", &LocationService_Get_Custom_PropLastData),
    INTERNAL_CALL_ROW("QortaEngine.LocationService::Start", &LocationService_CUSTOM_Start),
    INTERNAL_CALL_ROW("QortaEngine.LocationService::Stop", &LocationService_CUSTOM_Stop),
    INTERNAL_CALL_ROW("QortaEngine.Compass::get_magneticHeading", &Compass_Get_Custom_PropMagneticHeading),
    INTERNAL_CALL_ROW("QortaEngine.Compass::get_trueHeading", &Compass_Get_Custom_PropTrueHeading),
    INTERNAL_CALL_ROW("QortaEngine.Compass::get_headingAccuracy", &Compass_Get_Custom_PropHeadingAccuracy),
    INTERNAL_CALL_ROW("QortaEngine.Compass::get_rawVector", &Compass_Get_Custom_PropRawVector),
    INTERNAL_CALL_ROW("QortaEngine.Compass::get_timestamp", &Compass_Get_Custom_PropTimestamp),
    INTERNAL_CALL_ROW("QortaEngine.Compass::get_enabled", &Compass_Get_Custom_PropEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Compass::set_enabled", &Compass_Set_Custom_PropEnabled),
};
} // namespace

// Sole entry point from outside, as everything above is in an unnamed namespace. A function left
// out of kRows is not part of the group and stays out of reach of scripts.
InternalCallGroup InputBindingRows() { return MakeInternalCallGroup(kRows); }
