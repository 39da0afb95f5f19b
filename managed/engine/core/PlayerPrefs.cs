// Small typed settings kept across runs in the device's user defaults. A
// value of another type reads as the default; "@" in a key reads as "_".
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class PlayerPrefsStoreException : Exception
    {
        public PlayerPrefsStoreException(string error) : base(error) { }
    }

    public sealed class PlayerPrefs
    {
        const string kStoreFailed = "Could not store preference value";

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool TrySetInt(string key, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool TrySetFloat(string key, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool TrySetSetString(string key, string value);

        public static void SetIntOrThrow(string key, int value) { if (!TrySetInt(key, value)) throw new PlayerPrefsStoreException(kStoreFailed); }
        public static void SetFloatOrThrow(string key, float value) { if (!TrySetFloat(key, value)) throw new PlayerPrefsStoreException(kStoreFailed); }
        public static void SetStringOrThrow(string key, string value) { if (!TrySetSetString(key, value)) throw new PlayerPrefsStoreException(kStoreFailed); }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetInt(string key, int defaultValue);
        public static int GetIntDefault(string key) { return GetInt(key, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetFloat(string key, float defaultValue);
        public static float GetFloatDefault(string key) { return GetFloat(key, 0f); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetString(string key, string defaultValue);
        public static string GetStringOrEmpty(string key) { return GetString(key, String.Empty); }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HasKey(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DeleteKey(string key);
        // Every key of the user defaults, also those other code stored.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DeleteAll();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Save();
    }
}
