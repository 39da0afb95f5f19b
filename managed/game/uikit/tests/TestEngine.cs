// What the test host answers for the UI kit tests: frames and the clock, an
// offline audio kit with a short clip and what a source played, and the log
// lines of a stretch of code. The host registers these by name; other kit
// tests may add calls in partial files of their own.
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceClock(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RunFrame();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int FrameCount();
        // The host's clock, which the engine's unscaled time reads from 0.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern double ClockSeconds();
        // Null unless the audio kit runs (DeviceTestCalls.UseOfflineAudio).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AudioClip NewToneClip();
        // The volume scales of the source's one-shots still playing, oldest first.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float[] OneShotVolumes(AudioSource source);

        public static void Frames(int count, double seconds = 0.02)
        {
            for (int i = 0; i < count; ++i)
            {
                AdvanceClock(seconds);
                RunFrame();
            }
        }
    }

    static class DeviceTestCalls
    {
        // An audio manager whose kit renders nowhere (on), or none (off); true when the kit runs.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool UseOfflineAudio(bool on);
        // The quality and render managers with their defaults (six quality levels), made when missing.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EnsureRenderManagers();
        // The engine's screen manager swapped for the device's (on) or back to the base one.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseDeviceScreenManager(bool device);
        // The shell's answer of the device's dots per inch, which the device's
        // screen reads; negative: no answer.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseDeviceDpi(float dpi);
    }

    static class NativeCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StartLogCapture();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string StopLogCapture();
    }
}

namespace QortaEngine.Tests
{
    // The host's on-screen keyboard stand-in: it opens active, keeps the text
    // scripts set, and ends done when finished.
    static class SensorTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseShellKeyboardAndMovies();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DropShellKeyboardAndMovies();
        // "type autocorrection multiline secure alert [placeholder] shows".
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastKeyboardRequest();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FinishKeyboard();
        // The shown keyboard's whole text, as typed by the user or set by a script.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void TypeOnKeyboard(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string KeyboardText();
        // How often the engine has copied the keyboard's text.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int KeyboardTextReads();
        // Closed with the cancel key: inactive, done and cancelled.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelKeyboard();
    }
}
