// Local notifications for the scripts: a wrapper cell per managed
// notification holding the device's notification, the application's schedule
// through the device, and the notifications received while running, kept
// until the scripts clear them. Every cell handed out holds its own copy.
#pragma once

#include "platform/ios/DeviceLocalNotification.h"

#include <memory>
#include <vector>

struct LocalNotificationWrapper
{
    // Null after Release.
    std::unique_ptr<DeviceLocalNotification> notification;

    static std::unique_ptr<LocalNotificationWrapper> Create();
    std::unique_ptr<LocalNotificationWrapper> Copy() const;
    void Release() { notification.reset(); }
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
