// The dispatcher's frame: the input queue, then one repaint after the
// cameras; each event as a layout pass and an event pass over the behaviours
// and the windows, then tab navigation.
#include "runtime/gui/IMGUI/GUIDispatcher.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/MemoryPool.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gui/GuiEventQueue.h"
#include "runtime/gui/IMGUI/GUIWindows.h"
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoBehaviour.h"

#include <vector>

namespace
{
// Set by Create and null again after Destroy. SetWindowsAteLastEvent tests it, so a call outside
// that span does nothing.
GUIDispatcher* g_Dispatcher = nullptr;

MonoBehaviour& BehaviourOf(BehaviourListNode& node) { return *static_cast<MonoBehaviour*>(node.behaviour); }

const GUIBehaviourCalls kScriptBehaviourCalls = {
    [](BehaviourListNode& node, int layoutType) { return BehaviourOf(node).InvokeGUICallback(layoutType, 0); },
    [](BehaviourListNode& node) { return static_cast<GUIControlIDState*>(BehaviourOf(node).GUIControlIDStateForCalls()); },
    [](BehaviourListNode& node) { return BehaviourOf(node).GetUseGUILayout(); },
};

BehaviourListNode* ScriptAuthorizationDialog()
{
    Qorta::Component* dialog = UpdateUserAuthorizationDialog();
    // The class ID is compared before the cast because static_cast checks nothing at run time. A
    // dialog of another class counts as no dialog.
    if (dialog == nullptr || dialog->DynamicClassID() != kClassMonoBehaviour)
        return nullptr;
    return &static_cast<MonoBehaviour*>(dialog)->GUINode();
}

float RealTimeNow()
{
    TimeManager* time = TimeManagerInstance();
    return time != nullptr ? (float)time->RealtimeSinceStartup() : 0.0f;
}

bool IsUsed(const GUIState& state) { return state.Event().type == kGuiEventUsed; }
} // namespace

GUIDispatcher* GUIDispatcherInstance() { return g_Dispatcher; }

GUIDispatcher::GUIDispatcher() : m_Calls(kScriptBehaviourCalls), m_DialogSource(ScriptAuthorizationDialog)
{
    // The ring has to be closed on itself before anything links to it or asks whether it is empty.
    m_Behaviours.MakeEmptyRing();
}

GUIDispatcher::~GUIDispatcher()
{
    // The pool owns every node, spare or listed.
    delete m_CallPool;
    QORTA_DELETE(m_KeyboardState.windows, kMemDefault);
    QORTA_DELETE(m_KeyboardState.namedControls, kMemDefault);
    // The behaviours' nodes are only unlinked, not freed. Without this their links would still
    // point at the ring head that is about to vanish.
    while (!m_Behaviours.IsEmptyRing())
        m_Behaviours.next->Unlink();
}

void GUIDispatcher::Create()
{
    if (g_Dispatcher != nullptr)
        return;
    g_Dispatcher = QORTA_NEW(GUIDispatcher, kMemDefault)();
    CreateActiveGUIState();
}

void GUIDispatcher::Destroy()
{
    DestroyActiveGUIState();
    QORTA_DELETE(g_Dispatcher, kMemDefault);
    g_Dispatcher = nullptr;
}

void GUIDispatcher::LinkBehaviourNode(GUIDispatcher& dispatcher, BehaviourListNode& node)
{
    node.AppendTo(dispatcher.m_Behaviours);
}

void GUIDispatcher::SetWindowsAteLastEvent(bool flag)
{
    if (g_Dispatcher != nullptr)
        g_Dispatcher->m_WindowsAteLastEvent = flag ? 1 : 0;
}

void GUIDispatcher::ProcessInputEvents(GUIDispatcher& dispatcher)
{
    GuiEventQueue& queue = GuiEventQueueInstance();
    // Taken before dispatch, while the newest event is still queued, and mouse moves count too.
    // With an empty queue the earlier value stays, so SendRepaint still has a mouse position to
    // use.
    if (queue.GetEventCount() > 0)
        dispatcher.m_LastEvent = queue.GetEventAt(queue.GetEventCount() - 1);
    // Consumed events by serial, not index: a GUI method may pop or clear the
    // queue while its event is dispatched, which moves every index. A fixed
    // batch keeps the frame free of allocations.
    GuiEventQueue::Serial consumed[64];
    int consumedCount = 0;
    std::vector<GuiEventQueue::Serial> overflow;
    for (int i = 0; i < queue.GetEventCount(); ++i)
    {
        GuiEventRecord event = queue.GetEventAt(i);
        const GuiEventQueue::Serial serial = queue.GetSerialAt(i);
        // Mouse moves are not dispatched and, never being recorded as consumed, stay in the queue.
        // So does any event the GUI leaves unused.
        if (event.type == kGuiEventMouseMove)
            continue;
        if (event.type == kGuiEventMouseDown || event.type == kGuiEventMouseUp || event.type == kGuiEventKeyDown)
            dispatcher.m_LastInputTime = RealTimeNow();
        DispatchEvent(dispatcher, event, true);
        if (event.type != kGuiEventUsed)
            continue;
        // With 70 used events, the first 64 serials go into the array and the last 6 into the
        // vector, which allocates only in that case.
        if (consumedCount < 64)
            consumed[consumedCount++] = serial;
        else
            overflow.push_back(serial);
    }
    // Highest first; an event a script already popped is left alone.
    for (size_t k = overflow.size(); k-- > 0;)
        queue.RemoveAt(queue.IndexOfSerial(overflow[k]));
    // The vector holds the later events, so it is emptied first and the array after it. That keeps
    // the removal order highest first across both.
    for (int k = consumedCount; k-- > 0;)
        queue.RemoveAt(queue.IndexOfSerial(consumed[k]));
}

void GUIDispatcher::SendRepaint(GUIDispatcher& dispatcher)
{
    if (InputManager* input = InputManagerInstance())
        input->SetTextFieldInput(false);
    // Works on a copy, so the stored last event keeps its own type while the repaint borrows its
    // mouse position and other fields.
    GuiEventRecord event = dispatcher.m_LastEvent;
    event.type = kGuiEventRepaint;
    DispatchEvent(dispatcher, event, false);
}

void GUIDispatcher::MoveKeyboardStateIn(GUIState& state)
{
    state.keyboardControl = m_KeyboardState.keyboardControl;
    state.namedControls = m_KeyboardState.namedControls;
    state.windows = m_KeyboardState.windows;
    state.windowFocus = m_KeyboardState.windowFocus;
    // The two pointers change hands here and are nulled on the side that gave them up, so one
    // owner holds them at a time. Each path out of DispatchEvent must call MoveKeyboardStateOut,
    // or the kept window list and names would be missing at the next event.
    m_KeyboardState.namedControls = nullptr;
    m_KeyboardState.windows = nullptr;
}

void GUIDispatcher::MoveKeyboardStateOut(GUIState& state)
{
    m_KeyboardState.keyboardControl = state.keyboardControl;
    m_KeyboardState.namedControls = state.namedControls;
    m_KeyboardState.windows = state.windows;
    m_KeyboardState.windowFocus = state.windowFocus;
    state.namedControls = nullptr;
    state.windows = nullptr;
}

void GUIDispatcher::FreeCallList()
{
    // Freed nodes wait on a spare chain: the next event takes them back
    // without asking the pool.
    if (m_CallsLast != nullptr)
    {
        // The whole list is joined to the front of the spare chain in one step through its last
        // node. Only the next links matter there, since AppendCall rewrites each field when it
        // takes a node back.
        m_CallsLast->next = m_SpareCalls;
        m_SpareCalls = m_CallsFirst;
    }
    m_CallsFirst = m_CallsLast = nullptr;
}

void GUIDispatcher::AddLayoutCaller(BehaviourListNode& node)
{
    m_LayoutCallers.push_back(&node);
    // The size after the push is the index, so the first caller gets 1 and word 0 is never handed
    // out. The node receives a pointer into m_CallerStates, which therefore must not grow until
    // the event ends.
    const int index = (int)m_LayoutCallers.size();
    m_CallerStates[(size_t)index] = 1;
    node.dispatchStates = m_CallerStates.data();
    node.dispatchIndex = index;
}

void GUIDispatcher::AppendCall(BehaviourListNode& behaviour, int depth, int callerIndex)
{
    if (m_CallPool == nullptr)
        m_CallPool = new MemoryPool(false, "mempoolalloc", (int)sizeof(GUICallNode), 0x8000, kMemPoolAlloc);
    GUICallNode* node = m_SpareCalls;
    if (node != nullptr)
        m_SpareCalls = node->next;
    else
        node = static_cast<GUICallNode*>(m_CallPool->Allocate());
    node->next = nullptr;
    node->previous = m_CallsLast;
    node->depth = depth;
    node->callerIndex = callerIndex;
    node->behaviour = &behaviour;
    if (m_CallsLast != nullptr)
        m_CallsLast->next = node;
    else
        m_CallsFirst = node;
    m_CallsLast = node;
}

void GUIDispatcher::SortCallList()
{
    // A stable insertion into a sorted chain: the list is short and mostly in order.
    GUICallNode* sorted = nullptr;
    GUICallNode* sortedLast = nullptr;
    for (GUICallNode* node = m_CallsFirst; node != nullptr;)
    {
        GUICallNode* next = node->next;
        GUICallNode* after = sortedLast;
        // The search runs back from the tail and stops at an equal depth, which keeps calls of
        // equal depth in their order. Depths 1, 0, 1, -2 become -2, 0, 1, 1, with the two 1s as
        // they were. If no node is left to follow, the new one becomes the head.
        while (after != nullptr && after->depth > node->depth)
            after = after->previous;
        node->previous = after;
        node->next = after != nullptr ? after->next : sorted;
        if (node->next != nullptr)
            node->next->previous = node;
        else
            sortedLast = node;
        if (after != nullptr)
            after->next = node;
        else
            sorted = node;
        node = next;
    }
    m_CallsFirst = sorted;
    m_CallsLast = sortedLast;
}

void GUIDispatcher::DispatchEvent(GUIDispatcher& dispatcher, GuiEventRecord& record, bool isInputEvent)
{
    GUIState& state = GetActiveGUIState();
    GUIState::SetEvent(state, record);
    dispatcher.MoveKeyboardStateIn(state);
    GuiEventRecord& event = state.Event();

    BehaviourListNode* dialog = dispatcher.m_DialogSource != nullptr ? dispatcher.m_DialogSource() : nullptr;
    // With nobody to call, the keyboard state still has to be moved back before returning. The
    // record's type stays as it came, so the input event is not counted as consumed.
    if (dispatcher.m_Behaviours.IsEmptyRing() && dialog == nullptr)
    {
        dispatcher.m_GUIUsedMouse = 0;
        dispatcher.MoveKeyboardStateOut(state);
        return;
    }
    // A locked cursor has no meaningful place on screen, so the position is put far outside any
    // ordinary control rect and hit tests fail.
    if (ScreenManager* screen = ScreenManagerPointer(); screen != nullptr && screen->GetLockCursor())
        event.mousePosition = Vector2f(-10000.0f, -10000.0f);
    // Kept because the layout pass overwrites the event's type, and because later steps ask what
    // the event was before a control used it.
    const int savedType = event.type;
    int tabDirection = 0;
    // The direction comes from the low modifier bit, not from which of the two characters arrived.
    if (savedType == kGuiEventKeyDown && (event.character == 9 || event.character == 25))
        tabDirection = (event.modifiers & 1) != 0 ? -1 : 1;

    // Layout callers, and the direct calls of behaviours without layout.
    const GUIBehaviourCalls& calls = dispatcher.m_Calls;
    std::vector<BehaviourListNode*>& layoutCallers = dispatcher.m_LayoutCallers;
    layoutCallers.clear();
    bool directUsed = false;
    // Sized once before any caller points into it: only nodes of the list
    // now (or the dialog) become callers.
    size_t ringCount = 0;
    for (BehaviourListLink* link = dispatcher.m_Behaviours.next; link != &dispatcher.m_Behaviours; link = link->next)
        ++ringCount;
    // Indices start at 1, so three linked behaviours need words 1 to 3. The extra room also covers
    // a dialog with an empty ring, which uses word 1 of 2.
    dispatcher.m_CallerStates.assign(ringCount + 2, 0);
    if (dialog != nullptr)
        dispatcher.AddLayoutCaller(*dialog);
    else
    {
        // The whole list moves aside and each node moves back when visited,
        // so a node unlinked meanwhile is skipped.
        BehaviourListLink side;
        side.MakeEmptyRing();
        // An empty ring must not be spliced: its links point at its own head, and side would then
        // take that head for a behaviour node.
        if (!dispatcher.m_Behaviours.IsEmptyRing())
        {
            side.next = dispatcher.m_Behaviours.next;
            side.previous = dispatcher.m_Behaviours.previous;
            side.next->previous = &side;
            side.previous->next = &side;
            dispatcher.m_Behaviours.MakeEmptyRing();
        }
        while (!side.IsEmptyRing())
        {
            BehaviourListNode& node = *static_cast<BehaviourListNode*>(side.next);
            // The node returns to the real list before its method runs, so a method that unlinks
            // it or others works on valid links. A behaviour linked during the walk joins the real
            // list, not side, and waits for the next event.
            node.AppendTo(dispatcher.m_Behaviours);
            if (calls.usesLayout(node))
                dispatcher.AddLayoutCaller(node);
            else if (!directUsed)
                directUsed = calls.invoke(node, 0);
        }
    }

    // Sampled once, after the direct calls, and used for the rest of the event so that the window
    // calls below agree with each other.
    const bool noModal = !GUIState::HasModalWindow(state);
    dispatcher.FreeCallList();

    if (!layoutCallers.empty())
    {
        event.type = kGuiEventLayout;
        GUIWindows::BeginWindows(state, true, noModal);
        for (size_t k = 0; k < layoutCallers.size(); ++k)
        {
            const int index = (int)k + 1;
            // An earlier caller's method may have disabled or destroyed this one, so its pointer
            // must not be followed until its word has been checked.
            if (dispatcher.CallerLeft(index))
                continue;
            calls.invoke(*layoutCallers[k], 1);
            // Checked again because the method may have removed its own behaviour. The depth is
            // read after the call, so the value the method left in the state is the one that
            // orders it.
            if (!dispatcher.CallerLeft(index))
                dispatcher.AppendCall(*layoutCallers[k], state.depth, index);
        }
        GUIClipState::BeginEvent(state.clip, event);
        GUIWindows::EndWindows(state, noModal);
        GUIClipState::EndEvent(state.clip, event);
        // From here the lowest depth is first. Input walks forward from it and the repaint walks
        // backward, so what is drawn last is asked first.
        dispatcher.SortCallList();
        // A direct call that used the event keeps it used past the layout pass.
        event.type = directUsed ? (int)kGuiEventUsed : savedType;
    }

    if (isInputEvent)
    {
        // The flag carries over from the previous event, so a press the GUI used is still known
        // when later events arrive.
        state.mouseUsed = dispatcher.m_GUIUsedMouse;
        if (!IsUsed(state) && dispatcher.m_CallsFirst != nullptr)
        {
            // The windows get the event before the first node deeper than 0
            // (before the first node with a modal window open), else after the last.
            GUICallNode* windowsBefore = nullptr;
            // With depths -1, 0 and 2 and no modal window, the windows come in at the node of
            // depth 2. With a modal window they come in at the node of depth -1.
            if (!noModal)
                windowsBefore = dispatcher.m_CallsFirst;
            else
                for (GUICallNode* node = dispatcher.m_CallsFirst; node != nullptr && windowsBefore == nullptr; node = node->next)
                    if (node->depth > 0)
                        windowsBefore = node;
            bool windowsDone = false;
            for (GUICallNode* node = dispatcher.m_CallsFirst; node != nullptr && !IsUsed(state); node = node->next)
            {
                if (node == windowsBefore)
                {
                    windowsDone = true;
                    GUIWindows::BeginWindows(state, true, noModal);
                    if (!IsUsed(state) && !dispatcher.CallerLeft(node->callerIndex))
                        calls.invoke(*node->behaviour, 1);
                    GUIWindows::EndWindows(state, noModal);
                }
                else if (!dispatcher.CallerLeft(node->callerIndex))
                    calls.invoke(*node->behaviour, 1);
            }
            // Reached when no node is deeper than 0 and none of them used the event, so the
            // windows still get their turn.
            if (!windowsDone && !IsUsed(state))
            {
                GUIWindows::BeginWindows(state, true, noModal);
                GUIWindows::EndWindows(state, noModal);
            }
        }
        const bool consumed = IsUsed(state);
        // A press that nothing used takes keyboard focus away from whichever control had it.
        if (savedType == kGuiEventMouseDown && !consumed)
            state.keyboardControl = 0;
        if (savedType == kGuiEventMouseDown || savedType == kGuiEventMouseUp)
            state.mouseUsed = state.mouseUsed || consumed ? 1 : 0;
    }
    else
    {
        state.mouseUsed = 0;
        dispatcher.m_GUIUsedMouse = 0;
        GUIWindows::BeginWindows(state, true, noModal);
        // The windows are drawn before the first node above them (depth
        // below 1), so a lone behaviour at depth 0 or below still draws on top.
        bool windowsDrawn = false;
        auto drawWindows = [&]() {
            windowsDrawn = true;
            GUIClipState::BeginEvent(state.clip, event);
            GUIWindows::EndWindows(state, noModal);
            GUIClipState::EndEvent(state.clip, event);
        };
        // Runs from the deepest node to the shallowest, so lower depths paint over higher ones.
        // Depths -1, 0 and 2 give 2, the windows, 0, then -1.
        for (GUICallNode* node = dispatcher.m_CallsLast; node != nullptr; node = node->previous)
        {
            if (!windowsDrawn && node->depth < 1)
                drawWindows();
            if (!dispatcher.CallerLeft(node->callerIndex))
                calls.invoke(*node->behaviour, 1);
        }
        // Covers an empty call list and one whose nodes are all at depth 1 or more, where the loop
        // never met a reason to draw the windows.
        if (!windowsDrawn)
            drawWindows();
        // A modal window is drawn after everything else, so it lies on top whatever the depths
        // are.
        if (!noModal)
        {
            GUIClipState::BeginEvent(state.clip, event);
            GUIWindows::DrawModalWindow(state);
            GUIClipState::EndEvent(state.clip, event);
        }
    }

    if (tabDirection != 0 && !IsUsed(state) && dispatcher.m_CallsFirst != nullptr)
    {
        std::vector<GUIControlIDState*>& owners = dispatcher.m_TabOwners;
        owners.clear();
        // A focused window keeps tabbing within its own controls. Otherwise the controls of the
        // remaining callers form one cycle in depth order.
        if (GUIWindow* focused = GUIWindows::FindFocusedWindow(state))
            owners.push_back(&focused->controlIDs);
        else
            for (GUICallNode* node = dispatcher.m_CallsFirst; node != nullptr; node = node->next)
                if (dispatcher.CallerLeft(node->callerIndex))
                    continue;
                else if (GUIControlIDState* owner = calls.ownerRecord(*node->behaviour))
                    owners.push_back(owner);
        GUIState::CycleKeyboardControl(state, owners.data(), (int)owners.size(), tabDirection > 0);
    }

    // The callers still listed stop pointing at this event's states.
    for (size_t k = 0; k < layoutCallers.size(); ++k)
        if (!dispatcher.CallerLeft((int)k + 1))
            layoutCallers[k]->dispatchStates = nullptr;
    // Must come before the move out, which sets state.windows to null.
    GUIWindows::ReleaseWindowHandles(state.windows);
    dispatcher.MoveKeyboardStateOut(state);
    dispatcher.m_GUIUsedMouse = state.mouseUsed != 0 ? 1 : 0;
    // The type is the dispatch's answer to its caller: ProcessInputEvents removes the event from
    // the queue when it reads used here.
    record.type = event.type;
}
