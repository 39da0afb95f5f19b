// Keys for the GUI event queue and the IME composition the input manager
// reports, for the text entry tests.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void QueueKeyEvent(int keyCode, int character, int modifiers);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearGuiEvents();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetCompositionString(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFontLineSpacing(Font font, float value);
    }
}
