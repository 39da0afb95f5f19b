// The skinning kernels on four-lane vectors: blend the vertex's bone matrices
// column by column, then transform position, normal and tangent with the
// blended columns. Each vertex is read whole before it is written, so a
// destination may be its own source.
#include "runtime/core/math/simd/SkinVertices.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/simd/Float4.h"

using namespace Simd;

namespace
{
const std::size_t kPrefetchDistance = 256;

enum Channels
{
    kP = 1,
    kPN = 2,
    kPNT = 3
};

constexpr std::size_t StrideOf(int channels)
{
    return channels == kP ? kSkinStrideP : channels == kPN ? kSkinStridePN : kSkinStridePNT;
}

template<int kBones> struct InfluenceRecord;
template<> struct InfluenceRecord<1> { typedef std::int32_t Type; };
template<> struct InfluenceRecord<2> { typedef BoneWeights2 Type; };
template<> struct InfluenceRecord<4> { typedef BoneWeights4 Type; };

inline Columns Weighted(const Matrix4x4f& bone, float4 weight)
{
    const Columns b = LoadColumns(bone.m_Data);
    return Columns{{Mul(b.c[0], weight), Mul(b.c[1], weight), Mul(b.c[2], weight), Mul(b.c[3], weight)}};
}

inline Columns Sum(const Columns& a, const Columns& b)
{
    return Columns{{Add(a.c[0], b.c[0]), Add(a.c[1], b.c[1]), Add(a.c[2], b.c[2]), Add(a.c[3], b.c[3])}};
}

inline Columns Blend(const Matrix4x4f* bones, std::int32_t index) { return LoadColumns(bones[index].m_Data); }

inline Columns Blend(const Matrix4x4f* bones, const BoneWeights2& w)
{
    return Sum(Weighted(bones[w.boneIndex[0]], Splat(w.weight[0])), Weighted(bones[w.boneIndex[1]], Splat(w.weight[1])));
}

inline Columns Blend(const Matrix4x4f* bones, const BoneWeights4& w)
{
    Columns m = Sum(Weighted(bones[w.boneIndex[0]], Splat(w.weight[0])), Weighted(bones[w.boneIndex[1]], Splat(w.weight[1])));
    m = Sum(m, Weighted(bones[w.boneIndex[2]], Splat(w.weight[2])));
    return Sum(m, Weighted(bones[w.boneIndex[3]], Splat(w.weight[3])));
}

inline float4 TransformDirection(const Columns& m, float4 x, float4 y, float4 z)
{
    return Add(Add(Mul(m.c[0], x), Mul(m.c[1], y)), Mul(m.c[2], z));
}

template<int kBones, int kChannels>
void SkinVerticesSimd(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    typedef typename InfluenceRecord<kBones>::Type Record;
    const std::uint8_t* src = static_cast<const std::uint8_t*>(sourceBegin);
    const std::uint8_t* end = static_cast<const std::uint8_t*>(sourceEnd);
    const Record* influence = static_cast<const Record*>(influences);
    float* dst = static_cast<float*>(destination);
    do
    {
        Prefetch(src + kPrefetchDistance);
        Prefetch(reinterpret_cast<const std::uint8_t*>(influence) + kPrefetchDistance);
        const Columns m = Blend(bones, *influence);
        const float* v = reinterpret_cast<const float*>(src);
        const float4 position = Add(TransformDirection(m, Splat(v[0]), Splat(v[1]), Splat(v[2])), m.c[3]);
        float4 normal, tangent;
        if constexpr (kChannels >= kPN)
            normal = TransformDirection(m, Splat(v[3]), Splat(v[4]), Splat(v[5]));
        if constexpr (kChannels == kPNT)
        {
            const float4 t = Load4(v + 6);
            tangent = WithW(TransformDirection(m, Lane<0>(t), Lane<1>(t), Lane<2>(t)), t);
        }

        Store3(dst, position);
        if constexpr (kChannels >= kPN)
            Store3(dst + 3, normal);
        if constexpr (kChannels == kPNT)
            Store4(dst + 6, tangent);
        src += StrideOf(kChannels);
        dst += StrideOf(kChannels) / sizeof(float);
        ++influence;
    } while (src < end);
}
}

void Skin1BoneP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<1, kP>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin1BonePN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<1, kPN>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin1BonePNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<1, kPNT>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin2BonesP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<2, kP>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin2BonesPN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<2, kPN>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin2BonesPNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<2, kPNT>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin4BonesP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<4, kP>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin4BonesPN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<4, kPN>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin4BonesPNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesSimd<4, kPNT>(bones, sourceBegin, sourceEnd, influences, destination);
}

SkinVerticesKernel SelectSkinVerticesKernel(int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    static const SkinVerticesKernel kKernels[kSkinVerticesKernelCount] = {
        Skin1BoneP, Skin1BonePN, Skin1BonePNT, Skin2BonesP, Skin2BonesPN, Skin2BonesPNT, Skin4BonesP, Skin4BonesPN, Skin4BonesPNT};
    const int index = SkinVerticesKernelIndex(bonesPerVertex, skinNormals, skinTangents);
    return index < 0 ? nullptr : kKernels[index];
}
