// 3x3 matrices: construction, product, inverse through the 4x4 path, axis-angle
// and from-to rotations, and conversion to a quaternion.
#include "runtime/core/math/Matrix3x3f.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"

#include <cmath>
#include <utility>

// Keeps the upper-left 3x3 block and drops the translation column and bottom row of m, so any
// perspective terms are lost as well.
Matrix3x3f Matrix3x3f::FromMatrix4x4f(const Matrix4x4f& m)
{
    Matrix3x3f r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) = m.Get(row, c);
    return r;
}

Matrix3x3f Matrix3x3f::FromAxisAngle(const Vector3f& axis, float angle)
{
    Matrix3x3f r;
    r.SetAxisAngle(axis, angle);
    return r;
}

void Matrix3x3f::SetIdentity()
{
    *this = Matrix3x3f();
}

// The vectors become rows, so MultiplyVector3 then returns the dot products of its argument with
// a, b and c. For unit, mutually perpendicular vectors this is the inverse of the matrix that has
// them as columns.
void Matrix3x3f::SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    for (int col = 0; col < 3; ++col)
    {
        Get(0, col) = a[col];
        Get(1, col) = b[col];
        Get(2, col) = c[col];
    }
}

void Matrix3x3f::SetScale(const Vector3f& s)
{
    for (float& e : m_Data)
        e = 0.0f;
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
}

void Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    const float xy = x * y, xz = x * z, yz = y * z;

    // Rodrigues' formula: c on the diagonal, t times the products of the axis components, and s
    // times the cross-product matrix. For axis (0,0,1) and a quarter turn, s = 1 and c is about 0,
    // so element (1,0) is 1 and (0,1) is -1: x turns onto y.
    Get(0, 0) = c + t * (x * x);
    Get(1, 1) = c + t * (y * y);
    Get(2, 2) = c + t * (z * z);
    Get(1, 0) = t * xy + s * z;
    Get(0, 1) = t * xy - s * z;
    Get(2, 0) = t * xz - s * y;
    Get(0, 2) = t * xz + s * y;
    Get(2, 1) = t * yz + s * x;
    Get(1, 2) = t * yz - s * x;
}

void Matrix3x3f::SetFromToRotation(const Vector3f& f, const Vector3f& t)
{
    const float e = Dot(f, t);
    // Nearly equal directions, within about 0.08 degrees, get the identity, because the general
    // path below divides by the squared length of a cross product that shrinks to zero here.
    if (double(e) > 0.999999)
    {
        SetIdentity();
        return;
    }

    if (double(e) < -0.999999)
    {
        // Opposite directions: a half turn about any axis perpendicular to f.
        Vector3f u(0.0f, f.z, -f.y);
        // The first candidate is f crossed with the x axis, which vanishes when f lies along x;
        // the replacement then has a length close to 1.
        if (double((f.z * f.z + 0.0f) + f.y * f.y) < 1e-6)
            u = Vector3f(-f.z, 0.0f, f.x);
        u = u * (1.0f / std::sqrt((u.x * u.x + u.y * u.y) + u.z * u.z));
        // u, f and c are perpendicular unit vectors, and the sum below keeps c while negating f
        // and u: a half turn about c. For f = (0,0,1), u is (0,1,0), c is (1,0,0) and the diagonal
        // is 1, -1, -1.
        const Vector3f c = Cross(u, f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Get(i, j) = (c[i] * c[j] - f[i] * f[j]) - u[i] * u[j];
        return;
    }

    const Vector3f v = Cross(f, t);
    // For unit inputs the squared length of v is 1 - e * e, so h equals 1 / (1 + e). From x to y,
    // e = 0, v = (0,0,1) and h = 1, which gives a quarter turn about z.
    const float h = (1.0f - e) / (v.z * v.z + (v.x * v.x + v.y * v.y));
    const float hvx = h * v.x, hvy = h * v.y, hvz = h * v.z;
    Get(0, 0) = e + hvx * v.x;
    Get(1, 1) = e + hvy * v.y;
    Get(2, 2) = e + hvz * v.z;
    Get(1, 0) = hvx * v.y + v.z;
    Get(0, 1) = hvx * v.y - v.z;
    Get(2, 0) = hvx * v.z - v.y;
    Get(0, 2) = hvx * v.z + v.y;
    Get(2, 1) = hvy * v.z + v.x;
    Get(1, 2) = hvy * v.z - v.x;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // The product is gathered apart because its inputs are still being read, which also lets a
    // matrix be multiplied by itself. On a vector, other acts first.
    Matrix3x3f r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.Get(i, j) = (Get(i, 0) * other.Get(0, j) + Get(i, 1) * other.Get(1, j)) + Get(i, 2) * other.Get(2, j);
    *this = r;
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f wide = Matrix4x4f::FromMatrix3x3f(*this);
    // InvertGeneral copies its source before writing, so wide can be both arguments. On failure
    // its zeros are copied back, and the old contents are gone.
    const bool ok = Matrix4x4f::InvertGeneral(wide, wide);
    *this = FromMatrix4x4f(wide);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

void Matrix3x3f::Transpose()
{
    // With index row + 3 * column, these are the pairs (1,0)/(0,1), (2,0)/(0,2) and (2,1)/(1,2);
    // the diagonal stays put.
    std::swap(m_Data[1], m_Data[3]);
    std::swap(m_Data[2], m_Data[6]);
    std::swap(m_Data[5], m_Data[7]);
}

Vector3f Matrix3x3f::MultiplyVector3(const Vector3f& v) const
{
    return Vector3f((Get(0, 0) * v.x + Get(0, 1) * v.y) + Get(0, 2) * v.z,
                    (Get(1, 0) * v.x + Get(1, 1) * v.y) + Get(1, 2) * v.z,
                    (Get(2, 0) * v.x + Get(2, 1) * v.y) + Get(2, 2) * v.z);
}

Quaternionf Matrix3x3f::ToQuaternion() const
{
    Quaternionf q;
    const float trace = (Get(0, 0) + Get(1, 1)) + Get(2, 2);
    // For a rotation matrix trace + 1 is 4w², so a positive trace keeps w away from zero and the
    // division by s stable. The identity has trace 3, giving s = 2 and w = 1. Scale has to be
    // removed beforehand.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (Get(2, 1) - Get(1, 2)) * s;
        q.y = (Get(0, 2) - Get(2, 0)) * s;
        q.z = (Get(1, 0) - Get(0, 1)) * s;
    }
    else
    {
        // Build from the largest diagonal element, where the square root is best conditioned.
        static const int kNext[3] = {1, 2, 0};
        // A half turn about z has diagonal -1, -1, 1, so i becomes 2, j 0 and k 1; s is 2 and z
        // comes out as 1. The cyclic order in kNext is what gives w its right sign.
        int i = 0;
        if (Get(1, 1) > Get(0, 0))
            i = 1;
        if (Get(2, 2) > Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(((Get(i, i) - Get(j, j)) - Get(k, k)) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (Get(k, j) - Get(j, k)) * s;
        q[j] = (Get(j, i) + Get(i, j)) * s;
        q[k] = (Get(k, i) + Get(i, k)) * s;
    }
    // Absorbs small drift from a matrix that is not quite orthonormal.
    const float length = std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}
