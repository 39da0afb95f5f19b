// The GUI event queue: arrival order, dropped ignore events, removal by
// position, and records that own their command names.
#include "runtime/gui/GuiEventQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Covers event records and the queue that holds them. The helpers build records of a chosen type
// and number them through the button field, so that a test can read the queue's order back after
// removals. Records are checked for owning their command text, because an event is copied on its
// way into and out of the queue. Serials are checked as names that stay with an event while its
// position shifts.
GuiEventRecord EventOfType(int type, const char* command = nullptr)
{
    GuiEventRecord event;
    event.type = type;
    event.SetCommandName(command);
    return event;
}

// Events of the type numbered by their button, 0 to count - 1.
void AddNumbered(GuiEventQueue& queue, int type, int count)
{
    for (int i = 0; i < count; ++i)
    {
        GuiEventRecord event = EventOfType(type);
        event.button = i;
        queue.Add(event);
    }
}

std::vector<int> ButtonsIn(GuiEventQueue& queue)
{
    std::vector<int> buttons;
    // Reads by position without popping, so the queue is the same afterwards.
    for (int i = 0; i < queue.GetEventCount(); ++i)
        buttons.push_back(queue.GetEventAt(i).button);
    return buttons;
}
} // namespace

TEST(GuiEventRecord, AFreshRecordIsAnIgnoreEventWithoutCommand)
{
    GuiEventRecord event;
    EXPECT_EQ(event.type, kGuiEventIgnore);
    // The field is null when there is no command, while the getter gives an empty string, so
    // callers can compare text without a null check.
    EXPECT_EQ(event.commandName, nullptr);
    EXPECT_STREQ(event.GetCommandName(), "");
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.mousePosition.x, 0.0f);
}

TEST(GuiEventRecord, CopiesOwnTheirCommandName)
{
    GuiEventRecord original = EventOfType(kGuiEventMouseDown, "Copy");
    GuiEventRecord copy(original);
    GuiEventRecord assigned;
    assigned = original;
    // Compares addresses, not text: each record needs its own copy, or replacing or freeing one
    // name would damage the others.
    ASSERT_NE(copy.commandName, original.commandName);
    ASSERT_NE(assigned.commandName, original.commandName);
    original.SetCommandName("Paste");
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    assigned = assigned; // self-assignment keeps the text
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    assigned.SetCommandName(nullptr);
    EXPECT_EQ(assigned.commandName, nullptr);
}

TEST(GuiEventQueue, EventsLeaveInArrivalOrderAndIgnoreEventsAreDropped)
{
    GuiEventQueue queue;
    const int types[] = {kGuiEventMouseDown, kGuiEventIgnore, kGuiEventMouseDrag, kGuiEventUsed, kGuiEventMouseUp};
    for (int type : types)
        queue.Add(EventOfType(type));
    // Five events are added and the ignore event is dropped, which leaves four. A used event is
    // not dropped.
    ASSERT_EQ(queue.GetEventCount(), 4);
    std::vector<int> popped;
    GuiEventRecord out;
    while (queue.PopEvent(out))
        popped.push_back(out.type);
    EXPECT_EQ(popped, (std::vector<int>{kGuiEventMouseDown, kGuiEventMouseDrag, kGuiEventUsed, kGuiEventMouseUp}));
}

TEST(GuiEventQueue, PoppingAnEmptyQueueLeavesTheOutputAlone)
{
    GuiEventQueue queue;
    // Filled with distinct values first, so that any write by the failing pop would show.
    GuiEventRecord out = EventOfType(kGuiEventRepaint, "Keep");
    out.button = 3;
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.type, kGuiEventRepaint);
    EXPECT_EQ(out.button, 3);
    EXPECT_STREQ(out.GetCommandName(), "Keep");
}

TEST(GuiEventQueue, APoppedCommandNameOutlivesTheQueuedRecord)
{
    GuiEventQueue queue;
    queue.Add(EventOfType(kGuiEventMouseDown, "SelectAll"));
    queue.Add(EventOfType(kGuiEventMouseUp, "Cut"));
    GuiEventRecord first;
    ASSERT_TRUE(queue.PopEvent(first));
    // Clearing drops what is still queued. The popped record must not depend on it for its text.
    queue.Clear();
    EXPECT_STREQ(first.GetCommandName(), "SelectAll");
}

TEST(GuiEventQueue, RemovingByPositionKeepsTheOthersInOrder)
{
    GuiEventQueue queue;
    AddNumbered(queue, kGuiEventMouseMove, 5);
    // Removed from the higher position down, so the first removal does not shift the second: 0 1 2
    // 3 4 becomes 0 1 2 4, then 0 2 4.
    queue.RemoveAt(3);
    queue.RemoveAt(1);
    EXPECT_EQ(ButtonsIn(queue), (std::vector<int>{0, 2, 4}));
}

TEST(GuiEventQueue, AnIndexOutsideTheQueueRemovesNothing)
{
    GuiEventQueue queue;
    AddNumbered(queue, kGuiEventMouseDown, 2);
    // One before the start, exactly the count, and far past the end.
    const int outside[] = {-1, 2, 64};
    for (int index : outside)
        queue.RemoveAt(index);
    EXPECT_EQ(ButtonsIn(queue), (std::vector<int>{0, 1}));
    queue.Clear();
    // Position 0 is outside as well once the queue is empty.
    queue.RemoveAt(0);
    EXPECT_EQ(queue.GetEventCount(), 0);
}

TEST(GuiEventQueue, AnEventIsFoundByItsSerialUntilItLeaves)
{
    GuiEventQueue queue;
    AddNumbered(queue, kGuiEventKeyDown, 4);
    const GuiEventQueue::Serial first = queue.GetSerialAt(0), third = queue.GetSerialAt(2), last = queue.GetSerialAt(3);
    GuiEventRecord popped;
    ASSERT_TRUE(queue.PopEvent(popped));
    // The pop took the first event, so this takes the second. The third moves to position 0 and
    // the last to 1, while their serials stay the same.
    queue.RemoveAt(0);
    EXPECT_EQ(queue.IndexOfSerial(first), -1);
    EXPECT_EQ(queue.IndexOfSerial(third), 0);
    EXPECT_EQ(queue.IndexOfSerial(last), 1);
    queue.Clear();
    EXPECT_EQ(queue.IndexOfSerial(third), -1);
    // Serials keep rising after a clear: an old one never names a new event.
    queue.Add(EventOfType(kGuiEventKeyDown));
    EXPECT_EQ(queue.IndexOfSerial(first), -1);
    // The new event's serial must be above the highest one given out before the clear, not start
    // over.
    EXPECT_GT(queue.GetSerialAt(0), last);
}
