// Internal calls of the iOS-only managed classes: iPhoneInput's touches,
// acceleration, orientation and last location, iPhoneSettings' device
// answers, idle timer and location service, iPhoneKeyboard's on-screen
// keyboard, iPhoneUtils' movies and vibration, and the end of the process on an unhandled managed exception.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/KeyboardBindingCalls.h"
#include "runtime/bindings/MovieBindingCalls.h"
#include "runtime/bindings/SensorBindingCalls.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdlib>

namespace
{
// The 40-byte touch record, returned by value.
struct iPhoneTouchValue
{
    // Kept as raw bytes because this layer only carries the record: GetTouch fills it and the
    // managed side reads it, so the size must equal that of the managed touch struct.
    unsigned char bytes[kTouchScriptBytes];
};

// Checks the index against the current touch count, has the input layer write the record into a
// local, and returns it by value. Both failures raise a managed exception and still supply a
// zeroed record as the native return value.
iPhoneTouchValue iPhoneInput_GetTouch(int index)
{
    // Zeroed at once, so the out-of-range path has a defined value to return.
    iPhoneTouchValue touch{};
    // With two touches, indices 0 and 1 pass and 2 raises; with none, every index raises.
    if (index < 0 || index >= GetTouchCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Index out of bounds."), touch);
    // An index in range can still fail here, and that is reported with a different message from a
    // bad index.
    if (!GetTouch(index, touch.bytes))
    {
        // Cleared again, since the failed call was given the buffer and may have written part of
        // it.
        touch = {};
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Internal error."), touch);
    }
    return touch;
}
int iPhoneInput_get_touchCount() { return GetTouchCount(); }
bool iPhoneInput_get_multiTouchEnabled() { return GetMultiTouchEnabled(); }
void iPhoneInput_set_multiTouchEnabled(bool value) { SetMultiTouchEnabled(value); }
int iPhoneInput_get_orientation() { return DeviceOrientationQuery(); }
// The index is forwarded untouched, so what an out-of-range one gives is decided by
// ScriptAccelerationEvent, unlike GetTouch, which tests its index here.
AccelerationEvent iPhoneInput_GetAccelerationEvent(int index) { return ScriptAccelerationEvent(index); }
int iPhoneInput_get_accelerationEventCount() { return GetAccelerationEventCount(); }
// The vector is returned by value, so its native layout has to match the managed struct, as with
// the acceleration event and the location record.
MotionVector iPhoneInput_get_acceleration() { return GetAcceleration(); }
LocationRecord iPhoneInput_get_lastLocation() { return ScriptLastLocation(); }

int iPhoneSettings_get_screenOrientation() { return ScreenManagerInstance().GetScreenOrientation(); }
// Goes through RequestOrientation, whereas the verticalOrientation setter uses
// SetScreenOrientation; the two are separate paths in the screen manager.
void iPhoneSettings_set_screenOrientation(int orientation) { ScreenManagerInstance().RequestOrientation(orientation); }
// Only orientation 1 counts as vertical. Every other value, including the 3 that the setter passes
// for false, reads as false.
bool iPhoneSettings_get_verticalOrientation() { return ScreenManagerInstance().GetScreenOrientation() == 1; }
// The shell owns the orientation: the screen manager only prints a line.
void iPhoneSettings_set_verticalOrientation(bool vertical) { ScreenManagerInstance().SetScreenOrientation(vertical ? 1 : 3); }
bool iPhoneSettings_get_screenCanDarken() { return ScreenCanDarken(); }
void iPhoneSettings_set_screenCanDarken(bool value) { SetScreenCanDarken(value); }
// Makes a new managed string from native text on each call, as the four getters after it do, so
// scripts that poll these create garbage.
MonoString* iPhoneSettings_get_uniqueIdentifier() { return ScriptStringNewUTF8(DeviceIdentifierEntry()); }
MonoString* iPhoneSettings_get_name() { return ScriptStringNewUTF8(DeviceNameEntry()); }
MonoString* iPhoneSettings_get_model() { return ScriptStringNewUTF8(DeviceModelString()); }
MonoString* iPhoneSettings_get_systemName() { return ScriptStringNewUTF8(SystemNameEntry()); }
MonoString* iPhoneSettings_get_systemVersion() { return ScriptStringNewUTF8(SystemVersionEntry()); }
int iPhoneSettings_get_internetReachability() { return InternetReachability(); }
int iPhoneSettings_get_generation() { return DeviceGenerationQuery(); }
int iPhoneSettings_get_locationServiceStatus() { return ScriptLocationServiceStatus(); }
bool iPhoneSettings_get_locationServiceEnabledByUser() { return ScriptLocationServiceEnabledByUser(); }
// Accuracy comes first and distance second. Both are floats, so swapping them would compile
// without complaint.
void iPhoneSettings_StartLocationServiceUpdates(float desiredAccuracy, float updateDistance)
{
    ScriptStartLocationService(desiredAccuracy, updateDistance);
}
void iPhoneSettings_StopLocationServiceUpdates() { ScriptStopLocationService(); }

// Opens the keyboard for a managed object under construction. The wrapper is passed along so that
// the later text, active and done calls can name the same keyboard.
void iPhoneKeyboard_InternalConstructorHelper(MonoObject* self, MonoString* text, MonoString* placeholder,
                                              int keyboardType, MonoBoolean autocorrection, MonoBoolean multiline,
                                              MonoBoolean secure, MonoBoolean alert)
{
    // Mono passes booleans as bytes; comparing with zero turns any nonzero byte into true. The
    // four flags share a type, so their order must be kept by hand.
    KeyboardOpen(self, text, placeholder, keyboardType, autocorrection != 0, multiline != 0, secure != 0, alert != 0);
}
MonoString* iPhoneKeyboard_get_text(MonoObject* self) { return KeyboardGetText(self); }
void iPhoneKeyboard_set_text(MonoObject* self, MonoString* text) { KeyboardSetText(self, text); }
// Takes no wrapper: the hidden input, area and visible calls concern the on-screen keyboard as a
// whole, while text, active and done belong to one keyboard object.
MonoBoolean iPhoneKeyboard_get_hideInput() { return KeyboardGetHideInput() ? 1 : 0; }
void iPhoneKeyboard_set_hideInput(MonoBoolean hidden) { KeyboardSetHideInput(hidden != 0); }
MonoBoolean iPhoneKeyboard_get_active(MonoObject* self) { return KeyboardGetActive(self) ? 1 : 0; }
// Keeps the wrapper as its first argument, because an instance call from managed code passes the
// object ahead of the declared parameters.
void iPhoneKeyboard_set_active(MonoObject* self, MonoBoolean active) { KeyboardSetActive(self, active != 0); }
MonoBoolean iPhoneKeyboard_get_done(MonoObject* self) { return KeyboardGetDone(self) ? 1 : 0; }
// The rectangle is returned by value, so Rectf must have the same layout as the managed rectangle.
Rectf iPhoneKeyboard_get_area() { return KeyboardGetArea(); }
MonoBoolean iPhoneKeyboard_get_visible() { return KeyboardGetVisible() ? 1 : 0; }

// The colour arrives by address, not by value, so the managed declaration must pass it by
// reference.
void iPhoneUtils_INTERNAL_CALL_PlayMovie(MonoString* path, const ColorRGBAf* color, int controlMode, int scalingMode)
{
    ScriptPlayFullScreenMovie(path, color, controlMode, scalingMode);
}
void iPhoneUtils_INTERNAL_CALL_PlayMovieURL(MonoString* url, const ColorRGBAf* color, int controlMode, int scalingMode)
{
    // The same call as for a local path: nothing tells the player that this string is a URL, so it
    // can only judge by the text itself.
    ScriptPlayFullScreenMovie(url, color, controlMode, scalingMode);
}
void iPhoneUtils_Vibrate() { Vibrate(); }

// A device game ends at once on an unhandled exception of its main thread;
// other threads' exceptions only reach the log.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    // The abort ends the process without unwinding the stack or running exit handlers, so nothing
    // after this point can save state. On any other thread the function simply returns.
    if (CurrentThreadIsMainThread())
        std::abort();
}

// Binds each managed name to its function. The names are written out in full, so a spelling that
// differs from the managed declaration leaves that method unbound. Return types vary between bool
// and MonoBoolean, and each must suit its managed declaration, because Mono does not check the
// native signature. The keyboard constructor helper's managed method name repeats the class name,
// unlike the other rows.
const InternalCallRow kiPhoneRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::GetTouch", &iPhoneInput_GetTouch),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::get_touchCount", &iPhoneInput_get_touchCount),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::get_multiTouchEnabled", &iPhoneInput_get_multiTouchEnabled),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::set_multiTouchEnabled", &iPhoneInput_set_multiTouchEnabled),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::GetAccelerationEvent", &iPhoneInput_GetAccelerationEvent),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::get_accelerationEventCount", &iPhoneInput_get_accelerationEventCount),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::get_acceleration", &iPhoneInput_get_acceleration),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::get_orientation", &iPhoneInput_get_orientation),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneInput::get_lastLocation", &iPhoneInput_get_lastLocation),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_screenOrientation", &iPhoneSettings_get_screenOrientation),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::set_screenOrientation", &iPhoneSettings_set_screenOrientation),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_verticalOrientation", &iPhoneSettings_get_verticalOrientation),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::set_verticalOrientation", &iPhoneSettings_set_verticalOrientation),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_screenCanDarken", &iPhoneSettings_get_screenCanDarken),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::set_screenCanDarken", &iPhoneSettings_set_screenCanDarken),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_uniqueIdentifier", &iPhoneSettings_get_uniqueIdentifier),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_name", &iPhoneSettings_get_name),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_model", &iPhoneSettings_get_model),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_systemName", &iPhoneSettings_get_systemName),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_systemVersion", &iPhoneSettings_get_systemVersion),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_internetReachability", &iPhoneSettings_get_internetReachability),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_generation", &iPhoneSettings_get_generation),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_locationServiceStatus", &iPhoneSettings_get_locationServiceStatus),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::get_locationServiceEnabledByUser", &iPhoneSettings_get_locationServiceEnabledByUser),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::StartLocationServiceUpdates", &iPhoneSettings_StartLocationServiceUpdates),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneSettings::StopLocationServiceUpdates", &iPhoneSettings_StopLocationServiceUpdates),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::iPhoneKeyboard_InternalConstructorHelper", &iPhoneKeyboard_InternalConstructorHelper),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::get_text", &iPhoneKeyboard_get_text),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::set_text", &iPhoneKeyboard_set_text),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::get_hideInput", &iPhoneKeyboard_get_hideInput),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::set_hideInput", &iPhoneKeyboard_set_hideInput),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::get_active", &iPhoneKeyboard_get_active),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::set_active", &iPhoneKeyboard_set_active),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::get_done", &iPhoneKeyboard_get_done),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::get_area", &iPhoneKeyboard_get_area),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::get_visible", &iPhoneKeyboard_get_visible),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneUtils::INTERNAL_CALL_PlayMovie", &iPhoneUtils_INTERNAL_CALL_PlayMovie),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneUtils::INTERNAL_CALL_PlayMovieURL", &iPhoneUtils_INTERNAL_CALL_PlayMovieURL),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneUtils::Vibrate", &iPhoneUtils_Vibrate),
    INTERNAL_CALL_ROW("QortaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler", &UnhandledExceptionHandler_NativeUnhandledExceptionHandler),
};
} // namespace

// Hands the table out as one group; since the functions and rows are private to this source, this
// is the only way in from other code.
InternalCallGroup iPhoneBindingRows() { return MakeInternalCallGroup(kiPhoneRows); }
