// The button and the toggle share their event handling; a click is a release
// inside the rect by the hot control, or space with keyboard control.
#include "runtime/gui/IMGUI/GUIControls.h"

#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/gui/IMGUI/GUIStyleSupport.h"

namespace
{

// True for a click; a repaint draws with on.
bool DoClickable(GUIState& state, const Rectf& rect, int id, bool on, const GUIContent& content, const GUIStyle& style)
{
    GuiEventRecord& event = state.Event();
    GUIHotControlState& hot = GUIHotControlStateInstance();
    switch (GuiEventRecord::GetTypeForControl(state, event, id))
    {
    case kGuiEventMouseDown:
        // The press only takes the hot control and uses the event. No click is reported yet, so a
        // press inside followed by a release outside leaves the caller's value alone.
        if (GUIRectContains(rect, event.mousePosition))
        {
            hot.hotControl = id;
            event.type = kGuiEventUsed;
        }
        return false;
    case kGuiEventMouseUp:
        // A release counts only for the control that took the press, so dragging from one button
        // onto another clicks neither.
        if (hot.hotControl != id)
            return false;
        // The hot control is given up before the rect is tested. If it were given up only on a
        // click, a release outside would leave this control hot and it would go on using drags.
        hot.hotControl = 0;
        event.type = kGuiEventUsed;
        if (!GUIRectContains(rect, event.mousePosition))
            return false;
        state.changed = 1;
        return true;
    case kGuiEventMouseDrag:
        if (hot.hotControl == id)
            event.type = kGuiEventUsed;
        return false;
    case kGuiEventKeyDown:
        // The space key needs neither the mouse nor the hot control, and one key-down is a whole
        // click.
        if (event.character != ' ' || state.keyboardControl != id)
            return false;
        event.type = kGuiEventUsed;
        state.changed = 1;
        return true;
    case kGuiEventRepaint:
        style.DrawWithState(rect, content, id, on);
        return false;
    default:
        return false;
    }
}
} // namespace

void GUI::DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    const GuiEventRecord& event = state.Event();
    if (event.type != kGuiEventRepaint)
        return;
    style.Draw(rect, content, false, false, false, false);
    // The mouse must also be in the visible part of the clip, so a label scrolled halfway out
    // shows no tooltip over its hidden half.
    const Rectf& visible = state.clip.visibleRect;
    if (!content.tooltip.empty() && GUIRectContains(rect, event.mousePosition) && GUIRectContains(visible, event.mousePosition))
        GUIState::SetTooltip(state, content.tooltip);
}

bool GUI::DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // The ID is requested on every event, whatever its type, because DoClickable matches the
    // press, the release and the key by ID across separate calls.
    const int id = GUIState::GetNextControlID(state, kButtonHint, kGUIFocusNative, rect);
    return DoClickable(state, rect, id, false, content, style);
}

bool GUI::DoToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content,
                   const GUIStyle& style)
{
    // Only a click inverts: with value true, a repaint returns true and a click returns false. The
    // caller has to store the result.
    return DoClickable(state, rect, controlID, value, content, style) ? !value : value;
}
