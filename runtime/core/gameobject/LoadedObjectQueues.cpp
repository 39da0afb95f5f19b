// Queue choice by class, adding, registering and the awake orders.
#include "runtime/core/gameobject/LoadedObjectQueues.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/object/ClassRegistry.h"

#include <algorithm>

namespace
{
enum : ClassID
{
    kClassRigidbody2D = 50,
    kClassRigidbody = 54,
    kClassAnimator = 95,
    kClassTerrainData = 156,
    kClassCanvas = 223,
};

ScriptExecutionOrderQuery gExecutionOrderQuery = nullptr;
} // namespace

void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query) { gExecutionOrderQuery = query; }

int ScriptExecutionOrderOf(Object* behaviour)
{
    // Null has to be accepted: the script sort passes whatever an ID resolves to, and that is null
    // once the object is destroyed. Such an entry counts as order 0.
    if (behaviour == nullptr || gExecutionOrderQuery == nullptr || behaviour->GetClassID() != kClassMonoBehaviour)
        return 0;
    return gExecutionOrderQuery(behaviour);
}

int LoadedObjectQueues::QueueForClassID(ClassID classID)
{
    // Exact classes first: only these IDs leave the general queues; their
    // subclasses go by derivation.
    switch (classID)
    {
    case kClassAnimator: return 5;
    case kClassMonoBehaviour: return 7;
    case kClassTerrainData: return 6;
    case kClassRigidbody2D:
    case kClassRigidbody: return 2;
    case kClassGameObject: return 4;
    case kClassCanvas: return 3;
    default: break;
    }
    if (Object::IsDerivedFromClassID(classID, kClassComponent))
        return 4;
    // Reached by classes that are not components: managers go to queue 0 and wake first,
    // everything else to queue 1.
    if (Object::IsDerivedFromClassID(classID, kClassGameManager))
        return 0;
    return 1;
}

void LoadedObjectQueues::Init(MemoryLabel label)
{
    // Must come before the label changes, because Clear frees the arrays under the label they were
    // allocated with.
    ClearAll();
    m_Label = label;
}

void LoadedObjectQueues::Grow(Queue& queue, int capacity)
{
    if (capacity <= queue.capacity)
        return;
    void* grown = LabelRealloc(queue.entries, sizeof(Entry) * (size_t)capacity, 16, m_Label, 0, __FILE__, __LINE__);
    // On failure the queue keeps its old array and capacity, which Add recognises as still full.
    if (grown == nullptr)
        return;
    queue.entries = static_cast<Entry*>(grown);
    queue.capacity = capacity;
}

void LoadedObjectQueues::Reserve(size_t count)
{
    // Queue 0 is left to grow on demand. The others each get room for the full count, so that many
    // objects fit without regrowing whatever their classes.
    for (int q = 1; q < kQueueCount; ++q)
        Grow(m_Queues[q], (int)count);
}

void LoadedObjectQueues::Add(Object* object)
{
    if (object == nullptr)
        return;
    Queue& queue = m_Queues[QueueForClassID(object->GetClassID())];
    // Capacity runs 1, 2, 4, 8 and so on when nothing was reserved.
    if (queue.size == queue.capacity)
        Grow(queue, queue.capacity == 0 ? 1 : queue.capacity * 2);
    // Still full means Grow got no memory; the object is left out rather than written past the
    // end.
    if (queue.size == queue.capacity)
        return;
    queue.entries[queue.size++] = Entry{object, object->GetInstanceID(), object->GetClassID()};
}

void LoadedObjectQueues::RegisterAll()
{
    // One lock covers the whole batch. The stored pointers are used directly, so this has to run
    // while every queued object is still alive, before any awake.
    LockObjectMap();
    for (Queue& queue : m_Queues)
        for (int i = 0; i < queue.size; ++i)
            Object::RegisterWithClassID(queue.entries[i].object);
    UnlockObjectMap();
}

// An entry whose object was destroyed by an earlier awake resolves to
// nothing and is skipped.
void LoadedObjectQueues::AwakeEntries(Queue& queue, int mode)
{
    // Size and array are read anew each round, so an object that an awake adds to this same queue
    // is reached too.
    for (int i = 0; i < queue.size; ++i)
    {
        Object* object = PPtrResolve(queue.entries[i].instanceID);
        if (object != nullptr)
            object->AwakeAfterLoad(mode);
    }
}

void LoadedObjectQueues::AwakeQueue(int index, int mode)
{
    Queue& queue = m_Queues[index];
    std::sort(queue.entries, queue.entries + queue.size,
              [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; });
    AwakeEntries(queue, mode);
}

void LoadedObjectQueues::AwakeAll(int mode)
{
    for (int q = 0; q < kQueueCount; ++q)
        AwakeQueue(q, mode);
}

// Unlike AwakeAll, this leaves the earlier queues in the order of adding and sorts only the
// scripts, after those queues have awoken. Lower execution order goes first, and ties go to the
// higher ID: with IDs 10 and 12 at order 0 and 11 at order -5, the awakes run 11, 12, 10.
void LoadedObjectQueues::AwakeAllScriptOrdered(int mode)
{
    for (int q = 0; q < kScriptQueue; ++q)
        AwakeEntries(m_Queues[q], mode);

    Queue& scripts = m_Queues[kScriptQueue];
    std::stable_sort(scripts.entries, scripts.entries + scripts.size, [](const Entry& a, const Entry& b) {
        // Awakes of the earlier queues may have destroyed a queued script.
        int orderA = ScriptExecutionOrderOf(Object::InstanceIDToObjectNoLock(a.instanceID));
        int orderB = ScriptExecutionOrderOf(Object::InstanceIDToObjectNoLock(b.instanceID));
        if (orderA != orderB)
            return orderA < orderB;
        return a.instanceID > b.instanceID;
    });
    AwakeEntries(scripts, mode);
}

void LoadedObjectQueues::Clear(int index)
{
    Queue& queue = m_Queues[index];
    if (queue.entries != nullptr)
        LabelFree(queue.entries, m_Label);
    // Back to an empty queue, so it can be filled again and a second Clear frees nothing. The
    // objects themselves are not touched.
    queue = Queue();
}

void LoadedObjectQueues::ClearAll()
{
    for (int q = 0; q < kQueueCount; ++q)
        Clear(q);
}
