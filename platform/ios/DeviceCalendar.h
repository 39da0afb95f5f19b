// Calendars of the headless device: the system's calendar identifiers, and
// the user's current calendar (Gregorian unless a test chooses another).
#pragma once

#include <string>

extern const char kNSGregorianCalendar[];
extern const char kNSBuddhistCalendar[];
extern const char kNSChineseCalendar[];
extern const char kNSHebrewCalendar[];
extern const char kNSIslamicCalendar[];
extern const char kNSIslamicCivilCalendar[];
extern const char kNSJapaneseCalendar[];
extern const char kNSRepublicOfChinaCalendar[];
extern const char kNSPersianCalendar[];
extern const char kNSIndianCalendar[];
extern const char kNSISO8601Calendar[];

class DeviceCalendar
{
public:
    static std::string CurrentCalendarIdentifier();
    // Empty goes back to Gregorian; for tests.
    static void SetCurrentCalendarIdentifier(const std::string& identifier);
};
