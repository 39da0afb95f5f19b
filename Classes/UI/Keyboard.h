// The shell's on-screen keyboard: the system keyboard for the scripts' text
// input with an input field of its own right above it (a one-line field in a
// tool bar, or a multi-line text view). The engine reaches it only through
// the QortaKeyboard_ entry points; one KeyboardDelegate serves every request.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <memory>
#include <string>

class DeviceTextInput;
class DeviceToolbar;
class DeviceView;
struct DeviceNotification;

struct KeyboardShowParam
{
    const char* text;
    const char* placeholder;
    int keyboardType;
    int autocorrectionType;
    int keyboardAppearance;
    bool multiline;
    bool secure;
};

struct KeyboardRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

class KeyboardDelegate
{
public:
    // Creates the singleton; a second call is an assertion and creates none.
    static void Initialize();
    static KeyboardDelegate* Instance();
    // Null until created.
    static KeyboardDelegate* Existing();
    static void StartReorientation();
    static void FinishReorientation();

    KeyboardDelegate();
    ~KeyboardDelegate();

    void show(const KeyboardShowParam& param);
    void hide();
    void showUI();
    void updateInputHidden();
    void positionInput(const KeyboardRect& keyboard, float x, float y);
    KeyboardRect queryArea() const;
    EngineString getText() const;
    // Moves whenever getText gives another text than at the last call.
    int textChangeCount();
    void setText(const char* text);
    void shouldHideInput(bool hide);

    void textInputDone();
    void textInputCancel();
    bool textFieldShouldReturn();
    void keyboardDidShow(const DeviceNotification& notification);
    void keyboardWillHide(const DeviceNotification& notification);
    void keyboardDidChangeFrame(const DeviceNotification& notification);

    bool active() const { return _active; }
    bool done() const { return _done; }
    bool canceled() const { return _canceled; }
    bool inputHidden() const { return _inputHidden; }
    DeviceTextInput* textField() const { return m_TextField.get(); }
    DeviceTextInput* textView() const { return m_TextView.get(); }
    DeviceToolbar* fieldToolbar() const { return m_FieldToolbar.get(); }
    DeviceToolbar* viewToolbar() const { return m_ViewToolbar.get(); }
    DeviceView* editView() const { return m_EditView; }

    // Drops the singleton and the stored hide-input request; for tests.
    static void ResetForTests();

private:
    bool EditViewHidden() const;
    void SetEditViewHidden(bool hidden);
    void RemoveEditView();

    std::unique_ptr<DeviceToolbar> m_ViewToolbar;
    std::unique_ptr<DeviceTextInput> m_TextView;
    std::unique_ptr<DeviceToolbar> m_FieldToolbar;
    std::unique_ptr<DeviceTextInput> m_TextField;
    DeviceTextInput* m_InputView = nullptr;
    DeviceView* m_EditView = nullptr;
    KeyboardRect _area;
    EngineString m_InitialText;
    // The text at the last textChangeCount call, and the count.
    std::string m_CountedText;
    int m_TextChanges = 0;
    int m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_Rotating = false;
    bool _inputHidden = false;
    bool _active = false;
    bool _done = false;
    bool _canceled = false;
    int m_ObserverTokens[3] = {0, 0, 0};
};

extern "C" {
void QortaKeyboard_Show(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                        const char* placeholder);
void QortaKeyboard_Hide();
void QortaKeyboard_SetText(const char* text);
void QortaKeyboard_GetText(EngineString* text);
int QortaKeyboard_TextChangeCount();
bool QortaKeyboard_IsActive();
bool QortaKeyboard_IsDone();
bool QortaKeyboard_WasCanceled();
void QortaKeyboard_SetInputHidden(bool hidden);
bool QortaKeyboard_IsInputHidden();
int QortaKeyboard_GetRect(float* x, float* y, float* width, float* height);
}

// Fills the engine's keyboard slots with the entry points above and the
// application controller's keyboard services (launch and rotation).
void RegisterKeyboard();
