// The host's stand-in for the system in the notification tests: payloads
// arriving, local notifications received, the registration's answer, and
// the native form of what a script stored.
using System;
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class NotificationTestCalls
    {
        // False when the device refuses the JSON text.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool ReceiveRemotePayload(string json);
        // "text" café, "data" 01 02 ff, "date" 10.5 s after 2001, "bool",
        // "int" -5, "long" 2^40, "float" 0.5, "double" 2.25, "short" 7 (a
        // type code scripts do not read), "list" ["x", short 1, []] and
        // "nested" {"inner": {"leaf": "v"}}.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ReceiveEveryKindOfValue();
        // A user info whose only key is the number 1.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ReceiveNumberKeyedPayload();
        // A user info of that many nested dictionaries, itself the first.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ReceiveNestedPayload(int levels);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ReceiveLocalNotification(LocalNotification notification);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AnswerRemoteRegistration(byte[] token);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseIOS8Registrations(bool ios8);
        // Empty lists and schedule, no registration, iOS 8 registrations.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetNotifications();
        // d{key=value,...}, a[...], s"text", x<hex>, t<seconds>, n<code><value>; "none".
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string StoredUserInfo(LocalNotification notification);
        // "<calendar identifier>|<zone name>", each empty when unset.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string StoredCalendarAndZone(LocalNotification notification);
    }
}
