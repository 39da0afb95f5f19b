// A compute buffer's type flags: plain, or with an append or counter value
// (the counter that ComputeBuffer.CopyCount copies).
using System;

namespace QortaEngine
{
    [Flags]
    public enum ComputeBufferType
    {
        Default = 0,
        Append = 2,
        WithCounter = 4,
    }
}
