// Log listeners: a circular list behind a sentinel node, made on the first
// registration and freed at engine shut-down. Any thread may log while the
// owner adds or removes listeners, so the list is walked and changed under
// one recursive lock; a listener that logs, or adds or removes listeners,
// from inside its callback re-enters it on the same thread.
#include "runtime/core/log/Log.h"

#include "runtime/core/threads/Mutex.h"

#include <new>

namespace
{
struct ListenerNode
{
    ListenerNode* next;
    LogListener listener; // null once removed during a walk, until the walk ends
};

// Everything below is guarded by ListenerLock().
ListenerNode* gSentinel = nullptr;
// Nested walks of the thread that holds the lock. Nodes removed meanwhile
// stay linked (with no listener) so that no walk reads a freed node.
int gWalkDepth = 0;
bool gNodesRemovedDuringWalk = false;
bool gClearedDuringWalk = false;

// Made on first use, never destroyed: threads may still log while the
// program's static objects are being destroyed.
Mutex& ListenerLock()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* const lock = new (storage) Mutex();
    return *lock;
}

ListenerNode* NewNode(LogListener listener)
{
    return QORTA_NEW(ListenerNode, kMemUtility)(ListenerNode{nullptr, listener});
}

void FreeRemovedNodes()
{
    for (ListenerNode* previous = gSentinel; previous->next != gSentinel;)
    {
        ListenerNode* node = previous->next;
        if (node->listener == nullptr)
        {
            previous->next = node->next;
            QORTA_DELETE(node, kMemUtility);
        }
        else
        {
            previous = node;
        }
    }
}

// Detached first: a report from the allocator while the nodes are freed is
// logged on this thread and must find a whole list (or none).
void FreeList()
{
    ListenerNode* sentinel = gSentinel;
    gSentinel = nullptr;
    ListenerNode* node = sentinel->next;
    while (node != sentinel)
    {
        ListenerNode* next = node->next;
        QORTA_DELETE(node, kMemUtility);
        node = next;
    }
    QORTA_DELETE(sentinel, kMemUtility);
}
} // namespace

void AddLogListener(LogListener listener)
{
    if (listener == nullptr)
        return;
    Mutex::AutoLock lock(ListenerLock());
    if (gSentinel == nullptr)
    {
        gSentinel = NewNode(nullptr);
        gSentinel->next = gSentinel;
    }
    // Appended after the last node so listeners hear messages in the order
    // they registered.
    ListenerNode* last = gSentinel;
    while (last->next != gSentinel)
        last = last->next;
    ListenerNode* node = NewNode(listener);
    node->next = gSentinel;
    last->next = node;
}

void RemoveLogListener(LogListener listener)
{
    if (listener == nullptr)
        return;
    Mutex::AutoLock lock(ListenerLock());
    if (gSentinel == nullptr)
        return;
    for (ListenerNode* previous = gSentinel; previous->next != gSentinel; previous = previous->next)
    {
        ListenerNode* node = previous->next;
        if (node->listener != listener)
            continue;
        if (gWalkDepth > 0)
        {
            node->listener = nullptr;
            gNodesRemovedDuringWalk = true;
        }
        else
        {
            previous->next = node->next;
            QORTA_DELETE(node, kMemUtility);
        }
        return;
    }
}

void ClearLogListeners()
{
    Mutex::AutoLock lock(ListenerLock());
    if (gSentinel == nullptr)
        return;
    if (gWalkDepth > 0)
    {
        for (ListenerNode* node = gSentinel->next; node != gSentinel; node = node->next)
            node->listener = nullptr;
        gNodesRemovedDuringWalk = true;
        gClearedDuringWalk = true;
        return;
    }
    FreeList();
}

void BroadcastLogToListeners(int logType, const char* format, ...)
{
    // Held across the callbacks: once RemoveLogListener returns on another
    // thread, the removed listener is not running and will not be called.
    Mutex::AutoLock lock(ListenerLock());
    if (gSentinel == nullptr)
        return;
    ++gWalkDepth;
    for (ListenerNode* node = gSentinel->next; node != gSentinel; node = node->next)
    {
        if (node->listener == nullptr)
            continue;
        // Each listener reads the arguments from the start.
        va_list arguments;
        va_start(arguments, format);
        node->listener(logType, format, arguments);
        va_end(arguments);
    }
    if (--gWalkDepth > 0 || !gNodesRemovedDuringWalk)
        return;
    FreeRemovedNodes();
    // A clear asked for inside the walk frees the list itself unless a
    // listener was added after it.
    if (gClearedDuringWalk && gSentinel->next == gSentinel)
        FreeList();
    gClearedDuringWalk = false;
    gNodesRemovedDuringWalk = false;
}
