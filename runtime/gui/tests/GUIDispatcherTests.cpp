// The dispatcher's order of behaviours and windows by GUI depth, the input
// queue's consumed events, the layout pass, focus by tab and control IDs.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gui/tests/GUITestOwners.h"

#include <gtest/gtest.h>

namespace
{
// Joins the test framework's fixture to the dispatcher's own, so one dispatcher serves a whole
// test. The table tests that need a fresh dispatcher for each case, or none of these helpers,
// build a GUIDispatcherFixture themselves.
class GUIDispatch : public ::testing::Test, public GUIDispatcherFixture
{
protected:
    // DispatchEvent changes the event it is handed, so the type is saved afterwards: kGuiEventUsed
    // there means that something consumed it. The -1 in m_LastType stands until the first
    // dispatch.
    void Dispatch(int type, bool isInput)
    {
        GuiEventRecord event = Event(type);
        GUIDispatcher::DispatchEvent(Dispatcher(), event, isInput);
        m_LastType = event.type;
    }
    int m_LastType = -1;
};

// Input reaches the windows where the focused ID turns from -1 to the
// window's (a mouse down on it); repaint draws them where the mouse-used
// flag turns 1 (the mouse is over the window). "W" marks the windows.
std::string InputOrder(GUIDispatcherFixture& fixture)
{
    // Every event's layout pass declares the window; a repaint brings the first.
    GuiEventRecord first = GUIDispatcherFixture::Event(kGuiEventRepaint);
    GUIDispatcher::DispatchEvent(fixture.Dispatcher(), first, false);
    // Drops the calls made by the declaring repaint, so the order is read from the mouse down
    // alone.
    fixture.Log().clear();
    GuiEventRecord down = GUIDispatcherFixture::Event(kGuiEventMouseDown);
    GUIDispatcher::DispatchEvent(fixture.Dispatcher(), down, true);
    std::string order;
    bool windowsSeen = false;
    for (const GUICallRecord& record : fixture.Log())
    {
        // The layout pass that comes before the event is logged too and would list the owners
        // twice.
        if (record.type != kGuiEventMouseDown)
            continue;
        // The record shows the focus as the owner saw it. The first owner to see 7 was called
        // after the windows had taken the press, so "W" goes in front of its name.
        if (!windowsSeen && record.focused == 7)
        {
            order += "W ";
            windowsSeen = true;
        }
        order += record.owner + " ";
    }
    // If no owner was called after the windows, no record can show the change. The focus left in
    // the keyboard state then tells that the windows came last, as in "a b W ".
    if (!windowsSeen && fixture.Dispatcher().KeyboardState().windows->focusedWindow == 7)
        order += "W ";
    return order;
}

std::string RepaintOrder(GUIDispatcherFixture& fixture)
{
    fixture.Log().clear();
    GuiEventRecord repaint = GUIDispatcherFixture::Event(kGuiEventRepaint);
    GUIDispatcher::DispatchEvent(fixture.Dispatcher(), repaint, false);
    std::string order;
    bool windowsSeen = false;
    for (const GUICallRecord& record : fixture.Log())
    {
        if (record.type != kGuiEventRepaint)
            continue;
        // Works like the focus check in InputOrder: the first owner that finds the flag set was
        // drawn after the windows.
        if (!windowsSeen && record.mouseUsed == 1)
        {
            order += "W ";
            windowsSeen = true;
        }
        order += record.owner + " ";
    }
    // Covers windows drawn after the last owner, where the flag is visible only in the dispatcher
    // once the event is over.
    if (!windowsSeen && fixture.Dispatcher().GUIUsedMouse())
        order += "W ";
    return order;
}
} // namespace

TEST_F(GUIDispatch, QueuedEventsThatAreUsedLeaveTheQueueAndMovesAreNeverDispatched)
{
    GUITestOwner& owner = AddOwner("a");
    owner.consumeType = kGuiEventKeyDown;
    // Each event carries its index as key code. The two key presses, 1 and 3, are consumed and
    // leave the queue, so the moves 0, 2 and 4 remain, which is 2 * i in the check.
    const int types[] = {kGuiEventMouseMove, kGuiEventKeyDown, kGuiEventMouseMove, kGuiEventKeyDown, kGuiEventMouseMove};
    for (int i = 0; i < 5; ++i)
    {
        GuiEventRecord event = Event(types[i]);
        event.keyCode = (uint16_t)i;
        GuiEventQueueInstance().Add(event);
    }
    GUIDispatcher::ProcessInputEvents(Dispatcher());
    ASSERT_EQ(GuiEventQueueInstance().GetEventCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GuiEventQueueInstance().GetEventAt(i).keyCode, 2 * i) << i;
    EXPECT_EQ(CallsOf(kGuiEventMouseMove), "");
    // A move is not dispatched to the owners but is still taken in as the last event: 4 is the
    // code of the final move.
    EXPECT_EQ(Dispatcher().LastEvent().keyCode, 4);
}

// A GUI method may pop queued events (or empty the queue) while its own event
// is dispatched: the events used are still the ones removed afterwards, and
// one a script already popped is not looked for again.
TEST_F(GUIDispatch, EventsPoppedByAGUIMethodDoNotMoveWhatTheDispatcherRemoves)
{
    // With no pop, presses 0, 1 and 2 are each used and removed. With one pop, 0 goes while 1 is
    // being dispatched, then 1 is removed as used. With two pops, the method takes 0 and 1 itself;
    // removing one more entry for the used press would wrongly take 2. A drained queue has nothing
    // left to remove.
    const struct
    {
        const char* name;
        int popsAtSecond; // pops made while the second key press is dispatched, -1 for all
        std::vector<int> left; // key codes left queued
    } cases[] = {
        {"no pop", 0, {}},
        // The used first press (still queued) leaves; the queue is [1 2], so 2 is never dispatched.
        {"one pop", 1, {2}},
        {"two pops", 2, {2}},
        {"the queue drained", -1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The queue outlives a case, and two of the cases leave an event in it.
        GuiEventQueueInstance().Clear();
        GUITestOwner& owner = AddOwner("a");
        owner.consumeType = kGuiEventKeyDown;
        owner.atCall = [pops = c.popsAtSecond] {
            const GuiEventRecord& event = GetActiveGUIState().Event();
            // The layout pass calls the same method with another event type, so the pops happen
            // once, during the dispatch of the press itself.
            if (event.type != kGuiEventKeyDown || event.keyCode != 1)
                return;
            GuiEventRecord popped;
            // With -1 the count is not looked at and the loop runs until PopEvent reports an empty
            // queue.
            for (int k = 0; (pops < 0 || k < pops) && GuiEventQueueInstance().PopEvent(popped); ++k)
            {
            }
        };
        for (int i = 0; i < 3; ++i)
        {
            GuiEventRecord event = Event(kGuiEventKeyDown);
            event.keyCode = (uint16_t)i;
            GuiEventQueueInstance().Add(event);
        }
        GUIDispatcher::ProcessInputEvents(Dispatcher());
        std::vector<int> left;
        for (int i = 0; i < GuiEventQueueInstance().GetEventCount(); ++i)
            left.push_back(GuiEventQueueInstance().GetEventAt(i).keyCode);
        EXPECT_EQ(left, c.left);
        // The next case adds an owner of its own, so this one has to go or it would consume the
        // presses as well.
        DestroyOwner(owner);
    }
}

// A GUI method may destroy another behaviour (or disable it): the one gone is
// not called again in that event, in any pass, nor read for tab focus.
TEST_F(GUIDispatch, ABehaviourDestroyedByAnotherDuringAnEventIsNotCalledAgain)
{
    // The log holds the layout pass and then the event pass. Destroyed in layout, b is missing
    // from both: "a a". Destroyed in the event pass, it has had its layout call but not its event
    // call: "a b a". Repaint runs from the greatest depth down, so b needs depth 0 there to come
    // after a, which is at 1.
    const struct
    {
        int destroyAt;
        int type;
        bool isInput;
        int depthOfB; // b comes after a in the event pass
        const char* calls;
    } cases[] = {
        {kGuiEventLayout, kGuiEventMouseDown, true, 2, "a a"},
        {kGuiEventMouseDown, kGuiEventMouseDown, true, 2, "a b a"},
        {kGuiEventRepaint, kGuiEventRepaint, false, 0, "a b a"},
        {kGuiEventKeyDown, kGuiEventKeyDown, true, 2, "a b a"},
    };
    for (const auto& c : cases)
    {
        GUITestOwner& a = AddOwner("a");
        GUITestOwner& b = AddOwner("b", c.depthOfB);
        // The type is captured by value and b by reference. In one dispatch a is called once for
        // each type, so b is destroyed once.
        a.atCall = [&, destroyAt = c.destroyAt] {
            if (GetActiveGUIState().Event().type == destroyAt)
                DestroyOwner(b);
        };
        Log().clear();
        GuiEventRecord event = Event(c.type);
        // Character 9 is the tab, which makes the key press of the last case go on to the focus
        // search, where b's control IDs would be read if it were still listed.
        event.character = 9;
        GUIDispatcher::DispatchEvent(Dispatcher(), event, c.isInput);
        std::string calls;
        for (const GUICallRecord& record : Log())
            calls += (calls.empty() ? "" : " ") + record.owner;
        EXPECT_EQ(calls, c.calls) << c.destroyAt;
        // By now b has been destroyed by a's callback, so a is the one owner left to remove.
        DestroyOwner(a);
    }
}

// With nobody to use it, the mouse down also stays in the queue.
TEST_F(GUIDispatch, WithNoBehaviourTheMouseIsNotUsed)
{
    GuiEventRecord event = Event(kGuiEventMouseDown);
    GuiEventQueueInstance().Add(event);
    GUIDispatcher::ProcessInputEvents(Dispatcher());
    EXPECT_FALSE(Dispatcher().GUIUsedMouse());
    EXPECT_EQ(GuiEventQueueInstance().GetEventCount(), 1);
}

TEST(GUIDispatchOrder, DepthOrdersBehavioursAroundTheWindows)
{
    const struct
    {
        const char* name;
        int depthA, depthB;
        const char* input;
        const char* repaint;
    } cases[] = {
        {"both at the default depth", 1, 1, "W a b ", "b a W "},
        {"a at depth -1", -1, 1, "a W b ", "b W a "},
        // No node deeper than 0: the windows get input after the last node.
        {"both at depth 0", 0, 0, "a b W ", "W b a "},
        {"b at depth 2", 1, 2, "W a b ", "b a W "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIDispatcherFixture fixture;
        // Owner a declares window 7, the ID both order helpers look for; owner b declares none.
        fixture.AddOwner("a", c.depthA).windowID = 7;
        fixture.AddOwner("b", c.depthB);
        EXPECT_EQ(InputOrder(fixture), c.input);
        EXPECT_EQ(RepaintOrder(fixture), c.repaint);
    }
}

TEST_F(GUIDispatch, ADirectCallThatUsesTheEventStopsOtherDirectCallsButNotTheLayoutPass)
{
    // The last argument makes an owner one without layout, called directly with the event. The key
    // press is used by the first of these, so the second is not called; the owner with layout
    // still gets its layout call but not the key press itself.
    GUITestOwner& first = AddOwner("first", 1, false);
    first.consumeType = kGuiEventKeyDown;
    AddOwner("second", 1, false);
    AddOwner("layout");
    Dispatch(kGuiEventKeyDown, true);
    EXPECT_EQ(CallsOf(kGuiEventKeyDown), "first");
    EXPECT_EQ(CallsOf(kGuiEventLayout), "layout");
    EXPECT_EQ(m_LastType, kGuiEventUsed);
}

TEST_F(GUIDispatch, WithoutLayoutBehavioursTheWindowsGetNothingButAModalWindowIsDrawn)
{
    GUIState& state = GetActiveGUIState();
    AddOwner("plain", 1, false);
    // A modal window from an earlier frame, kept in the keyboard state.
    state.windows = nullptr;
    GUIWindowList* list = QORTA_NEW(GUIWindowList, kMemDefault)();
    GUIWindow* modal = QORTA_NEW(GUIWindow, kMemDefault)();
    modal->id = 3;
    modal->rect = Rectf(0, 0, 100, 100);
    list->modalWindow = modal;
    // The list is handed over through the dispatcher's keyboard state while the active state holds
    // none, so what follows depends on the dispatcher picking it up from there.
    Dispatcher().KeyboardState().windows = list;
    Dispatch(kGuiEventMouseDown, true);
    // A focus of -1 means no window. The press did not reach the modal window, because no
    // behaviour that uses layout was there to bring the windows into input.
    EXPECT_EQ(Dispatcher().KeyboardState().windows->focusedWindow, -1);
    Dispatch(kGuiEventRepaint, false);
    // Drawing the modal window under the mouse marks the mouse used.
    EXPECT_TRUE(Dispatcher().GUIUsedMouse());
}

TEST_F(GUIDispatch, TabCyclesFocusAcrossOwnersAndWraps)
{
    // Each owner asks for two keyboard-focusable controls at each event.
    struct TabOwner
    {
        // Takes the place of the fixture's recording call. It opens and closes the clip and the
        // owner scope like a real GUI method, so the two IDs are entered in the owner's list in
        // the order in which they are asked for.
        static bool Invoke(BehaviourListNode& node, int)
        {
            GUITestOwner& owner = GUITestOwner::Of(node);
            GUIState& state = GetActiveGUIState();
            GUIClipState::BeginEvent(state.clip, state.Event());
            GUIState::BeginOwner(state, owner.ids);
            GUIState::GetControlID(state, 1, kGUIFocusKeyboard);
            GUIState::GetControlID(state, 2, kGUIFocusKeyboard);
            GUIState::EndOwner(state);
            GUIClipState::EndEvent(state.clip, state.Event());
            return false;
        }
    };
    // Replaces just the first of the three calls; the other two stay the fixture's. This is done
    // before the owners are added and any event is dispatched.
    Dispatcher().SetBehaviourCalls({TabOwner::Invoke, GUITestOwner::Record, GUITestOwner::UsesLayout});
    GUITestOwner& a = AddOwner("a");
    GUITestOwner& b = AddOwner("b");
    auto tab = [&](bool shift) {
        GuiEventRecord event = Event(kGuiEventKeyDown);
        // Character 9 is the tab and modifier bit 1 is shift. The helper returns the control that
        // has the keyboard after the dispatch.
        event.character = 9;
        event.modifiers = shift ? 1 : 0;
        GUIDispatcher::DispatchEvent(Dispatcher(), event, true);
        return Dispatcher().KeyboardState().keyboardControl;
    };
    const int first = tab(false);
    // The owners' ID lists are filled while the first tab is dispatched, so they can be read only
    // after it. The size is asserted before the entries are indexed.
    ASSERT_EQ(a.ids.entries.size(), 2u);
    const int a1 = a.ids.entries[0].id, a2 = a.ids.entries[1].id;
    const int b1 = b.ids.entries[0].id, b2 = b.ids.entries[1].id;
    EXPECT_EQ(first, a1);
    EXPECT_EQ(tab(false), a2);
    EXPECT_EQ(tab(false), b1);
    EXPECT_EQ(tab(false), b2);
    EXPECT_EQ(tab(false), a1) << "past the last owner's last control";
    // 0 means that nothing has focus. Going backwards from there starts at the end, so b2 comes
    // first and b1 next.
    Dispatcher().KeyboardState().keyboardControl = 0;
    EXPECT_EQ(tab(true), b2) << "shift-tab with nothing focused";
    EXPECT_EQ(tab(true), b1);
}

TEST(GUIControlIDs, StayTheSameAcrossEventsAndAUsedEventGetsMinusOne)
{
    GUIDispatcherFixture fixture;
    GUIState& state = GetActiveGUIState();
    GUIControlIDState owner;
    state.Event().type = kGuiEventLayout;
    GUIState::BeginOwner(state, owner);
    const int first = GUIState::GetControlID(state, 5, kGUIFocusNative);
    const int second = GUIState::GetControlID(state, 6, kGUIFocusKeyboard);
    GUIState::EndOwner(state);
    // Beginning the owner again restarts the search through its entries, so asking for the same
    // hints in the same order finds the IDs handed out the first time.
    GUIState::BeginOwner(state, owner);
    EXPECT_EQ(GUIState::GetControlID(state, 5, kGUIFocusNative), first);
    EXPECT_EQ(GUIState::GetControlID(state, 6, kGUIFocusKeyboard), second);
    // During a used event a new hint gets -1 and no entry, so the list keeps its size of 2 and the
    // IDs of later events are not disturbed.
    state.Event().type = kGuiEventUsed;
    EXPECT_EQ(GUIState::GetControlID(state, 7, kGUIFocusNative), -1);
    EXPECT_EQ(owner.entries.size(), 2u);
    GUIState::EndOwner(state);
    // Permanent IDs come from one running counter: after p the next call gives p + 1, and the
    // request made without an owner takes p + 2 from the same counter.
    const int permanent = GUIState::GetPermanentControlID();
    EXPECT_EQ(GUIState::GetPermanentControlID(), permanent + 1);
    EXPECT_EQ(GUIState::GetControlID(state, 5, kGUIFocusNative), permanent + 2) << "no owner: a permanent ID";
}

TEST(GUINamedControls, FocusByNameAndAnUnknownNameClearsFocus)
{
    GUIDispatcherFixture fixture;
    GUIState& state = GetActiveGUIState();
    GUIControlIDState owner;
    state.Event().type = kGuiEventRepaint;
    GUIState::BeginOwner(state, owner);
    // The name waits for the next ID that is asked for, so it must be set right before
    // GetControlID.
    GUIState::SetNextControlName(state, "name");
    const int id = GUIState::GetControlID(state, 1, kGUIFocusKeyboard);
    GUIState::EndOwner(state);
    GUIState::FocusControl(state, "name");
    EXPECT_EQ(state.keyboardControl, id);
    EXPECT_EQ(GUIState::GetNameOfFocusedControl(state), "name");
    // Declares window 4 so that there is a window to focus. The failed lookup below then has to
    // clear the window's focus as well as the keyboard control.
    GUIWindows::DoWindow(state, 4, Rectf(0, 0, 10, 10), nullptr, GUIContent(), nullptr, nullptr, false, false);
    GUIWindows::FocusWindow(state, 4);
    GUIState::FocusControl(state, "missing");
    EXPECT_EQ(state.keyboardControl, 0);
    EXPECT_EQ(state.windows->focusedWindow, -1);
    EXPECT_EQ(GUIState::GetNameOfFocusedControl(state), "");
    // The window list and the named controls came into being during the test. They are deleted
    // here, and the pointers are set to null so that the state does not keep addresses of freed
    // memory.
    QORTA_DELETE(state.windows, kMemDefault);
    state.windows = nullptr;
    QORTA_DELETE(state.namedControls, kMemDefault);
    state.namedControls = nullptr;
}

TEST(GUIEventTypes, WhatControlsSee)
{
    GUIDispatcherFixture fixture;
    GUIState& state = GetActiveGUIState();
    // A disabled GUI turns input into Ignore but lets Repaint and Used through. Outside the clip a
    // mouse down is ignored, while a move passes. A drag out there reaches just the hot control: 5
    // for hot 5, but not 6. Keys disregard the clip and go to the control with keyboard focus, and
    // being hot and focused does not help when the GUI is disabled.
    const struct
    {
        int type, enabled, inClip, hot, control, keyboard, expected;
    } cases[] = {
        {kGuiEventKeyDown, 0, 1, 0, 1, 0, kGuiEventIgnore},
        {kGuiEventRepaint, 0, 1, 0, 1, 0, kGuiEventRepaint},
        {kGuiEventUsed, 0, 1, 0, 1, 0, kGuiEventUsed},
        {kGuiEventMouseDown, 0, 1, 0, 1, 0, kGuiEventIgnore},
        {kGuiEventMouseDown, 1, 0, 0, 1, 0, kGuiEventIgnore},
        {kGuiEventMouseMove, 1, 0, 0, 1, 0, kGuiEventMouseMove},
        {kGuiEventDragPerform, 1, 0, 0, 1, 0, kGuiEventIgnore},
        {kGuiEventMouseDrag, 1, 0, 5, 5, 0, kGuiEventMouseDrag},
        {kGuiEventMouseDrag, 1, 0, 5, 6, 0, kGuiEventIgnore},
        {kGuiEventMouseDrag, 1, 1, 5, 6, 0, kGuiEventMouseDrag},
        {kGuiEventKeyDown, 1, 0, 5, 6, 6, kGuiEventKeyDown},
        {kGuiEventKeyDown, 1, 0, 5, 6, 7, kGuiEventIgnore},
        {kGuiEventKeyDown, 0, 1, 5, 5, 5, kGuiEventIgnore},
        {kGuiEventRepaint, 1, 0, 5, 6, 0, kGuiEventRepaint},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " enabled " << c.enabled << " inClip " << c.inClip
                                          << " hot " << c.hot << " control " << c.control);
        GuiEventRecord event;
        event.type = c.type;
        state.enabled = c.enabled;
        // The flag is written straight into the clip, without BeginEvent or a mouse position, so
        // each row tests one combination whatever the clip would have worked out.
        state.clip.mouseInsideClip = c.inClip;
        state.keyboardControl = c.keyboard;
        GUIHotControlStateInstance().hotControl = c.hot;
        EXPECT_EQ(GuiEventRecord::GetTypeForControl(state, event, c.control), c.expected);
    }
    // The hot control outlives this fixture, so it is put back to 0 for the tests that follow.
    GUIHotControlStateInstance().hotControl = 0;
    state.enabled = 1;
}
