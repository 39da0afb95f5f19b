// The scalar reference kernels, written element by element as the kernels'
// arithmetic reads, with no vector types.
#include "runtime/core/math/simd/ReferenceKernels.h"

#include "runtime/core/math/Matrix4x4f.h"

#include <cstring>

namespace ReferenceKernels
{
namespace
{
const float* FloatsAt(const std::uint8_t* p) { return reinterpret_cast<const float*>(p); }

// Writes n floats and returns the byte after them.
std::uint8_t* Put(std::uint8_t* dst, const float* values, int n)
{
    // Copying bytes puts no alignment demand on dst, which matters as the output is packed back to
    // back.
    std::memcpy(dst, values, sizeof(float) * n);
    return dst + sizeof(float) * n;
}

// kGroup 0 writes the position, 1 adds the normal and 2 also the tangent; kCopyWords is how many
// 4-byte words pass through untouched. The output has no stride of its own: kGroup 2 with one
// copied word writes 12 + 12 + 4 + 16 = 44 bytes per vertex.
template<int kGroup, int kCopyWords>
void TransformVerticesScalar(const void* source, const void* sourceEnd, const void* copySource, const Matrix4x4f& m,
                             void* destination, std::size_t stride, const void* tangentSource)
{
    const std::uint8_t* src = static_cast<const std::uint8_t*>(source);
    const std::uint8_t* copy = static_cast<const std::uint8_t*>(copySource);
    const std::uint8_t* tangent = static_cast<const std::uint8_t*>(tangentSource);
    std::uint8_t* dst = static_cast<std::uint8_t*>(destination);
    // The end is tested after the body, so one vertex is processed even for an empty range;
    // callers need at least one.
    do
    {
        const float* p = FloatsAt(src);
        float position[3], normal[3], tangentOut[4];
        // The extra byte keeps the array size above zero when kCopyWords is 0.
        std::uint8_t words[4 * kCopyWords + 1];
        // The translation comes first and x, y and z are added to it in turn. Another order can
        // round differently and break the bit-for-bit match.
        for (int r = 0; r < 3; ++r)
            position[r] = ((m.Get(r, 3) + m.Get(r, 0) * p[0]) + m.Get(r, 1) * p[1]) + m.Get(r, 2) * p[2];
        // Directions use the upper 3x3 part without translation and are not renormalised, so a
        // scaling matrix changes their length.
        if (kGroup >= 1)
            for (int r = 0; r < 3; ++r)
                normal[r] = (m.Get(r, 0) * p[3] + m.Get(r, 1) * p[4]) + m.Get(r, 2) * p[5];
        if (kGroup == 2)
        {
            const float* t = FloatsAt(tangent);
            for (int r = 0; r < 3; ++r)
                tangentOut[r] = (m.Get(r, 0) * t[0] + m.Get(r, 1) * t[1]) + m.Get(r, 2) * t[2];
            tangentOut[3] = t[3];
            // The tangent and copy streams step by the source's stride, so all three must be laid
            // out with the same spacing.
            tangent += stride;
        }
        if (kCopyWords > 0)
        {
            std::memcpy(words, copy, 4 * kCopyWords);
            copy += stride;
        }

        dst = Put(dst, position, 3);
        if (kGroup >= 1)
            dst = Put(dst, normal, 3);
        // The copied words sit between the normal and the tangent in the output.
        std::memcpy(dst, words, 4 * kCopyWords);
        dst += 4 * kCopyWords;
        if (kGroup == 2)
            dst = Put(dst, tangentOut, 4);
        src += stride;
    } while (src < sourceEnd);
}

// Wraps the function template in a class template, because only the latter can be passed as a
// template argument to BuildTransformVerticesTable.
template<int kGroup, int kCopyWords>
struct ScalarEntry
{
    static constexpr TransformVerticesKernel kKernel = TransformVerticesScalar<kGroup, kCopyWords>;
};

template<bool kNormal, bool kTangent>
void TransformSpriteVerticesScalar(const void* source, const void* sourceEnd, const Matrix4x4f& m, void* destination, std::uint32_t color)
{
    // One normal and one tangent serve the whole batch: the images of (0, 0, -1) and (1, 0, 0)
    // under m, unnormalised.
    const float normal[3] = {-m.Get(0, 2), -m.Get(1, 2), -m.Get(2, 2)};
    const float tangent[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), -1.0f};
    const std::uint8_t* src = static_cast<const std::uint8_t*>(source);
    std::uint8_t* dst = static_cast<std::uint8_t*>(destination);
    do
    {
        const float* p = FloatsAt(src);
        float position[3];
        // Grouped as (translation + x) + (y + z), unlike TransformVerticesScalar; the two
        // groupings can differ in the last bit.
        for (int r = 0; r < 3; ++r)
            position[r] = (m.Get(r, 3) + m.Get(r, 0) * p[0]) + (m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2]);
        dst = Put(dst, position, 3);
        if (kNormal)
            dst = Put(dst, normal, 3);
        // The given colour goes before the two floats that follow the source position. A vertex
        // takes 24 bytes, 36 with the normal and 52 with the tangent as well.
        std::memcpy(dst, &color, 4);
        dst = Put(dst + 4, p + 3, 2);
        if (kTangent)
            dst = Put(dst, tangent, 4);
        src += kSpriteSourceStride;
    } while (src < sourceEnd);
}

// With a single bone the influence record is just its index, and the matrix is used unweighted.
Matrix4x4f BlendBones(const Matrix4x4f* bones, const std::int32_t& index) { return bones[index]; }

// Weights are applied as given, without being normalised: elements 4 and 8 with weights 0.75 and
// 0.25 blend to 5.
Matrix4x4f BlendBones(const Matrix4x4f* bones, const BoneWeights2& w)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = bones[w.boneIndex[0]].m_Data[i] * w.weight[0] + bones[w.boneIndex[1]].m_Data[i] * w.weight[1];
    return m;
}

// The four products are added strictly left to right, as the vector form does.
Matrix4x4f BlendBones(const Matrix4x4f* bones, const BoneWeights4& w)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = ((bones[w.boneIndex[0]].m_Data[i] * w.weight[0] + bones[w.boneIndex[1]].m_Data[i] * w.weight[1])
                       + bones[w.boneIndex[2]].m_Data[i] * w.weight[2])
                      + bones[w.boneIndex[3]].m_Data[i] * w.weight[3];
    return m;
}

// kChannels: 1 position, 2 with normal, 3 with tangent.
template<class Record, int kChannels>
void SkinVerticesScalar(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    const std::size_t stride = kChannels == 1 ? kSkinStrideP : kChannels == 2 ? kSkinStridePN : kSkinStridePNT;
    const std::uint8_t* src = static_cast<const std::uint8_t*>(sourceBegin);
    const Record* influence = static_cast<const Record*>(influences);
    std::uint8_t* dst = static_cast<std::uint8_t*>(destination);
    do
    {
        // Everything is read from the source before the first Put, and both sides advance by the
        // same stride, so skinning in place works.
        const Matrix4x4f m = BlendBones(bones, *influence);
        const float* v = FloatsAt(src);
        const Vector3f position = m.MultiplyPoint3(Vector3f(v[0], v[1], v[2]));
        // The untaken branch is not evaluated, so a position-only vertex is not read beyond its
        // three floats.
        const Vector3f normal = kChannels >= 2 ? m.MultiplyVector3(Vector3f(v[3], v[4], v[5])) : Vector3f();
        const Vector3f tangent = kChannels == 3 ? m.MultiplyVector3(Vector3f(v[6], v[7], v[8])) : Vector3f();
        const float tangentW = kChannels == 3 ? v[9] : 0.0f;
        std::uint8_t* out = Put(dst, position.GetPtr(), 3);
        if (kChannels >= 2)
            out = Put(out, normal.GetPtr(), 3);
        if (kChannels == 3)
            Put(Put(out, tangent.GetPtr(), 3), &tangentW, 1);
        src += stride;
        dst += stride;
        ++influence;
    } while (src < sourceEnd);
}
}

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // memmove allows source and destination to be the same matrix or to overlap.
    std::memmove(destination->m_Data, source->m_Data, sizeof(source->m_Data));
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // Built in a local, since writing straight into destination would overwrite elements still to
    // be read when it is also the source.
    Matrix4x4f result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = source->Get(c, r);
    *destination = result;
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    // The local result lets out be a or b.
    Matrix4x4f result;
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
            result.Get(r, j) = ((a->Get(r, 0) * b->Get(0, j) + a->Get(r, 1) * b->Get(1, j)) + a->Get(r, 2) * b->Get(2, j))
                               + a->Get(r, 3) * b->Get(3, j);
    *out = result;
}

// Runs forward one element at a time, so out may be the same array as a or b, but an out shifted
// ahead of an input would overwrite matrices not yet read. A count of 0 does nothing.
void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(a + i, b + i, out + i);
}

void BuildSkinMatrices(const Matrix4x4f* root, const Matrix4x4f* boneWorld, const Matrix4x4f* bindPoses, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Forms root * (boneWorld * bindPose): a vertex meets the bind pose first and root last.
        // Multiplying root by boneWorld first would round differently.
        Matrix4x4f bone;
        MultiplyMatrices4x4(boneWorld + i, bindPoses + i, &bone);
        MultiplyMatrices4x4(root, &bone, out + i);
    }
}

const TransformVerticesKernelTable TransformVerticesKernels = BuildTransformVerticesTable<ScalarEntry>();

const TransformSpriteVerticesKernel TransformSpriteVerticesKernels[3] = {
    TransformSpriteVerticesScalar<false, false>, TransformSpriteVerticesScalar<true, false>, TransformSpriteVerticesScalar<true, true>};

SkinVerticesKernel SelectSkinVerticesKernel(int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    // Rows go by influence record, columns by channel count, and the order must agree with
    // SkinVerticesKernelIndex. A negative index from it yields a null kernel.
    static const SkinVerticesKernel kKernels[kSkinVerticesKernelCount] = {
        SkinVerticesScalar<std::int32_t, 1>, SkinVerticesScalar<std::int32_t, 2>, SkinVerticesScalar<std::int32_t, 3>,
        SkinVerticesScalar<BoneWeights2, 1>, SkinVerticesScalar<BoneWeights2, 2>, SkinVerticesScalar<BoneWeights2, 3>,
        SkinVerticesScalar<BoneWeights4, 1>, SkinVerticesScalar<BoneWeights4, 2>, SkinVerticesScalar<BoneWeights4, 3>};
    const int index = SkinVerticesKernelIndex(bonesPerVertex, skinNormals, skinTangents);
    return index < 0 ? nullptr : kKernels[index];
}
}
