// Reproduction helpers of internal development builds; the player has none.
using System.Runtime.CompilerServices;

namespace QortaEngineInternal
{
    public sealed class Reproduction
    {
        // Throws QortaException in every build this player makes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot();
    }
}
