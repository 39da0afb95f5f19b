// A colour or depth buffer of a display or render target, as the engine
// hands it out: the display queries leave the first word 0 and fill the
// buffer handle.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
    }
}
