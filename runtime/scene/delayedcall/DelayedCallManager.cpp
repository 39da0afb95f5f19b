// DelayedCallManager: scheduling in due-time order, the walk over what is
// due, and cancelling, which is safe while the walk runs.
#include "runtime/scene/delayedcall/DelayedCallManager.h"

#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/time/TimeManager.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const size_t kNodePoolLargeBlockSize = 0x8000;

struct PendingCleanup
{
    DelayedCallCleanup cleanup;
    void* userData;
};

void RunCleanup(DelayedCallCleanup cleanup, void* userData)
{
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}

void DestroyDelayedObject(Object* object, void*)
{
    DestroyObjectWithChecks(object, 0);
}
} // namespace

MemoryPool* CreateDelayedCallNodePool(size_t nodeSize)
{
    MemoryPool* pool =
        QORTA_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", (int)nodeSize, (int)kNodePoolLargeBlockSize, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    return pool;
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode), m_NextIterator(m_CallObjects.end()), m_PassCounter(0), m_Updating(false)
{
}

DelayedCallManager::~DelayedCallManager()
{
    if (m_DestroyedDuringUpdate != nullptr)
        *m_DestroyedDuringUpdate = true;
    ClearAll();
}

void DelayedCallManager::InsertCall(const DelayedCall& call)
{
    // A due time that is not a number has no place in the order: such an
    // entry never becomes due and waits to be cancelled or cleared.
    if (std::isnan(call.time))
    {
        DelayedCall never = call;
        never.time = std::numeric_limits<float>::infinity();
        m_CallObjects.insert(never);
        return;
    }
    m_CallObjects.insert(call);
}

void DelayedCallManager::RemoveCall(Container::iterator it)
{
    if (it == m_NextIterator)
        ++m_NextIterator;
    m_CallObjects.erase(it);
}

void DelayedCallManager::ScheduleCall(DelayedCallback callback, Object* object, float delay, void* userData,
                                      float repeatRate, DelayedCallCleanup cleanup, int flags)
{
    TimeManager* time = TimeManagerInstance();
    double now = time != nullptr ? time->GetCurTime() : 0.0;
    int frame = time != nullptr ? time->GetFrameCount() : 0;

    DelayedCall call;
    call.time = (float)((delay == 0.0f ? -1.0 : (double)delay) + now);
    call.frame = (flags & kWaitForNextFrame) != 0 ? frame + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object != nullptr ? object->GetInstanceID() : 0;
    call.flags = flags;
    call.passStamp = m_PassCounter;
    InsertCall(call);
}

// Matches are taken out first and their clean-ups run afterwards, so a
// clean-up that schedules or cancels does not disturb the search.
template<class Match>
void DelayedCallManager::RemoveMatching(int instanceID, Match&& matches)
{
    std::vector<PendingCleanup, StlAllocator<PendingCleanup, kMemTempAlloc>> cleanups;
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator next = std::next(it);
        if (it->object == instanceID && matches(*it))
        {
            cleanups.push_back(PendingCleanup{it->cleanup, it->userData});
            RemoveCall(it);
        }
        it = next;
    }
    for (const PendingCleanup& pending : cleanups)
        RunCleanup(pending.cleanup, pending.userData);
}

void DelayedCallManager::CancelCalls(Object* object, DelayedCallback callback, DelayedCallMatch match, void* matchData)
{
    int instanceID = object != nullptr ? object->GetInstanceID() : 0;
    RemoveMatching(instanceID, [&](const DelayedCall& call) {
        return call.callback == callback && (match == nullptr || match(call.userData, matchData) == 1);
    });
}

void DelayedCallManager::CancelCallsEither(Object* object, DelayedCallback callbackA, DelayedCallback callbackB)
{
    int instanceID = object != nullptr ? object->GetInstanceID() : 0;
    RemoveMatching(instanceID,
                   [&](const DelayedCall& call) { return call.callback == callbackA || call.callback == callbackB; });
}

bool DelayedCallManager::HasCall(Object* object, DelayedCallback callback, DelayedCallMatch match, void* matchData) const
{
    int instanceID = object != nullptr ? object->GetInstanceID() : 0;
    for (const DelayedCall& call : m_CallObjects)
        if (call.object == instanceID && call.callback == callback &&
            (match == nullptr || match(call.userData, matchData) != 0))
            return true;
    return false;
}

namespace
{
DelayedCallPassPrologue gPassPrologue = nullptr;
}

void SetDelayedCallPassPrologue(DelayedCallPassPrologue prologue) { gPassPrologue = prologue; }

void DelayedCallManager::Update(int pass)
{
    // A walk started from inside a callback would leave the outer walk's
    // resume position dangling.
    if (m_Updating)
        return;
    if (gPassPrologue != nullptr)
        gPassPrologue();
    m_Updating = true;
    bool destroyed = false;
    m_DestroyedDuringUpdate = &destroyed;

    TimeManager* time = TimeManagerInstance();
    float now = time != nullptr ? (float)time->GetCurTime() : 0.0f;
    int frame = time != nullptr ? time->GetFrameCount() : 0;
    m_PassCounter = (int)((unsigned)m_PassCounter + 1u);

    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && it->time <= now)
    {
        m_NextIterator = std::next(it);
        const DelayedCall& stored = *it;
        if ((stored.flags & pass) != 0 && stored.passStamp != m_PassCounter && stored.frame <= frame)
        {
            DelayedCall call = stored;
            Object* object = Object::InstanceIDToObjectNoLock(call.object);
            if (object != nullptr && call.repeat)
            {
                DelayedCall again = call;
                again.time += again.repeatRate;
                if ((again.flags & kWaitForNextFrame) != 0)
                    again.frame = frame + 1;
                // A rate too small to move a large due time in float would
                // put the copy back behind the walk forever: it waits for
                // the next update instead.
                if (!(again.time > call.time))
                    again.passStamp = m_PassCounter;
                InsertCall(again);
                RemoveCall(it);
                call.callback(object, call.userData);
            }
            else
            {
                RemoveCall(it);
                if (object != nullptr)
                    call.callback(object, call.userData);
                // Taken out of the set before its callback: no one else cleans it up.
                RunCleanup(call.cleanup, call.userData);
            }
            if (destroyed)
                return;
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
    m_Updating = false;
    m_DestroyedDuringUpdate = nullptr;
}

void DelayedCallManager::ClearAll()
{
    // Taken out of the set first: clean-ups may schedule or cancel, and a
    // walk in progress finds the set empty.
    Container calls;
    calls.swap(m_CallObjects);
    m_NextIterator = m_CallObjects.end();
    for (const DelayedCall& call : calls)
        RunCleanup(call.cleanup, call.userData);
}

DelayedCallManager* DelayedCallManagerInstance()
{
    return dynamic_cast<DelayedCallManager*>(GlobalManagerAt(kDelayedCallManagerSlot));
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = DelayedCallManagerInstance();
    if (manager != nullptr)
        manager->ScheduleCall(DestroyDelayedObject, object, delay, nullptr, 0.0f, nullptr,
                              kRunFixedFrameRate | kRunDynamicFrameRate);
}

void DelayedCallManager::RegisterClass()
{
    RegisterClassWithBase(kClassDelayedCallManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "DelayedCallManager", sizeof(DelayedCallManager), ProduceObject<DelayedCallManager>, false);
}

void RegisterClass_DelayedCallManager()
{
    RegisterClassCallbacks(kClassDelayedCallManager, DelayedCallManager::RegisterClass, nullptr, nullptr, nullptr);
}
