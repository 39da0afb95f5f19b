// Log listeners: a circular list behind a sentinel node, made on the first
// registration and freed at engine shut-down.
#include "runtime/core/log/Log.h"

namespace
{
struct ListenerNode
{
    ListenerNode* next;
    LogListener listener;
};

ListenerNode* gSentinel = nullptr;

ListenerNode* NewNode(LogListener listener)
{
    return QORTA_NEW(ListenerNode, kMemUtility)(ListenerNode{nullptr, listener});
}
} // namespace

void AddLogListener(LogListener listener)
{
    if (listener == nullptr)
        return;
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
    if (gSentinel == nullptr)
        return;
    for (ListenerNode* previous = gSentinel; previous->next != gSentinel; previous = previous->next)
    {
        ListenerNode* node = previous->next;
        if (node->listener == listener)
        {
            previous->next = node->next;
            QORTA_DELETE(node, kMemUtility);
            return;
        }
    }
}

void ClearLogListeners()
{
    if (gSentinel == nullptr)
        return;
    ListenerNode* node = gSentinel->next;
    while (node != gSentinel)
    {
        ListenerNode* next = node->next;
        QORTA_DELETE(node, kMemUtility);
        node = next;
    }
    QORTA_DELETE(gSentinel, kMemUtility);
    gSentinel = nullptr;
}

void BroadcastLogToListeners(int logType, const char* format, ...)
{
    if (gSentinel == nullptr)
        return;
    for (ListenerNode* node = gSentinel->next; node != gSentinel; node = node->next)
    {
        // Each listener reads the arguments from the start.
        va_list arguments;
        va_start(arguments, format);
        node->listener(logType, format, arguments);
        va_end(arguments);
    }
}
