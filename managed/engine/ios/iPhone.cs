// The device's generation, identifiers and backup exclusion of files.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public sealed partial class iPhone
    {
        public iPhone() {}

        // The shell's hold on the platform's reference-counted objects.
        [DllImport("__Internal")] internal static extern IntPtr QortaNSObject_RetainObject(IntPtr value);
        [DllImport("__Internal")] internal static extern void QortaNSObject_ReleaseObject(IntPtr value);

        public static extern int generation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string vendorIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string advertisingIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool advertisingTrackingEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Keeps the file out of the device's backups, or lets it back in.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNoBackupFlag(string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetNoBackupFlag(string path);
    }
}
