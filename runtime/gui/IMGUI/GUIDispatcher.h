// GUIDispatcher: hands each queued input event, and after rendering one
// repaint, to every enabled behaviour with a GUI method and to the windows
// they opened, in an order set by each behaviour's GUI depth. It keeps what
// must outlive one event: keyboard focus, named controls, the window list,
// the last input time and the frame's last event.
#pragma once

#include "runtime/gui/GuiEventRecord.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"

#include <cstdint>
#include <vector>

class MemoryPool;

// How the dispatcher reaches a linked behaviour. The defaults call the script
// behaviour that owns the node; tests put recording owners in its place.
struct GUIBehaviourCalls
{
    // Runs the owner's GUI method (layout on or off); true when the event was used.
    bool (*invoke)(BehaviourListNode& node, int layoutType);
    // The owner's control IDs.
    GUIControlIDState* (*ownerRecord)(BehaviourListNode& node);
    bool (*usesLayout)(BehaviourListNode& node);
};

// The keyboard state kept between events.
struct GUIWindowState
{
    int keyboardControl = 0;
    int windowFocus = 1;
    GUIWindowList* windows = nullptr;
    GUINamedControlTable* namedControls = nullptr;
};

struct GUICallNode
{
    GUICallNode* next;
    GUICallNode* previous;
    int depth;
    // The behaviour's word in the dispatcher's caller states: 0 once it left.
    int callerIndex;
    BehaviourListNode* behaviour;
};

class GUIDispatcher
{
public:
    static void Create();
    static void Destroy();

    static void LinkBehaviourNode(GUIDispatcher& dispatcher, BehaviourListNode& node);
    static void ProcessInputEvents(GUIDispatcher& dispatcher);
    static void SendRepaint(GUIDispatcher& dispatcher);
    static void DispatchEvent(GUIDispatcher& dispatcher, GuiEventRecord& event, bool isInputEvent);
    static void SetWindowsAteLastEvent(bool flag);

    bool GUIUsedMouse() const { return m_GUIUsedMouse != 0; }
    bool WindowsAteLastEvent() const { return m_WindowsAteLastEvent != 0; }
    float LastInputTime() const { return m_LastInputTime; }
    const GuiEventRecord& LastEvent() const { return m_LastEvent; }
    GUIWindowState& KeyboardState() { return m_KeyboardState; }
    void SetBehaviourCalls(const GUIBehaviourCalls& calls) { m_Calls = calls; }
    // The user-authorization dialog's GUI node, asked once an event; none by default.
    void SetDialogSource(BehaviourListNode* (*source)()) { m_DialogSource = source; }

    // Made and destroyed only through Create and Destroy.
    GUIDispatcher();
    ~GUIDispatcher();
    GUIDispatcher(const GUIDispatcher&) = delete;
    GUIDispatcher& operator=(const GUIDispatcher&) = delete;

private:

    void MoveKeyboardStateIn(GUIState& state);
    void MoveKeyboardStateOut(GUIState& state);
    void FreeCallList();
    void AppendCall(BehaviourListNode& node, int depth, int callerIndex);
    void AddLayoutCaller(BehaviourListNode& node);
    bool CallerLeft(int callerIndex) const { return m_CallerStates[(size_t)callerIndex] == 0; }
    void SortCallList();

    BehaviourListLink m_Behaviours;
    uint8_t m_GUIUsedMouse = 0;
    uint8_t m_WindowsAteLastEvent = 0;
    GUICallNode* m_CallsFirst = nullptr;
    GUICallNode* m_CallsLast = nullptr;
    GUICallNode* m_SpareCalls = nullptr;
    MemoryPool* m_CallPool = nullptr;
    float m_LastInputTime = 0.0f;
    GuiEventRecord m_LastEvent;
    GUIWindowState m_KeyboardState;
    GUIBehaviourCalls m_Calls;
    BehaviourListNode* (*m_DialogSource)() = nullptr;
    // Scratch of the layout callers and of the tab owners: their capacity
    // stays, so steady dispatch allocates nothing.
    std::vector<BehaviourListNode*> m_LayoutCallers;
    std::vector<GUIControlIDState*> m_TabOwners;
    // One word per layout caller of the event being dispatched (from 1): a
    // behaviour that leaves the list meanwhile (disabled, destroyed by another
    // GUI method) clears its word and is not called again, nor read.
    std::vector<int32_t> m_CallerStates;

};

// Null before start-up and after shut-down.
GUIDispatcher* GUIDispatcherInstance();
