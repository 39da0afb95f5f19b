// Double-precision reference geometry for the math tests: the expected values are
// computed here independently of the float32 code under test.
#pragma once

#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"

#include <cmath>
#include <gtest/gtest.h>

namespace mathref
{
// Row-major double 3x3 and 4x4 matrices.
struct D3
{
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
struct D4
{
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

inline D3 Mul(const D3& a, const D3& b)
{
    D3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r.m[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

inline D4 Mul(const D4& a, const D4& b)
{
    D4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            r.m[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

inline D4 ToD(const Matrix4x4f& f)
{
    D4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = f.Get(i, j);
    return r;
}

inline D3 ToD(const Matrix3x3f& f)
{
    D3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = f.Get(i, j);
    return r;
}

inline Matrix4x4f ToF(const D4& d)
{
    Matrix4x4f r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.Get(i, j) = float(d.m[i][j]);
    return r;
}

// Right-handed rotation by angle about a unit axis (Rodrigues).
inline D3 AxisAngle(double x, double y, double z, double angle)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    D3 r;
    r.m[0][0] = c + t * x * x, r.m[0][1] = t * x * y - s * z, r.m[0][2] = t * x * z + s * y;
    r.m[1][0] = t * x * y + s * z, r.m[1][1] = c + t * y * y, r.m[1][2] = t * y * z - s * x;
    r.m[2][0] = t * x * z - s * y, r.m[2][1] = t * y * z + s * x, r.m[2][2] = c + t * z * z;
    return r;
}

inline void Apply(const D3& r, const double in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = r.m[i][0] * in[0] + r.m[i][1] * in[1] + r.m[i][2] * in[2];
}

inline void ExpectNear(const D3& expected, const Matrix3x3f& actual, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(expected.m[i][j], actual.Get(i, j), tolerance) << "element (" << i << ", " << j << ")";
}

inline void ExpectNear(const D4& expected, const Matrix4x4f& actual, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(expected.m[i][j], actual.Get(i, j), tolerance) << "element (" << i << ", " << j << ")";
}

inline void ExpectNear(const D4& expected, const D4& actual, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(expected.m[i][j], actual.m[i][j], tolerance) << "element (" << i << ", " << j << ")";
}

inline void ExpectNear(const Vector3f& expected, const Vector3f& actual, double tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace mathref
