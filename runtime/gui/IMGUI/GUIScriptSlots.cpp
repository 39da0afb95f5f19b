// A behaviour's control-ID state is made at its first event scope and freed
// with the behaviour (at the end of the event when that runs one), whose
// instance ID waits for the managed layout to drop its cache.
#include "runtime/gui/IMGUI/GUIScriptSlots.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <mutex>

namespace
{
void LinkBehaviour(BehaviourListNode& node)
{
    if (GUIDispatcher* dispatcher = GUIDispatcherInstance())
        GUIDispatcher::LinkBehaviourNode(*dispatcher, node);
}

void BeginBehaviourEvent(void*& controlState, int ownerInstanceID)
{
    if (controlState == nullptr)
    {
        GUIControlIDState* made = QORTA_NEW(GUIControlIDState, kMemDefault)();
        made->ownerInstanceID = ownerInstanceID;
        controlState = made;
    }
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

// A behaviour may be destroyed off the main thread (a failed load).
std::mutex g_DestroyedOwnersMutex;
std::vector<int> g_DestroyedOwners;

void FreeControlState(void* controlState)
{
    GUIControlIDState* state = static_cast<GUIControlIDState*>(controlState);
    const int owner = state != nullptr ? state->ownerInstanceID : 0;
    GUIState::ReleaseOwner(state);
    if (owner == 0)
        return;
    std::lock_guard<std::mutex> lock(g_DestroyedOwnersMutex);
    g_DestroyedOwners.push_back(owner);
}

int CurrentEventType() { return GetActiveGUIState().Event().type; }

template<class Slot>
void Fill(Slot& slot, Slot value)
{
    if (slot == nullptr)
        slot = value;
}
} // namespace

void TakeDestroyedGUIOwners(std::vector<int>& ids)
{
    ids.clear();
    std::lock_guard<std::mutex> lock(g_DestroyedOwnersMutex);
    ids.swap(g_DestroyedOwners);
}

void InstallGUIScriptSlots()
{
    ScriptGUISlots& slots = Registered<ScriptGUISlots>();
    Fill(slots.linkBehaviour, LinkBehaviour);
    Fill(slots.beginEvent, BeginBehaviourEvent);
    Fill(slots.endEvent, EndBehaviourEvent);
    Fill(slots.freeState, FreeControlState);
    Fill(slots.currentEventType, CurrentEventType);
}
