// What the test host answers for the game script tests: frames and the clock,
// script objects, resources of the build, the device's reachability and the
// screen's size.
using System;
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceClock(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RunFrame();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern MonoBehaviour AddScriptObject(string name, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern TextAsset AddTextResource(string path, byte[] bytes);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject AddResourcePrefab(string path, Type[] scripts);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearResources();
        // The reachability flags the device reports (2: over the local network, 0: none).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetReachabilityFlags(int flags);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RecordOpenedUrls(bool record);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string OpenedUrls();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseNetworkDownloads(bool on);
        // The HTTP peer's folder of certificates (its server pair and CA).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string PeerScratchFolder();
        // The screen's size in pixels; the size before.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetScreenSize(int width, int height, out int oldWidth, out int oldHeight);

        // Whether the build counts as a development build (Debug.isDebugBuild).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetDebugBuild(bool on);

        public static T AddScript<T>(string name) where T : MonoBehaviour
        {
            return (T)AddScriptObject(name, typeof(T));
        }

        public static void Frames(int count, double seconds = 0.02)
        {
            for (int i = 0; i < count; ++i)
            {
                AdvanceClock(seconds);
                RunFrame();
            }
        }

        // A level load holds the clock back for the frames after it (the first
        // adds no time, the second a nominal step): a test that loads a level
        // runs them, until a frame advances the clock by its whole step, so
        // that the next test's frames add what they say.
        public static void SettleClockAfterLoad()
        {
            const float step = 0.02f;
            for (int i = 0; i < 4; ++i)
            {
                float before = Time.time;
                Frames(1, step);
                if (Math.Abs(Time.time - before - step) < 1e-4f)
                    return;
            }
            throw new InvalidOperationException("no frame advances the clock by its step");
        }
    }
}
