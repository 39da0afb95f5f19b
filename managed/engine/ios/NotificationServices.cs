// Local and push notifications: scheduling, the notifications received while
// running (kept until cleared; each read gives a new copy), and the
// registrations with their device token or error.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class NotificationServices
    {
        NotificationServices() {}

        public static extern int localNotificationCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int remoteNotificationCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // An index outside 0..count-1 throws QortaException "Index out of bounds.".
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern LocalNotification GetLocalNotification(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern RemoteNotification GetRemoteNotification(int index);

        public static LocalNotification[] localNotifications
        {
            get { return Collect(localNotificationCount, GetLocalNotification); }
        }

        public static RemoteNotification[] remoteNotifications
        {
            get { return Collect(remoteNotificationCount, GetRemoteNotification); }
        }

        // The count is read once: one array of that length, element i the copy at i.
        static T[] Collect<T>(int count, Func<int, T> get)
        {
            T[] result = new T[count];
            for (int i = 0; i < count; ++i)
                result[i] = get(i);
            return result;
        }

        // A null notification throws NullReferenceException.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScheduleLocalNotification(LocalNotification notification);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void PresentLocalNotificationNow(LocalNotification notification);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelLocalNotification(LocalNotification notification);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelAllLocalNotifications();
        public static extern LocalNotification[] scheduledLocalNotifications { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearLocalNotifications();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearRemoteNotifications();

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RegisterForLocalNotificationTypes(LocalNotificationKinds notificationTypes);
        // Forgets the token and the error until the device answers.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RegisterForRemoteNotificationTypes(RemoteNotificationKinds notificationTypes);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnregisterForRemoteNotifications();

        public static extern RemoteNotificationKinds enabledRemoteNotificationTypes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Null until the device answers a registration with a token.
        public static extern byte[] deviceToken { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Null unless the last registration failed.
        public static extern string registrationError { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
