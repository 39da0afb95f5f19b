/*
 * Checks quaternions, Euler angles and 3x3 matrices against rotations that mathref computes in
 * double. Inputs come mostly from axis and angle pairs, which FromAxisAngleD turns into
 * quaternions without the code under test. Results are mostly compared as matrices, because q and
 * -q give the same matrix; where quaternions are compared directly, the sign is either aligned
 * first or is itself under test. Angles are in radians.
 */
#include "runtime/core/math/MathConstants.h"
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/tests/MathTestReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using mathref::AxisAngle;
using mathref::D3;
using mathref::ExpectNear;
using mathref::Mul;

namespace
{
// The axis may have any length but zero, since both users of it normalise.
struct AxisAngleCase
{
    double x, y, z, angle;
};

// Other tests pick entries 3 and 4 by index and rely on their angles. The trace of a rotation is 1
// + 2 cos(angle), so 0.9 gives about 2.24 and 2.5 gives about -0.60, one for each sign. Add new
// entries at the end.
const AxisAngleCase kRotations[] = {
    {1, 0, 0, 0.5}, {0, 1, 0, -1.3}, {0, 0, 1, 3.0}, {1, 2, 3, 0.9}, {-1, 0.5, 0.25, 2.5}, {0, 1, 1, M_PI}, {3, -1, 2, 5.5},
};

Quaternionf FromAxisAngleD(const AxisAngleCase& c)
{
    const double length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    // Dividing by the axis length here makes the quaternion a unit one: the axis (1, 2, 3) needs
    // no normalising in the table.
    const double s = std::sin(c.angle / 2) / length;
    return Quaternionf(float(c.x * s), float(c.y * s), float(c.z * s), float(std::cos(c.angle / 2)));
}

std::string Describe(const AxisAngleCase& c)
{
    return "axis (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ") angle " +
           std::to_string(c.angle);
}

// Rotation about z first, then x, then y.
D3 EulerReference(double x, double y, double z)
{
    // In a matrix product the right factor acts first, so z stands rightmost and y leftmost.
    return Mul(Mul(AxisAngle(0, 1, 0, y), AxisAngle(1, 0, 0, x)), AxisAngle(0, 0, 1, z));
}

void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // A matrix cannot tell q from -q, so a conversion may return either. A negative dot product
    // means the opposite sign was chosen, and actual is flipped before the components are
    // compared.
    const float sign = Dot(expected, actual) < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], sign * actual[i], tolerance) << "component " << i;
}
} // namespace

TEST(Quaternionf, RotationMatrixMatchesAxisAngleReference)
{
    for (const AxisAngleCase& c : kRotations)
    {
        SCOPED_TRACE(Describe(c));
        const Quaternionf q = FromAxisAngleD(c);
        ExpectNear(AxisAngle(c.x, c.y, c.z, c.angle), q.ToMatrix3x3f(), 1e-6);
        const Matrix4x4f m = q.ToMatrix4x4f();
        ExpectNear(AxisAngle(c.x, c.y, c.z, c.angle), Matrix3x3f::FromMatrix4x4f(m), 1e-6);
        // The 4x4 form must add no translation and keep the last row and column those of the
        // identity.
        EXPECT_EQ(0.0f, m.Get(0, 3));
        EXPECT_EQ(0.0f, m.Get(3, 0));
        EXPECT_EQ(1.0f, m.Get(3, 3));
    }
}

TEST(Quaternionf, HamiltonProductAppliesTheRightOperandFirst)
{
    // The unit quaternions show the order of the product: i * j is k, while j * i is -k. Their
    // components are 0 and 1, so exact comparison works.
    const Quaternionf i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
    EXPECT_EQ(k, i * j);
    EXPECT_EQ(-k, j * i);
    EXPECT_EQ(Quaternionf(0, 0, 0, -1), i * i);

    const Quaternionf a = FromAxisAngleD(kRotations[3]);
    const Quaternionf b = FromAxisAngleD(kRotations[4]);
    // The matrix of a * b must equal the matrix of a times that of b, which means b is applied
    // first.
    ExpectNear(Mul(mathref::ToD(a.ToMatrix3x3f()), mathref::ToD(b.ToMatrix3x3f())), (a * b).ToMatrix3x3f(), 1e-6);
}

TEST(Quaternionf, FromEulerRadiansRotatesAboutZThenXThenY)
{
    const Vector3f cases[] = {{0, 0, 0}, {0.3f, 0, 0}, {0, -1.1f, 0}, {0, 0, 2}, {0.4f, 1.2f, -0.7f}, {-1.5f, 3, 0.25f}};
    for (const Vector3f& e : cases)
    {
        SCOPED_TRACE("angles " + std::to_string(e.x) + ", " + std::to_string(e.y) + ", " + std::to_string(e.z));
        ExpectNear(EulerReference(e.x, e.y, e.z), Quaternionf::FromEulerRadians(e).ToMatrix3x3f(), 1e-6);
    }
}

TEST(Quaternionf, EulerAnglesRoundTripIntoTheWrappedRange)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
    };
    // Angles come back between 0 and 2 pi, so -0.5 returns as about 5.783. A yaw of 4 is beyond pi
    // but already in range and stays 4.
    const Case cases[] = {
        {{0, kHalfPI, 0}, {0, 1.5707964f, 0}},
        {{-0.5f, 0, 0}, {kTwoPI - 0.5f, 0, 0}},
        {{0.3f, 1.2f, -0.4f}, {0.3f, 1.2f, kTwoPI - 0.4f}},
        {{0.2f, 4, 1}, {0.2f, 4, 1}},
        {{1.4f, -3, 3}, {1.4f, kTwoPI - 3, 3}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("angles " + std::to_string(c.in.x) + ", " + std::to_string(c.in.y) + ", " + std::to_string(c.in.z));
        const Vector3f e = EulerAnglesOfQuaternion(Quaternionf::FromEulerRadians(c.in));
        ExpectNear(c.out, e, 2e-5);
        for (int i = 0; i < 3; ++i)
        {
            // The range is shifted down by 0.0001: the upper bound is 2 pi - 0.0001, so a rounding
            // error just below zero stays near 0 instead of wrapping to almost 2 pi.
            EXPECT_GE(e[i], -0.0001f);
            EXPECT_LE(e[i], 6.2830853f);
        }
    }
}

// With pitch at 90 degrees either way, yaw and roll turn about the same axis and cannot be told
// apart. The conversion then sets roll to 0, puts the combined turn into yaw and returns false,
// but the angles it writes are still valid.
TEST(Quaternionf, EulerAnglesAtThePolesFoldRollIntoYaw)
{
    struct Case
    {
        const char* name;
        double pitch, yaw, roll;
        float expectedX;
    };
    const Case cases[] = {
        {"pitch -90 (m12 = 1)", -M_PI / 2, 0, 0, kThreeHalfPI},
        {"pitch -90 with yaw and roll", -M_PI / 2, 0.3, 0.2, kThreeHalfPI},
        {"pitch +90 (m12 = -1)", M_PI / 2, 0, 0, kHalfPI},
        {"pitch +90 with yaw and roll", M_PI / 2, -0.6, 0.4, kHalfPI},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Quaternion of the reference rotation, built without the code under test.
        const D3 r = EulerReference(c.pitch, c.yaw, c.roll);
        Matrix3x3f m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m.Get(i, j) = float(r.m[i][j]);
        Vector3f e;
        EXPECT_FALSE(MatrixToEulerAngles(m, e));
        EXPECT_EQ(c.expectedX, e.x);
        EXPECT_EQ(0.0f, e.z);
        // The angles found describe the same rotation.
        ExpectNear(r, Quaternionf::FromEulerRadians(e).ToMatrix3x3f(), 1e-5);
    }
    // The same pole reached from a quaternion: -90 degrees about x is reported as 270.
    const Vector3f e = EulerAnglesOfQuaternion(Quaternionf(-0.70710677f, 0, 0, 0.70710677f));
    EXPECT_EQ(kThreeHalfPI, e.x);
    EXPECT_EQ(0.0f, e.z);
}

TEST(Matrix3x3f, ToQuaternionTakesEveryBranch)
{
    struct Case
    {
        const char* name;
        Quaternionf q;
    };
    // Half turns have trace -1 and one diagonal entry of 1, at the index i given in the name, so
    // they drive the choice among the three negative-trace branches. The last case has y and z
    // equal, so two diagonal entries tie but for rounding.
    const Case cases[] = {
        {"half turn about x (trace -1, i = 0)", {1, 0, 0, 0}},
        {"half turn about y (i = 1)", {0, 1, 0, 0}},
        {"half turn about z (i = 2)", {0, 0, 1, 0}},
        {"identity (trace 3)", {0, 0, 0, 1}},
        {"general, positive trace", FromAxisAngleD(kRotations[3])},
        {"general, negative trace", FromAxisAngleD(kRotations[4])},
        {"near half turn about y and z", FromAxisAngleD({0, 1, 1, 3.1})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameRotation(c.q, c.q.ToMatrix3x3f().ToQuaternion(), 1e-6f);
    }
    Matrix3x3f halfTurnX;
    // The scale matrix with diagonal 1, -1, -1 is exactly the half turn about x, which allows an
    // exact comparison.
    halfTurnX.SetScale(Vector3f(1, -1, -1));
    EXPECT_EQ(Quaternionf(1, 0, 0, 0), halfTurnX.ToQuaternion());
}

TEST(Quaternionf, SlerpOfQAndMinusQStaysAtQ)
{
    const Quaternionf q = FromAxisAngleD(kRotations[3]);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f})
    {
        SCOPED_TRACE("t " + std::to_string(t));
        // The dot product is -1, so the target has to be negated first. Without that, t = 1 would
        // give -q, and the arc would have no defined direction.
        const Quaternionf r = Quaternionf::Slerp(q, -q, t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], r[i], 1e-6f);
    }
}

TEST(Quaternionf, SlerpFollowsTheShorterArcAtConstantSpeed)
{
    struct Case
    {
        const char* name;
        double angle; // from the identity about one axis
        float t;
        double expectedAngle;
    };
    // The dot product with the identity is cos(angle / 2). For 0.2 it is about 0.995 and takes the
    // linear branch; for 1.2 it is about 0.825 and does not. For 5.5 it is negative, so the path
    // goes the other way round: 5.5 - 2 pi is about -0.783, and half of that is -0.392.
    const Case cases[] = {
        {"wide arc", 1.2, 0.25f, 0.3},
        {"wide arc midpoint", 2.0, 0.5f, 1.0},
        {"linear branch (dot >= 0.95)", 0.2, 0.5f, 0.1},
        {"shorter arc across the sign flip", 5.5, 0.5f, (5.5 - 2 * M_PI) / 2},
        {"extrapolated", 1.0, 1.5f, 1.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Quaternionf b = FromAxisAngleD({1, -2, 2, c.angle});
        const Quaternionf r = Quaternionf::Slerp(Quaternionf::Identity(), b, c.t);
        ExpectNear(AxisAngle(1, -2, 2, c.expectedAngle), r.ToMatrix3x3f(), 2e-4);
        // The result has unit length on the linear branch too, where a plain blend would come out
        // slightly short.
        EXPECT_NEAR(1.0f, Magnitude(r), 1e-6f);
    }
}

TEST(Quaternionf, AngleBetween)
{
    const Quaternionf a = FromAxisAngleD(kRotations[3]);
    // Entry 3 turns by 0.9, and the angle from the identity is that whole turn, not the half angle
    // stored in the quaternion.
    EXPECT_NEAR(0.9f, Quaternionf::AngleBetween(Quaternionf::Identity(), a), 1e-6f);
    EXPECT_EQ(0.0f, Quaternionf::AngleBetween(a, -a)) << "q and -q are the same rotation";
    // A dot product that rounds above 1 is clamped instead of giving NaN.
    const Quaternionf big(0, 0, 0, 1.0000001f);
    EXPECT_EQ(0.0f, Quaternionf::AngleBetween(big, big));
}
