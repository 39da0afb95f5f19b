// Objects loaded in one batch, sorted into eight queues by class so that
// they are entered in the object map and awakened in a fixed class order:
// managers, assets, rigid bodies, canvases, game objects and components,
// animators, terrain data, script behaviours.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/object/ClassID.h"

class Object;

// A behaviour's script execution order; smaller runs first. The scripting
// bridge answers it (ScriptBehaviourSlots in SceneRegistrations.h); until
// it fills the slot, and for objects that are not script behaviours or have no
// script, the order is 0.
int ScriptExecutionOrderOf(Object* object);

class LoadedObjectQueues
{
public:
    enum { kQueueCount = 8 };

    struct Entry
    {
        Object* object;
        int instanceID;
        ClassID classID;
    };

    LoadedObjectQueues();
    ~LoadedObjectQueues() { ClearAll(); }
    LoadedObjectQueues(const LoadedObjectQueues&) = delete;
    LoadedObjectQueues& operator=(const LoadedObjectQueues&) = delete;

    void Init(MemoryLabel label);
    // Room for count entries in each queue but the managers'.
    void Reserve(size_t count);
    void Add(Object* object);
    // Enters every queued object in the object map under its mutex.
    void RegisterAll();
    // Queue by queue, each by ascending instance ID.
    void AwakeAll(int mode);
    void AwakeQueue(int index, int mode);
    // Insertion order, except the script behaviours: by their script's
    // execution order, then larger instance ID first.
    void AwakeAllScriptOrdered(int mode);
    void Clear(int index);
    void ClearAll();

    static int QueueIndexForClassID(ClassID classID);
    const DynamicArray<Entry>& Queue(int index) const { return m_Queues[index]; }

private:
    void AwakeEntries(int index, int mode);

    DynamicArray<Entry> m_Queues[kQueueCount];
};
