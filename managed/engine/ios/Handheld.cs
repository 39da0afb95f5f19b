// Services of hand-held devices: full-screen movies, vibration, the display
// buffer's depth, the activity indicator shown while loading and the
// compiled-shader cache.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public enum ActivityIndicatorLook { NoIndicator = -1, WhiteLarge = 0, White = 1, Gray = 2 }

    // Full = the player's controls, Minimal = embedded controls, CancelOnInput =
    // no controls and any touch ends the movie, Hidden = no controls.
    public enum MovieControls { Full = 0, Minimal = 1, CancelOnInput = 2, Hidden = 3 }
    public enum MovieScaling { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 }

    public sealed class Handheld
    {
        // A file name plays from the bundle's "Data/Raw/" folder, a path
        // starting with "/" from the bundle's top, a text with "://" is a URL.
        // The game pauses while the movie shows; a request while one shows is
        // dropped. Always true.
        public static bool PlayFullScreenMovie(string path, Color bgColor, MovieControls controlMode, MovieScaling scalingMode)
        {
            return INTERNAL_CALL_PlayFullScreenMovie(path, ref bgColor, (int)controlMode, (int)scalingMode);
        }
        public static bool PlayFullScreenMovie(string path, Color bgColor, MovieControls controlMode)
        {
            return PlayFullScreenMovie(path, bgColor, controlMode, MovieScaling.AspectFit);
        }
        public static bool PlayFullScreenMovie(string path, Color bgColor)
        {
            return PlayFullScreenMovie(path, bgColor, MovieControls.Full, MovieScaling.AspectFit);
        }
        public static bool PlayFullScreenMovie(string path)
        {
            return PlayFullScreenMovie(path, new Color(0f, 0f, 0f, 1f), MovieControls.Full, MovieScaling.AspectFit);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_PlayFullScreenMovie(string path, ref Color bgColor, int controlMode, int scalingMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();

        public static extern bool use32BitDisplayBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static void SetActivityIndicatorStyle(ActivityIndicatorLook style) { SetActivityIndicatorStyleImpl((int)style); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetActivityIndicatorStyleImpl(int style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetActivityIndicatorStyle();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartActivityIndicator();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopActivityIndicator();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearShaderCache();
    }
}
