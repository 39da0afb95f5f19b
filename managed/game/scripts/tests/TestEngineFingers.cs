// The host's finger feed, declared for the catching tests' taps through the
// UI camera (the UI kit tests declare the same calls).
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FeedTouch(int finger, int phase, float x, float y, double timestamp, int taps);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ForgetFingers();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceTouches();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetTouches();

        public static void InputFrame(double seconds = 0.02)
        {
            AdvanceClock(seconds);
            AdvanceTouches();
            RunFrame();
        }
    }
}
