// What a GUI control shows: a text, an image and a tooltip. The native GUI
// reads the three fields by name, in this order.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        internal string m_Text = string.Empty;
        internal Texture m_Image;
        internal string m_Tooltip = string.Empty;
    }
}
