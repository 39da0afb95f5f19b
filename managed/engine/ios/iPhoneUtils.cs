// Device services under their iOS names: full-screen movies and vibration.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class iPhoneUtils
    {
        public static void PlayMovie(string path, Color bgColor, int controlMode, int scalingMode)
        {
            INTERNAL_CALL_PlayMovie(path, ref bgColor, controlMode, scalingMode);
        }
        public static void PlayMovie(string path, Color bgColor, int controlMode) { PlayMovie(path, bgColor, controlMode, 1); }
        public static void PlayMovie(string path, Color bgColor) { PlayMovie(path, bgColor, 0, 1); }

        public static void PlayMovieURL(string url, Color bgColor, int controlMode, int scalingMode)
        {
            INTERNAL_CALL_PlayMovieURL(url, ref bgColor, controlMode, scalingMode);
        }
        public static void PlayMovieURL(string url, Color bgColor, int controlMode) { PlayMovieURL(url, bgColor, controlMode, 1); }
        public static void PlayMovieURL(string url, Color bgColor) { PlayMovieURL(url, bgColor, 0, 1); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_PlayMovie(string path, ref Color bgColor, int controlMode, int scalingMode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_PlayMovieURL(string url, ref Color bgColor, int controlMode, int scalingMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();
    }
}
