// Quaternion products, conversions to rotation matrices and Euler angles, and slerp.
#include "runtime/core/math/Quaternionf.h"

#include "runtime/core/math/MathConstants.h"
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Matrix4x4f.h"

#include <cmath>

namespace
{
// Upper-left 3x3 of the rotation, written through a setter so that the 3x3 and
// 4x4 forms share one formula. Every product pairs a component with a doubled one.
template<typename Setter>
void WriteRotation(const Quaternionf& q, Setter set)
{
    // For a quarter turn about z, z = w = 0.7071 gives zz = wz = 1, so column 0 becomes (0, 1, 0):
    // the x axis turns onto y. The diagonal relies on unit length, since nothing here normalizes.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    set(0, 0, 1.0f - (yy + zz));
    set(1, 1, 1.0f - (xx + zz));
    set(2, 2, 1.0f - (xx + yy));
    set(0, 1, xy - wz);
    set(1, 0, xy + wz);
    set(0, 2, xz + wy);
    set(2, 0, xz - wy);
    set(1, 2, yz - wx);
    set(2, 1, yz + wx);
}

// Brings an angle back into [-0.0001, 6.2830853] after atan2 or asin.
float WrapAngle(float v)
{
    // One added turn is enough because asin and atan2 stay within [-pi, pi]: -1.5708 becomes
    // 4.7124. The small margin leaves rounding noise such as -0.00005 near zero instead of moving
    // it to almost a full turn.
    if (v < -0.0001f)
        return v + kTwoPI;
    if (v > 6.2830853f)
        return v - kTwoPI;
    return v;
}
} // namespace

Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y,
                       ((a.w * b.y + a.y * b.w) + a.z * b.x) - a.x * b.z,
                       ((a.w * b.z + a.z * b.w) + a.x * b.y) - a.y * b.x,
                       ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z);
}

Quaternionf Quaternionf::FromEulerRadians(const Vector3f& angles)
{
    // A rotation quaternion stores the sine and cosine of half its angle.
    const float hx = angles.x * 0.5f, hy = angles.y * 0.5f, hz = angles.z * 0.5f;
    const Quaternionf qX(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    const Quaternionf qY(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    const Quaternionf qZ(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    return (qY * qX) * qZ;
}

Quaternionf Quaternionf::Slerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float dot = Dot(a, b);
    // q and -q are the same rotation, so negating one end makes the blend take the shorter arc.
    if (dot < 0.0f)
    {
        b = -b;
        dot = -dot;
    }

    if (dot < 0.95f)
    {
        // At t = 0.5 and dot = 0.7071 the angle is 0.7854, and both ends get the weight 0.3827 *
        // 1.4142 = 0.5412, which keeps the result at unit length.
        const float angle = std::acos(dot);
        const float invSin = 1.0f / std::sin(angle);
        const float sb = std::sin(t * angle);
        const float sa = std::sin((1.0f - t) * angle);
        return Quaternionf((b.x * sb + a.x * sa) * invSin, (b.y * sb + a.y * sa) * invSin,
                           (b.z * sb + a.z * sa) * invSin, (b.w * sb + a.w * sa) * invSin);
    }

    // Nearly parallel: sin(angle) is too small to divide by, interpolate linearly.
    Quaternionf r(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
    // A straight blend cuts inside the unit sphere, so the result is scaled back to unit length.
    const float length = Magnitude(r);
    return Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
}

float Quaternionf::AngleBetween(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value treats q and -q as equal, and the cap at 1 keeps rounding from making
    // acos return NaN. The dot product is the cosine of half the angle, hence the doubling.
    const float d = std::fabs(Dot(a, b));
    return 2.0f * std::acos(d < 1.0f ? d : 1.0f);
}

Matrix3x3f Quaternionf::ToMatrix3x3f() const
{
    Matrix3x3f m;
    WriteRotation(*this, [&m](int r, int c, float v) { m.Get(r, c) = v; });
    return m;
}

Matrix4x4f Quaternionf::ToMatrix4x4f() const
{
    // WriteRotation sets only the upper 3x3; the default identity supplies the zero translation
    // and the last row.
    Matrix4x4f m;
    WriteRotation(*this, [&m](int r, int c, float v) { m.Get(r, c) = v; });
    return m;
}

bool MatrixToEulerAngles(const Matrix3x3f& m, Vector3f& out)
{
    // For qY * qX * qZ this element is -sin(x). The elements read for y and z all carry a factor
    // cos(x), which fades near the poles, so beyond about 87.4 degrees they no longer separate the
    // two angles.
    const float m12 = m.Get(1, 2);
    if (m12 < 0.999f && m12 > -0.999f)
    {
        out.x = WrapAngle(std::asin(-m12));
        out.y = WrapAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        out.z = WrapAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    if (m12 <= -0.999f)
    {
        out.x = kHalfPI;
        // With x at 90 degrees, the elements (0, 1) and (0, 0) are the sine and cosine of y - z,
        // so only that difference can be recovered.
        out.y = WrapAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        out.z = 0.0f;
        return false;
    }
    // m12 >= 0.999 (and NaN, which no comparison above accepts).
    out.x = kThreeHalfPI;
    // At this pole the same elements hold -sin(y + z) and cos(y + z), hence the sign change.
    out.y = WrapAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    out.z = 0.0f;
    return false;
}

Vector3f EulerAnglesOfQuaternion(const Quaternionf& q)
{
    Vector3f out(0.0f, 0.0f, 0.0f);
    // The returned flag can be dropped because all three angles are written on every path.
    MatrixToEulerAngles(q.ToMatrix3x3f(), out);
    return out;
}
