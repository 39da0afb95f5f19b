// One local notification: when it fires (and repeats), what it shows and
// plays, and the script's own dictionary. The object owns its native
// notification until it is finalized.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class LocalNotification
    {
        // The native notification; zero once destroyed.
        IntPtr m_Ptr;

        // The device counts fire dates in seconds from 2001-01-01 00:00:00 UTC.
        static long m_NSReferenceDateTicks;

        static LocalNotification()
        {
            m_NSReferenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;
        }

        public LocalNotification() { InitWrapper(); }

        ~LocalNotification() { Destroy(); }

        // Read back as the UTC wall-clock time with the kind unspecified: a
        // local date set here comes back shifted to UTC.
        public DateTime fireDate
        {
            get { return new DateTime(m_NSReferenceDateTicks + (long)(GetFireDate() * 10000000.0)); }
            set { SetFireDate((double)(value.ToUniversalTime().Ticks - m_NSReferenceDateTicks) / 10000000.0); }
        }

        // A zone name; null (or a name the device does not know) for the
        // device's own wall-clock time.
        public extern string timeZone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CalendarRepeatUnit repeatInterval
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Unset: the device's current calendar. A number outside the
        // identifiers leaves the calendar as it is.
        public extern CalendarKind repeatCalendar
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string alertBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string alertAction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool hasAction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string alertLaunchImage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int applicationIconBadgeNumber
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string soundName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string defaultSoundName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // String keys; values are strings, numbers, booleans, dates, lists
        // (of bytes: data) and dictionaries of the same. Anything else throws
        // QortaException "Invalid key/value type.". Each read gives a new table.
        public extern IDictionary userInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern double GetFireDate();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetFireDate(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Destroy();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitWrapper();
    }
}
