// Internal calls of the managed Handheld, TouchScreenKeyboard and iPhone
// classes: full-screen movies, vibration, the display buffer depth and
// activity indicator of the player settings, the shader cache, the on-screen
// keyboard, backup exclusion of files and the device's identifiers.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/KeyboardBindingCalls.h"
#include "runtime/bindings/MovieBindingCalls.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/settings/PlayerSettings.h"

namespace
{
// Forwards script calls to native player functions, converting arguments on the way in and results
// on the way out. Nothing is remembered here between calls: the buffer depth and indicator style
// live in the player settings, and the rest belongs to the keyboard, movie and device functions
// being called. Scripts reach these functions through the row table near the end, which pairs a
// managed method name with a function address, and HandheldBindingRows hands that table out.
// Because calls arrive through a bare address, parameter order, parameter widths and return type
// here have to agree with the managed declaration.
MonoBoolean Handheld_INTERNAL_CALL_PlayFullScreenMovie(MonoString* path, const ColorRGBAf* color, int controlMode,
                                                       int scalingMode)
{
    // The result is folded to exactly 1 or 0 because MonoBoolean is an integer type that the
    // managed side reads as a bool.
    return ScriptPlayFullScreenMovie(path, color, controlMode, scalingMode) ? 1 : 0;
}
void Handheld_Vibrate() { Vibrate(); }

// Without a settings object this reads false, so a script can't tell a switched-off 32-bit buffer
// from settings that are absent.
bool Handheld_get_use32BitDisplayBuffer()
{
    const PlayerSettings* settings = PlayerSettingsPointer();
    // The null test has to stay on the left: && stops there, and the field is read only through a
    // live pointer.
    return settings != nullptr && settings->m_Use32BitDisplayBuffer;
}
// The write is dropped silently when there is no settings object; a read in that state still gives
// false. Only the setting changes here, and no display call is made.
void Handheld_set_use32BitDisplayBuffer(bool value)
{
    if (PlayerSettings* settings = PlayerSettingsPointer())
        settings->m_Use32BitDisplayBuffer = value;
}

// The style is stored as the plain integer the script passed. Storing it neither starts nor
// restarts the indicator; that takes a separate call to Handheld_StartActivityIndicator, which is
// given no style of its own.
void Handheld_SetActivityIndicatorStyleImpl(int style)
{
    if (PlayerSettings* settings = PlayerSettingsPointer())
        settings->m_IOSShowActivityIndicatorOnLoading = style;
}
int Handheld_GetActivityIndicatorStyle() { return GetActivityIndicatorStyle(); }
void Handheld_StartActivityIndicator() { StartActivityIndicatorEntry(); }
void Handheld_StopActivityIndicator() { StopActivityIndicatorEntry(); }
void Handheld_ClearShaderCache() { ClearShaderCache(); }

// The managed constructor's argument record: the kind and four flags, any
// non-zero flag true.
struct TouchScreenKeyboardArguments
{
    // Five 32-bit fields without padding make a 20-byte record: the kind at offset 0, then the
    // flags at 4, 8, 12 and 16. Reordering or narrowing a field shifts the ones after it away from
    // what the managed constructor wrote.
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

// self is the managed keyboard object under construction. It is handed to KeyboardOpen, and the
// per-object accessors below pass the same kind of object to find their keyboard.
void TouchScreenKeyboard_InternalConstructorHelper(MonoObject* self, const TouchScreenKeyboardArguments* arguments,
                                                   MonoString* text, MonoString* placeholder)
{
    // A null record is replaced by a zeroed one, which means kind 0 with all four flags false, so
    // the code below can read the fields without testing the pointer again.
    const TouchScreenKeyboardArguments values = arguments != nullptr ? *arguments : TouchScreenKeyboardArguments{};
    // Flags are compared with zero rather than cast, so a value such as 2 still counts as true.
    // The kind is the one field passed on as a number. Four bools in a row make a swapped argument
    // invisible to the compiler, so keep the order of KeyboardOpen.
    KeyboardOpen(self, text, placeholder, int(values.keyboardType), values.autocorrection != 0, values.multiline != 0,
                 values.secure != 0, values.alert != 0);
}
MonoString* TouchScreenKeyboard_get_text(MonoObject* self) { return KeyboardGetText(self); }
void TouchScreenKeyboard_set_text(MonoObject* self, MonoString* text) { KeyboardSetText(self, text); }
int TouchScreenKeyboard_get_textChangeCount(MonoObject* self) { return KeyboardGetTextChangeCount(self); }
// No object is passed here, nor for the setter, the area or the visible flag: these are static on
// the managed side and describe the on-screen keyboard as a whole, not one instance.
MonoBoolean TouchScreenKeyboard_get_hideInput() { return KeyboardGetHideInput() ? 1 : 0; }
void TouchScreenKeyboard_set_hideInput(MonoBoolean hidden) { KeyboardSetHideInput(hidden != 0); }
MonoBoolean TouchScreenKeyboard_get_active(MonoObject* self) { return KeyboardGetActive(self) ? 1 : 0; }
void TouchScreenKeyboard_set_active(MonoObject* self, MonoBoolean active) { KeyboardSetActive(self, active != 0); }
MonoBoolean TouchScreenKeyboard_get_done(MonoObject* self) { return KeyboardGetDone(self) ? 1 : 0; }
MonoBoolean TouchScreenKeyboard_get_wasCanceled(MonoObject* self) { return KeyboardGetWasCanceled(self) ? 1 : 0; }
Rectf TouchScreenKeyboard_get_area() { return KeyboardGetArea(); }
MonoBoolean TouchScreenKeyboard_get_visible() { return KeyboardGetVisible() ? 1 : 0; }

int iPhone_get_generation() { return DeviceGenerationQuery(); }
void iPhone_SetNoBackupFlag(MonoString* path)
{
    // The converted text is held in a named local because the view on the next line only borrows
    // its buffer; it has to live until the call returns.
    const EngineString text = ScriptingStringToStdString(path);
    ExcludePathFromBackup(std::string_view(text.data(), text.size()));
}
// Counterpart of iPhone_SetNoBackupFlag. Both convert the path in the same way, so the same script
// string names the same file when the flag is set and when it is taken back.
void iPhone_ResetNoBackupFlag(MonoString* path)
{
    const EngineString text = ScriptingStringToStdString(path);
    IncludePathInBackup(std::string_view(text.data(), text.size()));
}
// The identifier is asked for again and a managed string is built on each read; nothing is cached
// here, so a script reading it often should keep its own copy.
MonoString* iPhone_get_vendorIdentifier() { return ScriptStringNewUTF8(GetVendorIdentifierEntry()); }
MonoString* iPhone_get_advertisingIdentifier() { return ScriptStringNewUTF8(GetAdvertisingIdentifierEntry()); }
bool iPhone_get_advertisingTrackingEnabled() { return GetAdvertisingTrackingEnabledEntry(); }

// A function above is callable from scripts only if it has a row here. The text has to spell
// namespace, class and method as the managed side does; the C++ name plays no part in the match,
// as the constructor helper shows, whose managed method name itself repeats the class name.
const InternalCallRow kHandheldRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie", &Handheld_INTERNAL_CALL_PlayFullScreenMovie),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::Vibrate", &Handheld_Vibrate),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::get_use32BitDisplayBuffer", &Handheld_get_use32BitDisplayBuffer),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::set_use32BitDisplayBuffer", &Handheld_set_use32BitDisplayBuffer),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::SetActivityIndicatorStyleImpl", &Handheld_SetActivityIndicatorStyleImpl),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::GetActivityIndicatorStyle", &Handheld_GetActivityIndicatorStyle),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::StartActivityIndicator", &Handheld_StartActivityIndicator),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::StopActivityIndicator", &Handheld_StopActivityIndicator),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::ClearShaderCache", &Handheld_ClearShaderCache),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper", &TouchScreenKeyboard_InternalConstructorHelper),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_get_text),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_set_text),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_textChangeCount", &TouchScreenKeyboard_get_textChangeCount),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_hideInput", &TouchScreenKeyboard_get_hideInput),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::set_hideInput", &TouchScreenKeyboard_set_hideInput),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_active", &TouchScreenKeyboard_get_active),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::set_active", &TouchScreenKeyboard_set_active),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_get_done),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_wasCanceled", &TouchScreenKeyboard_get_wasCanceled),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_area", &TouchScreenKeyboard_get_area),
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::get_visible", &TouchScreenKeyboard_get_visible),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_generation", &iPhone_get_generation),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::SetNoBackupFlag", &iPhone_SetNoBackupFlag),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::ResetNoBackupFlag", &iPhone_ResetNoBackupFlag),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_vendorIdentifier", &iPhone_get_vendorIdentifier),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_advertisingIdentifier", &iPhone_get_advertisingIdentifier),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_advertisingTrackingEnabled", &iPhone_get_advertisingTrackingEnabled),
};
} // namespace

// The one function here visible outside the file, since the rest sits in an unnamed namespace. The
// table has static storage, so it remains in place after this returns.
InternalCallGroup HandheldBindingRows() { return MakeInternalCallGroup(kHandheldRows); }
