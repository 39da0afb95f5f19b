// The device's generation, identifiers and backup exclusion of files.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class iPhone
    {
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
