/*
 * Runs the matrix kernels and their ReferenceKernels counterparts on the same seeded input and
 * compares the results with ExpectSameMatrix. Kernels that may write over an input are run a
 * second time with the output aliasing it, and must give the same answer as with a separate
 * output. The last two tests need no reference: one fixes the order of the skin product with
 * simple matrices, the other checks that a count of zero or less leaves the output alone.
 */
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/simd/ReferenceKernels.h"
#include "runtime/core/tests/KernelTestData.h"

#include <vector>

using kerneltest::ExpectSameMatrix;
using kerneltest::FloatSource;

TEST(MatrixKernels, SingleMatrixKernelsMatchTheReferenceAlsoInPlace)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        FloatSource source(seed);
        const Matrix4x4f a = source.NextMatrix();
        const Matrix4x4f b = source.NextMatrix();

        Matrix4x4f expected, out;
        ReferenceKernels::MultiplyMatrices4x4(&a, &b, &expected);
        MultiplyMatrices4x4(&a, &b, &out);
        ExpectSameMatrix(expected, out);
        // Copies keep a and b intact for the checks below. The left and right operands are
        // overwritten in separate calls, since a kernel that stores a result too early can spoil
        // either one.
        Matrix4x4f inA = a, inB = b;
        MultiplyMatrices4x4(&inA, &b, &inA);
        MultiplyMatrices4x4(&a, &inB, &inB);
        ExpectSameMatrix(expected, inA);
        ExpectSameMatrix(expected, inB);

        ReferenceKernels::TransposeMatrix4x4(&a, &expected);
        TransposeMatrix4x4Neon(&a, &out);
        ExpectSameMatrix(expected, out);
        // Checks the direction without the reference: the entry at row 1, column 3 must land at
        // row 3, column 1.
        EXPECT_EQ(a.Get(1, 3), out.Get(3, 1));
        // inA still holds the product from above, so it has to be reloaded before the in-place
        // transpose.
        inA = a;
        TransposeMatrix4x4Neon(&inA, &inA);
        ExpectSameMatrix(expected, inA);

        CopyMatrix4x4(&a, &out);
        ExpectSameMatrix(a, out);
    }
}

TEST(MatrixKernels, ArrayProductsAndSkinMatricesMatchTheReference)
{
    for (int count : kerneltest::kCounts)
    {
        SCOPED_TRACE(testing::Message() << "count " << count);
        // Seeding with the count makes a failure at one length repeatable without running the
        // other lengths.
        FloatSource source((std::uint32_t)count);
        std::vector<Matrix4x4f> a(count), b(count), expected(count), out(count);
        for (int i = 0; i < count; ++i)
        {
            a[i] = source.NextMatrix();
            b[i] = source.NextMatrix();
        }
        const Matrix4x4f root = source.NextMatrix();

        ReferenceKernels::MultiplyMatrixArrays4x4(a.data(), b.data(), expected.data(), count);
        MultiplyMatrixArrays4x4(a.data(), b.data(), out.data(), count);
        for (int i = 0; i < count; ++i)
            ExpectSameMatrix(expected[i], out[i]);

        ReferenceKernels::BuildSkinMatrices(&root, a.data(), b.data(), expected.data(), count);
        BuildSkinMatricesNeon(&root, a.data(), b.data(), out.data(), count);
        // The renderer and the animator pass the bone world matrices as the output.
        std::vector<Matrix4x4f> inPlace = a;
        // Here the world array is both input and output, so each bone's world matrix must be read
        // before its result is stored. The bind poses in b stay separate.
        BuildSkinMatricesNeon(&root, inPlace.data(), b.data(), inPlace.data(), count);
        for (int i = 0; i < count; ++i)
        {
            SCOPED_TRACE(testing::Message() << "bone " << i);
            ExpectSameMatrix(expected[i], out[i]);
            ExpectSameMatrix(expected[i], inPlace[i]);
        }
    }
}

TEST(MatrixKernels, SkinMatrixIsRootTimesWorldTimesBindPose)
{
    const Matrix4x4f root = Matrix4x4f::FromTranslation(Vector3f(1.0f, 0.0f, 0.0f));
    const Matrix4x4f world = Matrix4x4f::FromTranslation(Vector3f(0.0f, 2.0f, 0.0f));
    Matrix4x4f bindPose;
    bindPose.SetScale(Vector3f(3.0f, 3.0f, 3.0f));
    Matrix4x4f out;
    BuildSkinMatricesNeon(&root, &world, &bindPose, &out, 1);
    // The scale applies first, so it does not touch the translations: the position is (1, 2, 0).
    // With the scale on the left it would be (3, 6, 0).
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 0.0f), out.GetPosition());
    EXPECT_EQ(Vector3f(3.0f, 0.0f, 0.0f), out.GetAxis(0));
}

TEST(MatrixKernels, CountOfZeroWritesNothing)
{
    const Matrix4x4f a = FloatSource(3).NextMatrix();
    Matrix4x4f out = a;
    // The marker sets out apart from a, which is every input below, so even a plain copy of the
    // input would be noticed.
    out.Get(0, 0) = 42.0f;
    const Matrix4x4f before = out;
    MultiplyMatrixArrays4x4(&a, &a, &out, 0);
    BuildSkinMatricesNeon(&a, &a, &a, &out, 0);
    // A negative count must behave like zero and not turn into a huge unsigned one.
    BuildSkinMatricesNeon(&a, &a, &a, &out, -1);
    ExpectSameMatrix(before, out);
}
