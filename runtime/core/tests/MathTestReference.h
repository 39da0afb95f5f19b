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
// Row-major double N x N matrices, identity when constructed.
template<int N>
struct DMat
{
    // The first index is the row and the second the column. Points are column vectors, so a
    // translation sits in m[0..2][3].
    double m[N][N];
    // Starting from identity lets a test set just the entries that differ, and makes D4() the
    // expected value of a matrix times its inverse.
    DMat()
    {
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                m[i][j] = i == j ? 1.0 : 0.0;
    }
};
using D3 = DMat<3>;
using D4 = DMat<4>;

// These overloads must stand above the templates that call At: the float matrices live outside
// mathref, so argument-dependent lookup would not find them later.
inline double At(const Matrix3x3f& f, int i, int j) { return f.Get(i, j); }
inline double At(const Matrix4x4f& f, int i, int j) { return f.Get(i, j); }
template<int N>
double At(const DMat<N>& d, int i, int j) { return d.m[i][j]; }

template<int N>
DMat<N> Mul(const DMat<N>& a, const DMat<N>& b)
{
    DMat<N> r;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
        {
            // r starts as identity, so without this reset each diagonal sum would come out 1 too
            // large.
            r.m[i][j] = 0;
            for (int k = 0; k < N; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

template<int N, typename Matrix>
DMat<N> Widen(const Matrix& f)
{
    DMat<N> r;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            r.m[i][j] = At(f, i, j);
    return r;
}
inline D4 ToD(const Matrix4x4f& f) { return Widen<4>(f); }
inline D3 ToD(const Matrix3x3f& f) { return Widen<3>(f); }

// Right-handed rotation by angle about a unit axis (Rodrigues).
inline D3 AxisAngle(double x, double y, double z, double angle)
{
    // Any non-zero axis will do, since it is normalised here; a zero axis would divide by zero and
    // fill the matrix with NaN.
    const double length = std::sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    D3 r;
    // A quarter turn about z has c = 0, s = 1, t = 1, so m[0][1] = -1 and m[1][0] = 1: x turns
    // towards y.
    r.m[0][0] = c + t * x * x, r.m[0][1] = t * x * y - s * z, r.m[0][2] = t * x * z + s * y;
    r.m[1][0] = t * x * y + s * z, r.m[1][1] = c + t * y * y, r.m[1][2] = t * y * z - s * x;
    r.m[2][0] = t * x * z - s * y, r.m[2][1] = t * y * z + s * x, r.m[2][2] = c + t * z * z;
    return r;
}

// in and out must be different arrays, because out[0] is written before in[0] is read for the next
// row.
inline void Apply(const D3& r, const double in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = r.m[i][0] * in[0] + r.m[i][1] * in[1] + r.m[i][2] * in[2];
}

// actual is a float matrix or another double one.
template<int N, typename Matrix>
void ExpectNear(const DMat<N>& expected, const Matrix& actual, double tolerance)
{
    // The difference may equal the tolerance, so a tolerance of 0 asks for exact equality. A NaN
    // entry fails.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            EXPECT_NEAR(expected.m[i][j], At(actual, i, j), tolerance) << "element (" << i << ", " << j << ")";
}

inline void ExpectNear(const Vector3f& expected, const Vector3f& actual, double tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace mathref
