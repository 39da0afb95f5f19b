// The notification centre: delivery by name, to every-name observers, in the
// order observers were added, and changes made while a post is delivered.
#include "platform/ios/DeviceNotificationCenter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(DeviceNotificationCenter, DeliversByNameInOrderAndTakesChangesFromTheNextPost)
{
    DeviceNotificationCenter::Reset();
    std::vector<std::string> seen;
    int token = 0;
    const int sender = 7;
    DeviceNotificationCenter::AddObserver("a", [&](const DeviceNotification& n) {
        seen.push_back("a-observer " + n.name);
        EXPECT_EQ(n.object, &sender);
        // Removing the next observer and adding another count from the next post.
        DeviceNotificationCenter::RemoveObserver(token);
        DeviceNotificationCenter::AddObserver("a", [&](const DeviceNotification&) { seen.push_back("late"); });
    });
    token = DeviceNotificationCenter::AddObserver("a", [&](const DeviceNotification&) { seen.push_back("removed"); });
    DeviceNotificationCenter::AddObserver("", [&](const DeviceNotification& n) { seen.push_back("any " + n.name); });

    DeviceNotification a;
    a.name = "a";
    a.object = &sender;
    DeviceNotificationCenter::Post(a);
    EXPECT_EQ(seen, (std::vector<std::string>{"a-observer a", "removed", "any a"}));

    seen.clear();
    DeviceNotification b;
    b.name = "b";
    DeviceNotificationCenter::Post(b);
    EXPECT_EQ(seen, (std::vector<std::string>{"any b"}));

    seen.clear();
    DeviceNotificationCenter::Post(a);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "a-observer a");
    EXPECT_EQ(seen[1], "any a");
    EXPECT_EQ(seen[2], "late");
    DeviceNotificationCenter::Reset();
}
