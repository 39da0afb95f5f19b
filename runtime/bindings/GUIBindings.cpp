// Internal calls of the managed GUI: the current GUI state's colours, flags,
// depth, tooltips and named focus, and the windows. Every call works on the
// active GUI state; outside a GUI pass that is what the last pass left.
#include "runtime/bindings/EventBindings.h"
#include "runtime/bindings/GUIBindingSupport.h"
#include "runtime/bindings/GUIStyleBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/GuiEventRecord.h"
#include "runtime/gui/IMGUI/GUIScriptSlots.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/gui/IMGUI/GUIWindows.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

namespace
{
// The accessors look the active state up on each call and hold no reference to it, so they follow
// a switch to another state.
void GUI_INTERNAL_get_color(ColorRGBAf* value) { *value = GetActiveGUIState().color; }
void GUI_INTERNAL_set_color(const ColorRGBAf* value) { GetActiveGUIState().color = *value; }
void GUI_INTERNAL_get_backgroundColor(ColorRGBAf* value) { *value = GetActiveGUIState().backgroundColor; }
void GUI_INTERNAL_set_backgroundColor(const ColorRGBAf* value) { GetActiveGUIState().backgroundColor = *value; }
void GUI_INTERNAL_get_contentColor(ColorRGBAf* value) { *value = GetActiveGUIState().contentColor; }
void GUI_INTERNAL_set_contentColor(const ColorRGBAf* value) { GetActiveGUIState().contentColor = *value; }
// Flags are normalised both ways: any nonzero byte from a script is stored as 1, and any nonzero
// stored value is returned as 1.
MonoBoolean GUI_get_changed() { return GetActiveGUIState().changed != 0; }
void GUI_set_changed(MonoBoolean value) { GetActiveGUIState().changed = value ? 1 : 0; }
MonoBoolean GUI_get_enabled() { return GetActiveGUIState().enabled != 0; }
void GUI_set_enabled(MonoBoolean value) { GetActiveGUIState().enabled = value ? 1 : 0; }
int GUI_get_depth() { return GetActiveGUIState().depth; }
void GUI_set_depth(int value) { GetActiveGUIState().depth = value; }

MonoString* GUI_Internal_GetTooltip()
{
    const GUIState& state = GetActiveGUIState();
    // The mouse tooltip wins whenever it has text, and the keyboard one is the fallback. With "A"
    // under the mouse and "B" for the keyboard this returns "A"; with both empty the script gets
    // null, not an empty string.
    return UTF16ToManagedStringOrNull(!state.mouseTooltip.empty() ? state.mouseTooltip : state.keyboardTooltip);
}

void GUI_Internal_SetTooltip(MonoString* text)
{
    // Converted once and handed to both setters. A null from the script becomes an empty text for
    // both.
    const std::u16string tooltip = ManagedStringToUTF16(text);
    GUIState::SetKeyboardTooltip(GetActiveGUIState(), tooltip);
    GUIState::SetTooltip(GetActiveGUIState(), tooltip);
}

// No fallback to the keyboard tooltip here, unlike Internal_GetTooltip.
MonoString* GUI_Internal_GetMouseTooltip() { return UTF16ToManagedStringOrNull(GetActiveGUIState().mouseTooltip); }

void GUI_SetNextControlName(MonoString* name)
{
    // The UTF-8 string is a temporary that dies at the end of this statement, so the state has to
    // copy the name to use it for a later control.
    GUIState::SetNextControlName(GetActiveGUIState(), ScriptStringToUTF8String(name).c_str());
}

MonoString* GUI_GetNameOfFocusedControl() { return ScriptStringNewUTF8(GUIState::GetNameOfFocusedControl(GetActiveGUIState()).c_str()); }
void GUI_FocusControl(MonoString* name) { GUIState::FocusControl(GetActiveGUIState(), ScriptStringToUTF8String(name).c_str()); }
// A constant with no setter among these calls.
MonoBoolean GUI_get_usePageScrollbars() { return 1; }
// Does nothing; its row in the table still gives the managed method a native function to bind to.
void GUI_InternalRepaintEditorWindow() {}

Rectf GUI_INTERNAL_CALL_DoModalWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* content,
                                      MonoObject* style, MonoObject* skin)
{
    // The content is a temporary that lives until DoWindow has returned, as a content read this
    // way must. The two closing flags are fixed at true here, whereas DoWindow takes the first
    // from the script and passes false for the second.
    return GUIWindows::DoWindow(GetActiveGUIState(), id, *clientRect, function, GUIContentFromScripting(content), style, skin, true,
                                true);
}

Rectf GUI_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                                 MonoObject* style, MonoObject* skin, MonoBoolean forceRectOnLayout)
{
    return GUIWindows::DoWindow(GetActiveGUIState(), id, *clientRect, function, GUIContentFromScripting(title), style, skin,
                                forceRectOnLayout != 0, false);
}

void GUI_INTERNAL_CALL_DragWindow(const Rectf* position) { GUIWindows::DragWindow(GetActiveGUIState(), *position); }
void GUI_BringWindowToFront(int id) { GUIWindows::BringWindowToFront(GetActiveGUIState(), id); }
void GUI_BringWindowToBack(int id) { GUIWindows::BringWindowToBack(GetActiveGUIState(), id); }
void GUI_FocusWindow(int id) { GUIWindows::FocusWindow(GetActiveGUIState(), id); }
// Goes through the same FocusWindow as a real window, with -1 in place of an ID. A script calling
// FocusWindow(-1) therefore gets the same effect.
void GUI_UnfocusWindow() { GUIWindows::FocusWindow(GetActiveGUIState(), -1); }
void GUI_Internal_BeginWindows() { GUIWindows::BeginWindows(GetActiveGUIState(), false, true); }
void GUI_Internal_EndWindows() { GUIWindows::EndWindows(GetActiveGUIState(), true); }

// --- GUILayoutUtility

Rectf GUILayoutUtility_Internal_GetWindowRect(int id) { return GUIWindows::GetWindowRect(GetActiveGUIState(), id); }
void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int id, const Rectf* rect) { GUIWindows::MoveWindow(GetActiveGUIState(), id, *rect); }
Rectf GUILayoutUtility_GetWindowsBounds() { return GUIWindows::GetWindowsBounds(GetActiveGUIState()); }

// Null when no owner went since the last call.
MonoArray* GUILayoutUtility_Internal_TakeDestroyedOwners()
{
    // Static so that its storage can serve again on the next call. The function hands out a
    // managed copy, so scripts do not share this vector.
    static std::vector<int> ids;
    TakeDestroyedGUIOwners(ids);
    if (ids.empty())
        return nullptr;
    // The element class and the element size must agree, as the IDs are copied as one block: three
    // IDs fill 12 bytes with a 4-byte int. The empty case has returned already, so element 0
    // exists.
    MonoArray* array = ScriptArrayNew(mono_get_int32_class(), (int)sizeof(int), (int)ids.size());
    std::memcpy(ScriptArrayElementAddress(array, 0, (int)sizeof(int)), ids.data(), ids.size() * sizeof(int));
    return array;
}

// What a laid-out control asks on every event, in one call: the pass check,
// the event's type as the GUI state filters it (as Event.type reads it) and,
// on the layout event when asked, the content's size in the style (as
// GUIStyle.CalcSize measures it).
int GUILayoutUtility_Internal_BeginReserve(MonoObject* event, void* styleAddress, MonoObject* content, MonoBoolean measure,
                                           Vector2f* size)
{
    *size = Vector2f(0.0f, 0.0f);
    // The output size was zeroed before this point, so the caller finds zero rather than leftovers
    // when a check raises or nothing is measured.
    GUIState& state = GetActiveGUIState();
    if (state.nestingCount <= 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("You can only call GUI functions from inside OnGUI."), 0);
    // The managed pointer field is not used directly: the record must be one the event queue still
    // knows. This is tested after the pass check, so a call outside OnGUI reports that first,
    // whatever the event holds.
    GuiEventRecord* record = LiveEventRecord(event);
    if (record == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), 0);
    const int type = GuiEventRecord::GetType(state, *record);
    // Measuring is limited to the layout event because CalcSize has to go through the text. On a
    // repaint, for example, the call returns the type with a size of (0, 0), even when measure is
    // set.
    if (measure != 0 && type == kGuiEventLayout)
    {
        // The style address arrives as a plain pointer from managed code and is used only if it
        // belongs to a live style. It is looked up just when needed, so a bad address raises
        // nothing on the other events.
        GUIStyle* style = LiveStyleRecord(styleAddress);
        if (style == nullptr)
            SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The address is no live GUIStyle."), type);
        *size = style->CalcSize(GUIContentFromScripting(content));
    }
    // The same filtered type the layout test used, which spares the control a second call to read
    // it.
    return type;
}

// --- GUISettings

// The text cursor blinks at a fixed speed; no setting exists.
float GUISettings_Internal_GetCursorFlashSpeed() { return 2.0f; }

// Joins the GUI_ prefix to the managed method name, so the native function must carry that exact
// name.
#define GUI_ROW(NAME) INTERNAL_CALL_ROW("QortaEngine.GUI::" #NAME, &GUI_##NAME)
// The layout utility and settings rows are spelled out, since the macro builds names for the GUI
// class alone.
const InternalCallRow kGUIRows[] = {
    GUI_ROW(INTERNAL_get_color),
    GUI_ROW(INTERNAL_set_color),
    GUI_ROW(INTERNAL_get_backgroundColor),
    GUI_ROW(INTERNAL_set_backgroundColor),
    GUI_ROW(INTERNAL_get_contentColor),
    GUI_ROW(INTERNAL_set_contentColor),
    GUI_ROW(get_changed),
    GUI_ROW(set_changed),
    GUI_ROW(get_enabled),
    GUI_ROW(set_enabled),
    GUI_ROW(Internal_GetTooltip),
    GUI_ROW(Internal_SetTooltip),
    GUI_ROW(Internal_GetMouseTooltip),
    GUI_ROW(get_depth),
    GUI_ROW(set_depth),
    GUI_ROW(SetNextControlName),
    GUI_ROW(GetNameOfFocusedControl),
    GUI_ROW(FocusControl),
    GUI_ROW(get_usePageScrollbars),
    GUI_ROW(InternalRepaintEditorWindow),
    GUI_ROW(INTERNAL_CALL_DoModalWindow),
    GUI_ROW(INTERNAL_CALL_DoWindow),
    GUI_ROW(INTERNAL_CALL_DragWindow),
    GUI_ROW(BringWindowToFront),
    GUI_ROW(BringWindowToBack),
    GUI_ROW(FocusWindow),
    GUI_ROW(UnfocusWindow),
    GUI_ROW(Internal_BeginWindows),
    GUI_ROW(Internal_EndWindows),
    INTERNAL_CALL_ROW("QortaEngine.GUILayoutUtility::Internal_GetWindowRect", &GUILayoutUtility_Internal_GetWindowRect),
    INTERNAL_CALL_ROW("QortaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
                      &GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow),
    INTERNAL_CALL_ROW("QortaEngine.GUILayoutUtility::GetWindowsBounds", &GUILayoutUtility_GetWindowsBounds),
    INTERNAL_CALL_ROW("QortaEngine.GUILayoutUtility::Internal_TakeDestroyedOwners", &GUILayoutUtility_Internal_TakeDestroyedOwners),
    INTERNAL_CALL_ROW("QortaEngine.GUILayoutUtility::Internal_BeginReserve", &GUILayoutUtility_Internal_BeginReserve),
    INTERNAL_CALL_ROW("QortaEngine.GUISettings::Internal_GetCursorFlashSpeed", &GUISettings_Internal_GetCursorFlashSpeed),
};
#undef GUI_ROW
} // namespace

// Hands the table to the code that registers internal calls; a binding left out of the table would
// compile but could not be reached from scripts through it.
InternalCallGroup GUIBindingRows() { return MakeInternalCallGroup(kGUIRows); }
