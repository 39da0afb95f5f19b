// Local notifications for the scripts: a wrapper cell per managed
// notification holding the device's notification, the application's schedule
// through the device, and the notifications received while running, kept
// until the scripts clear them. Every cell handed out holds its own copy.
#pragma once

#include "platform/ios/DeviceLocalNotification.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The repeat calendars as scripts number them: 0 Gregorian, 1 Buddhist,
// 2 Chinese, 3 Hebrew, 4 Islamic, 5 Islamic civil, 6 Japanese, 7 Republic of
// China, 8 Persian, 9 Indian, 10 ISO 8601.
const int kCalendarIndexCount = 11;
// Null for an index outside the table.
const char* CalendarIndexToIdentifier(int index);
// 0 for an identifier the table lacks.
int CalendarIdentifierToIndex(const std::string& identifier);

struct LocalNotificationWrapper
{
    // Null after Release.
    std::unique_ptr<DeviceLocalNotification> notification;

    static std::unique_ptr<LocalNotificationWrapper> Create();
    std::unique_ptr<LocalNotificationWrapper> Copy() const;
    void Release() { notification.reset(); }

    // Null when unset. No name or an unknown one clears the zone (the fire
    // date is then the device's wall-clock time).
    const std::string* GetTimeZone() const;
    void SetTimeZone(const std::optional<std::string>& name);
    // The repeat calendar's index; unset: the current calendar's. An index
    // outside the table leaves the calendar as it is.
    int GetRepeatCalendar() const;
    void SetRepeatCalendar(int index);
};

// A cell without a notification does nothing.
void ScheduleLocalNotification(const LocalNotificationWrapper& cell);
void PresentLocalNotificationNow(const LocalNotificationWrapper& cell);
void CancelLocalNotification(const LocalNotificationWrapper& cell);
void CancelAllLocalNotifications();
// One new cell per scheduled notification, in the schedule's order.
std::vector<std::unique_ptr<LocalNotificationWrapper>> GetScheduledLocalNotifications();

void AppendReceivedLocalNotification(const DeviceLocalNotification& notification);
int ReceivedLocalNotificationCount();
// A new cell with a copy; null out of bounds.
std::unique_ptr<LocalNotificationWrapper> CopyReceivedLocalNotification(int index);
void ClearReceivedLocalNotifications();

// Fills the shell's local-notification entry of NotificationServicesSlots
// (an entry already filled stays).
void InstallLocalNotifications();
