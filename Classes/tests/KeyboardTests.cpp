// The shell's on-screen keyboard over the headless system keyboard: showing,
// typing, Done, Cancel and return, the hide-input rules, the keyboard's area
// in render pixels, rotation, and the engine's keyboard objects sharing it.
#include "Classes/DisplayManager.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/UI/Keyboard.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceKeyboard.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/KeyboardOnScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// An application controller whose engine view the test chooses.
class KeyboardTestController : public QortaAppController
{
public:
    // Sets the inherited view directly, so the keyboard has a view to attach to without the rest
    // of the controller being started.
    void UseView(DeviceView* view) { _qortaView = view; }
};

// At file scope because the lambda that hands it out captures nothing and so cannot reach a member
// of the fixture.
QortaDisplaySurfaceBase gSurface{};

// The default main screen: 320 x 568 points at scale 2; the keyboard is 216
// points high at its bottom.
const float kKeyboardTop = 568.0f - 216.0f;

// Keyboard, run loop, notifications and slots are shared by the whole process, so they are reset
// both before and after each test.
class KeyboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The resets come before RegisterKeyboard, so the registration starts from an empty state
        // and is not wiped by them.
        DeviceNotificationCenter::Reset();
        DeviceKeyboard::Reset();
        DeviceRunLoop::Reset();
        KeyboardDelegate::ResetForTests();
        RegisterKeyboard();
        m_Controller.UseView(&m_View);
        DeviceApplicationHost::SetDelegate(&m_Controller);
        // Twice the view's 320 x 568 points, so one point is two render pixels in the area checks
        // below.
        gSurface.renderWidth = 640, gSurface.renderHeight = 1136;
        Registered<DisplayManagerSlots>().MainDisplaySurface = [] { return (void*)&gSurface; };
    }
    void TearDown() override
    {
        // The shell's keyboard goes first, while the application delegate and the slots are still
        // there. The delegate pointer is cleared next because the controller is a member and dies
        // with the fixture.
        KeyboardDelegate::ResetForTests();
        DeviceApplicationHost::SetDelegate(nullptr);
        Registered<DisplayManagerSlots>() = {};
        Registered<OnScreenKeyboardSlots>() = {};
        DeviceKeyboard::Reset();
        DeviceRunLoop::Reset();
        DeviceNotificationCenter::Reset();
        // Undoes the status bar height that the area test sets.
        DeviceInterface::Reset();
    }

    // The script's request, then the run-loop turn on which the views appear.
    static void Show(int type, bool multiline, const char* text)
    {
        // The call by itself just files the request; without the turn that follows, a test would
        // find no field and no first responder.
        QortaKeyboard_Show(type, true, multiline, false, false, text, "placeholder");
        DeviceRunLoop::RunOneTurn();
    }
    static std::string Text()
    {
        EngineString text;
        QortaKeyboard_GetText(&text);
        return text.c_str();
    }
    // Existing() is null until a keyboard has been asked for, so a test must show one before using
    // this.
    static KeyboardDelegate& Keyboard() { return *KeyboardDelegate::Existing(); }

    // Declared before the controller, which keeps a pointer to it, so the view is destroyed after
    // the controller.
    DeviceView m_View{0.0f, 0.0f, 320.0f, 568.0f};
    KeyboardTestController m_Controller;
};

// Each row opens with "hello" and types " world". Done and return keep "hello world"; cancel
// throws the typing away and gives back "hello".
TEST_F(KeyboardTest, TypingEndsWithDoneReturnOrCancel)
{
    enum Ending { kDone, kReturn, kCancel };
    struct Case
    {
        bool multiline;
        Ending ending;
        const char* text;
        bool canceled;
    } const cases[] = {
        {false, kDone, "hello world", false},
        {false, kReturn, "hello world", false},
        {false, kCancel, "hello", true},
        {true, kDone, "hello world", false},
        {true, kCancel, "hello", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "multiline " << c.multiline << ", ending " << c.ending);
        // Calls the shell directly instead of Show(), because the state between the request and
        // the next turn is checked here.
        QortaKeyboard_Show(0, true, c.multiline, false, false, "hello", "placeholder");
        EXPECT_TRUE(QortaKeyboard_IsActive()) << "active in the frame of the request";
        EXPECT_EQ(nullptr, DeviceKeyboard::FirstResponder()) << "the views follow on the next turn";
        DeviceRunLoop::RunOneTurn();
        // Multi-line text is edited in the text view and single-line text in the text field, so
        // the first responder tells which one was opened.
        DeviceTextInput* input = c.multiline ? Keyboard().textView() : Keyboard().textField();
        ASSERT_EQ(input, DeviceKeyboard::FirstResponder());
        EXPECT_EQ(&m_View, Keyboard().editView()->Superview());
        DeviceKeyboard::Type(" world");
        EXPECT_FALSE(QortaKeyboard_IsDone());
        switch (c.ending)
        {
        case kDone: DeviceKeyboard::PressDone(); break;
        case kReturn: DeviceKeyboard::PressReturn(); break;
        case kCancel: DeviceKeyboard::PressCancel(); break;
        }
        // Cancel reports done as well, so a script has to ask WasCanceled to tell the endings
        // apart. No turn is run before these checks: state, text and views must all be settled
        // when the key press returns.
        EXPECT_TRUE(QortaKeyboard_IsDone());
        EXPECT_EQ(c.canceled, QortaKeyboard_WasCanceled());
        EXPECT_FALSE(QortaKeyboard_IsActive());
        EXPECT_EQ(c.text, Text());
        EXPECT_EQ(nullptr, Keyboard().editView()->Superview());
    }
}

// The count moves with every change of the text the engine would read
// (typing, the script's text, the opening text coming back on cancel) and
// only then.
TEST_F(KeyboardTest, TheTextChangeCountMovesOnlyWithTheText)
{
    Show(0, false, "hello");
    // The number itself means nothing; a reader may only compare it with one it took earlier.
    const int opened = QortaKeyboard_TextChangeCount();
    EXPECT_EQ(opened, QortaKeyboard_TextChangeCount()) << "no change, no move";
    DeviceKeyboard::Type(" world");
    const int typed = QortaKeyboard_TextChangeCount();
    EXPECT_NE(opened, typed);
    EXPECT_EQ(typed, QortaKeyboard_TextChangeCount());
    // Typing has already made the text "hello world", so this call changes nothing and the count
    // must stand still.
    QortaKeyboard_SetText("hello world");
    EXPECT_EQ(typed, QortaKeyboard_TextChangeCount()) << "the same text again";
    QortaKeyboard_SetText("other");
    const int set = QortaKeyboard_TextChangeCount();
    EXPECT_NE(typed, set);
    // Cancel replaces "other" with the opening "hello". A count that stood still here would leave
    // a reader that relies on it with the old text.
    DeviceKeyboard::PressCancel();
    EXPECT_EQ("hello", Text());
    EXPECT_NE(set, QortaKeyboard_TextChangeCount()) << "the opening text reads again";

    // SetUp has registered the keyboard already; doing it again makes sure the slots are filled
    // before they are emptied below. The answer -1 is kept for a missing slot, so a real count
    // must not use it.
    RegisterKeyboard();
    EXPECT_NE(-1, KeyboardOnScreen::GetTextChangeCount()) << "the engine reaches the count through the slot";
    Registered<OnScreenKeyboardSlots>() = {};
    EXPECT_EQ(-1, KeyboardOnScreen::GetTextChangeCount()) << "without a shell count, read every time";
}

TEST_F(KeyboardTest, ShowingWhileActiveEndsTheOldRequest)
{
    Show(0, false, "first");
    EXPECT_FALSE(QortaKeyboard_IsDone());
    // The first request is still open here. Ending it must not leave its done state on the new
    // one, which a script would take for an answer to "second".
    QortaKeyboard_Show(0, true, false, false, false, "second", "");
    EXPECT_FALSE(QortaKeyboard_IsDone()) << "the new request starts not done";
    EXPECT_TRUE(QortaKeyboard_IsActive());
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ("second", Text());
    EXPECT_EQ(Keyboard().textField(), DeviceKeyboard::FirstResponder());
}

// Types 4, 5 and 6 keep their field even though hiding was asked for; the other types in the table
// follow the request.
TEST_F(KeyboardTest, HideInputHidesTheFieldExceptForTheNumberPads)
{
    struct Case
    {
        int type;
        bool hidden;
    } const cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, true}};
    // Set once before the loop: the request outlives every show and hide and is not used up by the
    // first keyboard.
    QortaKeyboard_SetInputHidden(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Show(c.type, false, "");
        // This reports what was asked for, not what is visible, so it is true for types 4 to 6 as
        // well, whose field stays.
        EXPECT_TRUE(QortaKeyboard_IsInputHidden());
        EXPECT_EQ(c.hidden, Keyboard().fieldToolbar()->hidden);
        EXPECT_EQ(c.hidden ? 9 : 0, Keyboard().textField()->returnKeyType);
        // Closes the keyboard so that the next type starts from a fresh show and not from
        // replacing an active one.
        QortaKeyboard_Hide();
    }
}

TEST_F(KeyboardTest, AHideInputRequestBeforeAnyKeyboardAppliesAtTheNextShow)
{
    QortaKeyboard_SetInputHidden(true);
    // The request has to be remembered without creating a keyboard for it.
    ASSERT_EQ(nullptr, KeyboardDelegate::Existing());
    Show(0, false, "");
    EXPECT_TRUE(Keyboard().inputHidden());
    EXPECT_TRUE(Keyboard().fieldToolbar()->hidden);
    // Shown again while active: the field comes back at once.
    QortaKeyboard_SetInputHidden(false);
    // No turn of the run loop lies between, so the change reaches an open keyboard within the
    // call.
    EXPECT_FALSE(Keyboard().fieldToolbar()->hidden);
    EXPECT_EQ(0, Keyboard().textField()->returnKeyType);
}

TEST_F(KeyboardTest, TheAreaCoversKeyboardAndFieldInRenderPixels)
{
    // Starting at 1 shows that the call writes zeros itself and does not leave the arguments
    // alone.
    float x = 1, y = 1, width = 1, height = 1;
    EXPECT_EQ(0, QortaKeyboard_GetRect(&x, &y, &width, &height));
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), (std::vector<float>{x, y, width, height})) << "no keyboard yet";
    EXPECT_EQ(0.0f, KeyboardOnScreen::GetRect().width);

    // The half point checks the rounding: the bar's place below reckons with 20 points, not 20.5.
    DeviceInterface::SetStatusBarHeight(20.5f);
    Show(0, false, "");
    // The field's bar sits 48 points above the keyboard, less the status bar's 20.
    const DeviceToolbar& bar = *Keyboard().fieldToolbar();
    // In numbers, 352 - 48 - 20 puts the bar at 284 points.
    EXPECT_EQ(kKeyboardTop - 48.0f - 20.0f, bar.OriginY());
    EXPECT_EQ(320.0f - 154.0f, Keyboard().textField()->BoundsWidth());
    QortaKeyboard_GetRect(&x, &y, &width, &height);
    EXPECT_EQ(0.0f, x);
    // (352 - 68) * 2 is 568 pixels, and the height of (216 + 68) * 2 is 568 too. Together they
    // make 1136, so the area reaches exactly to the bottom of the surface.
    EXPECT_EQ((kKeyboardTop - 68.0f) * 2.0f, y);
    EXPECT_EQ(640.0f, width);
    EXPECT_EQ((216.0f + 68.0f) * 2.0f, height);

    // Hidden input: the keyboard alone.
    QortaKeyboard_SetInputHidden(true);
    // Without the field the area starts at 704 and is 432 high, which again ends at 1136.
    QortaKeyboard_GetRect(&x, &y, &width, &height);
    EXPECT_EQ(kKeyboardTop * 2.0f, y);
    EXPECT_EQ(216.0f * 2.0f, height);
}

TEST_F(KeyboardTest, AKeyboardMovedBelowTheViewHidesTheFieldAndKeepsTheArea)
{
    Show(0, false, "");
    float x, y, width, height;
    QortaKeyboard_GetRect(&x, &y, &width, &height);
    // A top edge at 600 lies below the view's bottom at 568, so no part of the keyboard is over
    // the view.
    DeviceKeyboard::MoveTo(0.0f, 600.0f, 320.0f, 216.0f);
    EXPECT_TRUE(Keyboard().fieldToolbar()->hidden);
    EXPECT_TRUE(QortaKeyboard_IsActive()) << "the field is still first responder";
    float x2, y2, width2, height2;
    QortaKeyboard_GetRect(&x2, &y2, &width2, &height2);
    // The position stays at 704 pixels, from the last place where the keyboard was on screen, and
    // does not follow the move to 600 points.
    EXPECT_EQ(kKeyboardTop * 2.0f, y2) << "the keyboard's last area, without the hidden field";
    EXPECT_EQ(width, width2);
}

TEST_F(KeyboardTest, RotationKeepsTheFieldThenTheKeyboardReportsAgain)
{
    Show(0, false, "");
    // Called through the slots, the way the shell's rotation code is reached, so the registration
    // is tested along with the behaviour.
    Registered<ShellServiceSlots>().KeyboardStartReorientation();
    // The request is split while rotating: the return key type changes at once, but the field's
    // bar waits for the keyboard's next frame.
    QortaKeyboard_SetInputHidden(true);
    EXPECT_FALSE(Keyboard().fieldToolbar()->hidden) << "no change while rotating";
    EXPECT_EQ(9, Keyboard().textField()->returnKeyType);
    // Screen and view take their turned sizes before the finish call, since the keyboard then
    // reports its frame anew and the area is worked out from them.
    DeviceScreen::Main().SetBounds(568.0f, 320.0f, 2.0f);
    m_View.SetFrame(0.0f, 0.0f, 568.0f, 320.0f);
    Registered<ShellServiceSlots>().KeyboardFinishReorientation();
    EXPECT_EQ(Keyboard().textField(), DeviceKeyboard::FirstResponder());
    EXPECT_TRUE(QortaKeyboard_IsActive());
    EXPECT_TRUE(Keyboard().fieldToolbar()->hidden) << "the new frame applies the request";
    float x, y, width, height;
    QortaKeyboard_GetRect(&x, &y, &width, &height);
    // The surface is still 640 pixels wide while the view is now 568 points wide. The full width
    // must therefore give 640, where the screen's scale of 2 would give 1136. The division is why
    // the comparison allows for float rounding.
    EXPECT_FLOAT_EQ(640.0f, width);
    // TearDown does not restore the screen, so the turned bounds are undone here before the next
    // test relies on 320 x 568.
    DeviceScreen::Reset();
}

TEST_F(KeyboardTest, EngineKeyboardObjectsShareTheCurrentRequest)
{
    // Making an object already files its request, so the second one replaces the first before any
    // view appears.
    KeyboardOnScreen first("one", 0, true, false, false, false, "first's");
    KeyboardOnScreen second("two", 0, true, false, false, false, "second's");
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ("two", KeyboardOnScreen::GetText());
    // The state belongs to the shell's single keyboard and not to the object, so the replaced
    // object answers for the second's request, here and after the cancel.
    EXPECT_TRUE(first.IsActive());
    DeviceKeyboard::PressCancel();
    EXPECT_TRUE(first.IsDone());
    EXPECT_TRUE(first.WasCanceled());
    EXPECT_EQ("two", KeyboardOnScreen::GetText()) << "the opening text of the current request";

    // Activating an object files a new request with its own placeholder but with empty text; the
    // "one" it was made with does not return. The second object then reads as not done again,
    // because it shares the new request.
    first.SetActive(true);
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ("", KeyboardOnScreen::GetText());
    EXPECT_EQ("first's", Keyboard().textField()->placeholder);
    EXPECT_FALSE(second.IsDone());
}
} // namespace
