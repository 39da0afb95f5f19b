// Internal calls of the managed GUIUtility and GUIClip: control IDs, hot and
// keyboard control, the copy buffer, and the clip stack of the active GUI
// state with its current event.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

#include <string>

namespace
{
// The copy buffer lives inside the process; the system pasteboard is not used.
std::string& SystemCopyBuffer()
{
    // Made on first use and empty until a script sets it. The getter and setter below share this
    // one string, and its content is lost when the process ends.
    static std::string buffer;
    return buffer;
}

int GUIUtility_GetControlID(int hint, int focusType) { return GUIState::GetControlID(GetActiveGUIState(), hint, focusType); }
// Unlike GetControlID it also passes the control's rectangle, which is read through the pointer
// and so must not be null.
int GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focusType, const Rectf* rect)
{
    return GUIState::GetNextControlID(GetActiveGUIState(), hint, focusType, *rect);
}
// Takes no GUI state, so unlike the two calls above it does not depend on which state is active.
int GUIUtility_GetPermanentControlID() { return GUIState::GetPermanentControlID(); }
// The hot control is kept in an instance of its own, not in the active GUI state, while keyboard
// control below is read from and written to the active state. Switching the active state thus
// affects the second but not the first.
int GUIUtility_Internal_GetHotControl() { return GUIHotControlStateInstance().hotControl; }
void GUIUtility_Internal_SetHotControl(int id) { GUIHotControlStateInstance().hotControl = id; }
// Does nothing, but keeps its row so that the managed declaration still finds a function.
void GUIUtility_UpdateUndoName() {}
int GUIUtility_get_keyboardControl() { return GetActiveGUIState().keyboardControl; }
void GUIUtility_set_keyboardControl(int id) { GetActiveGUIState().keyboardControl = id; }
void GUIUtility_SetDidGUIWindowsEatLastEvent(MonoBoolean flag) { GUIDispatcher::SetWindowsAteLastEvent(flag != 0); }
MonoString* GUIUtility_get_systemCopyBuffer() { return ScriptStringNewUTF8(SystemCopyBuffer().c_str()); }
// The converted text is a temporary that lives until the end of the statement; the assignment
// copies its characters into the buffer before it goes.
void GUIUtility_set_systemCopyBuffer(MonoString* text) { SystemCopyBuffer() = ScriptStringToUTF8String(text).c_str(); }
// The managed side ends the GUI pass itself.
void GUIUtility_Internal_ExitGUI() {}
int GUIUtility_Internal_GetGUIDepth() { return GetActiveGUIState().nestingCount; }
MonoBoolean GUIUtility_get_mouseUsed() { return GetActiveGUIState().mouseUsed != 0; }
// Stored as exactly 0 or 1, whatever non-zero byte comes in: 255 is kept as 1.
void GUIUtility_set_mouseUsed(MonoBoolean value) { GetActiveGUIState().mouseUsed = value ? 1 : 0; }
MonoBoolean GUIUtility_get_hasModalWindow() { return GUIState::HasModalWindow(GetActiveGUIState()); }

MonoBoolean GUIUtility_get_textFieldInput()
{
    // Without an input manager the answer is false, not an error.
    InputManager* input = InputManagerInstance();
    return input != nullptr && input->TextFieldInput();
}

void GUIUtility_set_textFieldInput(MonoBoolean value)
{
    // Without an input manager the value is dropped silently, and a later read gives false.
    if (InputManager* input = InputManagerInstance())
        input->SetTextFieldInput(value != 0);
}

// --- GUIClip

GUIClipState& Clip() { return GetActiveGUIState().clip; }

// The calls that change the clip stack or its matrix (Push, Pop, Reapply, SetMatrix) also receive
// the current event; those that only read or convert get the clip state alone. The scroll offset
// is passed as two numbers, the render offset whole.
void GUIClip_INTERNAL_CALL_Push(const Rectf* rect, const Vector2f* scrollOffset, const Vector2f* renderOffset,
                                MonoBoolean resetOffset)
{
    GUIClipState::Push(Clip(), GetActiveGUIState().Event(), *rect, scrollOffset->x, scrollOffset->y, *renderOffset, resetOffset != 0);
}
void GUIClip_Pop() { GUIClipState::Pop(Clip(), GetActiveGUIState().Event()); }
Rectf GUIClip_GetTopRect() { return GUIClipState::GetTopRect(Clip()); }
// Reports whether the mouse is inside the current clip, not whether a clip has been pushed.
MonoBoolean GUIClip_get_enabled() { return Clip().mouseInsideClip != 0; }
Rectf GUIClip_get_topmostRect() { return GUIClipState::GetTopmostRect(Clip()); }
Rectf GUIClip_get_visibleRect() { return Clip().visibleRect; }
// The conversions compute into a temporary: the caller's value may be read while it is replaced.
void GUIClip_INTERNAL_CALL_Unclip_Vector2(Vector2f* point) { *point = GUIClipState::UnclipPoint(Clip(), Vector2f(*point)); }
void GUIClip_INTERNAL_CALL_Unclip_Rect(Rectf* rect) { *rect = GUIClipState::UnclipRect(Clip(), Rectf(*rect)); }
void GUIClip_INTERNAL_CALL_Clip_Vector2(Vector2f* point) { *point = GUIClipState::ClipPoint(Clip(), Vector2f(*point)); }
void GUIClip_INTERNAL_CALL_Internal_Clip_Rect(Rectf* rect) { *rect = GUIClipState::ClipRect(Clip(), Rectf(*rect)); }
void GUIClip_Reapply() { GUIClipState::Reapply(Clip(), GetActiveGUIState().Event()); }
// Returns a copy, so changing the result has no effect until it is handed back through SetMatrix.
Matrix4x4f GUIClip_GetMatrix() { return Clip().matrix; }
// Passes a copy of the matrix, so the clip state does not read the caller's memory while it is
// updating its own.
void GUIClip_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix) { GUIClipState::SetMatrix(Clip(), GetActiveGUIState().Event(), Matrix4x4f(*matrix)); }
void GUIClip_Internal_GetAbsoluteMousePosition(Vector2f* position) { *position = Clip().absoluteMousePosition; }

// The word given serves for both names: UTILITY_ROW(get_mouseUsed) gives
// "QortaEngine.GUIUtility::get_mouseUsed" and &GUIUtility_get_mouseUsed.
#define UTILITY_ROW(NAME) INTERNAL_CALL_ROW("QortaEngine.GUIUtility::" #NAME, &GUIUtility_##NAME)
#define CLIP_ROW(NAME) INTERNAL_CALL_ROW("QortaEngine.GUIClip::" #NAME, &GUIClip_##NAME)
// The INTERNAL_CALL_ prefix is part of the managed name and must stay in the row. A new function
// becomes callable only once it has a row here.
const InternalCallRow kGUIUtilityRows[] = {
    UTILITY_ROW(GetControlID),
    UTILITY_ROW(INTERNAL_CALL_Internal_GetNextControlID2),
    UTILITY_ROW(GetPermanentControlID),
    UTILITY_ROW(Internal_GetHotControl),
    UTILITY_ROW(Internal_SetHotControl),
    UTILITY_ROW(UpdateUndoName),
    UTILITY_ROW(get_keyboardControl),
    UTILITY_ROW(set_keyboardControl),
    UTILITY_ROW(SetDidGUIWindowsEatLastEvent),
    UTILITY_ROW(get_systemCopyBuffer),
    UTILITY_ROW(set_systemCopyBuffer),
    UTILITY_ROW(Internal_ExitGUI),
    UTILITY_ROW(Internal_GetGUIDepth),
    UTILITY_ROW(get_mouseUsed),
    UTILITY_ROW(set_mouseUsed),
    UTILITY_ROW(get_hasModalWindow),
    UTILITY_ROW(get_textFieldInput),
    UTILITY_ROW(set_textFieldInput),
    CLIP_ROW(INTERNAL_CALL_Push),
    CLIP_ROW(Pop),
    CLIP_ROW(GetTopRect),
    CLIP_ROW(get_enabled),
    CLIP_ROW(get_topmostRect),
    CLIP_ROW(get_visibleRect),
    CLIP_ROW(INTERNAL_CALL_Unclip_Vector2),
    CLIP_ROW(INTERNAL_CALL_Unclip_Rect),
    CLIP_ROW(INTERNAL_CALL_Clip_Vector2),
    CLIP_ROW(INTERNAL_CALL_Internal_Clip_Rect),
    CLIP_ROW(Reapply),
    CLIP_ROW(GetMatrix),
    CLIP_ROW(INTERNAL_CALL_SetMatrix),
    CLIP_ROW(Internal_GetAbsoluteMousePosition),
};
#undef UTILITY_ROW
#undef CLIP_ROW
} // namespace

// The only name in this source meant for the outside; it hands over the whole table as one group.
InternalCallGroup GUIUtilityBindingRows() { return MakeInternalCallGroup(kGUIUtilityRows); }
