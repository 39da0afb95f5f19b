// Internal calls of the managed Input class: keys, buttons and axes from the
// input manager, touches and orientation from the touch layer.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
struct Vector3Value { float x, y, z; };

const int kFirstMouseKeyCode = 323;

// Code 0 is "no key" and reads false; the rest outside 1..569 are a script's error.
template<bool (InputManager::*Read)(int) const>
MonoBoolean ReadKey(int code)
{
    if (code == 0)
        return 0;
    if (!IsValidKeyCode(code))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Invalid KeyCode enum."), 0);
    const InputManager* input = InputManagerInstance();
    return input != nullptr && (input->*Read)(code) ? 1 : 0;
}

template<bool (InputManager::*Read)(int) const>
MonoBoolean ReadKeyByName(MonoString* name)
{
    EngineString text = ScriptStringToUTF8String(name);
    int code = KeyCodeForName(std::string_view(text.c_str(), text.size()));
    if (code == 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Input Key named: %s is unknown", text.c_str()), 0);
    const InputManager* input = InputManagerInstance();
    return input != nullptr && (input->*Read)(code) ? 1 : 0;
}

// A button past the key sets reads false rather than outside them; the
// button is bounded before the add, which would overflow near int.MaxValue.
template<bool (InputManager::*Read)(int) const>
MonoBoolean ReadMouseButton(int button)
{
    if (button < 0 || button >= kKeyCodeCount - kFirstMouseKeyCode)
        return 0;
    const InputManager* input = InputManagerInstance();
    return input != nullptr && (input->*Read)(kFirstMouseKeyCode + button) ? 1 : 0;
}

template<class Result, Result (InputManager::*Read)(std::string_view) const>
Result ReadByName(MonoString* name)
{
    const InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return Result();
    EngineString text = ScriptStringToUTF8String(name);
    return (input->*Read)(std::string_view(text.c_str(), text.size()));
}

float Input_CUSTOM_GetAxis(MonoString* name) { return ReadByName<float, &InputManager::GetAxis>(name); }
float Input_CUSTOM_GetAxisRaw(MonoString* name) { return ReadByName<float, &InputManager::GetAxisRaw>(name); }
MonoBoolean Input_CUSTOM_GetButton(MonoString* name) { return ReadByName<bool, &InputManager::GetButton>(name); }
MonoBoolean Input_CUSTOM_GetButtonDown(MonoString* name) { return ReadByName<bool, &InputManager::GetButtonDown>(name); }
MonoBoolean Input_CUSTOM_GetButtonUp(MonoString* name) { return ReadByName<bool, &InputManager::GetButtonUp>(name); }

void Input_CUSTOM_ResetInputAxes() {}

Vector3Value Input_Get_Custom_PropMousePosition()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr ? Vector3Value{input->GetMousePosition().x, input->GetMousePosition().y, 0.0f} : Vector3Value{};
}

Vector3Value Input_Get_Custom_PropMouseScrollDelta()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr ? Vector3Value{input->GetScrollDelta().x, input->GetScrollDelta().y, 0.0f} : Vector3Value{};
}

MonoBoolean Input_Get_Custom_PropSimulateMouseWithTouches()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->m_SimulateMouseWithTouches ? 1 : 0;
}

void Input_Set_Custom_PropSimulateMouseWithTouches(MonoBoolean value)
{
    if (InputManager* input = InputManagerInstance())
        input->m_SimulateMouseWithTouches = value != 0;
}

MonoBoolean Input_Get_Custom_PropAnyKey()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->GetAnyKey() ? 1 : 0;
}

MonoBoolean Input_Get_Custom_PropAnyKeyDown()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->GetAnyKeyDown() ? 1 : 0;
}

MonoString* Input_Get_Custom_PropInputString()
{
    InputManager* input = InputManagerInstance();
    return input != nullptr ? ScriptStringNewUTF8Len(input->GetInputString().c_str(), (int)input->GetInputString().size())
                            : ScriptStringNewUTF8("");
}

MonoString* Input_Get_Custom_PropCompositionString()
{
    InputManager* input = InputManagerInstance();
    return input != nullptr
               ? ScriptStringNewUTF8Len(input->GetCompositionString().c_str(), (int)input->GetCompositionString().size())
               : ScriptStringNewUTF8("");
}

MonoBoolean Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->EatKeyPressOnTextFieldFocus() ? 1 : 0;
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(MonoBoolean value)
{
    if (InputManager* input = InputManagerInstance())
        input->SetEatKeyPressOnTextFieldFocus(value != 0);
}

int Input_Get_Custom_PropImeCompositionMode()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr ? input->m_IMECompositionMode : 0;
}

void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    if (InputManager* input = InputManagerInstance())
        input->m_IMECompositionMode = mode;
}

MonoBoolean Input_Get_Custom_PropImeIsSelected()
{
    const InputManager* input = InputManagerInstance();
    return input != nullptr && input->m_IMESelected ? 1 : 0;
}

void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    const InputManager* input = InputManagerInstance();
    *value = input != nullptr ? input->m_CompositionCursorPos : Vector2f();
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    if (InputManager* input = InputManagerInstance())
        input->m_CompositionCursorPos = *value;
}

// The 40-byte record scripts read in place; a call returning it by value
// allocates nothing.
struct TouchValue
{
    unsigned char bytes[kTouchScriptBytes];
};

// The game calls this for every touch every frame: the table is asked once,
// and the count only when the fetch failed, to tell the two errors apart.
TouchValue Input_CUSTOM_GetTouch(int index)
{
    TouchValue touch;
    if (GetTouch(index, touch.bytes))
        return touch;
    touch = {};
    if (index < 0 || index >= GetTouchCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Index out of bounds."), touch);
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Internal error."), touch);
}

int Input_Get_Custom_PropTouchCount() { return GetTouchCount(); }
MonoBoolean Input_Get_Custom_PropMultiTouchEnabled() { return GetMultiTouchEnabled() ? 1 : 0; }
void Input_Set_Custom_PropMultiTouchEnabled(MonoBoolean value) { SetMultiTouchEnabled(value != 0); }
int Input_Get_Custom_PropDeviceOrientation() { return DeviceOrientationQuery(); }

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyInt", &ReadKey<&InputManager::GetKey>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyString", &ReadKeyByName<&InputManager::GetKey>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyDownInt", &ReadKey<&InputManager::GetKeyDown>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyDownString", &ReadKeyByName<&InputManager::GetKeyDown>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyUpInt", &ReadKey<&InputManager::GetKeyUp>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetKeyUpString", &ReadKeyByName<&InputManager::GetKeyUp>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetAxis", &Input_CUSTOM_GetAxis),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetAxisRaw", &Input_CUSTOM_GetAxisRaw),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetButton", &Input_CUSTOM_GetButton),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetButtonDown", &Input_CUSTOM_GetButtonDown),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetButtonUp", &Input_CUSTOM_GetButtonUp),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetMouseButton", &ReadMouseButton<&InputManager::GetKey>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetMouseButtonDown", &ReadMouseButton<&InputManager::GetKeyDown>),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetMouseButtonUp", &ReadMouseButton<&InputManager::GetKeyUp>),
    INTERNAL_CALL_ROW("QortaEngine.Input::ResetInputAxes", &Input_CUSTOM_ResetInputAxes),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_mousePosition", &Input_Get_Custom_PropMousePosition),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_mouseScrollDelta", &Input_Get_Custom_PropMouseScrollDelta),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_simulateMouseWithTouches", &Input_Get_Custom_PropSimulateMouseWithTouches),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_simulateMouseWithTouches", &Input_Set_Custom_PropSimulateMouseWithTouches),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_anyKey", &Input_Get_Custom_PropAnyKey),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_anyKeyDown", &Input_Get_Custom_PropAnyKeyDown),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_inputString", &Input_Get_Custom_PropInputString),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_compositionString", &Input_Get_Custom_PropCompositionString),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_eatKeyPressOnTextFieldFocus", &Input_Get_Custom_PropEatKeyPressOnTextFieldFocus),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_eatKeyPressOnTextFieldFocus", &Input_Set_Custom_PropEatKeyPressOnTextFieldFocus),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_imeCompositionMode", &Input_Get_Custom_PropImeCompositionMode),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_imeCompositionMode", &Input_Set_Custom_PropImeCompositionMode),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_imeIsSelected", &Input_Get_Custom_PropImeIsSelected),
    INTERNAL_CALL_ROW("QortaEngine.Input::INTERNAL_get_compositionCursorPos", &Input_CUSTOM_INTERNAL_get_compositionCursorPos),
    INTERNAL_CALL_ROW("QortaEngine.Input::INTERNAL_set_compositionCursorPos", &Input_CUSTOM_INTERNAL_set_compositionCursorPos),
    INTERNAL_CALL_ROW("QortaEngine.Input::GetTouch", &Input_CUSTOM_GetTouch),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_touchCount", &Input_Get_Custom_PropTouchCount),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_multiTouchEnabled", &Input_Get_Custom_PropMultiTouchEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Input::set_multiTouchEnabled", &Input_Set_Custom_PropMultiTouchEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Input::get_deviceOrientation", &Input_Get_Custom_PropDeviceOrientation),
};
} // namespace

InternalCallGroup InputBindingRows() { return MakeInternalCallGroup(kRows); }
