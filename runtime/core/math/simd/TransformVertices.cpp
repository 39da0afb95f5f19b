// The vertex-transform and sprite kernels on four-lane vectors. Each vertex is
// read whole before its output is written, and outputs are written in order
// with their exact sizes.
#include "runtime/core/math/simd/TransformVertices.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/simd/Float4.h"

#include <cstring>

using namespace Simd;

namespace
{
// Transforms vertices by a matrix one at a time and writes them as tightly packed records.
// Template parameters fix the channels at compile time, so neither loop branches on the layout for
// each vertex. The general loop is reached through a table indexed by channel group and copied
// word count, the sprite loop through three plain functions. No state is kept between calls.
const std::size_t kPrefetchDistance = 512;

// Tangents and copied words have their own cursors, advanced by the source's stride, so they may
// sit anywhere in an interleaved vertex. The normal must directly follow the position. With group
// 2 and 3 copied words, a vertex takes 12 + 12 + 12 + 16 = 52 bytes.
template<int kGroup, int kCopyWords>
void TransformVerticesSimd(const void* source, const void* sourceEnd, const void* copySource, const Matrix4x4f& matrix,
                           void* destination, std::size_t stride, const void* tangentSource)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const std::uint8_t* src = static_cast<const std::uint8_t*>(source);
    const std::uint8_t* end = static_cast<const std::uint8_t*>(sourceEnd);
    const std::uint8_t* copy = static_cast<const std::uint8_t*>(copySource);
    const std::uint8_t* tangent = static_cast<const std::uint8_t*>(tangentSource);
    std::uint8_t* dst = static_cast<std::uint8_t*>(destination);
    do
    {
        Prefetch(src + kPrefetchDistance);
        const float* p = reinterpret_cast<const float*>(src);
        const float4 position = Add(Add(Add(m.c[3], Mul(m.c[0], Splat(p[0]))), Mul(m.c[1], Splat(p[1]))), Mul(m.c[2], Splat(p[2])));
        float4 normal, tangentOut;
        // Leaving out c[3] keeps translation off directions. The result is not renormalised, so it
        // carries the matrix's scale.
        if constexpr (kGroup >= 1)
            normal = Add(Add(Mul(m.c[0], Splat(p[3])), Mul(m.c[1], Splat(p[4]))), Mul(m.c[2], Splat(p[5])));
        if constexpr (kGroup == 2)
        {
            const float4 t = Load4(reinterpret_cast<const float*>(tangent));
            tangentOut = WithW(Add(Add(Mul(m.c[0], Lane<0>(t)), Mul(m.c[1], Lane<1>(t))), Mul(m.c[2], Lane<2>(t))), t);
            tangent += stride;
        }
        // The extra byte keeps the array legal when no words are copied.
        std::uint8_t words[4 * kCopyWords + 1];
        if constexpr (kCopyWords > 0)
        {
            std::memcpy(words, copy, 4 * kCopyWords);
            copy += stride;
        }

        Store3(reinterpret_cast<float*>(dst), position);
        dst += 12;
        if constexpr (kGroup >= 1)
        {
            Store3(reinterpret_cast<float*>(dst), normal);
            dst += 12;
        }
        if constexpr (kCopyWords > 0)
        {
            std::memcpy(dst, words, 4 * kCopyWords);
            dst += 4 * kCopyWords;
        }
        if constexpr (kGroup == 2)
        {
            Store4(reinterpret_cast<float*>(dst), tangentOut);
            dst += 16;
        }
        src += stride;
    } while (src < end);
}

template<int kGroup, int kCopyWords>
struct SimdEntry
{
    static constexpr TransformVerticesKernel kKernel = TransformVerticesSimd<kGroup, kCopyWords>;
};

template<bool kNormal, bool kTangent>
void TransformSpriteVerticesSimd(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color)
{
    const Columns m = LoadColumns(matrix.m_Data);
    // Flipping the sign bits negates each lane: c2 = (0, 0, 1) gives (-0, -0, -1). Normal and
    // tangent are the same for the whole batch, so they are computed once.
    const float4 normal = _mm_xor_ps(m.c[2], Splat(-0.0f));
    const float4 tangent = WithW(m.c[0], Splat(-1.0f));
    const std::uint8_t* src = static_cast<const std::uint8_t*>(source);
    const std::uint8_t* end = static_cast<const std::uint8_t*>(sourceEnd);
    std::uint8_t* dst = static_cast<std::uint8_t*>(destination);
    do
    {
        Prefetch(src + kPrefetchDistance);
        const float* p = reinterpret_cast<const float*>(src);
        // The terms are summed in pairs, unlike the general loop's left-to-right chain, so the two
        // can round differently in the last bit.
        const float4 position = Add(Add(m.c[3], Mul(m.c[0], Splat(p[0]))), Add(Mul(m.c[1], Splat(p[1])), Mul(m.c[2], Splat(p[2]))));
        std::uint8_t uv[8];
        // This copy protects only the current vertex. Each one reads 20 bytes but writes at least
        // 24, so a destination starting at the source would overwrite the second vertex while
        // writing the first.
        std::memcpy(uv, src + 12, 8);

        Store3(reinterpret_cast<float*>(dst), position);
        dst += 12;
        if constexpr (kNormal)
        {
            Store3(reinterpret_cast<float*>(dst), normal);
            dst += 12;
        }
        std::memcpy(dst, &color, 4);
        std::memcpy(dst + 4, uv, 8);
        dst += 12;
        if constexpr (kTangent)
        {
            Store4(reinterpret_cast<float*>(dst), tangent);
            dst += 16;
        }
        src += kSpriteSourceStride;
    } while (src < end);
}

}

// Entry 15, for example, is group 15 / 6 = 2 with 15 % 6 = 3 copied words.
const TransformVerticesKernelTable TransformVerticesKernels = BuildTransformVerticesTable<SimdEntry>();

void TransformSpriteVertices(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color)
{
    TransformSpriteVerticesSimd<false, false>(source, sourceEnd, matrix, destination, color);
}

void TransformSpriteVerticesN(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color)
{
    TransformSpriteVerticesSimd<true, false>(source, sourceEnd, matrix, destination, color);
}

void TransformSpriteVerticesNT(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color)
{
    TransformSpriteVerticesSimd<true, true>(source, sourceEnd, matrix, destination, color);
}
