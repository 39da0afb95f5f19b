// The system's calendar identifiers and the current calendar.
#include "platform/ios/DeviceCalendar.h"

#include <mutex>

// Defines the calendar identifiers and holds the current choice behind a mutex. An empty stored
// string means no choice has been made, and the getter turns it into the Gregorian identifier.
const char kNSGregorianCalendar[] = "gregorian";
const char kNSBuddhistCalendar[] = "buddhist";
const char kNSChineseCalendar[] = "chinese";
const char kNSHebrewCalendar[] = "hebrew";
const char kNSIslamicCalendar[] = "islamic";
const char kNSIslamicCivilCalendar[] = "islamic-civil";
const char kNSJapaneseCalendar[] = "japanese";
const char kNSRepublicOfChinaCalendar[] = "roc";
const char kNSPersianCalendar[] = "persian";
const char kNSIndianCalendar[] = "indian";
const char kNSISO8601Calendar[] = "iso8601";

namespace
{
std::mutex s_CalendarMutex;
std::string s_CurrentCalendar;
} // namespace

std::string DeviceCalendar::CurrentCalendarIdentifier()
{
    std::lock_guard<std::mutex> lock(s_CalendarMutex);
    // Returns a copy made under the lock, so a later change cannot affect a caller's string.
    return s_CurrentCalendar.empty() ? std::string(kNSGregorianCalendar) : s_CurrentCalendar;
}

void DeviceCalendar::SetCurrentCalendarIdentifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(s_CalendarMutex);
    // The identifier is stored as given, without checking it against the constants above.
    s_CurrentCalendar = identifier;
}
