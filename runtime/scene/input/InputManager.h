// InputManager: turns raw device input into what scripts ask for: the held,
// pressed and released state of every key code, the virtual axes, mouse,
// scroll and joystick positions, typed text and the quit request.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/scene/input/InputAxis.h"
#include "runtime/scene/managers/GameManager.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum : ClassID
{
    kClassInputManager = 13,
};

// One bit per key code.
class KeyBitSet
{
public:
    static const int kWordCount = (kKeyCodeCount + 31) / 32;
    bool Test(int code) const { return (m_Words[code >> 5] >> (code & 31)) & 1u; }
    void Set(int code) { m_Words[code >> 5] |= 1u << (code & 31); }
    void Reset(int code) { m_Words[code >> 5] &= ~(1u << (code & 31)); }
    void Clear();
    bool Any() const;

private:
    uint32_t m_Words[kWordCount] = {};
};

// Whether the immediate-mode GUI shows a modal window. Until a GUI exists
// there is no window list, so none is shown.
typedef bool (*ModalGUIWindowQuery)();
void SetModalGUIWindowQuery(ModalGUIWindowQuery query);

class InputManager : public GlobalGameManager
{
public:
    typedef std::vector<InputAxis, StlAllocator<InputAxis, kMemInput>> Axes;

    InputManager(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassInputManager; }
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // --- written by the platform layer. Codes outside 1..569 are ignored.
    void SetKeyState(int code, bool down);
    void SetJoystickPosition(int slot, int axis, float position);
    float GetJoystickPosition(int slot, int axis) const;
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }

    // --- the frame
    void ProcessInput();
    void NewInputFrame();
    void ResetInputAxes();
    void MakeDefaultAxes();

    // --- keys: held or pressed this frame, pressed this frame, released this
    // frame. Codes outside 1..569 read as up.
    bool IsKeyDownOrPressed(int code) const;
    bool GetKey(int code) const { return IsKeyDownOrPressed(code); }
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    bool GetAnyKey() const { return m_HeldKeys.Any() || m_PressedKeys.Any(); }
    bool GetAnyKeyDown() const { return m_PressedKeys.Any(); }

    // --- axes by name (several axes may share one)
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    Axes& GetAxes() { return m_Axes; }

    // --- text, input method and application state for the scripting API
    EngineString& GetInputString() { return m_InputString; }
    EngineString& GetCompositionString() { return m_CompositionString; }
    Vector2f m_CompositionCursorPos;
    bool TextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }
    bool EatKeyPressOnTextFieldFocus() const;
    void SetEatKeyPressOnTextFieldFocus(bool value) { m_EatKeyPressOnTextFieldFocus = value; }
    int m_IMECompositionMode = 0;
    bool m_IMESelected = false;
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool value) { m_ShouldQuit = value; }
    bool m_SimulateMouseWithTouches = true;

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(InputManager)

private:
    // Any of the four keys of a type-0 axis of that name is in the set.
    bool AnyAxisKeyIn(std::string_view name, const KeyBitSet& keys) const;
    template<class ValueOf>
    float StrongestValue(std::string_view name, ValueOf valueOf) const;

    Axes m_Axes;
    KeyBitSet m_HeldKeys;
    KeyBitSet m_PressedKeys;
    KeyBitSet m_ReleasedKeys;
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_MousePosition;
    float m_JoystickPositions[kJoystickSlotCount][kJoystickAxesPerSlot];
    EngineString m_InputString;
    EngineString m_CompositionString;
    bool m_TextFieldInput = false;
    bool m_EatKeyPressOnTextFieldFocus = true;
    bool m_ShouldQuit = false;
};

// The manager of the global manager table, or null before it exists.
InputManager* InputManagerInstance();
void RegisterClass_InputManager();

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", kMetaFlag800);
}
