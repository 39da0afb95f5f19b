// What the test host answers for the panel half's tests: the screen's size.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        // The screen's size in pixels; the size before comes back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenSize(int width, int height, out int oldWidth, out int oldHeight);
    }
}
