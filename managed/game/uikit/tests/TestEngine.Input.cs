// The host's input for the UI camera tests: fingers on a 320 x 480 point
// view (one touch per finger from its first step to its end), keys and
// mouse buttons by key code, the mouse position, named axes, the screen
// size and the platform the engine reports.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FeedTouch(int finger, int phase, float x, float y, double timestamp, int taps);
        // Forgets the fingers still down, for a touch table that was reset.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ForgetFingers();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceTouches();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetTouches();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetKeyState(int code, bool down);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetMousePosition(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddAxis(string name, float value, int type, int positiveKey);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearAxes();
        // A pad axis over joystick axis `axis` of any pad; slot 1 is the first pad.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddPadAxis(string name, int axis);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetJoystickPosition(int slot, int axis, float position);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetScreenSize(int width, int height, out int oldWidth, out int oldHeight);
        // A negative code goes back to the host's own (8).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetPlatform(int code, bool webPlayer);

        // One frame as the display link runs it: the touch table advances,
        // then the player loop.
        public static void InputFrame(double seconds = 0.02)
        {
            AdvanceClock(seconds);
            AdvanceTouches();
            RunFrame();
        }
    }
}
