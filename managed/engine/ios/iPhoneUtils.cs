// Device services under their iOS names.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class iPhoneUtils
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();
    }
}
