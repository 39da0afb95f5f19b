// InputAxis: the per-frame dynamics of key, mouse and joystick axes.
#include "runtime/scene/input/InputAxis.h"

#include "runtime/scene/input/InputManager.h"

#include <algorithm>

void InputAxis::Update(const InputManager& input, float dt)
{
    // The stored value is kept inverted between frames; undo that first.
    if (m_Invert)
        m_Value = -m_Value;

    if (m_Type == kAxisJoystickAxis)
    {
        m_RawValue = input.GetJoystickPosition(m_JoyNum, m_Axis);
        float v = m_RawValue * m_Sensitivity;
        if (v > 1.0f)
            m_Value = 1.0f;
        else if (v < -1.0f)
            m_Value = -1.0f;
        else if (v > -m_Dead && v < m_Dead)
            m_Value = 0.0f;
        else if (v > 0.0f)
            m_Value = (v - m_Dead) / (1.0f - m_Dead);
        else
            m_Value = -((-v - m_Dead) / (1.0f - m_Dead));
    }
    else if (m_Type == kAxisMouseMovement)
    {
        float delta;
        switch (m_Axis)
        {
        case 0: delta = input.GetMouseDelta().x; break;
        case 1: delta = input.GetMouseDelta().y; break;
        case 3: delta = input.GetScrollDelta().x; break;
        default: delta = input.GetScrollDelta().y; break;
        }
        m_RawValue = delta;
        m_Value = delta * m_Sensitivity;
    }
    else if (m_Type == kAxisKeyOrMouseButton)
        UpdateKeys(input, dt);

    if (m_Invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

void InputAxis::UpdateKeys(const InputManager& input, float dt)
{
    bool positive = input.IsKeyDownOrPressed(m_PositiveKey) || input.IsKeyDownOrPressed(m_AltPositiveKey);
    bool negative = input.IsKeyDownOrPressed(m_NegativeKey) || input.IsKeyDownOrPressed(m_AltNegativeKey);
    m_RawValue = 0.0f;
    if (positive && negative)
        return; // both held: the value keeps its level
    if (positive)
    {
        if (m_Snap && m_Value < 0.0f)
            m_Value = 0.0f;
        else
        {
            m_Value += dt * m_Sensitivity;
            // Coming back from the other side is helped by gravity.
            if (m_Value < 0.0f)
                m_Value += dt * m_Gravity;
        }
        m_Value = std::min(m_Value, 1.0f);
        m_RawValue = 1.0f;
    }
    else if (negative)
    {
        if (m_Snap && m_Value > 0.0f)
            m_Value = 0.0f;
        else
        {
            m_Value -= dt * m_Sensitivity;
            if (m_Value > 0.0f)
                m_Value -= dt * m_Gravity;
        }
        m_Value = std::max(m_Value, -1.0f);
        m_RawValue = -1.0f;
    }
    else if (m_Gravity != 0.0f)
    {
        if (m_Value > 0.0f)
            m_Value = std::max(m_Value - dt * m_Gravity, 0.0f);
        else if (m_Value < 0.0f)
            m_Value = std::min(m_Value + dt * m_Gravity, 0.0f);
    }
}
