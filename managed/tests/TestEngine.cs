// The host's engine as the tests drive it: frames of the player loop, the
// clock the time manager reads, and script components on new game objects.
using System;
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceClock(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern double ClockSeconds();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RunFrame();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int FrameCount();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern MonoBehaviour AddScriptObject(string name, Type type);

        // A new active game object named name holding one T, awake and enabled.
        public static T AddScript<T>(string name) where T : MonoBehaviour
        {
            return (T)AddScriptObject(name, typeof(T));
        }

        // Frames with the clock moved by seconds before each.
        public static void Frames(int count, double seconds = 0.02)
        {
            for (int i = 0; i < count; ++i)
            {
                AdvanceClock(seconds);
                RunFrame();
            }
        }
    }
}
