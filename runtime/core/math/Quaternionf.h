// Rotation quaternion (x, y, z vector part, w scalar part) and its conversions
// to matrices and Euler angles. Rotation quaternions are expected to be unit length.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <type_traits>

struct Matrix3x3f;
struct Matrix4x4f;

struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    static constexpr Quaternionf Identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    constexpr bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Quaternionf& o) const { return !(*this == o); }
    constexpr Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    // Rotates about z first, then x, then y: qY * qX * qZ.
    static Quaternionf FromEulerRadians(const Vector3f& angles);
    // Shorter-arc interpolation; t is not clamped.
    static Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
    static float AngleBetween(const Quaternionf& a, const Quaternionf& b);

    Matrix3x3f ToMatrix3x3f() const;
    Matrix4x4f ToMatrix4x4f() const;
};

// Hamilton product: (a * b) applied to a vector applies b first.
Quaternionf operator*(const Quaternionf& a, const Quaternionf& b);
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }

// Euler angles in radians, each in [-0.0001, 6.2830853].
Vector3f EulerAnglesOfQuaternion(const Quaternionf& q);
// Euler angles of a rotation matrix; false at the two poles (pitch of +-90 degrees),
// where the roll is folded into the yaw and z is 0.
bool MatrixToEulerAngles(const Matrix3x3f& m, Vector3f& out);

static_assert(sizeof(Quaternionf) == 16 && std::is_standard_layout_v<Quaternionf> && std::is_trivially_copyable_v<Quaternionf>);
