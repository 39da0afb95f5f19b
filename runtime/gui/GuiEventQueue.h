// GuiEventQueue: the one first-in, first-out queue of GUI input events
// between the touch and keyboard layer (which adds) and the GUI, the scripts'
// Event.PopEvent and the player loop's end of frame (which remove). Main
// thread only.
#pragma once

#include "runtime/gui/GuiEventRecord.h"

#include <cstdint>
#include <deque>

class GuiEventQueue
{
public:
    // Each queued event keeps the number it was given on arrival, rising
    // through the run, so that a caller holding it across a script call
    // (which may pop or clear the queue) can find the event again, or learn
    // that it is gone.
    using Serial = uint64_t;

    // Appends a copy; an event of type 11 (ignore) is dropped.
    void Add(const GuiEventRecord& event);
    // False, out untouched, when empty; else the front event is copied into
    // out (its command name as a copy) and removed.
    bool PopEvent(GuiEventRecord& out);
    int GetEventCount() const { return (int)m_Events.size(); }
    // Index below the count: the caller keeps it in range.
    GuiEventRecord& GetEventAt(int index) { return m_Events[(size_t)index].record; }
    Serial GetSerialAt(int index) const { return m_Events[(size_t)index].serial; }
    // The index of the event with that serial, or -1 when it has left the queue.
    int IndexOfSerial(Serial serial) const;
    // An index outside the queue removes nothing.
    void RemoveAt(int index);
    void Clear() { m_Events.clear(); }

private:
    struct Entry
    {
        GuiEventRecord record;
        Serial serial;
    };
    std::deque<Entry> m_Events;
    Serial m_NextSerial = 0;
};

// The queue of the whole run.
GuiEventQueue& GuiEventQueueInstance();
