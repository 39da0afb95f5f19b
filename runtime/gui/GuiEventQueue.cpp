// The GUI input-event queue: records stored by value, in arrival order.
#include "runtime/gui/GuiEventQueue.h"

void GuiEventQueue::Add(const GuiEventRecord& event)
{
    if (event.type == kGuiEventIgnore)
        return;
    m_Events.push_back(event);
}

bool GuiEventQueue::PopEvent(GuiEventRecord& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GuiEventQueue::RemoveAt(int index) { m_Events.erase(m_Events.begin() + index); }

GuiEventQueue& GuiEventQueueInstance()
{
    // Made on first use and kept to the end of the process: records hold only
    // engine memory, released with the queue's clear at each frame's end.
    static GuiEventQueue* queue = new GuiEventQueue();
    return *queue;
}
