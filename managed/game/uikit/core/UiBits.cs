// Equality of floats and of the engine's vectors, quaternions and matrices
// bit for bit: the engine's own operators allow a tolerance, and a cache that
// stands for a value must tell 0 from -0 as well.
using System.Runtime.InteropServices;
using QortaEngine;

public static class UiBits
{
    [StructLayout(LayoutKind.Explicit)]
    struct FloatBits
    {
        [FieldOffset(0)] public float value;
        [FieldOffset(0)] public int bits;
    }

    public static bool Same(float a, float b)
    {
        FloatBits x = new FloatBits(), y = new FloatBits();
        x.value = a;
        y.value = b;
        return x.bits == y.bits;
    }

    public static bool Same(Vector3 a, Vector3 b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

    public static bool Same(Quaternion a, Quaternion b)
    {
        return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w);
    }

    public static bool Same(Matrix4x4 a, Matrix4x4 b)
    {
        return Same(a.m00, b.m00) && Same(a.m10, b.m10) && Same(a.m20, b.m20) && Same(a.m30, b.m30) &&
               Same(a.m01, b.m01) && Same(a.m11, b.m11) && Same(a.m21, b.m21) && Same(a.m31, b.m31) &&
               Same(a.m02, b.m02) && Same(a.m12, b.m12) && Same(a.m22, b.m22) && Same(a.m32, b.m32) &&
               Same(a.m03, b.m03) && Same(a.m13, b.m13) && Same(a.m23, b.m23) && Same(a.m33, b.m33);
    }
}
