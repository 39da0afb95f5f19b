// Services of hand-held devices: vibration, the display buffer's depth, the
// activity indicator shown while loading and the compiled-shader cache.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public enum iOSActivityIndicatorStyle { DontShow = -1, WhiteLarge = 0, White = 1, Gray = 2 }

    public sealed class Handheld
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();

        public static extern bool use32BitDisplayBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static void SetActivityIndicatorStyle(iOSActivityIndicatorStyle style) { SetActivityIndicatorStyleImpl((int)style); }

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
