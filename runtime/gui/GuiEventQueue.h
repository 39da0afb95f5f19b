// GuiEventQueue: the one first-in, first-out queue of GUI input events
// between the touch and keyboard layer (which adds) and the GUI, the scripts'
// Event.PopEvent and the player loop's end of frame (which remove). Main
// thread only.
#pragma once

#include "runtime/gui/GuiEventRecord.h"

#include <deque>

class GuiEventQueue
{
public:
    // Appends a copy; an event of type 11 (ignore) is dropped.
    void Add(const GuiEventRecord& event);
    // False, out untouched, when empty; else the front event is copied into
    // out (its command name as a copy) and removed.
    bool PopEvent(GuiEventRecord& out);
    int GetEventCount() const { return (int)m_Events.size(); }
    // Index below the count: the caller keeps it in range.
    GuiEventRecord& GetEventAt(int index) { return m_Events[(size_t)index]; }
    void RemoveAt(int index);
    void Clear() { m_Events.clear(); }

private:
    std::deque<GuiEventRecord> m_Events;
};

// The queue of the whole run.
GuiEventQueue& GuiEventQueueInstance();
