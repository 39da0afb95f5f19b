// The frame clock as scripts read it.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Time
    {
        // Seconds the current frame advances the game clock (0 while paused).
        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
