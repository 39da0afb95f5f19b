// The object event lists: nodes from the event manager's fixed-block pool.
#include "runtime/scene/object/EventManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
void Count(void* userData, Object*, int code) { static_cast<std::vector<int>*>(userData)->push_back(code); }
void Other(void*, Object*, int) {}
} // namespace

// More callbacks than one 4096-byte large block holds: every node is aligned
// for its pointers, the list keeps them all, and freed nodes are reused.
TEST(EventManager, NodesComeFromThePoolAlignedAcrossLargeBlocks)
{
    EventManager events;
    std::vector<int> codes;
    EventNode* head = nullptr;
    const int count = 4096 / int(sizeof(EventNode)) * 2 + 3;
    for (int i = 0; i < count; ++i)
    {
        head = events.AddEvent(Count, &codes, head);
        ASSERT_NE(nullptr, head);
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(head) % alignof(EventNode)) << "node " << i;
    }
    head = events.AddEvent(Other, nullptr, head);
    EXPECT_EQ(size_t(count + 1), events.AllocatedNodeCount());
    EXPECT_TRUE(EventManager::HasEvent(head, Other, nullptr));

    EventNode* removed = head;
    head = events.RemoveEvent(head, Other, nullptr);
    EXPECT_FALSE(EventManager::HasEvent(head, Other, nullptr));
    head = events.AddEvent(Other, nullptr, head);
    // The address-sanitizer build gives every node a system block of its own.
    if (!QORTA_SYSTEM_ALLOCATOR)
    {
        EXPECT_EQ(removed, head) << "the last freed node is reused first";
    }

    EventManager::InvokeEvents(head, nullptr, 2);
    EXPECT_EQ(size_t(count), codes.size());
    events.ClearEvents(head);
    EXPECT_EQ(0u, events.AllocatedNodeCount());
}
