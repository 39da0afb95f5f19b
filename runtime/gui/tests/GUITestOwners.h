// Test support: GUI owners that stand where script behaviours stand in the
// dispatcher's list. Each records what it saw at every call and uses the
// event on cue; a layout owner may declare a window.
#pragma once

#include "runtime/gui/GuiEventQueue.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/gui/IMGUI/GUIWindows.h"

#include "runtime/scene/gameobject/BaseBehaviourManager.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GUICallRecord
{
    std::string owner;
    int type;        // the event type the owner was called with
    int focused;     // the window list's focused ID at the call (-2: no list)
    int mouseUsed;   // the state's mouse-used flag at the call
};

struct GUITestOwner : BehaviourListNode
{
    BehaviourListNode& node = *this;
    GUIControlIDState ids;
    std::string name;
    bool layout = true;
    int depth = 1;
    int consumeType = -1; // the event type to use, -1 for none
    int windowID = -1;    // declared in each layout pass when not -1
    Rectf windowRect{0.0f, 0.0f, 100.0f, 100.0f};
    bool modal = false;
    std::vector<GUICallRecord>* log = nullptr;
    // Run at each call before the owner records it, as a script's GUI method may.
    std::function<void()> atCall;

    static GUITestOwner& Of(BehaviourListNode& node) { return static_cast<GUITestOwner&>(node); }

    // What a script behaviour's GUI callback does around the script's method.
    static bool Invoke(BehaviourListNode& node, int)
    {
        GUITestOwner& owner = Of(node);
        GUIState& state = GetActiveGUIState();
        GUIClipState::BeginEvent(state.clip, state.Event());
        GUIState::BeginOwner(state, owner.ids);
        state.depth = owner.depth;
        if (owner.atCall)
            owner.atCall();
        const int type = state.Event().type;
        if (owner.log != nullptr)
            owner.log->push_back({owner.name, type, state.windows != nullptr ? state.windows->focusedWindow : -2,
                                  state.mouseUsed});
        if (type == kGuiEventLayout && owner.windowID != -1)
            GUIWindows::DoWindow(state, owner.windowID, owner.windowRect, nullptr, GUIContent(), nullptr, nullptr,
                                 owner.modal, owner.modal);
        if (type == owner.consumeType)
            state.Event().type = kGuiEventUsed;
        GUIState::EndOwner(state);
        GUIClipState::EndEvent(state.clip, state.Event());
        return state.Event().type == kGuiEventUsed;
    }
    static GUIControlIDState* Record(BehaviourListNode& node) { return &Of(node).ids; }
    static bool UsesLayout(BehaviourListNode& node) { return Of(node).layout; }
};

// A dispatcher of its own for each test, reaching the test owners.
class GUIDispatcherFixture
{
public:
    GUIDispatcherFixture()
    {
        GUIDispatcher::Destroy();
        GUIDispatcher::Create();
        Dispatcher().SetBehaviourCalls({GUITestOwner::Invoke, GUITestOwner::Record, GUITestOwner::UsesLayout});
        Dispatcher().SetDialogSource(nullptr);
        GuiEventQueueInstance().Clear();
        GUIHotControlStateInstance().hotControl = 0;
    }
    ~GUIDispatcherFixture()
    {
        GuiEventQueueInstance().Clear();
        GUIDispatcher::Destroy();
        GUIHotControlStateInstance().hotControl = 0;
    }
    GUIDispatcher& Dispatcher() { return *GUIDispatcherInstance(); }

    GUITestOwner& AddOwner(const char* name, int depth = 1, bool layout = true)
    {
        m_Owners.emplace_back(new GUITestOwner());
        GUITestOwner& owner = *m_Owners.back();
        owner.name = name;
        owner.depth = depth;
        owner.layout = layout;
        owner.log = &m_Log;
        GUIDispatcher::LinkBehaviourNode(Dispatcher(), owner.node);
        return owner;
    }
    std::vector<GUICallRecord>& Log() { return m_Log; }
    // Leaves the list and frees the owner, as destroying a behaviour does.
    void DestroyOwner(GUITestOwner& owner)
    {
        for (auto& held : m_Owners)
            if (held.get() == &owner)
                held.reset();
    }
    // The owners called with the given event type, in call order.
    std::string CallsOf(int type) const
    {
        std::string calls;
        for (const GUICallRecord& record : m_Log)
            if (record.type == type)
                calls += (calls.empty() ? "" : " ") + record.owner;
        return calls;
    }

    static GuiEventRecord Event(int type, float x = 10.0f, float y = 10.0f)
    {
        GuiEventRecord event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        return event;
    }

private:
    struct OwnerDeleter
    {
        void operator()(GUITestOwner* owner) const
        {
            BaseBehaviourManager::RemoveBehaviour(owner->node);
            delete owner;
        }
    };
    std::vector<std::unique_ptr<GUITestOwner, OwnerDeleter>> m_Owners;
    std::vector<GUICallRecord> m_Log;
};
