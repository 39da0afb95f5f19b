// The GUI input-event queue: records stored by value, in arrival order.
#include "runtime/gui/GuiEventQueue.h"

#include <algorithm>

void GuiEventQueue::Add(const GuiEventRecord& event)
{
    if (event.type == kGuiEventIgnore)
        return;
    m_Events.push_back(Entry{event, m_NextSerial++});
}

bool GuiEventQueue::PopEvent(GuiEventRecord& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front().record;
    m_Events.pop_front();
    return true;
}

int GuiEventQueue::IndexOfSerial(Serial serial) const
{
    // Serials rise from front to back: removals keep the order.
    auto found = std::lower_bound(m_Events.begin(), m_Events.end(), serial,
                                  [](const Entry& entry, Serial wanted) { return entry.serial < wanted; });
    if (found == m_Events.end() || found->serial != serial)
        return -1;
    return (int)(found - m_Events.begin());
}

void GuiEventQueue::RemoveAt(int index)
{
    if (index < 0 || index >= GetEventCount())
        return;
    m_Events.erase(m_Events.begin() + index);
}

GuiEventQueue& GuiEventQueueInstance()
{
    // Made on first use and kept to the end of the process: records hold only
    // engine memory, released with the queue's clear at each frame's end.
    static GuiEventQueue* queue = new GuiEventQueue();
    return *queue;
}
