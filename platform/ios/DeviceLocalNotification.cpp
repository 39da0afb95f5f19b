// The headless device's schedule of local notifications.
#include "platform/ios/DeviceLocalNotification.h"

#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceRunLoop.h"

#include <algorithm>

// Holds the application's schedule as one list of copies, in the order they were added. Scheduling
// only records a notification; PresentNow bypasses the list and hands its own copy to the
// application host through the run loop. Cancelling finds entries by equal fields, not by
// identity, so the caller can pass a separately built record.
const char kDeviceLocalNotificationDefaultSoundName[] = "UILocalNotificationDefaultSoundName";

namespace
{
std::vector<DeviceLocalNotification>& ScheduledNotifications()
{
    static std::vector<DeviceLocalNotification> scheduled;
    return scheduled;
}

bool SameValue(const std::optional<DeviceValue>& a, const std::optional<DeviceValue>& b)
{
    // User infos compare by presence and entry count: enough to tell the
    // application's notifications apart on this device.
    if (a.has_value() != b.has_value())
        return false;
    // Two absent infos are equal, and the test of a comes first so that neither is dereferenced
    // then.
    return !a || a->GetEntries().size() == b->GetEntries().size();
}
} // namespace

bool DeviceLocalNotification::operator==(const DeviceLocalNotification& o) const
{
    // Dates compare exactly as doubles, and an unset optional equals only another unset one.
    return fireDate == o.fireDate && timeZone == o.timeZone && repeatInterval == o.repeatInterval &&
           repeatCalendar == o.repeatCalendar && alertBody == o.alertBody && alertAction == o.alertAction &&
           alertLaunchImage == o.alertLaunchImage && soundName == o.soundName && hasAction == o.hasAction &&
           applicationIconBadgeNumber == o.applicationIconBadgeNumber && SameValue(userInfo, o.userInfo);
}

void DeviceLocalNotifications::Schedule(const DeviceLocalNotification& notification)
{
    ScheduledNotifications().push_back(notification);
}

void DeviceLocalNotifications::PresentNow(const DeviceLocalNotification& notification)
{
    // The closure runs after this call has returned, when the caller's record may be gone. Its
    // shared copy keeps the pointer valid during the delivery.
    auto presented = std::make_shared<DeviceLocalNotification>(notification);
    DeviceRunLoop::PerformOnNextTurn([presented] { DeviceApplicationHost::ReceiveLocalNotification(presented.get()); });
}

void DeviceLocalNotifications::Cancel(const DeviceLocalNotification& notification)
{
    auto& scheduled = ScheduledNotifications();
    // Duplicates go together: a notification scheduled twice is gone after one Cancel. Without a
    // match the list stays as it was.
    scheduled.erase(std::remove(scheduled.begin(), scheduled.end(), notification), scheduled.end());
}

void DeviceLocalNotifications::CancelAll() { ScheduledNotifications().clear(); }
// Returns a copy, so a caller can cancel entries while looping over the result.
std::vector<DeviceLocalNotification> DeviceLocalNotifications::Scheduled() { return ScheduledNotifications(); }
void DeviceLocalNotifications::Reset() { ScheduledNotifications().clear(); }
