// The headless keyboard: one first responder, a frame at the bottom of the
// main screen while shown, and the notifications that tell the application.
#include "platform/ios/DeviceKeyboard.h"

#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceScreen.h"

#include <cstdio>

// Keeps one process-wide keyboard state: the first responder, the height, whether it is shown and
// its frame. Inputs drive it by becoming or resigning first responder, which lead to Show and
// Hide; both update responder and shown flag before they post, so an observer that asks the
// keyboard gets the new answer. Typing and key presses then go to the responder or to its tool
// bar. The responder is a raw pointer, so an input's destructor has to clear it through Forget.
// Nothing here locks, so calls must not overlap between threads.
const char kDeviceKeyboardDidShow[] = "UIKeyboardDidShowNotification";
const char kDeviceKeyboardWillHide[] = "UIKeyboardWillHideNotification";
const char kDeviceKeyboardDidChangeFrame[] = "UIKeyboardDidChangeFrameNotification";
const char kDeviceKeyboardFrameEndKey[] = "UIKeyboardFrameEndUserInfoKey";

namespace
{
const float kDefaultHeight = 216.0f;

struct KeyboardState
{
    DeviceTextInput* responder = nullptr;
    float height = kDefaultHeight;
    bool shown = false;
    float frame[4] = {0, 0, 0, 0};
};

KeyboardState& State()
{
    static KeyboardState state;
    return state;
}

std::string RectText(const float r[4])
{
    char text[128];
    // The form ParseDeviceRect reads back. %g drops trailing zeros: on a 320 by 480 screen the
    // default keyboard gives "{{0, 264}, {320, 216}}".
    snprintf(text, sizeof(text), "{{%g, %g}, {%g, %g}}", r[0], r[1], r[2], r[3]);
    return text;
}

void PostFrame(const char* name)
{
    DeviceNotification notification;
    notification.name = name;
    notification.userInfo[kDeviceKeyboardFrameEndKey] = RectText(State().frame);
    DeviceNotificationCenter::Post(notification);
}

DeviceToolbar* ToolbarOfResponder()
{
    DeviceTextInput* input = State().responder;
    if (input == nullptr)
        return nullptr;
    // The bar riding on the keyboard wins when an input has both.
    if (input->accessoryView != nullptr)
        return input->accessoryView;
    return input->containingToolbar;
}
} // namespace

DeviceTextInput::DeviceTextInput(Kind kind, float x, float y, float width, float height)
    : DeviceView(x, y, width, height), m_Kind(kind)
{
}

DeviceTextInput::~DeviceTextInput() { DeviceKeyboard::Forget(this); }

bool DeviceTextInput::IsFirstResponder() const { return State().responder == this; }
void DeviceTextInput::BecomeFirstResponder() { DeviceKeyboard::Show(this); }
void DeviceTextInput::ResignFirstResponder() { DeviceKeyboard::Hide(this); }

DeviceTextInput* DeviceKeyboard::FirstResponder() { return State().responder; }
// Read only when the keyboard is next shown; one already up keeps its frame.
void DeviceKeyboard::SetHeight(float height) { State().height = height; }
bool DeviceKeyboard::IsShown() { return State().shown; }

void DeviceKeyboard::Frame(float& x, float& y, float& width, float& height)
{
    const float* f = State().frame;
    x = f[0], y = f[1], width = f[2], height = f[3];
}

void DeviceKeyboard::MoveTo(float x, float y, float width, float height)
{
    if (!State().shown)
        return;
    float* f = State().frame;
    f[0] = x, f[1] = y, f[2] = width, f[3] = height;
    PostFrame(kDeviceKeyboardDidChangeFrame);
}

void DeviceKeyboard::Show(DeviceTextInput* input)
{
    KeyboardState& state = State();
    // Asking again for the current responder posts no second did-show notification.
    if (state.responder == input)
        return;
    // Must come before the frame is filled in, since Hide zeroes it. Observers get the old input's
    // will-hide, then the new one's did-show.
    if (state.responder != nullptr)
        Hide(state.responder);
    state.responder = input;
    const DeviceScreen& screen = DeviceScreen::Main();
    float* f = state.frame;
    f[0] = 0, f[1] = screen.Height() - state.height, f[2] = screen.Width(), f[3] = state.height;
    state.shown = true;
    PostFrame(kDeviceKeyboardDidShow);
}

void DeviceKeyboard::Hide(DeviceTextInput* input)
{
    KeyboardState& state = State();
    // An input that has already lost the keyboard can't take it from its successor. The null test
    // matters while nothing is up: null would equal the empty responder and post a hide.
    if (state.responder != input || input == nullptr)
        return;
    // The observers see the input no longer first responder, and the frame
    // the keyboard leaves from.
    state.responder = nullptr;
    state.shown = false;
    PostFrame(kDeviceKeyboardWillHide);
    // Zeroed after the post, because PostFrame reads this same frame.
    for (float& v : state.frame)
        v = 0;
}

void DeviceKeyboard::Forget(DeviceTextInput* input)
{
    KeyboardState& state = State();
    // Clears the pointer without a notification, and leaves another input's keyboard alone.
    if (state.responder == input)
    {
        state.responder = nullptr;
        state.shown = false;
    }
}

void DeviceKeyboard::Type(const std::string& characters)
{
    if (DeviceTextInput* input = State().responder)
        input->text += characters;
}

void DeviceKeyboard::PressReturn()
{
    DeviceTextInput* input = State().responder;
    if (input == nullptr)
        return;
    // A text view gets the line break as text. A field's text stays as it is: its callback is
    // told, if set, and the answer is not used.
    if (input->GetKind() == DeviceTextInput::kTextView)
        input->text += "\n";
    else if (input->shouldReturn)
        input->shouldReturn();
}

void DeviceKeyboard::PressDone()
{
    DeviceToolbar* toolbar = ToolbarOfResponder();
    // An empty std::function throws when called, so a bar without this action is skipped.
    if (toolbar != nullptr && toolbar->done)
        toolbar->done();
}

void DeviceKeyboard::PressCancel()
{
    DeviceToolbar* toolbar = ToolbarOfResponder();
    if (toolbar != nullptr && toolbar->cancel)
        toolbar->cancel();
}

void DeviceKeyboard::Reset() { State() = KeyboardState(); }

bool ParseDeviceRect(const std::string& text, float& x, float& y, float& width, float& height)
{
    // Numbers read before a mismatch are already stored, so the outputs count only when this
    // returns true.
    return sscanf(text.c_str(), "{{%f, %f}, {%f, %f}}", &x, &y, &width, &height) == 4;
}
