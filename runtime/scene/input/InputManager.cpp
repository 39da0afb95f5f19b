// InputManager: key state, the frame's processing of the axes, the queries
// over named axes and the default axes.
#include "runtime/scene/input/InputManager.h"

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/time/TimeManager.h"

#include <cmath>
#include <cstring>

namespace
{
ModalGUIWindowQuery gModalWindowQuery = nullptr;

enum AxisPreset
{
    kKeyAxis,
    kButtonAxis,
    kMouseAxis,
    kJoystickAxis,
};

struct DefaultAxis
{
    const char* name;
    AxisPreset preset;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int axis;
    bool invert;
};

const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", kKeyAxis, "right", "left", "d", "a", 0, false},
    {"Vertical", kKeyAxis, "up", "down", "w", "s", 0, false},
    {"Fire1", kButtonAxis, "left ctrl", "", "mouse 0", "", 0, false},
    {"Fire2", kButtonAxis, "left alt", "", "mouse 1", "", 0, false},
    {"Fire3", kButtonAxis, "left cmd", "", "mouse 2", "", 0, false},
    {"Jump", kButtonAxis, "space", "", "", "", 0, false},
    {"Mouse X", kMouseAxis, "", "", "", "", 0, false},
    {"Mouse Y", kMouseAxis, "", "", "", "", 1, false},
    {"Mouse ScrollWheel", kMouseAxis, "", "", "", "", 2, false},
    {"Horizontal", kJoystickAxis, "", "", "", "", 0, false},
    {"Vertical", kJoystickAxis, "", "", "", "", 1, true},
    {"Fire1", kButtonAxis, "joystick button 0", "", "", "", 0, false},
    {"Fire2", kButtonAxis, "joystick button 1", "", "", "", 0, false},
    {"Fire3", kButtonAxis, "joystick button 2", "", "", "", 0, false},
    {"Jump", kButtonAxis, "joystick button 3", "", "", "", 0, false},
    {"Submit", kButtonAxis, "return", "", "joystick button 0", "", 0, false},
    {"Submit", kButtonAxis, "enter", "", "space", "", 0, false},
    {"Cancel", kButtonAxis, "escape", "", "joystick button 1", "", 0, false},
};

// Type, gravity, sensitivity, snap and dead zone of each preset.
struct AxisPresetValues
{
    int type;
    float gravity;
    float sensitivity;
    bool snap;
    float dead;
};
const AxisPresetValues kPresets[] = {
    {kAxisKeyOrMouseButton, 3.0f, 3.0f, true, 0.001f},        // key axis
    {kAxisKeyOrMouseButton, 1000.0f, 1000.0f, false, 0.001f}, // button axis
    {kAxisMouseMovement, 0.0f, 0.1f, false, 0.0f},            // mouse axis
    {kAxisJoystickAxis, 0.0f, 1.0f, false, 0.19f},            // joystick axis
};

void ApplyPreset(InputAxis& axis, AxisPreset preset)
{
    const AxisPresetValues& values = kPresets[preset];
    axis.m_Type = values.type;
    axis.m_Gravity = values.gravity;
    axis.m_Sensitivity = values.sensitivity;
    axis.m_Snap = values.snap;
    axis.m_Dead = values.dead;
}

bool SameName(const EngineString& axisName, std::string_view name)
{
    return axisName.size() == name.size() && memcmp(axisName.data(), name.data(), name.size()) == 0;
}

bool IsJoystickSlot(int slot, int axis)
{
    return slot >= 0 && slot < kJoystickSlotCount && axis >= 0 && axis < kJoystickAxesPerSlot;
}
} // namespace

void SetModalGUIWindowQuery(ModalGUIWindowQuery query)
{
    gModalWindowQuery = query;
}

void KeyBitSet::Clear()
{
    memset(m_Words, 0, sizeof(m_Words));
}

bool KeyBitSet::Any() const
{
    for (uint32_t word : m_Words)
        if (word != 0)
            return true;
    return false;
}

InputManager::InputManager(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode)
{
    memset(m_JoystickPositions, 0, sizeof(m_JoystickPositions));
    MakeDefaultAxes();
}

void InputManager::MakeDefaultAxes()
{
    for (const DefaultAxis& entry : kDefaultAxes)
    {
        InputAxis axis(entry.name);
        ApplyPreset(axis, entry.preset);
        axis.m_PositiveKey = KeyCodeForName(entry.positive);
        axis.m_NegativeKey = KeyCodeForName(entry.negative);
        axis.m_AltPositiveKey = KeyCodeForName(entry.altPositive);
        axis.m_AltNegativeKey = KeyCodeForName(entry.altNegative);
        axis.m_Axis = entry.axis;
        axis.m_Invert = entry.invert;
        m_Axes.push_back(axis);
    }
}

void InputManager::ResetToDefaults()
{
    GlobalGameManager::ResetToDefaults();
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    ResetInputAxes();
}

// Key codes come from the platform layer; one outside the table would
// write past the bit sets, and code 0 must stay up because every unused key
// slot of an axis holds it.
void InputManager::SetKeyState(int code, bool down)
{
    if (!IsValidKeyCode(code))
        return;
    if (down)
    {
        if (!m_HeldKeys.Test(code))
            m_PressedKeys.Set(code);
        m_HeldKeys.Set(code);
    }
    else
    {
        if (m_HeldKeys.Test(code))
            m_ReleasedKeys.Set(code);
        m_HeldKeys.Reset(code);
    }
}

bool InputManager::IsKeyDownOrPressed(int code) const
{
    return IsValidKeyCode(code) && (m_HeldKeys.Test(code) || m_PressedKeys.Test(code));
}

bool InputManager::GetKeyDown(int code) const
{
    return IsValidKeyCode(code) && m_PressedKeys.Test(code);
}

bool InputManager::GetKeyUp(int code) const
{
    return IsValidKeyCode(code) && m_ReleasedKeys.Test(code);
}

void InputManager::SetJoystickPosition(int slot, int axis, float position)
{
    if (IsJoystickSlot(slot, axis))
        m_JoystickPositions[slot][axis] = position;
}

float InputManager::GetJoystickPosition(int slot, int axis) const
{
    return IsJoystickSlot(slot, axis) ? m_JoystickPositions[slot][axis] : 0.0f;
}

void InputManager::ProcessInput()
{
    // Row 0 is every joystick at once: per axis the position of largest
    // magnitude, the first slot winning ties.
    float* merged = m_JoystickPositions[0];
    for (int axis = 0; axis < kJoystickAxesPerSlot; ++axis)
        merged[axis] = 0.0f;
    for (int slot = 1; slot < kJoystickSlotCount; ++slot)
        for (int axis = 0; axis < kJoystickAxesPerSlot; ++axis)
            if (std::fabs(m_JoystickPositions[slot][axis]) > std::fabs(merged[axis]))
                merged[axis] = m_JoystickPositions[slot][axis];

    TimeManager* time = TimeManagerInstance();
    float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::NewInputFrame()
{
    m_PressedKeys.Clear();
    m_ReleasedKeys.Clear();
    m_MouseDelta = Vector2f();
    m_ScrollDelta = Vector2f();
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    m_HeldKeys.Clear();
    m_PressedKeys.Clear();
    m_ReleasedKeys.Clear();
    memset(m_JoystickPositions, 0, sizeof(m_JoystickPositions));
    m_MouseDelta = Vector2f();
    m_ScrollDelta = Vector2f();
}

template<class ValueOf>
float InputManager::StrongestValue(std::string_view name, ValueOf valueOf) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (!SameName(axis.GetName(), name))
            continue;
        float value = valueOf(axis);
        if (std::fabs(value) > std::fabs(result))
            result = value;
    }
    return result;
}

float InputManager::GetAxis(std::string_view name) const
{
    return StrongestValue(name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return StrongestValue(name, [](const InputAxis& axis) {
        return axis.GetType() == kAxisKeyOrMouseButton ? axis.GetValueRaw() : axis.GetValue();
    });
}

bool InputManager::GetButton(std::string_view name) const
{
    for (const InputAxis& axis : m_Axes)
        if (SameName(axis.GetName(), name) &&
            (IsKeyDownOrPressed(axis.m_PositiveKey) || IsKeyDownOrPressed(axis.m_NegativeKey) ||
             IsKeyDownOrPressed(axis.m_AltPositiveKey) || IsKeyDownOrPressed(axis.m_AltNegativeKey)))
            return true;
    return false;
}

bool InputManager::AnyAxisKeyIn(std::string_view name, const KeyBitSet& keys) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetType() != kAxisKeyOrMouseButton || !SameName(axis.GetName(), name))
            continue;
        for (int code : {axis.m_PositiveKey, axis.m_NegativeKey, axis.m_AltPositiveKey, axis.m_AltNegativeKey})
            if (IsValidKeyCode(code) && keys.Test(code))
                return true;
    }
    return false;
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    return AnyAxisKeyIn(name, m_PressedKeys);
}

bool InputManager::GetButtonUp(std::string_view name) const
{
    return AnyAxisKeyIn(name, m_ReleasedKeys);
}

bool InputManager::EatKeyPressOnTextFieldFocus() const
{
    if (m_EatKeyPressOnTextFieldFocus)
        return true;
    return gModalWindowQuery != nullptr && gModalWindowQuery();
}

InputManager* InputManagerInstance()
{
    return dynamic_cast<InputManager*>(GlobalManagerAt(kInputManagerSlot));
}

void InputManager::InitializeClass()
{
    InitializeKeyNames();
}

void InputManager::CleanupClass()
{
    CleanupKeyNames();
}

void InputManager::RegisterClass()
{
    RegisterClassWithBase(kClassInputManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass, "InputManager",
                          sizeof(InputManager), ProduceObject<InputManager>, false);
}

void RegisterClass_InputManager()
{
    RegisterClassCallbacks(kClassInputManager, InputManager::RegisterClass, InputManager::InitializeClass, nullptr,
                           InputManager::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(InputManager)
