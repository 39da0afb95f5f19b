// Vertices (or matrices) per second of every vector kernel against its scalar
// reference, over 4096 vertices per call: batched-vertex and sprite transforms,
// skinning with 1, 2 and 4 bones, matrix array products and skinning matrices.
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/simd/ReferenceKernels.h"
#include "runtime/core/math/simd/SkinVertices.h"
#include "runtime/core/math/simd/TransformVertices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Every buffer below is sized from these two counts. The bone count is also the modulus that keeps
// each generated bone index inside the matrix array.
const int kVertexCount = 4096;
const int kBoneCount = 32;

// Fills a buffer with sines, so all complete floats are finite and lie between -1 and 1, and each
// run sees the same data. The loop bound stops before a partial float; with a size that is not a
// multiple of 4, the last bytes stay zero.
std::vector<std::uint8_t> FloatBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i + 4 <= size; i += 4)
    {
        const float f = std::sin((float)i * 0.37f);
        std::memcpy(&bytes[i], &f, 4);
    }
    return bytes;
}

// Angles run on from one index to the next, so different indices give different entries. These are
// full 4 x 4 matrices without an affine last row, and a negative index is valid too.
Matrix4x4f MatrixAt(int i)
{
    Matrix4x4f m;
    for (int k = 0; k < 16; ++k)
        m.m_Data[k] = std::cos((float)(i * 16 + k) * 0.11f);
    return m;
}

// Takes the items of one kernel call, since each timed loop here makes exactly one call per
// iteration. The product is formed in 64 bits because long runs overflow an int.
void Finish(benchmark::State& state, int itemsPerCall)
{
    state.SetItemsProcessed((std::int64_t)state.iterations() * itemsPerCall);
}

// Table entries: position only, position + normal + 2 words, all + 5 words.
void BM_TransformVertices(benchmark::State& state, const TransformVerticesKernelTable& table)
{
    const int entry = (int)state.range(0);
    // Undoes entry = group * 6 + words: 0 gives (0, 0), 8 gives (1, 2) and 17 gives (2, 5).
    const int group = entry / 6, words = entry % 6;
    const std::size_t stride = TransformVerticesPackedSize(group, words);
    const std::vector<std::uint8_t> source = FloatBytes(stride * kVertexCount);
    std::vector<std::uint8_t> destination(stride * kVertexCount);
    const Matrix4x4f m = MatrixAt(1);
    const std::uint8_t* base = source.data();
    // A position takes 12 bytes and a normal 12 more, so the copied words start at 12 or 24. The
    // last kernel pointer starts right behind those words: for entry 17 at 24 + 4 * 5 = 44.
    const std::size_t copyOffset = group >= 1 ? 24 : 12;
    for (auto _ : state)
    {
        table[entry](base, base + source.size(), base + copyOffset, m, destination.data(), stride, base + copyOffset + 4 * words);
        benchmark::ClobberMemory();
    }
    Finish(state, kVertexCount);
}
BENCHMARK_CAPTURE(BM_TransformVertices, simd, TransformVerticesKernels)->Arg(0)->Arg(8)->Arg(17);
BENCHMARK_CAPTURE(BM_TransformVertices, scalar, ReferenceKernels::TransformVerticesKernels)->Arg(0)->Arg(8)->Arg(17);

// The kernel is given no destination stride, so packed must be the bytes it writes per vertex. Too
// small a number here would let it write past the destination.
void BM_Sprite(benchmark::State& state, TransformSpriteVerticesKernel kernel, std::size_t packed)
{
    const std::vector<std::uint8_t> source = FloatBytes(kSpriteSourceStride * kVertexCount);
    std::vector<std::uint8_t> destination(packed * kVertexCount);
    const Matrix4x4f m = MatrixAt(2);
    for (auto _ : state)
    {
        kernel(source.data(), source.data() + source.size(), m, destination.data(), 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
    Finish(state, kVertexCount);
}
BENCHMARK_CAPTURE(BM_Sprite, P_simd, TransformSpriteVertices, 24);
BENCHMARK_CAPTURE(BM_Sprite, P_scalar, ReferenceKernels::TransformSpriteVerticesKernels[0], 24);
BENCHMARK_CAPTURE(BM_Sprite, NT_simd, TransformSpriteVerticesNT, 52);
BENCHMARK_CAPTURE(BM_Sprite, NT_scalar, ReferenceKernels::TransformSpriteVerticesKernels[2], 52);

void BM_Skin(benchmark::State& state, SkinVerticesKernel kernel, int bones, std::size_t stride)
{
    const std::vector<std::uint8_t> source = FloatBytes(stride * kVertexCount);
    // Skinning keeps the vertex layout, so the output needs as many bytes as the input.
    std::vector<std::uint8_t> destination(source.size());
    std::vector<Matrix4x4f> matrices(kBoneCount);
    for (int i = 0; i < kBoneCount; ++i)
        matrices[i] = MatrixAt(i);
    std::vector<std::uint8_t> influences;
    for (int v = 0; v < kVertexCount; ++v)
    {
        // Each vertex's record is its weights followed by its bone indices, packed without gaps.
        // With one bone the weight is left out and the record is the 4-byte index alone; 2 bones
        // take 16 bytes and 4 bones 32.
        for (int b = 0; bones > 1 && b < bones; ++b)
        {
            const float w = 1.0f / (float)bones;
            influences.insert(influences.end(), (const std::uint8_t*)&w, (const std::uint8_t*)&w + 4);
        }
        for (int b = 0; b < bones; ++b)
        {
            // Runs of 16 vertices share their bones, and the step of 7 keeps the bones of one
            // vertex distinct. Vertex 100 with 4 bones gets 6, 13, 20 and 27.
            const std::int32_t index = (v / 16 + b * 7) % kBoneCount;
            influences.insert(influences.end(), (const std::uint8_t*)&index, (const std::uint8_t*)&index + 4);
        }
    }
    for (auto _ : state)
    {
        kernel(matrices.data(), source.data(), source.data() + source.size(), influences.data(), destination.data());
        benchmark::ClobberMemory();
    }
    Finish(state, kVertexCount);
}
// The name serves both as the vector kernel itself and as the stem of the two row names. The
// normals and tangents flags reach only the reference selector, so they and the stride must agree
// with the name, or the two rows would measure different work. The last line has no semicolon
// because each use supplies it.
#define QORTA_SKIN_BENCH(name, bones, normals, tangents, stride)                                                       \
    BENCHMARK_CAPTURE(BM_Skin, name##_simd, name, bones, stride);                                                       \
    BENCHMARK_CAPTURE(BM_Skin, name##_scalar, ReferenceKernels::SelectSkinVerticesKernel(bones, normals, tangents), bones, stride)
QORTA_SKIN_BENCH(Skin1BoneP, 1, false, false, kSkinStrideP);
QORTA_SKIN_BENCH(Skin1BonePN, 1, true, false, kSkinStridePN);
QORTA_SKIN_BENCH(Skin1BonePNT, 1, true, true, kSkinStridePNT);
QORTA_SKIN_BENCH(Skin2BonesP, 2, false, false, kSkinStrideP);
QORTA_SKIN_BENCH(Skin2BonesPN, 2, true, false, kSkinStridePN);
QORTA_SKIN_BENCH(Skin2BonesPNT, 2, true, true, kSkinStridePNT);
QORTA_SKIN_BENCH(Skin4BonesP, 4, false, false, kSkinStrideP);
QORTA_SKIN_BENCH(Skin4BonesPN, 4, true, false, kSkinStridePN);
QORTA_SKIN_BENCH(Skin4BonesPNT, 4, true, true, kSkinStridePNT);

typedef void (*MatrixArrayKernel)(const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int);
typedef void (*SkinMatrixKernel)(const Matrix4x4f*, const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int);

// Matrices per second over 256 products, or 256 bones' skinning matrices.
struct MatrixArrays
{
    // Declared without a definition outside the class, so use it only as a value; binding it to a
    // reference, as std::max does, would need one.
    static const int kCount = 256;
    std::vector<Matrix4x4f> a, b, out;
    MatrixArrays() : a(kCount), b(kCount), out(kCount)
    {
        for (int i = 0; i < kCount; ++i)
        {
            a[i] = MatrixAt(i);
            // The second operands continue where the first ones end, at indices 256 to 511, so no
            // pair multiplies a matrix by itself.
            b[i] = MatrixAt(i + kCount);
        }
    }
};

void BM_MatrixArrays(benchmark::State& state, MatrixArrayKernel kernel)
{
    MatrixArrays m;
    for (auto _ : state)
    {
        // The output is a separate array, so the inputs stay unchanged and every iteration
        // computes the same products.
        kernel(m.a.data(), m.b.data(), m.out.data(), MatrixArrays::kCount);
        benchmark::ClobberMemory();
    }
    Finish(state, MatrixArrays::kCount);
}
BENCHMARK_CAPTURE(BM_MatrixArrays, simd, MultiplyMatrixArrays4x4);
BENCHMARK_CAPTURE(BM_MatrixArrays, scalar, ReferenceKernels::MultiplyMatrixArrays4x4);

void BM_SkinMatrices(benchmark::State& state, SkinMatrixKernel kernel)
{
    MatrixArrays m;
    // Index -1 is used by neither array. This single root matrix serves all 256 bones of a call.
    const Matrix4x4f root = MatrixAt(-1);
    for (auto _ : state)
    {
        kernel(&root, m.a.data(), m.b.data(), m.out.data(), MatrixArrays::kCount);
        benchmark::ClobberMemory();
    }
    Finish(state, MatrixArrays::kCount);
}
BENCHMARK_CAPTURE(BM_SkinMatrices, simd, BuildSkinMatricesNeon);
BENCHMARK_CAPTURE(BM_SkinMatrices, scalar, ReferenceKernels::BuildSkinMatrices);
}
