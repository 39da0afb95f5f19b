// The engine's hook lists: six fixed slots each, no allocation.
#include "runtime/scene/modules/EngineEventHooks.h"

void EventHookList::Register(EventHookList& list, EventHookFunction function)
{
    for (EventHookFunction& slot : list.slots)
    {
        if (slot == nullptr)
        {
            slot = function;
            return;
        }
    }
}

void EventHookList::Unregister(EventHookList& list, EventHookFunction function)
{
    for (EventHookFunction& slot : list.slots)
        if (slot == function)
            slot = nullptr;
}

void EventHookList::Invoke(EventHookList& list)
{
    for (EventHookFunction slot : list.slots)
        if (slot != nullptr)
            slot();
}

EngineEventHooks& EngineEventHooksInstance()
{
    static EngineEventHooks hooks = {};
    return hooks;
}
