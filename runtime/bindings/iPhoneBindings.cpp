// Internal calls of the iOS-only managed classes: iPhoneInput's touches and
// orientation, iPhoneSettings' device answers and idle timer, iPhoneUtils'
// vibration, and the end of the process on an unhandled managed exception.
#include "runtime/bindings/InternalCallTable.h"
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
    unsigned char bytes[kTouchScriptBytes];
};

iPhoneTouchValue iPhoneInput_GetTouch(int index)
{
    iPhoneTouchValue touch{};
    if (index < 0 || index >= GetTouchCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Index out of bounds."), touch);
    if (!GetTouch(index, touch.bytes))
    {
        touch = {};
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Internal error."), touch);
    }
    return touch;
}
int iPhoneInput_get_touchCount() { return GetTouchCount(); }
bool iPhoneInput_get_multiTouchEnabled() { return GetMultiTouchEnabled(); }
void iPhoneInput_set_multiTouchEnabled(bool value) { SetMultiTouchEnabled(value); }
int iPhoneInput_get_orientation() { return DeviceOrientationQuery(); }

int iPhoneSettings_get_screenOrientation() { return ScreenManagerInstance().GetScreenOrientation(); }
void iPhoneSettings_set_screenOrientation(int orientation) { ScreenManagerInstance().RequestOrientation(orientation); }
bool iPhoneSettings_get_verticalOrientation() { return ScreenManagerInstance().GetScreenOrientation() == 1; }
// The shell owns the orientation: the screen manager only prints a line.
void iPhoneSettings_set_verticalOrientation(bool vertical) { ScreenManagerInstance().SetScreenOrientation(vertical ? 1 : 3); }
bool iPhoneSettings_get_screenCanDarken() { return ScreenCanDarken(); }
void iPhoneSettings_set_screenCanDarken(bool value) { SetScreenCanDarken(value); }
MonoString* iPhoneSettings_get_uniqueIdentifier() { return ScriptStringNewUTF8(DeviceIdentifierEntry()); }
MonoString* iPhoneSettings_get_name() { return ScriptStringNewUTF8(DeviceNameEntry()); }
MonoString* iPhoneSettings_get_model() { return ScriptStringNewUTF8(DeviceModelString()); }
MonoString* iPhoneSettings_get_systemName() { return ScriptStringNewUTF8(SystemNameEntry()); }
MonoString* iPhoneSettings_get_systemVersion() { return ScriptStringNewUTF8(SystemVersionEntry()); }
int iPhoneSettings_get_internetReachability() { return InternetReachability(); }
int iPhoneSettings_get_generation() { return DeviceGenerationQuery(); }

void iPhoneUtils_Vibrate() { Vibrate(); }

// A device game ends at once on an unhandled exception of its main thread;
// other threads' exceptions only reach the log.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (CurrentThreadIsMainThread())
        std::abort();
}

const InternalCallRow kiPhoneRows[] = {
    {"QortaEngine.iPhoneInput::GetTouch", (const void*)&iPhoneInput_GetTouch},
    {"QortaEngine.iPhoneInput::get_touchCount", (const void*)&iPhoneInput_get_touchCount},
    {"QortaEngine.iPhoneInput::get_multiTouchEnabled", (const void*)&iPhoneInput_get_multiTouchEnabled},
    {"QortaEngine.iPhoneInput::set_multiTouchEnabled", (const void*)&iPhoneInput_set_multiTouchEnabled},
    {"QortaEngine.iPhoneInput::get_orientation", (const void*)&iPhoneInput_get_orientation},
    {"QortaEngine.iPhoneSettings::get_screenOrientation", (const void*)&iPhoneSettings_get_screenOrientation},
    {"QortaEngine.iPhoneSettings::set_screenOrientation", (const void*)&iPhoneSettings_set_screenOrientation},
    {"QortaEngine.iPhoneSettings::get_verticalOrientation", (const void*)&iPhoneSettings_get_verticalOrientation},
    {"QortaEngine.iPhoneSettings::set_verticalOrientation", (const void*)&iPhoneSettings_set_verticalOrientation},
    {"QortaEngine.iPhoneSettings::get_screenCanDarken", (const void*)&iPhoneSettings_get_screenCanDarken},
    {"QortaEngine.iPhoneSettings::set_screenCanDarken", (const void*)&iPhoneSettings_set_screenCanDarken},
    {"QortaEngine.iPhoneSettings::get_uniqueIdentifier", (const void*)&iPhoneSettings_get_uniqueIdentifier},
    {"QortaEngine.iPhoneSettings::get_name", (const void*)&iPhoneSettings_get_name},
    {"QortaEngine.iPhoneSettings::get_model", (const void*)&iPhoneSettings_get_model},
    {"QortaEngine.iPhoneSettings::get_systemName", (const void*)&iPhoneSettings_get_systemName},
    {"QortaEngine.iPhoneSettings::get_systemVersion", (const void*)&iPhoneSettings_get_systemVersion},
    {"QortaEngine.iPhoneSettings::get_internetReachability", (const void*)&iPhoneSettings_get_internetReachability},
    {"QortaEngine.iPhoneSettings::get_generation", (const void*)&iPhoneSettings_get_generation},
    {"QortaEngine.iPhoneUtils::Vibrate", (const void*)&iPhoneUtils_Vibrate},
    {"QortaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
     (const void*)&UnhandledExceptionHandler_NativeUnhandledExceptionHandler},
};
} // namespace

InternalCallGroup iPhoneBindingRows() { return MakeInternalCallGroup(kiPhoneRows); }
