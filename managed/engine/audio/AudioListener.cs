// The ear of the scene. Its volume and pause are global: they belong to the
// audio manager, not to one listener, and so do the mix's latest output
// samples and spectrum.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class AudioListener : Behaviour
    {
        public static extern float volume { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool pause { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int velocityUpdateMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // The latest numSamples mixed samples of one output channel.
        public static float[] GetOutputData(int numSamples, int channel)
        {
            float[] samples = new float[numSamples];
            GetOutputDataHelper(samples, channel);
            return samples;
        }
        public static void GetOutputData(float[] samples, int channel) { GetOutputDataHelper(samples, channel); }

        // numSamples bands (a power of two, 64 to 8192) of the mix's spectrum
        // through the window (0 rectangular ... 5 Blackman-Harris).
        public static float[] GetSpectrumData(int numSamples, int channel, int window)
        {
            float[] samples = new float[numSamples];
            GetSpectrumDataHelper(samples, channel, window);
            return samples;
        }
        public static void GetSpectrumData(float[] samples, int channel, int window) { GetSpectrumDataHelper(samples, channel, window); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetOutputDataHelper(float[] samples, int channel);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetSpectrumDataHelper(float[] samples, int channel, int window);
    }
}
