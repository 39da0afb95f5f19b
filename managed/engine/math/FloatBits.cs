// The bit pattern of a float read as a signed int, without allocating: the
// value types' hashes are built from these patterns.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)] float m_Float;
        [FieldOffset(0)] int m_Int;

        public static int Of(float value)
        {
            FloatBits bits = new FloatBits();
            bits.m_Float = value;
            return bits.m_Int;
        }
    }
}
