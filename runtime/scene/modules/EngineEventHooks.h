// Engine-wide hook lists: units put functions into a list and the core calls
// every function of the list at its moment (after a level load, after a scene
// unload, at the end of graphics initialisation).
#pragma once

typedef void (*EventHookFunction)();

struct EventHookList
{
    enum { kSlotCount = 6 };
    EventHookFunction slots[kSlotCount];

    // The first empty slot takes the function; a full list drops it.
    static void Register(EventHookList& list, EventHookFunction function);
    // Empties every slot holding the function.
    static void Unregister(EventHookList& list, EventHookFunction function);
    // Calls the filled slots in slot order.
    static void Invoke(EventHookList& list);
};

enum EngineEventHook
{
    kHookLevelLoaded = 0,         // after a level was loaded and "OnLevelWasLoaded" sent
    kHookSceneUnloaded = 2,       // after the objects of the old scene were unloaded
    kHookGraphicsInitialized = 5, // at the end of graphics initialisation
    kEngineEventHookCount = 8,
};

struct EngineEventHooks
{
    EventHookList lists[kEngineEventHookCount];
};

EngineEventHooks& EngineEventHooksInstance();
