// DelayedCallManager: callbacks that run later on behalf of an object, after
// a delay, in chosen passes of the frame, once or repeatedly. Delayed
// destruction, invoke by name, coroutine steps and scripts' first calls
// go through it.
#pragma once

#include "runtime/core/memory/MemoryPool.h"
#include "runtime/scene/managers/GameManager.h"

#include <cmath>
#include <new>
#include <set>

enum : ClassID
{
    kClassDelayedCallManager = 98,
};

// Pass bits an entry may run in, and the next-frame bit.
enum DelayedCallFlags
{
    kRunFixedFrameRate = 1,      // after each fixed step
    kRunDynamicFrameRate = 2,    // after the frame updates and after the late updates
    kRunStartupFrame = 4,        // early in the frame
    kWaitForNextFrame = 8,       // not before the frame after the one it was scheduled in
    kAfterLoadingCompleted = 16, // two steps of the frame loop
    kEndOfFrame = 32,            // at the end of a rendered frame
};

typedef void (*DelayedCallback)(Object* object, void* userData);
typedef void (*DelayedCallCleanup)(void* userData);
// Decides which of an object's entries a cancel or a query matches.
typedef int (*DelayedCallMatch)(void* userData, void* matchData);

struct DelayedCall
{
    float time;       // due time on the time manager's clock
    int frame;        // -1, or the frame before which the call must not run
    float repeatRate; // added to the due time after each run
    bool repeat;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup; // releases the user data when the entry goes without repeating
    int object;                 // instance ID
    int flags;
    int passStamp; // the pass counter when scheduled: it waits for a later update

    // Ties keep scheduling order: a multiset inserts after equal keys.
    bool operator<(const DelayedCall& other) const { return time < other.time; }
};

// The node pool: block size one node, large blocks of 0x8000 bytes, created
// once on first use and kept in the global list of pools.
MemoryPool* CreateDelayedCallNodePool(size_t nodeSize);

// Set nodes come from one fixed-size pool shared by every manager.
template<class T>
struct DelayedCallNodeAllocator
{
    typedef T value_type;
    DelayedCallNodeAllocator() noexcept {}
    template<class U>
    DelayedCallNodeAllocator(const DelayedCallNodeAllocator<U>&) noexcept {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t n);
    static MemoryPool& Pool()
    {
        static MemoryPool* pool = CreateDelayedCallNodePool(sizeof(T));
        return *pool;
    }
    template<class U>
    bool operator==(const DelayedCallNodeAllocator<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const DelayedCallNodeAllocator<U>&) const noexcept { return false; }
};

class DelayedCallManager : public GlobalGameManager
{
public:
    typedef std::multiset<DelayedCall, std::less<DelayedCall>, DelayedCallNodeAllocator<DelayedCall>> Container;

    DelayedCallManager(MemoryLabel label, int creationMode);
    ~DelayedCallManager() override;
    int DynamicClassID() const override { return kClassDelayedCallManager; }

    // A delay of exactly 0 is due at once (one second in the past); the
    // entry still waits for a later update of a matching pass.
    void ScheduleCall(DelayedCallback callback, Object* object, float delay, void* userData, float repeatRate,
                      DelayedCallCleanup cleanup, int flags);
    void CancelCalls(Object* object, DelayedCallback callback, DelayedCallMatch match, void* matchData);
    void CancelCallsEither(Object* object, DelayedCallback callbackA, DelayedCallback callbackB);
    bool HasCall(Object* object, DelayedCallback callback, DelayedCallMatch match, void* matchData) const;
    // Runs the entries that are due and may run in this pass.
    virtual void Update(int pass);
    void ClearAll();

    int CallCount() const { return (int)m_CallObjects.size(); }
    int PassCounter() const { return m_PassCounter; }

    static void RegisterClass();

private:
    void InsertCall(const DelayedCall& call);
    // Removes the entry, moving the running walk's resume position past it first.
    void RemoveCall(Container::iterator it);
    template<class Match>
    void RemoveMatching(int instanceID, Match&& matches);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int m_PassCounter;
    bool m_Updating;
    // Set by the destructor when a callback of the running walk destroys the
    // manager: the walk must not touch it again.
    bool* m_DestroyedDuringUpdate = nullptr;
};

// Runs at the start of every pass, before any entry: work that other threads
// queued for the main thread (the script runtime's finalizer releases) is
// finished before the entries it could touch run. Null clears it.
typedef void (*DelayedCallPassPrologue)();
void SetDelayedCallPassPrologue(DelayedCallPassPrologue prologue);

// The manager of the global manager table, or null before it exists.
DelayedCallManager* DelayedCallManagerInstance();
void RegisterClass_DelayedCallManager();

// Destroys the object after the delay (passes 1 and 2) under the engine's destroy rules.
void DestroyObjectDelayed(Object* object, float delay);

// A script's delay (Destroy, Invoke) that is not a finite number would make
// an entry that never comes due and lives as long as its object: it counts
// as 0, the next pass.
inline float ScriptDelayOrNextPass(float delay)
{
    return std::isfinite(delay) ? delay : 0.0f;
}

template<class T>
T* DelayedCallNodeAllocator<T>::allocate(size_t n)
{
    if (n == 1)
    {
        void* node = Pool().Allocate();
        if (node == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(node);
    }
    return static_cast<T*>(LabelAllocOrAbort(n * sizeof(T), kMemPoolAlloc, alignof(T), __FILE__, __LINE__));
}

template<class T>
void DelayedCallNodeAllocator<T>::deallocate(T* p, size_t n)
{
    if (n == 1)
        Pool().Deallocate(p);
    else
        LabelFree(p, kMemPoolAlloc);
}
