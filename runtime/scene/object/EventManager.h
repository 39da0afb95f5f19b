// The event lists of objects: singly linked callback nodes taken from one
// process-wide fixed-block memory pool, newest node first.
#pragma once

#include "runtime/core/memory/MemoryPool.h"
#include "runtime/scene/object/Object.h"

#include <cstddef>

struct EventNode
{
    void* userData;
    EventNode* next;
    ObjectEventCallback callback;
};

class EventManager
{
public:
    EventManager();
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Start-up and shut-down hooks.
    static void Create();
    static void Destroy();

    EventNode* AddEvent(ObjectEventCallback callback, void* userData, EventNode* head);
    EventNode* RemoveEvent(EventNode* head, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const EventNode* head, ObjectEventCallback callback, void* userData);
    static void InvokeEvents(EventNode* head, Object* object, int eventCode);
    void ClearEvents(EventNode* head);

    size_t AllocatedNodeCount() const { return m_AllocatedNodes; }

private:
    EventNode* AllocateNode();
    void FreeNode(EventNode* node);

    MemoryPool m_Pool;
    size_t m_AllocatedNodes;
};

// The pool, created on first use when the start-up hook has not run yet.
EventManager& EventManagerInstance();
