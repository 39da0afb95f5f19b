// The calendar units a local notification repeats by, as the device's bits.
using System;

namespace QortaEngine
{
    [Flags]
    public enum CalendarRepeatUnit
    {
        Era = 2,
        Year = 4,
        Month = 8,
        Day = 16,
        Hour = 32,
        Minute = 64,
        Second = 128,
        Week = 256,
        Weekday = 512,
        WeekdayOrdinal = 1024,
        Quarter = 2048,
    }
}
