// The window list: declaration across layout passes, focus, ordering,
// modal windows, dragging, bounds and the three messages.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gui/tests/GUITestOwners.h"

#include <gtest/gtest.h>

namespace
{
// Tests the window list along two routes. Fixture tests send events through a dispatcher, whose
// test owners declare their windows during the layout pass; the list then lives in the
// dispatcher's keyboard state, and the active state holds none between dispatches. The plain tests
// call the window functions directly on the active state, where the first declaration makes the
// list and StateWindows frees it. Log output is captured so that messages can be searched by a
// part of their text.
class GUIWindowsTest : public ::testing::Test, public GUIDispatcherFixture
{
protected:
    GUIState& State() { return GetActiveGUIState(); }
    GUIWindowList& List() { return *Dispatcher().KeyboardState().windows; }
    void Send(int type, float x = 10.0f, float y = 10.0f, bool isInput = true)
    {
        // Dispatching may rewrite the event's type, for example to ignore, so the type is kept
        // afterwards for the test to inspect.
        GuiEventRecord event = Event(type, x, y);
        GUIDispatcher::DispatchEvent(Dispatcher(), event, isInput);
        m_LastType = event.type;
    }
    bool HasMessage(const char* text)
    {
        for (const std::string& message : m_Log.Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }
    LogCapture m_Log;
    int m_LastType = -1;
};

// Runs body with a list of its own in the active state (no dispatcher pass).
struct StateWindows
{
    GUIState& state = GetActiveGUIState();
    ~StateWindows()
    {
        // The active state outlives this helper. The list is deleted and the pointer cleared so
        // that a later user starts with no list instead of a dangling one.
        QORTA_DELETE(state.windows, kMemDefault);
        state.windows = nullptr;
    }
    void Declare(int id, const Rectf& rect, bool modal = false)
    {
        GUIWindows::DoWindow(state, id, rect, nullptr, GUIContent(), nullptr, nullptr, modal, modal);
    }
};
} // namespace

TEST_F(GUIWindowsTest, AWindowNotDeclaredInTheNextLayoutPassIsGoneWithItsFocus)
{
    GUITestOwner& owner = AddOwner("a");
    owner.windowID = 7;
    Send(kGuiEventMouseDown);
    ASSERT_EQ(List().windows.size(), 1u);
    // The layout pass of this event declares window 7 again, so the window is still there to hold
    // the focus. The default point (10, 10) lies inside its rect of 0 to 100.
    Send(kGuiEventMouseDown);
    EXPECT_EQ(List().focusedWindow, 7);
    // With -1 the owner skips its declaration, so the layout pass of the key down finds window 7
    // undeclared and drops it. The focused ID must go back to -1 with it and not name a missing
    // window.
    owner.windowID = -1;
    Send(kGuiEventKeyDown);
    EXPECT_TRUE(List().windows.empty());
    EXPECT_EQ(List().focusedWindow, -1);
}

TEST_F(GUIWindowsTest, AMouseDownOnABackWindowFocusesItAndBringsItToTheFront)
{
    GUITestOwner& front = AddOwner("front");
    front.windowID = 1;
    front.windowRect = Rectf(0, 0, 50, 50);
    GUITestOwner& back = AddOwner("back");
    back.windowID = 2;
    back.windowRect = Rectf(40, 40, 50, 50);
    // (80, 80) is inside the second window, which spans 40 to 90, and outside the first, which
    // ends at 50, so there is one possible hit.
    Send(kGuiEventMouseDown, 80, 80);
    EXPECT_EQ(List().focusedWindow, 2);
    ASSERT_EQ(List().windows.size(), 2u);
    EXPECT_EQ(List().windows[0]->id, 2);
    // Index 0 is the front of the list, and sorting numbers depths from 0.
    EXPECT_EQ(List().windows[0]->depth, 0);
}

TEST_F(GUIWindowsTest, AModalWindowHidesAMouseDownOutsideItAndKeepsItsFocus)
{
    AddOwner("behaviour");
    GUITestOwner& dialog = AddOwner("dialog");
    dialog.windowID = 9;
    dialog.modal = true;
    dialog.windowRect = Rectf(100, 100, 50, 50);
    // A first dispatch gets the modal window declared before the click. The call log is cleared
    // after it so that just the calls of the mouse down are counted.
    Send(kGuiEventRepaint, 0, 0, false);
    ASSERT_NE(List().modalWindow, nullptr);
    Log().clear();
    Send(kGuiEventMouseDown, 10, 10);
    EXPECT_EQ(CallsOf(kGuiEventMouseDown), "") << "no behaviour sees it";
    EXPECT_EQ(m_LastType, kGuiEventIgnore);
    // Focused by the mouse down, the modal window keeps the ID through the next layout clean-up.
    EXPECT_EQ(List().focusedWindow, 9);
    Send(kGuiEventKeyDown);
    EXPECT_EQ(List().focusedWindow, 9);
}

TEST_F(GUIWindowsTest, ADraggedWindowKeepsItsPlaceAgainstTheScriptsOldRect)
{
    GUITestOwner& owner = AddOwner("a");
    owner.windowID = 3;
    owner.windowRect = Rectf(10, 10, 40, 30);
    Send(kGuiEventRepaint, 0, 0, false);
    GUIState& state = State();
    // A drag inside the window's function: down at (15, 15), drag to (45, 35).
    GUIDispatcher::SetWindowsAteLastEvent(false);
    // Lends the dispatcher's list to the active state, since no dispatch is running to do it. Both
    // point to the same list until the state's pointer is cleared below.
    state.windows = Dispatcher().KeyboardState().windows;
    GUIWindow* window = state.windows->windows[0];
    // Plays the part of a window callback for one event: the current window must be set for
    // DragWindow to accept the call, and the window's own control IDs are in use while it runs.
    // The previous owner and the empty current window are put back afterwards, so that each call
    // starts from the same state.
    auto drag = [&](int type, float x, float y) {
        state.Event() = Event(type, x, y);
        GUIClipState::BeginEvent(state.clip, state.Event());
        state.windows->currentWindow = window;
        GUIControlIDState* saved = state.currentOwner;
        GUIState::BeginOwner(state, window->controlIDs);
        GUIWindows::DragWindow(state, Rectf(0, 0, 10000, 10000));
        GUIState::EndOwner(state);
        state.currentOwner = saved;
        state.windows->currentWindow = nullptr;
        const int result = state.Event().type;
        GUIClipState::EndEvent(state.clip, state.Event());
        return result;
    };
    EXPECT_EQ(drag(kGuiEventMouseDown, 15, 15), kGuiEventUsed);
    EXPECT_EQ(drag(kGuiEventMouseDrag, 45, 35), kGuiEventUsed);
    // The mouse went 30 right and 20 along y, so (10, 10) becomes (40, 30); the size stays 40 by
    // 30.
    EXPECT_EQ(window->rect, Rectf(40, 30, 40, 30));
    EXPECT_EQ(drag(kGuiEventMouseUp, 45, 35), kGuiEventUsed);
    // The mouse up must release the hot control, or later mouse events would still belong to this
    // drag.
    EXPECT_EQ(GUIHotControlStateInstance().hotControl, 0);
    Dispatcher().KeyboardState().windows = state.windows;
    state.windows = nullptr;
    // The owner still passes its old rect (10, 10, 40, 30) in this layout pass. The dragged
    // position has to win over it.
    Send(kGuiEventKeyDown);
    EXPECT_EQ(GUIWindows::GetWindowRect(State(), 3), Rectf()) << "outside a dispatch the state holds no list";
    EXPECT_EQ(List().windows[0]->rect, Rectf(40, 30, 40, 30));
}

TEST(GUIWindowsOrder, FrontBackFocusMoveAndBounds)
{
    // Declared before the window helper, so it is destroyed after it: the list is freed while the
    // dispatcher still exists.
    GUIDispatcherFixture fixture;
    {
        StateWindows w;
        w.Declare(1, Rectf(10, 10, 50, 50));
        GUIWindows::SortWindows(*w.state.windows);
        // Bringing to the front goes one below the lowest depth, here from 0 to -1. The next sort
        // numbers it 0 again, and bringing it to the back then gives 1.
        GUIWindows::BringWindowToFront(w.state, 1);
        EXPECT_EQ(w.state.windows->windows[0]->depth, -1);
        GUIWindows::SortWindows(*w.state.windows);
        EXPECT_EQ(w.state.windows->windows[0]->depth, 0);
        GUIWindows::BringWindowToBack(w.state, 1);
        EXPECT_EQ(w.state.windows->windows[0]->depth, 1);
        EXPECT_EQ(GUIWindows::GetWindowsBounds(w.state), Rectf(10, 10, 50, 50));
        GUIWindows::MoveWindow(w.state, 1, Rectf(1, 2, 3, 4));
        EXPECT_TRUE(w.state.windows->windows[0]->moved);
        EXPECT_EQ(GUIWindows::GetWindowRect(w.state, 1), Rectf(1, 2, 3, 4));
        // An ID that is not in the list is ignored by the move and yields an empty rect from the
        // lookup.
        GUIWindows::MoveWindow(w.state, 5, Rectf(1, 2, 3, 4));
        EXPECT_EQ(GUIWindows::GetWindowRect(w.state, 5), Rectf());
    }
    {
        StateWindows w;
        EXPECT_EQ(GUIWindows::GetWindowsBounds(w.state), Rectf()) << "no list";
        w.Declare(1, Rectf(-100, -100, 50, 50));
        // The bounds grow from the rectangles alone: a window left of and above the origin is itself.
        EXPECT_EQ(GUIWindows::GetWindowsBounds(w.state), Rectf(-100, -100, 50, 50));
        w.Declare(2, Rectf(20, 30, 10, 10), true);
        // The modal window counts too: x runs from -100 to 30 and y from -100 to 40, which gives
        // 130 by 140.
        EXPECT_EQ(GUIWindows::GetWindowsBounds(w.state), Rectf(-100, -100, 130, 140));
        GUIWindows::FocusWindow(w.state, 1);
        EXPECT_EQ(w.state.windows->focusedWindow, -1) << "a modal window is open";
        GUIWindows::FocusWindow(w.state, 2);
        EXPECT_EQ(w.state.windows->focusedWindow, 2);
        EXPECT_EQ(GUIWindows::FindFocusedWindow(w.state), w.state.windows->modalWindow);
    }
}

TEST(GUIWindowsMessages, ModalConflictsAndADragOutsideAWindow)
{
    GUIDispatcherFixture fixture;
    LogCapture log;
    auto has = [&](const char* text) {
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    };
    StateWindows w;
    w.Declare(1, Rectf(0, 0, 10, 10), true);
    const Rectf asked(5, 6, 7, 8);
    // The refused second modal window hands back the rect it was asked for, so the caller's layout
    // is unchanged. The list stays empty because the open modal window is held apart from it.
    EXPECT_EQ(GUIWindows::DoWindow(w.state, 2, asked, nullptr, GUIContent(), nullptr, nullptr, true, true), asked);
    EXPECT_TRUE(has("You cannot show two modal windows at once"));
    EXPECT_TRUE(w.state.windows->windows.empty());
    w.Declare(3, Rectf(0, 0, 10, 10));
    // Window 3 already exists as a normal window. Asking for it as modal while window 1 is modal
    // logs the message, keeps the single entry and leaves window 1 in place.
    w.Declare(3, Rectf(0, 0, 10, 10), true);
    EXPECT_TRUE(has("Attempting to show modal windows at once; the newer windows will not be modal"));
    EXPECT_EQ(w.state.windows->windows.size(), 1u);
    EXPECT_EQ(w.state.windows->modalWindow->id, 1);
    // No window is current here, as this is not inside a window's function, so the call just logs
    // its message.
    GUIWindows::DragWindow(w.state, Rectf(0, 0, 10, 10));
    EXPECT_TRUE(has("Dragwindow can only be called within a window callback"));
}
