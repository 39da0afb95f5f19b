// One line of generated text: its first character and its height.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct UILineInfo
    {
        public int firstCharacterIndex;
        public int height;
    }
}
