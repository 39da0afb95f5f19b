// A behaviour's control-ID state is made at its first event scope and freed
// with the behaviour.
#include "runtime/gui/IMGUI/GUIScriptSlots.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/scripting/ScriptingRegistrations.h"

namespace
{
void LinkBehaviour(BehaviourListNode& node)
{
    if (GUIDispatcher* dispatcher = GUIDispatcherInstance())
        GUIDispatcher::LinkBehaviourNode(*dispatcher, node);
}

void BeginBehaviourEvent(void*& controlState)
{
    if (controlState == nullptr)
        controlState = QORTA_NEW(GUIControlIDState, kMemDefault)();
    GUIState& state = GetActiveGUIState();
    GUIClipState::BeginEvent(state.clip, state.Event());
    GUIState::BeginOwner(state, *static_cast<GUIControlIDState*>(controlState));
}

void EndBehaviourEvent(void*, bool fromException)
{
    GUIState& state = GetActiveGUIState();
    if (fromException)
    {
        // A throwing GUI method leaves its clips pushed: the stack is dropped whole.
        GUIClipState::Clear(state.clip);
        GUIState::EndOwner(state);
        return;
    }
    GUIState::EndOwner(state);
    GUIClipState::EndEvent(state.clip, state.Event());
}

void FreeControlState(void* controlState) { QORTA_DELETE(static_cast<GUIControlIDState*>(controlState), kMemDefault); }

int CurrentEventType() { return GetActiveGUIState().Event().type; }

template<class Slot>
void Fill(Slot& slot, Slot value)
{
    if (slot == nullptr)
        slot = value;
}
} // namespace

void InstallGUIScriptSlots()
{
    ScriptGUISlots& slots = Registered<ScriptGUISlots>();
    Fill(slots.linkBehaviour, LinkBehaviour);
    Fill(slots.beginEvent, BeginBehaviourEvent);
    Fill(slots.endEvent, EndBehaviourEvent);
    Fill(slots.freeState, FreeControlState);
    Fill(slots.currentEventType, CurrentEventType);
}
