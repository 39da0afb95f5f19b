// Three-component float vector: positions, directions, scales and Euler angles.
// Packed to 12 bytes so that arrays of it match vertex streams. Sums over the
// three components are grouped ((x + y) + z) everywhere, as results depend on it.
#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>

// Holds three consecutive floats that can be used by name, by index or through GetPtr as a raw
// array. Operators are per component; the free functions layer Dot, SqrMagnitude, Magnitude and
// Normalize on top of each other, so the grouping inside Dot decides the rounding of all four.
struct Vector3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // i must be 0, 1 or 2; it is not range checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    constexpr Vector3f operator+(const Vector3f& o) const { return Vector3f(x + o.x, y + o.y, z + o.z); }
    constexpr Vector3f operator-(const Vector3f& o) const { return Vector3f(x - o.x, y - o.y, z - o.z); }
    constexpr Vector3f operator*(float s) const { return Vector3f(x * s, y * s, z * s); }
    constexpr Vector3f operator/(float s) const { return Vector3f(x / s, y / s, z / s); }
    constexpr Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    Vector3f& operator+=(const Vector3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3f& operator-=(const Vector3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    // Exact comparison without tolerance; any NaN component makes the vectors unequal.
    constexpr bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3f& o) const { return !(*this == o); }
};

inline constexpr Vector3f operator*(float s, const Vector3f& v) { return v * s; }

// The grouping shows in the result: (1e8, -1e8, 1) dotted with (1, 1, 1) gives 1, whereas adding y
// and z first would lose the 1 and give 0.
inline float Dot(const Vector3f& a, const Vector3f& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }
// Divides by the length; a zero vector gives NaNs, callers that can see one check first.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }

// (1, 0, 0) x (0, 1, 0) gives (0, 0, 1); swapping the arguments flips the sign, and parallel
// inputs give zero or nearly so.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
// A component of b is taken only when strictly smaller, so a's is kept on a tie or when either is
// NaN. Simd::Min returns b in those cases.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z);
}

// Four-byte alignment lets a vector start at any float inside an interleaved vertex.
static_assert(sizeof(Vector3f) == 12 && alignof(Vector3f) == 4);
static_assert(std::is_standard_layout_v<Vector3f> && std::is_trivially_copyable_v<Vector3f>);
