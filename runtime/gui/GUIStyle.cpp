// The style record's indexed access to its states and rect offsets.
#include "runtime/gui/GUIStyle.h"

GUIStyleState* GUIStyle::GetStyleState(int index)
{
    // The table order is the index contract: 5 gives m_OnHover. The pointer leads into this style,
    // so it is valid only while the style lives.
    GUIStyleState* states[kGUIStyleStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                                  &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return index >= 0 && index < kGUIStyleStateCount ? states[index] : nullptr;
}

RectOffset* GUIStyle::GetRectOffset(int index)
{
    // Same contract: 2 gives m_Padding, while 4 or -1 gives null.
    RectOffset* offsets[kGUIStyleOffsetCount] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return index >= 0 && index < kGUIStyleOffsetCount ? offsets[index] : nullptr;
}
