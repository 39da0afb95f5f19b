// The native immediate-mode controls: label, button and toggle. Each works on
// the active GUI state's current event.
#pragma once

#include "runtime/core/math/Rectf.h"

struct GUIContent;
struct GUIState;
struct GUIStyle;

namespace GUI
{
// The hint of a button's control ID: buttons are not in the tab order.
const int kButtonHint = 0x77471352;

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// True when clicked (released inside, or space while it has keyboard control).
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// The new value: inverted by a click.
bool DoToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content,
              const GUIStyle& style);
} // namespace GUI
