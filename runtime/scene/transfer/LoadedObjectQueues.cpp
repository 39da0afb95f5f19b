// The class order of awakening loaded objects and the sorting within queues.
#include "runtime/scene/transfer/LoadedObjectQueues.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/object/Object.h"

#include <algorithm>

namespace
{
// Classes that leave the game-object and asset queues, by exact class ID:
// their subclasses are sorted by the derivation tests like any other class.
const ClassID kClassRigidbody2D = 50;
const ClassID kClassAnimator = 95;
const ClassID kClassTerrainData = 156;
const ClassID kClassCanvas = 223;

enum
{
    kManagerQueue = 0,
    kAssetQueue = 1,
    kRigidbodyQueue = 2,
    kCanvasQueue = 3,
    kGameObjectQueue = 4,
    kAnimatorQueue = 5,
    kTerrainDataQueue = 6,
    kScriptBehaviourQueue = 7,
};

bool ByInstanceID(const LoadedObjectQueues::Entry& a, const LoadedObjectQueues::Entry& b)
{
    return a.instanceID < b.instanceID;
}
}

int ScriptExecutionOrderOf(Object* object)
{
    int (*executionOrderOf)(Object*) = Registered<ScriptBehaviourSlots>().executionOrderOf;
    if (object == nullptr || object->DynamicClassID() != kClassMonoBehaviour || executionOrderOf == nullptr)
        return 0;
    return executionOrderOf(object);
}

LoadedObjectQueues::LoadedObjectQueues() { Init(kMemDynamicArray); }

void LoadedObjectQueues::Init(MemoryLabel label)
{
    for (DynamicArray<Entry>& queue : m_Queues)
        queue = DynamicArray<Entry>(label);
}

void LoadedObjectQueues::Reserve(size_t count)
{
    for (int i = kAssetQueue; i < kQueueCount; ++i)
        m_Queues[i].reserve(count);
}

int LoadedObjectQueues::QueueIndexForClassID(ClassID classID)
{
    switch (classID)
    {
    case kClassAnimator: return kAnimatorQueue;
    case kClassMonoBehaviour: return kScriptBehaviourQueue;
    case kClassTerrainData: return kTerrainDataQueue;
    case kClassRigidbody2D:
    case kClassRigidbody: return kRigidbodyQueue;
    case kClassGameObject: return kGameObjectQueue;
    case kClassCanvas: return kCanvasQueue;
    default: break;
    }
    if (Object::IsDerivedFromClassID(classID, kClassComponent))
        return kGameObjectQueue;
    if (Object::IsDerivedFromClassID(classID, kClassGameManager))
        return kManagerQueue;
    return kAssetQueue;
}

void LoadedObjectQueues::Add(Object* object)
{
    if (object == nullptr)
        return;
    ClassID classID = object->DynamicClassID();
    m_Queues[QueueIndexForClassID(classID)].push_back(Entry{object, object->GetInstanceID(), classID});
}

void LoadedObjectQueues::RegisterAll()
{
    LockObjectMap();
    for (DynamicArray<Entry>& queue : m_Queues)
        for (Entry& entry : queue)
            Object::RegisterWithClassID(entry.object);
    UnlockObjectMap();
}

// Awakening may destroy objects further down the queue or load new ones, so
// each entry is looked up again by its ID. The lookup never loads: an entry
// destroyed earlier in the pass is gone, not read again from its file and
// awoken a second time.
void LoadedObjectQueues::AwakeEntries(int index, int mode)
{
    DynamicArray<Entry>& queue = m_Queues[index];
    for (size_t i = 0; i < queue.size(); ++i)
    {
        Object* object = Object::InstanceIDToObjectLocked(queue[i].instanceID);
        if (object != nullptr)
            object->AwakeAfterLoad(mode);
    }
}

void LoadedObjectQueues::AwakeQueue(int index, int mode)
{
    if (index < 0 || index >= kQueueCount)
        return;
    // Objects of one file come in already in order: a merge sort of them
    // would cost n log n for nothing.
    if (!std::is_sorted(m_Queues[index].begin(), m_Queues[index].end(), ByInstanceID))
        std::stable_sort(m_Queues[index].begin(), m_Queues[index].end(), ByInstanceID);
    AwakeEntries(index, mode);
}

void LoadedObjectQueues::AwakeAll(int mode)
{
    for (int i = 0; i < kQueueCount; ++i)
        AwakeQueue(i, mode);
}

void LoadedObjectQueues::AwakeAllScriptOrdered(int mode)
{
    // Each script order is asked for once: the answer may resolve (and so
    // load) the script, which a sort comparison must not do repeatedly.
    struct OrderedEntry
    {
        int order;
        Entry entry;
    };
    DynamicArray<Entry>& behaviours = m_Queues[kScriptBehaviourQueue];
    DynamicArray<OrderedEntry> ordered(kMemTempAlloc);
    ordered.reserve(behaviours.size());
    for (const Entry& entry : behaviours)
        ordered.push_back(OrderedEntry{ScriptExecutionOrderOf(entry.object), entry});
    std::stable_sort(ordered.begin(), ordered.end(), [](const OrderedEntry& a, const OrderedEntry& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.entry.instanceID > b.entry.instanceID;
    });
    for (size_t i = 0; i < ordered.size(); ++i)
        behaviours[i] = ordered[i].entry;
    for (int i = 0; i < kQueueCount; ++i)
        AwakeEntries(i, mode);
}

void LoadedObjectQueues::Clear(int index)
{
    if (index >= 0 && index < kQueueCount)
        m_Queues[index].clear_dealloc();
}

void LoadedObjectQueues::ClearAll()
{
    for (int i = 0; i < kQueueCount; ++i)
        Clear(i);
}
