/*
 * Tests the float matrix classes on hand-picked matrices: inversion, products, point transforms,
 * scale classification, determinants and projections. Expected values are either worked by hand or
 * built in double through mathref, by widening the float inputs with ToD and multiplying with Mul,
 * so rounding in the expected side stays far below the tolerances. kGeneral and kAffine are shared
 * constants; tests that modify a matrix work on a copy. Several tests pass the same matrix as
 * source and output, because callers may rely on that. Failed inversions must return false and
 * also leave an all-zero result.
 */
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/tests/MathTestReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using mathref::D4;
using mathref::ExpectNear;
using mathref::Mul;
using mathref::ToD;

namespace
{
// Lets a test write a matrix as it reads on paper, whatever the storage order: value 6 goes to row
// 6 / 4 = 1, column 6 % 4 = 2. The list must hold no more than 16 values, or the row index runs
// past 3.
Matrix4x4f FromRows(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rowMajor)
    {
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

// Negative zero counts as zero, while a NaN entry makes the result false because NaN compares
// unequal to everything.
bool IsAllZero(const Matrix4x4f& m)
{
    for (float v : m.m_Data)
        if (v != 0.0f)
            return false;
    return true;
}

// A general, well-conditioned matrix with a projective row.
const Matrix4x4f kGeneral = FromRows({2, -1, 0.5f, 3, 1, 3, -2, -1, 0.25f, 1, 4, 2, 0.1f, -0.2f, 0.3f, 1});
// Rotation, scale and translation: a typical transform matrix.
const Matrix4x4f kAffine = Matrix4x4f::FromRotationTranslationScale(
    Vector3f(5, -3, 2), Quaternionf(0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f), Vector3f(2, 0.5f, 3));
} // namespace

TEST(Matrix4x4f, InvertGeneralOfPermutationIsItsTransposeExactly)
{
    // Each case has a zero in the top left corner, so elimination without row exchanges would meet
    // a zero pivot at the first step.
    const Matrix4x4f cases[] = {
        FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
        FromRows({0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}),
        FromRows({0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0}),
        FromRows({0, 0, 0, -1, 0, 0, 2, 0, 0, 1, 0, 0, 4, 0, 0, 0}), // scaled and signed
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE("case " + std::to_string(c));
        Matrix4x4f inverse;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(cases[c], inverse));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                const float v = cases[c].Get(j, i);
                // Exact comparison works because each non-zero entry is a power of two, up to
                // sign, and so is its reciprocal. In the last case the 4 at (3, 0) must become
                // 0.25 at (0, 3).
                EXPECT_EQ(v == 0.0f ? 0.0f : 1.0f / v, inverse.Get(i, j)) << i << "," << j;
            }
    }
}

TEST(Matrix4x4f, InvertGeneralFailsOnlyOnAnExactZeroPivot)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool ok;
    };
    // Failure depends on a pivot being exactly zero, not merely small: the last case keeps a pivot
    // of 1e-30 and must still succeed. The check after the loop picks that case by its index 4, so
    // keep the order of the table.
    const Case cases[] = {
        {"first column zero", FromRows({0, 1, 2, 3, 0, 5, 6, 7, 0, 9, 1, 2, 0, 4, 5, 1}), false},
        {"two proportional rows", FromRows({1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), false},
        {"zero matrix", FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"last pivot zero", FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}), false},
        {"nearly singular", FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-30f}), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f out = kGeneral; // must be overwritten either way
        EXPECT_EQ(c.ok, Matrix4x4f::InvertGeneral(c.m, out));
        if (!c.ok)
        {
            EXPECT_TRUE(IsAllZero(out));
        }
    }
    Matrix4x4f out;
    Matrix4x4f::InvertGeneral(cases[4].m, out);
    // The reciprocal of 1e-30 is still well inside the float32 range, so the inverse stays finite.
    EXPECT_FLOAT_EQ(1e30f, out.Get(3, 3));
}

TEST(Matrix4x4f, InvertedMatricesMultiplyToIdentity)
{
    // The third case needs row exchanges and mixes entries from 1e-3 to 50, so it also exercises
    // pivots of very different size.
    const Matrix4x4f cases[] = {kGeneral, kAffine, FromRows({0, 0, 3, 1, 1e-3f, 0, 0, 2, 0, 50, 0, -1, 0, 0, 0, 1})};
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE("case " + std::to_string(c));
        Matrix4x4f general;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(cases[c], general));
        // The check multiplies in double, so the tolerance is spent on the error of the inverse
        // and not on that of the product.
        ExpectNear(D4(), Mul(ToD(cases[c]), ToD(general)), 1e-5);

        Matrix4x4f inPlace = cases[c];
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(inPlace, inPlace));
        // At these magnitudes a tolerance of 1e-30 is far below one float32 step, so the in-place
        // result has to match the separate one practically bit for bit.
        EXPECT_TRUE(Matrix4x4f::CompareApproximately(general, inPlace, 1e-30f)) << "out may be the source";
    }

    // The affine inverse ignores the projective row; on an affine matrix it
    // agrees with the general one.
    Matrix4x4f affine;
    ASSERT_TRUE(Matrix4x4f::InvertAffinePart(kAffine, affine));
    ExpectNear(D4(), Mul(ToD(kAffine), ToD(affine)), 1e-5);
}

TEST(Matrix4x4f, InvertAffinePartAtTheScaleLimits)
{
    struct Case
    {
        float scale;
        bool ok;
    };
    // det^2 of a uniform scale s is s^6 (float32), refused below 1e-25.
    const Case cases[] = {{1e-7f, false}, {1e-4f, true}, {1e4f, true}, {-2.0f, true}, {0.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        Matrix4x4f m;
        m.SetScale(Vector3f(c.scale, c.scale, c.scale));
        m.SetPosition(Vector3f(1, 2, 3));
        // Starts non-zero so that the cleared result of a refused inversion can be told from an
        // untouched one.
        Matrix4x4f out = kGeneral;
        ASSERT_EQ(c.ok, Matrix4x4f::InvertAffinePart(m, out));
        if (!c.ok)
        {
            EXPECT_TRUE(IsAllZero(out));
            continue;
        }
        // The matrix maps p to s * p + (1, 2, 3), so its inverse has 1 / s on the diagonal and
        // -(1, 2, 3) / s as translation. For s = -2 that is -0.5 and (0.5, 1, 1.5).
        const double inv = 1.0 / c.scale;
        D4 expected;
        for (int i = 0; i < 3; ++i)
        {
            expected.m[i][i] = inv;
            expected.m[i][3] = -(i + 1) * inv;
        }
        // The tolerance follows the size of the inverse: at scale 1e-4 the entries reach 3e4 and
        // 0.1 is allowed.
        ExpectNear(expected, out, std::fabs(inv) * 1e-5);
    }
}

TEST(Matrix4x4f, InvertAffinePartMayWriteOverItsSource)
{
    Matrix4x4f expected;
    ASSERT_TRUE(Matrix4x4f::InvertAffinePart(kAffine, expected));
    Matrix4x4f m = kAffine;
    ASSERT_TRUE(Matrix4x4f::InvertAffinePart(m, m));
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(expected, m, 1e-30f));
}

TEST(Matrix4x4f, ProductsMatchTheDoubleReferenceAndAllowAliasing)
{
    const D4 expected = Mul(ToD(kGeneral), ToD(kAffine));
    Matrix4x4f out;
    MultiplyMatrices4x4(&kGeneral, &kAffine, &out);
    ExpectNear(expected, out, 1e-5);

    Matrix4x4f a = kGeneral;
    a *= kAffine;
    ExpectNear(expected, a, 1e-5);
    // Both operands and the output are one matrix here. The tolerance is looser because the
    // rounding error already in a is carried into the square, whose entries are also larger.
    MultiplyMatrices4x4(&a, &a, &a);
    ExpectNear(Mul(expected, expected), a, 1e-2);

    // Affine product: rows 3 are ignored and come out as (0, 0, 0, 1).
    Matrix4x4f b = kAffine;
    // The output overlaps the left operand. The full 4x4 reference product still applies, since
    // the last row of kAffine is (0, 0, 0, 1).
    Matrix4x4f::MultiplyAffine(b, kAffine, b);
    ExpectNear(Mul(ToD(kAffine), ToD(kAffine)), b, 1e-4);
}

TEST(Matrix4x4f, TransformPointsRoundsEachProductBeforeAdding)
{
    // x * x is not representable: rounded, x*x - x*x is exactly 0; a fused
    // multiply-add of either product would leave +-2^-24.
    const float x = 1.0f + std::ldexp(1.0f, -12);
    // x * x is 1 + 2^-11 + 2^-24. Float32 steps by 2^-23 just above 1, so the last term is a tie
    // and rounds away. Row 0 times (x, -x, 0) then subtracts two equal rounded products.
    const Matrix4x4f m = FromRows({x, x, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Vector3f in(x, -x, 0);
    Vector3f out;
    Matrix4x4f::TransformPoints(m, &in, &out, 1);
    EXPECT_EQ(0.0f, out.x);
    // Dot has to follow the same rounding rule as the matrix path.
    EXPECT_EQ(0.0f, Dot(Vector3f(x, x, 0), in));
}

TEST(Matrix4x4f, TransformPointsAndDirectionsAtAnyStride)
{
    struct Padded
    {
        Vector3f p;
        float pad;
    };
    // The padding makes the input stride differ from that of the packed output. Its value 9
    // matches no coordinate, so reading it as one would upset the results.
    const Padded in[3] = {{{1, 0, 0}, 9}, {{0, 2, 0}, 9}, {{-1, 1, 3}, 9}};
    Vector3f points[3], directions[3];
    Matrix4x4f::TransformPointsStrided(kAffine, in, sizeof(Padded), points, sizeof(Vector3f), 3);
    Matrix4x4f::TransformDirectionsStrided(kAffine, in, sizeof(Padded), directions, sizeof(Vector3f), 3);
    const D4 d = ToD(kAffine);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE("vertex " + std::to_string(k));
        for (int i = 0; i < 3; ++i)
        {
            // Directions use just the upper 3x3 part; points add column 3 to the same sum.
            const double dir = d.m[i][0] * in[k].p.x + d.m[i][1] * in[k].p.y + d.m[i][2] * in[k].p.z;
            EXPECT_NEAR(dir, directions[k][i], 1e-5);
            EXPECT_NEAR(dir + d.m[i][3], points[k][i], 1e-5);
        }
    }
    // Source and output are the same vector, so any transform at all would move it away from (7,
    // 7, 7). Counts of zero and below must both do nothing.
    Vector3f untouched(7, 7, 7);
    Matrix4x4f::TransformPoints(kAffine, &untouched, &untouched, 0);
    Matrix4x4f::TransformPoints(kAffine, &untouched, &untouched, -3);
    EXPECT_EQ(Vector3f(7, 7, 7), untouched);
}

TEST(Matrix4x4f, ScaleTranslateAndCompositionMatchTheReference)
{
    D4 scale, translate;
    scale.m[0][0] = 2, scale.m[1][1] = -3, scale.m[2][2] = 0.5;
    translate.m[0][3] = 4, translate.m[1][3] = -5, translate.m[2][3] = 6;

    Matrix4x4f m = kGeneral;
    m.Scale(Vector3f(2, -3, 0.5f));
    // Scale multiplies on the right, so it scales the columns of the existing matrix and acts on a
    // point before it. Translate below follows the same rule.
    ExpectNear(Mul(ToD(kGeneral), scale), m, 1e-5);
    m = kGeneral;
    m.Translate(Vector3f(4, -5, 6));
    ExpectNear(Mul(ToD(kGeneral), translate), m, 1e-5);

    const Quaternionf q(0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f);
    const D4 rotation = ToD(q.ToMatrix4x4f());
    // Read from right to left: a point is scaled, then rotated, then moved. The mirrored y scale
    // of -3 must survive the composition.
    D4 trs = Mul(Mul(translate, rotation), scale);
    ExpectNear(trs, Matrix4x4f::FromRotationTranslationScale(Vector3f(4, -5, 6), q, Vector3f(2, -3, 0.5f)), 1e-6);

    Matrix4x4f rt = Matrix4x4f::FromRotationTranslation(Vector3f(4, -5, 6), q);
    Matrix4x4f inverse = Matrix4x4f::FromInverseRotationTranslation(Vector3f(4, -5, 6), q);
    ExpectNear(D4(), Mul(ToD(inverse), ToD(rt)), 1e-6);
}

TEST(Matrix4x4f, ClassifyScale)
{
    struct Case
    {
        const char* name;
        Vector3f lengths;
        int kind;
        float scale;
    };
    // Kind 0 is unscaled, 1 uniform and 2 everything else. The reported scale carries the common
    // length for kind 1 and is 1 otherwise. Lengths have no sign, so the mirrored case reports 3,
    // and a zero column is never uniform, even when all three are zero.
    const Case cases[] = {
        {"unscaled within epsilon", {1, 1, 1.00001f}, 0, 1},
        {"uniform", {2, 2, 2}, 1, 2},
        {"non-uniform", {1, 2, 1}, 2, 1},
        {"zero column", {0, 1, 1}, 2, 1},
        {"all zero", {0, 0, 0}, 2, 1},
        {"uniform mirrored", {-3, -3, -3}, 1, 3},
    };
    // The column lengths are taken after a rotation so that every column has several non-zero entries.
    const Matrix4x4f rotation = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f).ToMatrix4x4f();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m = rotation;
        m.Scale(c.lengths);
        // A length can't be negative, so a scale that was never written would show up as -1.
        float scale = -1;
        EXPECT_EQ(c.kind, Matrix4x4f::ClassifyScale(m, scale, 1e-4f));
        EXPECT_FLOAT_EQ(c.scale, scale);
    }
}

TEST(Matrix4x4f, DeterminantInDouble)
{
    Matrix4x4f diagonal;
    diagonal.SetScale(Vector3f(2, 3, 4));
    diagonal.Get(3, 3) = 5;
    // 2 * 3 * 4 * 5 = 120: the 5 in the corner shows that the bottom row counts, not just the 3x3
    // part.
    EXPECT_EQ(120.0, diagonal.Determinant());
    // One exchange of two rows of the identity flips the sign. In the next matrix row 1 is twice
    // row 0, which gives exactly 0.
    EXPECT_EQ(-1.0, FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Determinant());
    EXPECT_EQ(0.0, FromRows({1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Determinant());
    // Worked by cofactor expansion of kGeneral's entries in double.
    const D4 g = ToD(kGeneral);
    double expected = 0;
    // Expands along row 0. The minor drops row 0 and column c, and k advances on kept columns
    // only: for c = 1, columns 0, 2 and 3 are packed into 0, 1 and 2.
    for (int c = 0; c < 4; ++c)
    {
        double minor[3][3];
        for (int i = 1; i < 4; ++i)
            for (int j = 0, k = 0; j < 4; ++j)
                if (j != c)
                    minor[i - 1][k++] = g.m[i][j];
        const double det3 = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1])
                            - minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0])
                            + minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
        expected += (c % 2 ? -1 : 1) * g.m[0][c] * det3;
    }
    EXPECT_NEAR(expected, kGeneral.Determinant(), 1e-12);
}

TEST(Matrix4x4f, IsIdentityIsStrictAndRejectsNaN)
{
    Matrix4x4f m;
    EXPECT_TRUE(m.IsIdentity(1e-5f));
    m.Get(1, 2) = 0.5e-5f;
    EXPECT_TRUE(m.IsIdentity(1e-5f));
    // A deviation equal to the limit already fails; half of it passes.
    m.Get(1, 2) = 1e-5f;
    EXPECT_FALSE(m.IsIdentity(1e-5f));
    m.Get(1, 2) = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so the test has to demand a difference below the limit.
    // Looking for one above it would let NaN through, even with a limit this large.
    EXPECT_FALSE(m.IsIdentity(1e10f));
}

TEST(Matrix4x4f, ProjectionsMapTheirVolumeOntoTheUnitCube)
{
    // fov 90, aspect 1, near 1, far 10: cot 1, m22 = -11/9, m23 = -20/9.
    D4 expected;
    // These are -(far + near) / (far - near) and -2 * far * near / (far - near). The -1 in the
    // bottom row puts -z into w for the divide, and m33 must be cleared because D4 starts as
    // identity.
    expected.m[2][2] = -11.0 / 9.0, expected.m[2][3] = -20.0 / 9.0, expected.m[3][2] = -1, expected.m[3][3] = 0;
    Matrix4x4f perspective, frustum;
    perspective.SetPerspective(90, 1, 1, 10);
    // At 90 degrees the half extent at near 1 is tan 45 = 1, so both calls describe the same
    // volume. The vertical edges go in as 1, then -1, the reverse of SetOrtho below, and give a y
    // scale of +1.
    frustum.SetFrustum(-1, 1, 1, -1, 1, 10);
    ExpectNear(expected, perspective, 1e-6);
    ExpectNear(expected, frustum, 1e-6);
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(perspective, frustum, 1e-6f));

    Matrix4x4f wide;
    wide.SetPerspective(60, 2, 0.3f, 1000);
    // Half of the 60 degree angle gives cot 30 = 1.732 for y; x is divided by the aspect of 2 and
    // becomes 0.866.
    const double cot = 1.0 / std::tan(30.0 * M_PI / 180.0);
    EXPECT_NEAR(cot / 2, wide.Get(0, 0), 1e-5);
    EXPECT_NEAR(cot, wide.Get(1, 1), 1e-5);
    // The near plane maps to depth -1 and the far plane to +1 after the divide.
    const D4 w = ToD(wide);
    // The view looks down -z, so the planes lie at z = -0.3 and z = -1000, and w equals the
    // positive distance.
    for (const double z : {0.3, 1000.0})
        EXPECT_NEAR(z < 1 ? -1.0 : 1.0, (w.m[2][2] * -z + w.m[2][3]) / (w.m[3][2] * -z), 1e-4) << "z " << z;

    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 6, -1, 3, 0.5f, 100);
    const D4 o = ToD(ortho);
    // Near and far are distances, so they enter as negative z. The two opposite corners must reach
    // (-1, -1, -1) and (1, 1, 1) without a divide, because w stays 1.
    const double corners[2][3] = {{-2, -1, -0.5}, {6, 3, -100}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
        {
            const double v = o.m[i][0] * corners[k][0] + o.m[i][1] * corners[k][1] + o.m[i][2] * corners[k][2] + o.m[i][3];
            EXPECT_NEAR(k ? 1.0 : -1.0, v, 1e-6) << "corner " << k << " axis " << i;
        }
    EXPECT_EQ(1.0f, ortho.Get(3, 3));
}

TEST(Matrix3x3f, InverseAndNormalMatrix)
{
    // Shear and scale, inverse worked by hand: [[2,1,0],[0,1,0],[0,0,4]]^-1 = [[.5,-.5,0],[0,1,0],[0,0,.25]].
    Matrix3x3f m;
    m.SetBasisRows(Vector3f(2, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 4));
    Matrix3x3f normal = m;
    ASSERT_TRUE(normal.InvertTranspose());
    mathref::D3 expected;
    // Transposing moves the -0.5 of the inverse from (0, 1) to (1, 0). All entries are exactly
    // representable, so a tolerance of 0 can be met.
    expected.m[0][0] = 0.5, expected.m[1][0] = -0.5, expected.m[1][1] = 1, expected.m[2][2] = 0.25;
    ExpectNear(expected, normal, 0);

    Matrix3x3f singular;
    // The zero y scale makes the determinant 0, so Invert must refuse and clear the matrix.
    singular.SetScale(Vector3f(1, 0, 2));
    EXPECT_FALSE(singular.Invert());
    for (float v : singular.m_Data)
        EXPECT_EQ(0.0f, v);
}

TEST(Matrix3x3f, AxisAngleAndProductMatchTheReference)
{
    const Vector3f axis = Normalize(Vector3f(1, -2, 3));
    const Matrix3x3f r = Matrix3x3f::FromAxisAngle(axis, 0.7f);
    // The reference normalises its axis itself and can take the raw (1, -2, 3).
    ExpectNear(mathref::AxisAngle(1, -2, 3, 0.7), r, 1e-6);

    Matrix3x3f product = r;
    // Turns about one axis add up: 0.7 + 0.5 = 1.2.
    product *= Matrix3x3f::FromAxisAngle(axis, 0.5f);
    ExpectNear(mathref::AxisAngle(1, -2, 3, 1.2), product, 1e-6);

    const Matrix3x3f narrowed = Matrix3x3f::FromMatrix4x4f(kAffine);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(kAffine.Get(i, j), narrowed.Get(i, j));
    // Narrowing dropped the translation, so widening must fill in zeros and a corner of 1: the 5
    // at (0, 3) of kAffine does not come back.
    const Matrix4x4f widened(narrowed);
    EXPECT_EQ(0.0f, widened.Get(3, 0));
    EXPECT_EQ(0.0f, widened.Get(0, 3));
    EXPECT_EQ(1.0f, widened.Get(3, 3));
}
