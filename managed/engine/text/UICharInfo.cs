// One character of generated text: the cursor position before it and its advance.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct UICharInfo
    {
        public Vector2 cursorPosition;
        public float characterWidth;
    }
}
