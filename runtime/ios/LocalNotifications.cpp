// Wrapper cells, the schedule through the device and the received list.
#include "runtime/ios/LocalNotifications.h"

#include "platform/ios/DeviceCalendar.h"
#include "platform/ios/DeviceTimeZone.h"
#include "runtime/ios/IosRegistrations.h"

namespace
{
// The position in this table is the script's calendar number, and both conversions below read it,
// so the order must not change. It needs exactly kCalendarIndexCount entries: a missing one would
// be a null pointer, which CalendarIdentifierToIndex would then compare with a string.
const char* const kCalendarIndexToIdentifier[kCalendarIndexCount] = {
    kNSGregorianCalendar, kNSBuddhistCalendar, kNSChineseCalendar, kNSHebrewCalendar,
    kNSIslamicCalendar, kNSIslamicCivilCalendar, kNSJapaneseCalendar, kNSRepublicOfChinaCalendar,
    kNSPersianCalendar, kNSIndianCalendar, kNSISO8601Calendar,
};

// The list is built on first use, so it exists whenever the first append comes. It owns its cells,
// and callers only get copies of them.
std::vector<std::unique_ptr<LocalNotificationWrapper>>& ReceivedLocal()
{
    static std::vector<std::unique_ptr<LocalNotificationWrapper>> received;
    return received;
}

// Each cell gets its own heap copy, so changing or releasing a cell leaves the source notification
// and other cells alone.
std::unique_ptr<LocalNotificationWrapper> CellWith(const DeviceLocalNotification& notification)
{
    auto cell = std::make_unique<LocalNotificationWrapper>();
    cell->notification = std::make_unique<DeviceLocalNotification>(notification);
    return cell;
}
} // namespace

const char* CalendarIndexToIdentifier(int index)
{
    return index >= 0 && index < kCalendarIndexCount ? kCalendarIndexToIdentifier[index] : nullptr;
}

int CalendarIdentifierToIndex(const std::string& identifier)
{
    // The match is exact. An unknown identifier ends at 0, the same answer as Gregorian, so a
    // caller cannot tell the two apart.
    for (int i = 0; i < kCalendarIndexCount; ++i)
        if (identifier == kCalendarIndexToIdentifier[i])
            return i;
    return 0;
}

std::unique_ptr<LocalNotificationWrapper> LocalNotificationWrapper::Create() { return CellWith(DeviceLocalNotification()); }

std::unique_ptr<LocalNotificationWrapper> LocalNotificationWrapper::Copy() const
{
    // Copying a released cell gives an empty cell, not a null pointer, so the result can be
    // dereferenced either way.
    if (!notification)
        return std::make_unique<LocalNotificationWrapper>();
    return CellWith(*notification);
}

const std::string* LocalNotificationWrapper::GetTimeZone() const
{
    // The pointer leads into the notification itself. It must not be used after Release, the
    // cell's destruction or a SetTimeZone that clears the zone.
    return notification && notification->timeZone ? &*notification->timeZone : nullptr;
}

void LocalNotificationWrapper::SetTimeZone(const std::optional<std::string>& name)
{
    if (!notification)
        return;
    if (name && DeviceTimeZone::IsKnownName(*name))
        notification->timeZone = *name;
    else
        notification->timeZone.reset();
}

int LocalNotificationWrapper::GetRepeatCalendar() const
{
    if (!notification)
        return 0;
    // The fallback is only read, not stored, so an unset calendar keeps following the device's
    // current one. A current calendar that the table lacks reads as 0.
    return CalendarIdentifierToIndex(notification->repeatCalendar ? *notification->repeatCalendar
                                                                  : DeviceCalendar::CurrentCalendarIdentifier());
}

void LocalNotificationWrapper::SetRepeatCalendar(int index)
{
    // Index 10 is the last valid one; 11 or -1 gives null here, and the earlier calendar stays.
    // SetTimeZone differs: a bad name there clears the old value.
    const char* identifier = CalendarIndexToIdentifier(index);
    if (notification && identifier != nullptr)
        notification->repeatCalendar = std::string(identifier);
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
    // The negative test must come before the cast below, where -1 would turn into a huge index.
    if (index < 0 || index >= ReceivedLocalNotificationCount())
        return nullptr;
    return ReceivedLocal()[(size_t)index]->Copy();
}

void ClearReceivedLocalNotifications() { ReceivedLocal().clear(); }

void InstallLocalNotifications()
{
    NotificationServicesSlots& slots = Registered<NotificationServicesSlots>();
    // The lambda captures nothing, so it converts to the slot's plain function pointer. The slot
    // carries an untyped pointer, so whoever calls it must pass a DeviceLocalNotification; null is
    // ignored.
    if (slots.AppendReceivedLocalNotification == nullptr)
        slots.AppendReceivedLocalNotification = [](const void* notification) {
            if (notification != nullptr)
                AppendReceivedLocalNotification(*static_cast<const DeviceLocalNotification*>(notification));
        };
}
