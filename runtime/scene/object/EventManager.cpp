// The object event pool: nodes carved from 4096-byte large blocks under
// "PoolAlloc" so that adding a callback never goes to the general heap.
#include "runtime/scene/object/EventManager.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

namespace
{
const int kLargeBlockSize = 4096;
EventManager* gEventManager = nullptr;

void* gEventManagerHook = AddStartupShutdownHook(&gEventManagerHook, EventManager::Create, EventManager::Destroy, 0);
}

EventManager::EventManager()
    : m_Pool(false, "EventManager", int(sizeof(EventNode)), kLargeBlockSize, kMemPoolAlloc), m_AllocatedNodes(0)
{
}

EventManager::~EventManager() = default;

void EventManager::Create()
{
    if (gEventManager == nullptr)
        gEventManager = QORTA_NEW(EventManager, kMemManager)();
}

void EventManager::Destroy()
{
    QORTA_DELETE(gEventManager, kMemManager);
    gEventManager = nullptr;
}

EventManager& EventManagerInstance()
{
    if (gEventManager == nullptr)
        EventManager::Create();
    return *gEventManager;
}

EventNode* EventManager::AllocateNode()
{
    EventNode* node = static_cast<EventNode*>(m_Pool.Allocate());
    if (node != nullptr)
        ++m_AllocatedNodes;
    return node;
}

void EventManager::FreeNode(EventNode* node)
{
    m_Pool.Deallocate(node);
    --m_AllocatedNodes;
}

EventNode* EventManager::AddEvent(ObjectEventCallback callback, void* userData, EventNode* head)
{
    EventNode* node = AllocateNode();
    if (node == nullptr)
        return head;
    node->userData = userData;
    node->next = head;
    node->callback = callback;
    return node;
}

EventNode* EventManager::RemoveEvent(EventNode* head, ObjectEventCallback callback, void* userData)
{
    for (EventNode** link = &head; *link != nullptr; link = &(*link)->next)
    {
        EventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            FreeNode(node);
            break;
        }
    }
    return head;
}

bool EventManager::HasEvent(const EventNode* head, ObjectEventCallback callback, void* userData)
{
    for (const EventNode* node = head; node != nullptr; node = node->next)
        if (node->callback == callback && node->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvents(EventNode* head, Object* object, int eventCode)
{
    // The next node is read first: a callback may remove its own node.
    for (EventNode* node = head; node != nullptr;)
    {
        EventNode* next = node->next;
        node->callback(node->userData, object, eventCode);
        node = next;
    }
}

void EventManager::ClearEvents(EventNode* head)
{
    while (head != nullptr)
    {
        EventNode* next = head->next;
        FreeNode(head);
        head = next;
    }
}
