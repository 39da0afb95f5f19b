// A 4x4 matrix with the layout of the engine's column-major Matrix4x4f: element
// (row r, column c) is mRC, stored at index r + 4c. Arithmetic runs here with
// double temporaries rounded once per element; inversion, transposition, the
// identity test and the builders of transforms and projections are computed by
// the engine.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Matrix4x4
    {
        const string kIndexMessage = "Invalid matrix index!";
        const string kTextTemplate =
            "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n" +
            "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";
        const string kFormattedTemplate =
            "{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n";

        public float m00, m10, m20, m30;
        public float m01, m11, m21, m31;
        public float m02, m12, m22, m32;
        public float m03, m13, m23, m33;

        // Only the combined index is tested: (4, 0) is m01 and (-1, 1) is m30.
        public float this[int row, int column]
        {
            get { return this[row + column * 4]; }
            set { this[row + column * 4] = value; }
        }

        public float this[int index]
        {
            get
            {
                switch ((uint)index)
                {
                    case 0: return m00;
                    case 1: return m10;
                    case 2: return m20;
                    case 3: return m30;
                    case 4: return m01;
                    case 5: return m11;
                    case 6: return m21;
                    case 7: return m31;
                    case 8: return m02;
                    case 9: return m12;
                    case 10: return m22;
                    case 11: return m32;
                    case 12: return m03;
                    case 13: return m13;
                    case 14: return m23;
                    case 15: return m33;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
            set
            {
                switch ((uint)index)
                {
                    case 0: m00 = value; break;
                    case 1: m10 = value; break;
                    case 2: m20 = value; break;
                    case 3: m30 = value; break;
                    case 4: m01 = value; break;
                    case 5: m11 = value; break;
                    case 6: m21 = value; break;
                    case 7: m31 = value; break;
                    case 8: m02 = value; break;
                    case 9: m12 = value; break;
                    case 10: m22 = value; break;
                    case 11: m32 = value; break;
                    case 12: m03 = value; break;
                    case 13: m13 = value; break;
                    case 14: m23 = value; break;
                    case 15: m33 = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        // Rows and columns go element by element: a bad i throws at the first element
        // that leaves the matrix, after the earlier ones were read or written.
        public Vector4 GetColumn(int i) { return new Vector4(this[0, i], this[1, i], this[2, i], this[3, i]); }
        public Vector4 GetRow(int i) { return new Vector4(this[i, 0], this[i, 1], this[i, 2], this[i, 3]); }

        public void SetColumn(int i, Vector4 v)
        {
            this[0, i] = v.x;
            this[1, i] = v.y;
            this[2, i] = v.z;
            this[3, i] = v.w;
        }

        public void SetRow(int i, Vector4 v)
        {
            this[i, 0] = v.x;
            this[i, 1] = v.y;
            this[i, 2] = v.z;
            this[i, 3] = v.w;
        }

        public static Matrix4x4 operator *(Matrix4x4 a, Matrix4x4 b)
        {
            Matrix4x4 r = new Matrix4x4();
            for (int row = 0; row < 4; ++row)
            {
                for (int column = 0; column < 4; ++column)
                {
                    r[row, column] = (float)((double)a[row, 0] * b[0, column] + (double)a[row, 1] * b[1, column] +
                                             (double)a[row, 2] * b[2, column] + (double)a[row, 3] * b[3, column]);
                }
            }
            return r;
        }

        public static Vector4 operator *(Matrix4x4 m, Vector4 v)
        {
            double x = v.x, y = v.y, z = v.z, w = v.w;
            return new Vector4(
                (float)(m.m00 * x + m.m01 * y + m.m02 * z + m.m03 * w),
                (float)(m.m10 * x + m.m11 * y + m.m12 * z + m.m13 * w),
                (float)(m.m20 * x + m.m21 * y + m.m22 * z + m.m23 * w),
                (float)(m.m30 * x + m.m31 * y + m.m32 * z + m.m33 * w));
        }

        // With the projective divide, as one reciprocal and three products; W is
        // not tested, so W = 0 gives infinities or NaN.
        public Vector3 TransformPoint(Vector3 point)
        {
            double x = point.x, y = point.y, z = point.z;
            float tx = (float)(m00 * x + m01 * y + m02 * z + m03);
            float ty = (float)(m10 * x + m11 * y + m12 * z + m13);
            float tz = (float)(m20 * x + m21 * y + m22 * z + m23);
            float tw = (float)(m30 * x + m31 * y + m32 * z + m33);
            float r = (float)(1.0 / tw);
            return new Vector3((float)((double)tx * r), (float)((double)ty * r), (float)((double)tz * r));
        }

        // The bottom row is not read.
        public Vector3 TransformPointAffine(Vector3 point)
        {
            double x = point.x, y = point.y, z = point.z;
            return new Vector3(
                (float)(m00 * x + m01 * y + m02 * z + m03),
                (float)(m10 * x + m11 * y + m12 * z + m13),
                (float)(m20 * x + m21 * y + m22 * z + m23));
        }

        public Vector3 TransformDirection(Vector3 direction)
        {
            double x = direction.x, y = direction.y, z = direction.z;
            return new Vector3(
                (float)(m00 * x + m01 * y + m02 * z),
                (float)(m10 * x + m11 * y + m12 * z),
                (float)(m20 * x + m21 * y + m22 * z));
        }

        public static Matrix4x4 zero { get { return new Matrix4x4(); } }

        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = 1f; m.m11 = 1f; m.m22 = 1f; m.m33 = 1f;
                return m;
            }
        }

        public static Matrix4x4 Scale(Vector3 scale)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = scale.x; m.m11 = scale.y; m.m22 = scale.z; m.m33 = 1f;
            return m;
        }

        // Translation times rotation times scale; the rotation is used as given, not normalised.
        public static Matrix4x4 FromTRSInternal(Vector3 position, Quaternion rotation, Vector3 scale)
        {
            return INTERNAL_CALL_TRS(ref position, ref rotation, ref scale);
        }

        public void FromTranslationRotationScale(Vector3 position, Quaternion rotation, Vector3 scale)
        {
            this = FromTRSInternal(position, rotation, scale);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

        // A singular matrix gives the zero matrix; nothing is thrown.
        public static Matrix4x4 Inverse(Matrix4x4 m) { return INTERNAL_CALL_Inverse(ref m); }
        public Matrix4x4 inverse { get { return Inverse(this); } }

        public static Matrix4x4 Transpose(Matrix4x4 m) { return INTERNAL_CALL_Transpose(ref m); }
        public Matrix4x4 transpose { get { return Transpose(this); } }

        public static bool Invert(Matrix4x4 m, out Matrix4x4 result) { return INTERNAL_CALL_Invert(ref m, out result); }

        // Every element within (strictly) 1e-05 of the identity's.
        public extern bool isIdentity
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Column by column with the vectors' tolerance; a NaN element makes == false and != true.
        public static bool operator ==(Matrix4x4 a, Matrix4x4 b)
        {
            return a.GetColumn(0) == b.GetColumn(0) && a.GetColumn(1) == b.GetColumn(1) &&
                   a.GetColumn(2) == b.GetColumn(2) && a.GetColumn(3) == b.GetColumn(3);
        }

        public static bool operator !=(Matrix4x4 a, Matrix4x4 b) { return !(a == b); }

        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            return GetColumn(0).Equals(m.GetColumn(0)) && GetColumn(1).Equals(m.GetColumn(1)) &&
                   GetColumn(2).Equals(m.GetColumn(2)) && GetColumn(3).Equals(m.GetColumn(3));
        }

        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
                   (GetColumn(3).GetHashCode() >> 1);
        }

        // Row 0 first, although the storage is column by column.
        public override string ToString()
        {
            return EngineString.Format(kTextTemplate, m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
        }

        public string ToString(string format)
        {
            return EngineString.Format(kFormattedTemplate,
                m00.ToString(format), m01.ToString(format), m02.ToString(format), m03.ToString(format),
                m10.ToString(format), m11.ToString(format), m12.ToString(format), m13.ToString(format),
                m20.ToString(format), m21.ToString(format), m22.ToString(format), m23.ToString(format),
                m30.ToString(format), m31.ToString(format), m32.ToString(format), m33.ToString(format));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_Transpose(ref Matrix4x4 m);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Invert(ref Matrix4x4 m, out Matrix4x4 result);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 position, ref Quaternion rotation, ref Vector3 scale);
    }
}
