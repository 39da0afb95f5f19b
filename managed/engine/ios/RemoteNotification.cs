// One received push notification, as its payload gave it: the alert text,
// whether it has an action, the badge, the sound and every entry beside
// "aps". Made only by NotificationServices; the object owns its copy.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RemoteNotification
    {
        // The native record; zero once destroyed.
        IntPtr m_Ptr;

        RemoteNotification() {}

        ~RemoteNotification() { Destroy(); }

        // Empty, never null, when the payload has none.
        public extern string alertBody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool hasAction { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int applicationIconBadgeNumber { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string soundName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // A new table on each read; empty when the payload has only "aps".
        public extern IDictionary userInfo { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Destroy();
    }
}
