// Local notifications of the headless device: the notification record the
// application fills, and the application's schedule (schedule, present now,
// cancel, cancel all, list). A notification presented now reaches the
// application delegate on the next run-loop turn, as the system delivers it.
#pragma once

#include "platform/ios/DeviceValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The system's name for its default notification sound.
extern const char kDeviceLocalNotificationDefaultSoundName[];

struct DeviceLocalNotification
{
    // Seconds since 2001-01-01 UTC; none while unset.
    std::optional<double> fireDate;
    std::optional<std::string> timeZone;
    unsigned repeatInterval = 0;
    // A calendar identifier; none: the current calendar.
    std::optional<std::string> repeatCalendar;
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    bool hasAction = true;
    int applicationIconBadgeNumber = 0;
    std::optional<DeviceValue> userInfo;

    bool operator==(const DeviceLocalNotification& other) const;
};

class DeviceLocalNotifications
{
public:
    static void Schedule(const DeviceLocalNotification& notification);
    static void PresentNow(const DeviceLocalNotification& notification);
    // Removes the scheduled notifications equal to it.
    static void Cancel(const DeviceLocalNotification& notification);
    static void CancelAll();
    static std::vector<DeviceLocalNotification> Scheduled();
    // Empty schedule; for tests.
    static void Reset();
};
