/*
 * Checks the helpers that build rotations from directions, make vectors orthonormal, and move,
 * turn or interpolate vectors. Each test walks a table of named cases, and SCOPED_TRACE puts the
 * case into the failure text. Expected values are literals or come from mathref in double, through
 * RotateD. Much of the tables covers degenerate input, such as zero, tiny, parallel and opposite
 * vectors, where a helper must fall back to a defined result instead of dividing by almost
 * nothing.
 */
#include "runtime/core/math/RotationHelpers.h"
#include "runtime/core/tests/MathTestReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using mathref::AxisAngle;
using mathref::ExpectNear;

namespace
{
std::string Describe(const Vector3f& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The rotation of a quaternion applied in double to a vector.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // Only the conversion to a matrix runs in library code; the product is done in double, so its
    // rounding does not blur the comparison.
    const mathref::D3 r = mathref::ToD(q.ToMatrix3x3f());
    const double in[3] = {v.x, v.y, v.z};
    double out[3];
    mathref::Apply(r, in, out);
    return Vector3f(float(out[0]), float(out[1]), float(out[2]));
}

Vector3f RotateD(double ax, double ay, double az, double angle, const Vector3f& v)
{
    const double in[3] = {v.x, v.y, v.z};
    double out[3];
    // Builds expected values from axis and angle alone, with no quaternion involved. The axis need
    // not be normalised.
    mathref::Apply(AxisAngle(ax, ay, az, angle), in, out);
    return Vector3f(float(out[0]), float(out[1]), float(out[2]));
}
} // namespace

TEST(RotationHelpers, FromToQuaternionMapsFromOntoTo)
{
    // Lengths must not matter: (0, 0, 2) onto (0, 0, -3) is a plain half turn. Opposite vectors
    // have no unique axis, so this test checks only where the vector lands; the next one pins the
    // axis for the x direction.
    const struct
    {
        Vector3f from, to;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 2}, {0, 0, -3}}, {{0, 5, 0}, {0, -1, 0}},
        {{1, 2, 3}, {-3, 1, 0.5f}}, {{1, 1, 1}, {-1, -1, -1}}, {{0.3f, -2, 0}, {0.3f, -2, 0.01f}}, {{4, 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Describe(c.from) + " onto " + Describe(c.to));
        const Quaternionf q = FromToQuaternion(c.from, c.to);
        EXPECT_NEAR(1.0f, Magnitude(q), 1e-6f);
        ExpectNear(Normalize(c.to), Rotate(q, Normalize(c.from)), 2e-6);
    }
}

TEST(RotationHelpers, FromToQuaternionOfOppositeAndDegenerateVectors)
{
    // Opposite along x: the half turn about y.
    const Quaternionf halfTurn = FromToQuaternion(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    EXPECT_EQ(Quaternionf(0, 1, 0, 0), halfTurn);
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    mathref::D3 expected;
    // D3 starts as the identity, so setting these two entries gives the diagonal -1, 1, -1, the
    // half turn about y. The tolerance of 0 demands exact entries.
    expected.m[0][0] = -1, expected.m[2][2] = -1;
    ExpectNear(expected, m, 0);

    const Vector3f zero(0, 0, 0), tiny(1e-6f, 0, 0), unit(0, 1, 0);
    // A vector that is too short to have a direction gives the identity on either side, and a
    // length of 1e-6 counts as too short.
    EXPECT_EQ(Quaternionf::Identity(), FromToQuaternion(zero, unit));
    EXPECT_EQ(Quaternionf::Identity(), FromToQuaternion(unit, zero));
    EXPECT_EQ(Quaternionf::Identity(), FromToQuaternion(tiny, unit));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Quaternionf::Identity(), FromToQuaternion(Vector3f(nan, 0, 0), unit)) << "unusable input gives no rotation";
    // Parallel vectors of different length need no turn, and the result is exactly the identity.
    EXPECT_EQ(Quaternionf::Identity(), FromToQuaternion(unit, unit * 3.0f));
    // Within about 0.0014 rad the rotation is taken as none at all.
    EXPECT_EQ(Quaternionf::Identity(), FromToQuaternion(Vector3f(0.3f, -2, 0), Vector3f(0.3f, -2, 1e-3f)));
}

TEST(RotationHelpers, LookRotation)
{
    // Four distinct values that no case expects, so a write to the output on failure would show.
    const Quaternionf sentinel(0.1f, 0.2f, 0.3f, 0.4f);
    const struct
    {
        const char* name;
        Vector3f view, up;
        bool ok;
        Quaternionf expected; // checked when ok
    } cases[] = {
        {"forward", {0, 0, 1}, {0, 1, 0}, true, {0, 0, 0, 1}},
        {"forward, unnormalised", {0, 0, 5}, {0, 2, 0}, true, {0, 0, 0, 1}},
        {"right", {1, 0, 0}, {0, 1, 0}, true, {0, 0.70710677f, 0, 0.70710677f}},
        {"forward, up leaning", {0, 0, 1}, {1, 1, 0}, true, {0, 0, -0.38268343f, 0.92387953f}},
        {"up parallel to view", {0, 1, 0}, {0, 1, 0}, false, {}},
        {"up antiparallel", {0, 0, 1}, {0, 0, -2}, false, {}},
        {"zero up", {0, 0, 1}, {0, 0, 0}, false, {}},
        {"zero view", {0, 0, 0}, {0, 1, 0}, false, {}},
    };
    // For "right" the quarter turn about y gives sin 45 and cos 45 degrees, both 0.7071. In "up
    // leaning", up is tilted 45 degrees towards x, which is a roll of -45 about z: the sine and
    // cosine of 22.5 degrees are 0.3827 and 0.9239.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quaternionf q = sentinel;
        ASSERT_EQ(c.ok, LookRotationToQuaternion(c.view, c.up, q));
        if (!c.ok)
        {
            EXPECT_EQ(sentinel, q) << "left unchanged";
            Matrix3x3f m;
            // The two forms fail differently: the quaternion is left alone, but the matrix is
            // reset to the identity. Starting from a scale of 2 makes that reset visible.
            m.SetScale(Vector3f(2, 2, 2));
            EXPECT_FALSE(LookRotationToMatrix(c.view, c.up, m));
            ExpectNear(mathref::D3(), m, 0);
            continue;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], q[i], 1e-6f) << "component " << i;
    }

    // General case: z is the view, y leans towards up, the basis is orthonormal.
    const Vector3f view(1, -2, 0.5f), up(0.2f, 1, 0.3f);
    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(view, up, m));
    // The columns of the matrix are the rotated axes, so x and y are read down the rows.
    const Vector3f x(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0)), y(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
    ExpectNear(Normalize(view), Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2)), 1e-6);
    EXPECT_NEAR(0.0, Dot(x, up), 1e-6);
    EXPECT_GT(Dot(y, up), 0.0f);
    // The cross product fixes the handedness; a mirrored basis would pass the checks above but
    // fail here.
    ExpectNear(Cross(x, y), Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2)), 1e-6);
}

TEST(RotationHelpers, OrthoNormalizeVectors)
{
    const struct
    {
        const char* name;
        Vector3f u, v, expectedU, expectedV;
    } cases[] = {
        {"plain", {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"v parallel to u", {0, 0, 3}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}},
        {"v parallel to x-axis u", {1, 0, 0}, {5, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"tiny u", {0, 1e-6f, 0}, {1, 2, 0}, {1, 0, 0}, {0, 1, 0}},
        {"general", {1, 1, 0}, {0, 1, 2}, {0.70710677f, 0.70710677f, 0}, {-0.23570226f, 0.23570226f, 0.94280904f}},
    };
    // u keeps its direction and v loses its part along u. In "general" that leaves (-0.5, 0.5, 2),
    // whose length is 2.1213, hence -0.2357, 0.2357, 0.9428. A v parallel to u leaves nothing, so
    // some perpendicular vector replaces it, and a tiny u becomes the x axis.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The helper works in place, so it gets copies and the table stays const.
        Vector3f u = c.u, v = c.v;
        OrthoNormalizeVectors(u, v);
        ExpectNear(c.expectedU, u, 1e-6);
        ExpectNear(c.expectedV, v, 1e-6);
    }

    for (const Vector3f n : {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(0.1f, -0.2f, 0.97f))})
    {
        SCOPED_TRACE(Describe(n));
        // The inputs are unit vectors, and the result must be perpendicular and of unit length
        // without a normalising step by the caller.
        const Vector3f o = OrthoNormalVectorFast(n);
        EXPECT_NEAR(0.0f, Dot(n, o), 1e-6f);
        EXPECT_NEAR(1.0f, Magnitude(o), 1e-6f);
    }
}

TEST(RotationHelpers, OrthoNormalizeVectors3)
{
    const struct
    {
        const char* name;
        Vector3f u, v, w, expectedU, expectedV, expectedW;
    } cases[] = {
        {"plain", {2, 0, 0}, {1, 3, 0}, {1, 1, 4}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"w along u becomes u x v", {0, 3, 0}, {0, 0, 2}, {0, -5, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"w in the plane of u and v", {1, 0, 0}, {0, 1, 0}, {3, -4, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"zero w", {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"w keeps its side", {1, 0, 0}, {0, 1, 0}, {1, 1, -2}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"general", {1, 1, 0}, {0, 1, 2}, {1, 0, 0}, {0.70710677f, 0.70710677f, 0}, {-0.23570226f, 0.23570226f, 0.94280904f},
         {0.66666667f, -0.66666667f, 0.33333333f}},
    };
    // Once u and v are fixed, w can only be u x v or its opposite, and the side that w started on
    // decides. (1, 1, -2) therefore ends as (0, 0, -1). If nothing of w is left outside the plane,
    // u x v is used: for "zero w", x cross z is (0, -1, 0).
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f u = c.u, v = c.v, w = c.w;
        OrthoNormalizeVectors3(u, v, w);
        ExpectNear(c.expectedU, u, 1e-6);
        ExpectNear(c.expectedV, v, 1e-6);
        ExpectNear(c.expectedW, w, 1e-6);
    }
}

TEST(RotationHelpers, MoveTowards)
{
    const struct
    {
        const char* name;
        Vector3f current, target;
        float maxDistance;
        Vector3f expected;
    } cases[] = {
        {"one step", {0, 0, 0}, {3, 4, 0}, 1, {0.6f, 0.8f, 0}},
        {"exactly in reach", {0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {"in reach", {1, 1, 1}, {3, 4, 1}, 10, {3, 4, 1}},
        {"already there", {2, 2, 2}, {2, 2, 2}, 0, {2, 2, 2}},
        {"no step allowed", {0, 0, 0}, {0, 2, 0}, 0, {0, 0, 0}},
        {"distance too small to normalise", {0, 0, 0}, {1e-6f, 0, 0}, 1e-7f, {0, 0, 0}},
    };
    // The distance to (3, 4, 0) is 5, so a step of 1 lands on (0.6, 0.8, 0), and a step of exactly
    // 5 reaches the target. "already there" has distance 0 and must not turn into NaN.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(c.expected, MoveTowards(c.current, c.target, c.maxDistance), 1e-6);
    }
}

TEST(RotationHelpers, RotateTowards)
{
    const struct
    {
        const char* name;
        Vector3f current, target;
        float maxAngle, maxLength;
        Vector3f expected;
    } cases[] = {
        {"limited turn and growth", {1, 0, 0}, {0, 2, 0}, 0.1f, 0.5f, RotateD(0, 0, 1, 0.1, Vector3f(1.5f, 0, 0))},
        {"reaches the target", {1, 0, 0}, {0, 2, 0}, 10, 10, {0, 2, 0}},
        {"opposite turns about an orthogonal axis", {1, 0, 0}, {-3, 0, 0}, 0.5f, 1, RotateD(0, 1, 0, 0.5, Vector3f(2, 0, 0))},
        {"parallel only changes length", {1, 0, 0}, {3, 0, 0}, 1, 0.5f, {1.5f, 0, 0}},
        {"tiny current moves linearly", {0, 0, 0}, {0, 1, 0}, 1, 0.25f, {0, 0.25f, 0}},
        {"shrinks towards the target", {0, 0, 4}, {1, 0, 0}, 0.2f, 1, RotateD(0, 1, 0, 0.2, Vector3f(0, 0, 3))},
    };
    // Angle and length are limited separately. In the first case the length may grow from 1
    // towards 2 by only 0.5, giving 1.5, while the direction turns 0.1 of the quarter turn. In the
    // last the length shrinks from 4 to 3. A tiny current vector has no direction to turn, so
    // maxLength limits a straight step instead.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(c.expected, RotateTowards(c.current, c.target, c.maxAngle, c.maxLength), 2e-6);
    }
}

TEST(RotationHelpers, SlerpVectors)
{
    const struct
    {
        const char* name;
        Vector3f a, b;
        float t;
        Vector3f expected;
    } cases[] = {
        {"quarter turn midpoint", {1, 0, 0}, {0, 1, 0}, 0.5f, {0.70710677f, 0.70710677f, 0}},
        {"opposite vectors turn about y", {1, 0, 0}, {-1, 0, 0}, 0.5f, {0, 0, -1}},
        {"length interpolates linearly", {2, 0, 0}, {0, 4, 0}, 0.5f, {2.1213203f, 2.1213203f, 0}},
        {"tiny input interpolates linearly", {0, 0, 0}, {0, 2, 0}, 0.25f, {0, 0.5f, 0}},
        {"parallel interpolates linearly", {1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},
        {"extrapolated", {1, 0, 0}, {0, 1, 0}, 2, {-1, 0, 0}},
    };
    // Direction and length are interpolated apart: lengths 2 and 4 meet at 3, and 3 * 0.7071 is
    // 2.1213 in both x and y. With t = 2 the quarter turn doubles to a half turn, so t is not
    // clamped. Opposite vectors turn about y, which takes x through -z.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(c.expected, SlerpVectors(c.a, c.b, c.t), 2e-6);
    }

    // General case against the reference: a turned about a x b by t of the angle
    // between them, its length interpolated linearly.
    const Vector3f a(1, 2, 3), b(-2, 0.5f, 1);
    const float t = 0.3f;
    const Vector3f axis = Cross(a, b);
    // The angle is found in double because acos loses precision in float. The vectors must not be
    // parallel here, or the cross product used as the axis would vanish.
    const double angle = std::acos(double(Dot(a, b)) / (double(Magnitude(a)) * Magnitude(b)));
    const double length = (1 - t) * Magnitude(a) + t * Magnitude(b);
    ExpectNear(RotateD(axis.x, axis.y, axis.z, angle * t, Normalize(a) * float(length)), SlerpVectors(a, b, t), 2e-6);
}

TEST(RotationHelpers, NormalizeRobustStaysExactForTinyAndHugeVectors)
{
    const struct
    {
        const char* name;
        Vector3f v, expected;
        float inverseLength;
    } cases[] = {
        {"below the threshold is zero", {0, 3e-6f, 4e-6f}, {0, 1, 0}, 0},
        {"zero", {0, 0, 0}, {0, 1, 0}, 0},
        {"negative below the threshold is zero", {-9e-6f, 0, -1e-6f}, {0, 1, 0}, 0},
        {"plain", {3, 4, 0}, {0.6f, 0.8f, 0}, 0.2f},
        {"small", {3e-5f, -4e-5f, 0}, {0.6f, -0.8f, 0}, 20000},
        {"huge", {3e30f, 4e30f, 0}, {0.6f, 0.8f, 0}, 2e-31f},
        {"squares overflow float", {1e25f, 1e25f, 1e25f}, {0.57735026f, 0.57735026f, 0.57735026f}, 5.7735027e-26f},
        {"negative largest", {0, 0, -5}, {0, 0, -1}, 0.2f},
        {"tiny component cleaned", {2, 9e-6f, 0}, {1, 0, 0}, 0.5f},
        {"tie between x and y", {1, 1, 0}, {0.70710677f, 0.70710677f, 0}, 0.70710677f},
    };
    // Vectors with tiny components count as zero and yield (0, 1, 0) with an inverse length of 0,
    // which callers can test for. For 1e25 the square, 1e50, is beyond float, so the vector has to
    // be scaled down before its length is taken. In "tiny component cleaned" 9e-6 is dropped,
    // where plain division would leave 4.5e-6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        float inverseLength = -1;
        ExpectNear(c.expected, NormalizeRobustWithInverseLength(c.v, inverseLength), 1e-7);
        // The tolerance is relative, as the values run from about 1e-31 to 20000. For an expected
        // 0 it is 0 too, so the match must be exact.
        EXPECT_NEAR(c.inverseLength, inverseLength, std::fabs(c.inverseLength) * 1e-6f);
    }

    float scale = -1, largest = -1;
    // Dividing by the largest component, 4, gives (0.75, 1, 0) with length 1.25, and scale is 1 /
    // 1.25 = 0.8. The inverse length of the input is then scale / largest = 0.2.
    NormalizeRobust(Vector3f(3, 4, 0), scale, largest);
    EXPECT_FLOAT_EQ(0.8f, scale);
    EXPECT_EQ(4.0f, largest);
    NormalizeRobust(Vector3f(0, 0, 0), scale, largest);
    EXPECT_EQ(0.0f, scale);
    // For a zero vector largest is 1, not 0, so scale / largest stays 0 instead of becoming 0 / 0.
    EXPECT_EQ(1.0f, largest);
}
