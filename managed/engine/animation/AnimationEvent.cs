// An animation event as a handler receives it. While the engine calls a
// handler, the object is bound to the engine's own event record (m_Ptr) and
// marks itself as the engine's (m_Source 1); the binding is cleared when the
// handler returns. Its members come with the rest of the animation API.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        // Written by the engine only.
#pragma warning disable 649, 414
        internal IntPtr m_Ptr;
        internal int m_Source;
#pragma warning restore 649, 414

        public AnimationEvent() {}
    }
}
