// Wrapper cells, the schedule through the device and the received list.
#include "runtime/ios/LocalNotifications.h"

#include "runtime/ios/IosRegistrations.h"

namespace
{
std::vector<std::unique_ptr<LocalNotificationWrapper>>& ReceivedLocal()
{
    static std::vector<std::unique_ptr<LocalNotificationWrapper>> received;
    return received;
}

std::unique_ptr<LocalNotificationWrapper> CellWith(const DeviceLocalNotification& notification)
{
    auto cell = std::make_unique<LocalNotificationWrapper>();
    cell->notification = std::make_unique<DeviceLocalNotification>(notification);
    return cell;
}
} // namespace

std::unique_ptr<LocalNotificationWrapper> LocalNotificationWrapper::Create() { return CellWith(DeviceLocalNotification()); }

std::unique_ptr<LocalNotificationWrapper> LocalNotificationWrapper::Copy() const
{
    if (!notification)
        return std::make_unique<LocalNotificationWrapper>();
    return CellWith(*notification);
}

void ScheduleLocalNotification(const LocalNotificationWrapper& cell)
{
    if (cell.notification)
        DeviceLocalNotifications::Schedule(*cell.notification);
}

void PresentLocalNotificationNow(const LocalNotificationWrapper& cell)
{
    if (cell.notification)
        DeviceLocalNotifications::PresentNow(*cell.notification);
}

void CancelLocalNotification(const LocalNotificationWrapper& cell)
{
    if (cell.notification)
        DeviceLocalNotifications::Cancel(*cell.notification);
}

void CancelAllLocalNotifications() { DeviceLocalNotifications::CancelAll(); }

std::vector<std::unique_ptr<LocalNotificationWrapper>> GetScheduledLocalNotifications()
{
    const std::vector<DeviceLocalNotification> scheduled = DeviceLocalNotifications::Scheduled();
    std::vector<std::unique_ptr<LocalNotificationWrapper>> cells;
    cells.reserve(scheduled.size());
    for (const DeviceLocalNotification& notification : scheduled)
        cells.push_back(CellWith(notification));
    return cells;
}

void AppendReceivedLocalNotification(const DeviceLocalNotification& notification)
{
    ReceivedLocal().push_back(CellWith(notification));
}

int ReceivedLocalNotificationCount() { return (int)ReceivedLocal().size(); }

std::unique_ptr<LocalNotificationWrapper> CopyReceivedLocalNotification(int index)
{
    if (index < 0 || index >= ReceivedLocalNotificationCount())
        return nullptr;
    return ReceivedLocal()[(size_t)index]->Copy();
}

void ClearReceivedLocalNotifications() { ReceivedLocal().clear(); }

void InstallLocalNotifications()
{
    NotificationServicesSlots& slots = Registered<NotificationServicesSlots>();
    if (slots.AppendReceivedLocalNotification == nullptr)
        slots.AppendReceivedLocalNotification = [](const void* notification) {
            if (notification != nullptr)
                AppendReceivedLocalNotification(*static_cast<const DeviceLocalNotification*>(notification));
        };
}
