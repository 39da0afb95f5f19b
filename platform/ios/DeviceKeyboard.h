// The headless device's system keyboard and the text inputs it types into:
// one-line fields and multi-line text views with their keyboard traits, tool
// bars with Done and Cancel, and the first responder. The keyboard appears
// when an input becomes first responder and goes when it resigns, reporting
// its frame through the notification centre as the system does
// ("UIKeyboardDidShowNotification", "UIKeyboardWillHideNotification",
// "UIKeyboardDidChangeFrameNotification", the end frame under
// "UIKeyboardFrameEndUserInfoKey" as "{{x, y}, {width, height}}" in window
// points). Tests type, press Done, Cancel and return, and move the keyboard.
#pragma once

#include "platform/ios/DeviceTouch.h"

#include <functional>
#include <string>

extern const char kDeviceKeyboardDidShow[];
extern const char kDeviceKeyboardWillHide[];
extern const char kDeviceKeyboardDidChangeFrame[];
extern const char kDeviceKeyboardFrameEndKey[];

class DeviceToolbar;

// A text field (one line) or a text view (several lines).
class DeviceTextInput : public DeviceView
{
public:
    enum Kind { kTextField, kTextView };
    DeviceTextInput(Kind kind, float x, float y, float width, float height);
    ~DeviceTextInput() override;

    Kind GetKind() const { return m_Kind; }
    std::string text;
    std::string placeholder;
    int keyboardType = 0;
    int autocorrectionType = 0;
    int keyboardAppearance = 0;
    int returnKeyType = 0;
    bool secure = false;
    bool hidden = false;
    float fontSize = 0.0f;
    // The Done and Cancel bar that rides on the keyboard (text views).
    DeviceToolbar* accessoryView = nullptr;
    // The tool bar holding the field (its Done and Cancel items).
    DeviceToolbar* containingToolbar = nullptr;
    // The field's delegate: asked when return is pressed.
    std::function<bool()> shouldReturn;

    bool IsFirstResponder() const;
    // The keyboard shows for it (hiding for the previous responder first).
    void BecomeFirstResponder();
    void ResignFirstResponder();

private:
    Kind m_Kind;
};

// A tool bar: its Done and Cancel items' actions.
class DeviceToolbar : public DeviceView
{
public:
    DeviceToolbar(float x, float y, float width, float height) : DeviceView(x, y, width, height) {}
    bool hidden = false;
    std::function<void()> done;
    std::function<void()> cancel;
};

class DeviceKeyboard
{
public:
    // Null while no input is first responder.
    static DeviceTextInput* FirstResponder();
    // The keyboard's height in points (216 by default), at the bottom of the
    // main screen's width.
    static void SetHeight(float height);
    static bool IsShown();
    // The keyboard's frame in window points; zero while hidden.
    static void Frame(float& x, float& y, float& width, float& height);
    // Moves the shown keyboard (a rotation, a split keyboard) and reports it.
    static void MoveTo(float x, float y, float width, float height);

    // The user: types into the first responder, presses return, Done or Cancel
    // (of the tool bar holding the responder, or riding on the keyboard).
    static void Type(const std::string& characters);
    static void PressReturn();
    static void PressDone();
    static void PressCancel();

    // Hidden, no responder, default height; for tests.
    static void Reset();

    // The text inputs' side.
    static void Show(DeviceTextInput* input);
    static void Hide(DeviceTextInput* input);
    static void Forget(DeviceTextInput* input);
};

// "{{x, y}, {width, height}}"; false when the text is not one.
bool ParseDeviceRect(const std::string& text, float& x, float& y, float& width, float& height);
