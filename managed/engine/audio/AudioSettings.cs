// The audio system's settings: the speaker mode, the output rate and the
// mixer's block size (a change restarts the audio kit), and the DSP clock.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public enum SpeakerLayout
    {
        Raw = 0, Mono = 1, Stereo = 2, Quad = 3, Surround = 4, Mode5point1 = 5, Mode7point1 = 6, Prologic = 7,
    }

    public sealed class AudioSettings
    {
        public static extern SpeakerLayout driverCaps { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern SpeakerLayout speakerMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern double dspTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int outputSampleRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDSPBufferSize(int bufferLength, int numBuffers);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDSPBufferSize(out int bufferLength, out int numBuffers);
    }
}
