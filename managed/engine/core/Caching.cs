// The controls scripts have over the disk cache of downloaded asset bundles.
// Sizes are in bytes, the expiration delay in seconds.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    // One cache folder as the index lists it. The engine fills these records
    // by the field layout the runtime reports, so fields may be added.
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        // Seconds since 1970 after which the whole cache may be removed.
        public int expires;
    }

    public sealed class Caching
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CleanCache();
        // Only names of cache folders that scripts may use ("Temp" is not one).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CleanNamedCache(string name);
        // Never deletes anything: entries go by eviction or a whole cache.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool DeleteFromCache(string url);
        // Always -1: the cache keeps no version list per URL.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetVersionFromCache(string url);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsVersionCached(string url, int version);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool MarkAsUsed(string url, int version);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNoBackupFlag(string url, int version);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetNoBackupFlag(string url, int version);

        public static extern CacheIndex[] index { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceFree { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long maximumAvailableDiskSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern long spaceOccupied { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int expirationDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool ready { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
