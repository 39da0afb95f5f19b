// The keyboard delegate: its input views, the keyboard notifications that
// place them, the hide-input rules and the entry points the engine calls.
#include "Classes/UI/Keyboard.h"

#include "Classes/DeviceIdentity.h"
#include "Classes/DisplayManager.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceKeyboard.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace
{
// Runs the engine's text input on one KeyboardDelegate. A request goes from an entry point to
// show, which fills the text view or the one-line field and marks the delegate active; showUI
// attaches the views a run-loop turn later. Keyboard notifications then lead to positionInput,
// which sets the frames, records the area and applies the hide-input state. Done, Cancel and the
// field's return key end in hide, after which text and result flags can still be polled.
// m_InputView takes the typing while m_EditView is attached and hidden: the same text view when
// multi-line, otherwise the field and the bar around it.
const char kSource[] = "Classes/UI/Keyboard";
const float kToolbarHeight = 48.0f;
// Done and Cancel share the field's tool bar with it.
const float kToolbarItemsWidth = 154.0f;
const int kReturnKeyDefault = 0, kReturnKeyDone = 9;

// Owned here. Initialize and Instance create it, and ResetForTests deletes it.
KeyboardDelegate* gKeyboard = nullptr;
// The scripts' hide-input request, kept across requests, and whether it
// changed since it was last applied.
bool gInputHiddenRequest = false;
bool gInputHiddenPending = false;

// Looked up at each call, so it may be null early on and give a view later; callers that read from
// the view test for null.
DeviceView* EngineView()
{
    QortaAppController* controller = GetAppController();
    return controller != nullptr ? controller->QortaView() : nullptr;
}

// The notification's end frame in the engine view; zero when anything is missing.
KeyboardRect EndFrameInEngineView(const DeviceNotification& notification)
{
    KeyboardRect r;
    auto found = notification.userInfo.find(kDeviceKeyboardFrameEndKey);
    if (found == notification.userInfo.end() || !ParseDeviceRect(found->second, r.x, r.y, r.width, r.height))
        return KeyboardRect();
    const DeviceView* view = EngineView();
    if (view == nullptr)
        return KeyboardRect();
    // Only the origin is shifted, the size stays: with the view at y 20, a keyboard at y 264 comes
    // out at 244.
    r.x -= view->OriginX();
    r.y -= view->OriginY();
    return r;
}

bool IsHidden(const DeviceView* view)
{
    if (const DeviceTextInput* input = dynamic_cast<const DeviceTextInput*>(view))
        return input->hidden;
    if (const DeviceToolbar* toolbar = dynamic_cast<const DeviceToolbar*>(view))
        return toolbar->hidden;
    // Null and views of other types count as visible, so queryArea tests for null itself.
    return false;
}
} // namespace

// --- the singleton

void KeyboardDelegate::Initialize()
{
    // A delegate made earlier by Instance counts too, so the launch service has to run before the
    // entry points that create one on demand.
    if (gKeyboard != nullptr)
    {
        DeviceAssertionFailure(kSource, 106, "[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    gKeyboard = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (gKeyboard == nullptr)
        gKeyboard = new KeyboardDelegate();
    return gKeyboard;
}

KeyboardDelegate* KeyboardDelegate::Existing() { return gKeyboard; }

// While the mark is set, updateInputHidden leaves the visibility of the views alone.
void KeyboardDelegate::StartReorientation()
{
    if (gKeyboard != nullptr && gKeyboard->_active)
        gKeyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (gKeyboard == nullptr || !gKeyboard->_active)
        return;
    // Cleared before the input gives up and retakes the focus, so that a frame reported from then
    // on can change the visibility again.
    gKeyboard->m_Rotating = false;
    // The system keyboard reports its new frame once the input takes it again.
    if (gKeyboard->m_InputView != nullptr)
    {
        gKeyboard->m_InputView->ResignFirstResponder();
        gKeyboard->m_InputView->BecomeFirstResponder();
    }
}

void KeyboardDelegate::ResetForTests()
{
    delete gKeyboard;
    gKeyboard = nullptr;
    gInputHiddenRequest = false;
    gInputHiddenPending = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    // Initialize and Instance assign gKeyboard after the constructor returns, so this catches a
    // second object built directly.
    if (gKeyboard != nullptr)
        DeviceAssertionFailure(kSource, 121, "You can have only one instance of KeyboardDelegate");

    // The views start without a width; positionInput gives the text view, the bar and the field
    // their real frames once the keyboard's frame is known.
    m_ViewToolbar = std::make_unique<DeviceToolbar>(0.0f, 0.0f, 0.0f, kToolbarHeight);
    m_ViewToolbar->done = [this] { textInputDone(); };
    m_ViewToolbar->cancel = [this] { textInputCancel(); };

    m_TextView = std::make_unique<DeviceTextInput>(DeviceTextInput::kTextView, 0.0f, 0.0f, 0.0f, 0.0f);
    m_TextView->fontSize = 18.0f;
    m_TextView->hidden = true;
    m_TextView->accessoryView = m_ViewToolbar.get();

    m_FieldToolbar = std::make_unique<DeviceToolbar>(0.0f, 0.0f, 0.0f, 0.0f);
    m_FieldToolbar->hidden = true;
    m_FieldToolbar->done = [this] { textInputDone(); };
    m_FieldToolbar->cancel = [this] { textInputCancel(); };

    m_TextField = std::make_unique<DeviceTextInput>(DeviceTextInput::kTextField, 0.0f, 0.0f, 0.0f, 30.0f);
    m_TextField->fontSize = 20.0f;
    m_TextField->shouldReturn = [this] { return textFieldShouldReturn(); };
    m_TextField->containingToolbar = m_FieldToolbar.get();
    // The field sits inside its bar, so attaching, moving or removing the bar takes the field
    // along.
    m_TextField->SetSuperview(m_FieldToolbar.get());

    // Touches on the field's bar are the keyboard's, not the game's.
    SetTouchViewMode(m_FieldToolbar.get(), 0);

    // The callbacks hold a bare this, so the tokens are kept for the destructor to remove them.
    m_ObserverTokens[0] = DeviceNotificationCenter::AddObserver(
        kDeviceKeyboardDidShow, [this](const DeviceNotification& n) { keyboardDidShow(n); });
    m_ObserverTokens[1] = DeviceNotificationCenter::AddObserver(
        kDeviceKeyboardWillHide, [this](const DeviceNotification& n) { keyboardWillHide(n); });
    m_ObserverTokens[2] = DeviceNotificationCenter::AddObserver(
        kDeviceKeyboardDidChangeFrame, [this](const DeviceNotification& n) { keyboardDidChangeFrame(n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    for (int token : m_ObserverTokens)
        DeviceNotificationCenter::RemoveObserver(token);
    SetTouchViewMode(m_FieldToolbar.get(), 1);
    // The input is freed with the delegate once this body ends, so the device keyboard is told
    // while the pointer is still valid.
    if (m_InputView != nullptr && m_InputView->IsFirstResponder())
        DeviceKeyboard::Forget(m_InputView);
}

// --- requests

void KeyboardDelegate::show(const KeyboardShowParam& param)
{
    // A running request is ended first. hide sets _done, which is why the result flags are reset
    // further down and not before this call.
    if (_active)
        hide();
    // Kept apart from the input's own text, because getText returns it after a cancel. Null counts
    // as empty.
    m_InitialText = param.text != nullptr ? param.text : "";
    m_Multiline = param.multiline;
    m_KeyboardType = param.keyboardType;
    DeviceTextInput* input = m_Multiline ? m_TextView.get() : m_TextField.get();
    if (m_Multiline)
        input->text = m_InitialText.c_str();
    else
    {
        input->placeholder = param.placeholder != nullptr ? param.placeholder : "";
        input->text = m_InitialText.c_str();
    }
    input->keyboardType = param.keyboardType;
    input->autocorrectionType = param.autocorrectionType;
    input->secure = param.secure;
    input->keyboardAppearance = param.keyboardAppearance;
    m_InputView = input;
    m_EditView = m_Multiline ? static_cast<DeviceView*>(m_TextView.get()) : m_FieldToolbar.get();
    // Needs m_KeyboardType from above: the same stored request can hide the input for one type and
    // not for another.
    shouldHideInput(gInputHiddenRequest);
    _done = false;
    _canceled = false;
    _active = true;
    // The engine sees the keyboard active in this frame; the views change on
    // the next run-loop turn.
    DeviceRunLoop::PerformOnNextTurn([this] { showUI(); });
}

void KeyboardDelegate::showUI()
{
    if (m_EditView == nullptr || m_InputView == nullptr)
        return;
    // Attached before it asks for the focus: in UIKit a view outside a window cannot become first
    // responder.
    m_EditView->SetSuperview(EngineView());
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::hide()
{
    // Called directly with an empty notification, which works because the handler does not read
    // its argument. It clears the area and hides the edit view.
    keyboardWillHide(DeviceNotification());
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    RemoveEditView();
    // Cancel passes through here as well, so done alone does not mean accepted; the canceled flag
    // tells the two apart.
    _done = true;
}

void KeyboardDelegate::textInputDone() { hide(); }

void KeyboardDelegate::textInputCancel()
{
    // Set before hide, so the initial text is already what getText gives while the views are being
    // taken down.
    _canceled = true;
    hide();
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    hide();
    return true;
}

// --- the keyboard's notifications

void KeyboardDelegate::keyboardDidShow(const DeviceNotification& notification)
{
    // Without user info there is no frame to place by, and before the first show there is no input
    // to place.
    if (notification.userInfo.empty() || m_InputView == nullptr)
        return;
    const KeyboardRect r = EndFrameInEngineView(notification);
    positionInput(r, r.x, r.y);
    _active = true;
}

void KeyboardDelegate::keyboardWillHide(const DeviceNotification&)
{
    _area = KeyboardRect();
    if (m_EditView != nullptr)
        SetEditViewHidden(true);
    // Follows the focus and not the notification: while the input is still first responder the
    // delegate stays active.
    _active = m_InputView != nullptr && m_InputView->IsFirstResponder();
}

void KeyboardDelegate::keyboardDidChangeFrame(const DeviceNotification& notification)
{
    _active = true;
    const KeyboardRect r = EndFrameInEngineView(notification);
    const DeviceView* view = EngineView();
    const float boundsHeight = view != nullptr ? view->BoundsHeight() : 0.0f;
    // In a view 480 high, an end frame at y 480 counts as gone and one at y 264 is placed. Without
    // an engine view both sides are zero, so the input is hidden.
    if (r.y >= boundsHeight)
    {
        // Below the view: the input goes, the last area stays.
        _active = m_InputView != nullptr && m_InputView->IsFirstResponder();
        if (m_EditView != nullptr)
            SetEditViewHidden(true);
        return;
    }
    positionInput(r, r.x, r.y);
}

// y is the keyboard's top edge in the engine view, and the input is stacked upwards from it.
void KeyboardDelegate::positionInput(const KeyboardRect& keyboard, float x, float y)
{
    if (m_Multiline)
    {
        // At 264 dpi the text view is 100 high, at 326 dpi 75. With the keyboard at y 264 the
        // first starts at 164. Its tool bar is the accessory view, which travels with the
        // keyboard, so no room is taken off for it.
        const float height = DeviceDPI() <= 300.0f ? 100.0f : 75.0f;
        m_TextView->SetFrame(0.0f, y - height, keyboard.width, height);
    }
    else
    {
        const float statusBar = (float)(int)DeviceInterface::StatusBarHeight();
        // With the keyboard at y 264 and a status bar of 20 the bar starts at 264 - 48 - 20 = 196.
        m_FieldToolbar->SetFrame(0.0f, y - kToolbarHeight - statusBar, keyboard.width, kToolbarHeight);
        // Only the width changes: a keyboard 320 wide leaves 320 - 154 = 166 for the field beside
        // the buttons.
        m_TextField->SetFrame(m_TextField->OriginX(), m_TextField->OriginY(), keyboard.width - kToolbarItemsWidth,
                              m_TextField->BoundsHeight());
    }
    // The keyboard alone; queryArea adds the input when it is visible.
    _area = {x, y, keyboard.width, keyboard.height};
    updateInputHidden();
}

// --- hide-input

void KeyboardDelegate::shouldHideInput(bool hide)
{
    // The number pads have no return key of their own: their field stays.
    const bool hideable = m_KeyboardType == 0 || m_KeyboardType == 1 || m_KeyboardType == 2 || m_KeyboardType == 3 ||
                          m_KeyboardType == 7;
    // Type 4, for one, keeps its input even while hiding is requested. The stored request is not
    // changed, so it takes effect again at the next show with type 0.
    _inputHidden = hide && hideable;
}

void KeyboardDelegate::updateInputHidden()
{
    // A request that came in since the last pass is folded in here, judged by the current keyboard
    // type.
    if (gInputHiddenPending)
    {
        shouldHideInput(gInputHiddenRequest);
        gInputHiddenPending = false;
    }
    // With the bar hidden its Done button is out of reach, so the return key takes that role. This
    // is updated during a rotation too; the visibility below is not.
    m_TextField->returnKeyType = _inputHidden ? kReturnKeyDone : kReturnKeyDefault;
    if (m_Rotating)
        return;
    // The text view's bar is a separate accessory view and needs its own flag; the field's bar is
    // the edit view itself.
    if (m_Multiline)
        m_ViewToolbar->hidden = _inputHidden;
    if (m_EditView != nullptr)
        SetEditViewHidden(_inputHidden);
}

KeyboardRect KeyboardDelegate::queryArea() const
{
    // After hide the area is zero and the edit view hidden, so the result is an empty rectangle.
    if (m_EditView == nullptr || EditViewHidden())
        return _area;
    const float ex = m_EditView->OriginX(), ey = m_EditView->OriginY();
    const float ew = m_EditView->BoundsWidth(), eh = m_EditView->BoundsHeight();
    // The smallest rectangle around both, gaps included: a keyboard at y 264, 216 high, and a bar
    // at y 196, 48 high, give y 196 and height 480 - 196 = 284.
    const float x0 = std::min(_area.x, ex), y0 = std::min(_area.y, ey);
    const float x1 = std::max(_area.x + _area.width, ex + ew), y1 = std::max(_area.y + _area.height, ey + eh);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool KeyboardDelegate::EditViewHidden() const { return IsHidden(m_EditView); }

void KeyboardDelegate::SetEditViewHidden(bool hidden)
{
    if (DeviceTextInput* input = dynamic_cast<DeviceTextInput*>(m_EditView))
        input->hidden = hidden;
    else if (DeviceToolbar* toolbar = dynamic_cast<DeviceToolbar*>(m_EditView))
        toolbar->hidden = hidden;
}

void KeyboardDelegate::RemoveEditView()
{
    // Only detaches the view: the delegate still owns it and m_EditView keeps pointing to it.
    if (m_EditView != nullptr)
        m_EditView->SetSuperview(nullptr);
}

// --- text

EngineString KeyboardDelegate::getText() const
{
    // What was typed stays in the input but is not returned.
    if (_canceled)
        return m_InitialText;
    const DeviceTextInput* input = m_Multiline ? m_TextView.get() : m_TextField.get();
    return EngineString(input->text.c_str());
}

int KeyboardDelegate::textChangeCount()
{
    // The device types into the input's text directly, so the text is
    // compared here: no copy while it stays the same.
    const DeviceTextInput* input = m_Multiline ? m_TextView.get() : m_TextField.get();
    // Has to choose the text just as getText does, or the count would miss a change. Cancelling
    // after "abc" was edited to "abcd" goes back to "abc" and counts once more.
    const std::string_view current = _canceled ? std::string_view(m_InitialText.c_str(), m_InitialText.size())
                                               : std::string_view(input->text);
    if (current != std::string_view(m_CountedText))
    {
        m_CountedText.assign(current.data(), current.size());
        // Starts again at 0 instead of overflowing, so callers should test for a different count,
        // not a larger one.
        m_TextChanges = m_TextChanges == INT_MAX ? 0 : m_TextChanges + 1;
    }
    return m_TextChanges;
}

void KeyboardDelegate::setText(const char* text)
{
    // Goes to the input of the latest show, or to the one-line field before any. m_InitialText is
    // left alone, so a cancel still gives the text passed to show.
    DeviceTextInput* input = m_Multiline ? m_TextView.get() : m_TextField.get();
    // iOS 7 kept a stale text unless the whole document was replaced through
    // the input itself first; assigning the text below gives the same result
    // on this device.
    input->text = text != nullptr ? text : "";
}

// --- entry points

extern "C" void QortaKeyboard_Show(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                                   const char* text, const char* placeholder)
{
    // The struct has no default values, so each field must be set here; a new one needs a line as
    // well.
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    param.keyboardType = keyboardType;
    param.autocorrectionType = autocorrection ? 0 : 1;
    param.keyboardAppearance = alert ? 1 : 0;
    param.multiline = multiline;
    param.secure = secure;
    KeyboardDelegate::Instance()->show(param);
}

extern "C" void QortaKeyboard_Hide()
{
    // Uses Existing, so hiding never creates a delegate just to hide it.
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->hide();
}

extern "C" void QortaKeyboard_SetText(const char* text) { KeyboardDelegate::Instance()->setText(text); }

extern "C" void QortaKeyboard_GetText(EngineString* text)
{
    // A null target is ignored before Instance could create the delegate.
    if (text != nullptr)
        *text = KeyboardDelegate::Instance()->getText();
}

extern "C" int QortaKeyboard_TextChangeCount() { return KeyboardDelegate::Instance()->textChangeCount(); }

// These three queries answer false while there is no delegate, and do not create one.
extern "C" bool QortaKeyboard_IsActive() { return gKeyboard != nullptr && gKeyboard->active(); }
extern "C" bool QortaKeyboard_IsDone() { return gKeyboard != nullptr && gKeyboard->done(); }
extern "C" bool QortaKeyboard_WasCanceled() { return gKeyboard != nullptr && gKeyboard->canceled(); }

extern "C" void QortaKeyboard_SetInputHidden(bool hidden)
{
    gInputHiddenRequest = hidden;
    // Must be set before the update below, which reads the request only while it is pending. With
    // no active keyboard the request waits, and the next show reads it.
    gInputHiddenPending = true;
    if (gKeyboard != nullptr && gKeyboard->active())
        gKeyboard->updateInputHidden();
}

extern "C" bool QortaKeyboard_IsInputHidden() { return gInputHiddenRequest; }

// Gives the covered area in render pixels. The four pointers are written without a test, so they
// must be valid.
extern "C" int QortaKeyboard_GetRect(float* x, float* y, float* width, float* height)
{
    const KeyboardRect area = gKeyboard != nullptr ? gKeyboard->queryArea() : KeyboardRect();
    float sx = 0.0f, sy = 0.0f;
    const DeviceView* view = EngineView();
    void* (*surfaceSlot)() = Registered<DisplayManagerSlots>().MainDisplaySurface;
    const QortaDisplaySurfaceBase* surface =
        surfaceSlot != nullptr ? static_cast<const QortaDisplaySurfaceBase*>(surfaceSlot()) : nullptr;
    // Guards the divisions. If the view, the surface or a size is missing, the scales stay zero
    // and so does the whole rectangle.
    if (view != nullptr && surface != nullptr && view->BoundsWidth() > 0.0f && view->BoundsHeight() > 0.0f)
    {
        // For a view 320 x 480 and a surface 640 x 960 both scales are 2, so an area at y 196, 284
        // high, is reported as 392 and 568.
        sx = (float)surface->renderWidth / view->BoundsWidth();
        sy = (float)surface->renderHeight / view->BoundsHeight();
    }
    *x = 0.0f;
    *y = area.y * sy;
    *width = area.width * sx;
    *height = area.height * sy;
    return 0;
}

void RegisterKeyboard()
{
    // Only function pointers are stored here; the delegate is created later, by KeyboardInitialize
    // or by the first entry point that uses Instance.
    OnScreenKeyboardSlots& keyboard = Registered<OnScreenKeyboardSlots>();
    keyboard.Show = QortaKeyboard_Show;
    keyboard.Hide = QortaKeyboard_Hide;
    keyboard.SetText = QortaKeyboard_SetText;
    keyboard.GetText = QortaKeyboard_GetText;
    keyboard.TextChangeCount = QortaKeyboard_TextChangeCount;
    keyboard.IsActive = QortaKeyboard_IsActive;
    keyboard.IsDone = QortaKeyboard_IsDone;
    keyboard.WasCanceled = QortaKeyboard_WasCanceled;
    keyboard.SetInputHidden = QortaKeyboard_SetInputHidden;
    keyboard.IsInputHidden = QortaKeyboard_IsInputHidden;
    keyboard.GetRect = QortaKeyboard_GetRect;
    ShellServiceSlots& services = Registered<ShellServiceSlots>();
    services.KeyboardInitialize = KeyboardDelegate::Initialize;
    services.KeyboardStartReorientation = KeyboardDelegate::StartReorientation;
    services.KeyboardFinishReorientation = KeyboardDelegate::FinishReorientation;
}
