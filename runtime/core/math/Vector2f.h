// Two-component float vector: texture coordinates, screen positions and 2D sizes.
#pragma once

#include <cmath>
#include <type_traits>

// Arithmetic is per component and yields new values; the compound operators change the object and
// return it for chaining. Magnitude is the root of SqrMagnitude, which is Dot of a vector with
// itself. Indexing relies on y directly following x.
struct Vector2f
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector2f operator+(const Vector2f& o) const { return Vector2f(x + o.x, y + o.y); }
    constexpr Vector2f operator-(const Vector2f& o) const { return Vector2f(x - o.x, y - o.y); }
    constexpr Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }
    constexpr Vector2f operator/(float s) const { return Vector2f(x / s, y / s); }
    constexpr Vector2f operator-() const { return Vector2f(-x, -y); }
    Vector2f& operator+=(const Vector2f& o) { x += o.x; y += o.y; return *this; }
    Vector2f& operator-=(const Vector2f& o) { x -= o.x; y -= o.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares exactly, with no tolerance: 0 equals -0, and a vector holding a NaN is unequal even
    // to itself.
    constexpr bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2f& o) const { return !(*this == o); }
};

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
// Skips the square root, so it suits comparing lengths: (3, 4) gives 25 here and 5 from Magnitude.
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }

static_assert(sizeof(Vector2f) == 8 && std::is_standard_layout_v<Vector2f> && std::is_trivially_copyable_v<Vector2f>);
