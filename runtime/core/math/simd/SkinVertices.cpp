// The skinning kernels on four-lane vectors: blend the vertex's bone matrices
// column by column, then transform position, normal and tangent with the
// blended columns. Each vertex is read whole before it is written, so a
// destination may be its own source.
#include "runtime/core/math/simd/SkinVertices.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/simd/Float4.h"

#include <emmintrin.h>
#include <type_traits>

using namespace Simd;

namespace
{
// In bytes, for both the vertex and the influence stream: about ten PN vertices of 24 bytes or six
// PNT vertices of 40 bytes ahead. Running past the end of a stream is harmless, as a prefetch does
// not fault.
const std::size_t kPrefetchDistance = 256;

// The values ascend with the channels present, so a test for >= kPN means that the vertex has a
// normal.
enum Channels
{
    kP = 1,
    kPN = 2,
    kPNT = 3
};

// constexpr so that the streaming kernel can check the stride in a static_assert.
constexpr std::size_t StrideOf(int channels)
{
    return channels == kP ? kSkinStrideP : channels == kPN ? kSkinStridePN : kSkinStridePNT;
}

// The primary template is left undefined, so any bone count other than 1, 2 or 4 fails to compile.
template<int kBones> struct InfluenceRecord;
template<> struct InfluenceRecord<1> { typedef std::int32_t Type; };
template<> struct InfluenceRecord<2> { typedef BoneWeights2 Type; };
template<> struct InfluenceRecord<4> { typedef BoneWeights4 Type; };

// Scales whole columns, the fourth lane included, though that lane is never stored for positions
// and normals.
inline Columns Weighted(const Matrix4x4f& bone, float4 weight)
{
    const Columns b = LoadColumns(bone.m_Data);
    return Columns{{Mul(b.c[0], weight), Mul(b.c[1], weight), Mul(b.c[2], weight), Mul(b.c[3], weight)}};
}

inline Columns Sum(const Columns& a, const Columns& b)
{
    return Columns{{Add(a.c[0], b.c[0]), Add(a.c[1], b.c[1]), Add(a.c[2], b.c[2]), Add(a.c[3], b.c[3])}};
}

// A single bone skips the weighting, so its columns are used exactly as loaded.
inline Columns Blend(const Matrix4x4f* bones, std::int32_t index) { return LoadColumns(bones[index].m_Data); }

inline Columns Blend(const Matrix4x4f* bones, const BoneWeights2& w)
{
    return Sum(Weighted(bones[w.boneIndex[0]], Splat(w.weight[0])), Weighted(bones[w.boneIndex[1]], Splat(w.weight[1])));
}

inline Columns Blend(const Matrix4x4f* bones, const BoneWeights4& w)
{
    // Bones are added as ((0 + 1) + 2) + 3. Summing in two pairs would look equivalent, but could
    // change the last bit against the scalar reference.
    Columns m = Sum(Weighted(bones[w.boneIndex[0]], Splat(w.weight[0])), Weighted(bones[w.boneIndex[1]], Splat(w.weight[1])));
    m = Sum(m, Weighted(bones[w.boneIndex[2]], Splat(w.weight[2])));
    return Sum(m, Weighted(bones[w.boneIndex[3]], Splat(w.weight[3])));
}

// x, y and z each hold one coordinate repeated in all lanes, so a whole output vector comes from
// three column products. No translation is added, which is why positions add column 3 themselves.
inline float4 TransformDirection(const Columns& m, float4 x, float4 y, float4 z)
{
    return Add(Add(Mul(m.c[0], x), Mul(m.c[1], y)), Mul(m.c[2], z));
}

// One skinned vertex in registers; the tangent's w is the source's.
struct SkinnedVertex
{
    // Lane 3 of position and normal holds leftovers of the matrix's bottom row and must not reach
    // memory. Registers for channels the kernel lacks stay unset.
    float4 position, normal, tangent;
};

template<int kBones, int kChannels>
inline SkinnedVertex SkinVertex(const Matrix4x4f* bones, const std::uint8_t* src, const typename InfluenceRecord<kBones>::Type& influence)
{
    const Columns m = Blend(bones, influence);
    const float* v = reinterpret_cast<const float*>(src);
    SkinnedVertex out;
    // The translation is added last here, after the three products, whereas the scalar
    // TransformVertices kernel starts with it.
    out.position = Add(TransformDirection(m, Splat(v[0]), Splat(v[1]), Splat(v[2])), m.c[3]);
    // Loading single floats keeps the read inside the vertex: a four-float load at v + 3 would run
    // past the end of a 24-byte PN vertex.
    if constexpr (kChannels >= kPN)
        out.normal = TransformDirection(m, Splat(v[3]), Splat(v[4]), Splat(v[5]));
    if constexpr (kChannels == kPNT)
    {
        // Floats 6 to 9 are the last four of the 40-byte vertex, so this load ends exactly at its
        // edge.
        const float4 t = Load4(v + 6);
        // The transform leaves a meaningless value in lane 3; WithW replaces it with the source's
        // w.
        out.tangent = WithW(TransformDirection(m, Lane<0>(t), Lane<1>(t), Lane<2>(t)), t);
    }
    return out;
}

template<int kChannels>
inline void StoreVertex(float* dst, const SkinnedVertex& vertex)
{
    // A four-float store would spill into the next field or, for position-only data, into the next
    // vertex, which has not been read yet when skinning in place.
    Store3(dst, vertex.position);
    if constexpr (kChannels >= kPN)
        Store3(dst + 3, vertex.normal);
    // The tangent really has four components, so a full store fits.
    if constexpr (kChannels == kPNT)
        Store4(dst + 6, vertex.tangent);
}

// Handles one vertex at a time with unaligned loads and stores, so the destination needs no
// 16-byte alignment. The end is tested after the body: at least one vertex must be present.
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
        // The whole vertex is read before any of it is written.
        const SkinnedVertex vertex = SkinVertex<kBones, kChannels>(bones, src, *influence);
        StoreVertex<kChannels>(dst, vertex);
        src += StrideOf(kChannels);
        // dst counts floats while the stride is in bytes: a 40-byte vertex advances it by 10.
        dst += StrideOf(kChannels) / sizeof(float);
        ++influence;
    } while (src < end);
}

// Two PN vertices (12 floats) or two PNT vertices (20 floats) as whole aligned
// 16-byte stores that bypass the caches.
inline void StreamPair(float* dst, const SkinnedVertex& a, const SkinnedVertex& b, std::integral_constant<int, kPN>)
{
    // zx becomes (a.pz, a.pz, a.nx, a.nx), from which the first store picks a.px, a.py, a.pz,
    // a.nx. The second writes a.ny, a.nz, b.px, b.py and the third b.pz, b.nx, b.ny, b.nz: 48
    // bytes without a gap.
    const float4 zx = _mm_shuffle_ps(a.position, a.normal, _MM_SHUFFLE(0, 0, 2, 2));
    _mm_stream_ps(dst, _mm_shuffle_ps(a.position, zx, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_stream_ps(dst + 4, _mm_shuffle_ps(a.normal, b.position, _MM_SHUFFLE(1, 0, 2, 1)));
    const float4 zz = _mm_shuffle_ps(b.position, b.normal, _MM_SHUFFLE(0, 0, 2, 2));
    _mm_stream_ps(dst + 8, _mm_shuffle_ps(zz, b.normal, _MM_SHUFFLE(2, 1, 2, 0)));
}

// Chosen by the integral_constant tag. The five stores hold a's position and nx; a's ny, nz and
// tangent xy; a's tangent zw with b's position xy; b's pz and normal; and b's tangent. dst must be
// 16-byte aligned, as for the PN form.
inline void StreamPair(float* dst, const SkinnedVertex& a, const SkinnedVertex& b, std::integral_constant<int, kPNT>)
{
    const float4 zx = _mm_shuffle_ps(a.position, a.normal, _MM_SHUFFLE(0, 0, 2, 2));
    _mm_stream_ps(dst, _mm_shuffle_ps(a.position, zx, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_stream_ps(dst + 4, _mm_shuffle_ps(a.normal, a.tangent, _MM_SHUFFLE(1, 0, 2, 1)));
    _mm_stream_ps(dst + 8, _mm_shuffle_ps(a.tangent, b.position, _MM_SHUFFLE(1, 0, 3, 2)));
    const float4 zz = _mm_shuffle_ps(b.position, b.normal, _MM_SHUFFLE(0, 0, 2, 2));
    _mm_stream_ps(dst + 12, _mm_shuffle_ps(zz, b.normal, _MM_SHUFFLE(2, 1, 2, 0)));
    _mm_stream_ps(dst + 16, b.tangent);
}

// PN and PNT vertices are 8 bytes short of a multiple of 16, so every second
// one starts on a 16-byte boundary when the destination is 8-byte aligned:
// vertices before the first boundary and a last odd one take plain stores,
// each pair between goes out whole.
template<int kBones, int kChannels>
void SkinVerticesStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    // Position-only vertices are excluded, and the remainder of 8 is what makes one plain vertex
    // enough to reach a 16-byte boundary.
    static_assert(kChannels != kP && StrideOf(kChannels) % 16 == 8);
    typedef typename InfluenceRecord<kBones>::Type Record;
    const std::uint8_t* src = static_cast<const std::uint8_t*>(sourceBegin);
    const std::uint8_t* end = static_cast<const std::uint8_t*>(sourceEnd);
    const Record* influence = static_cast<const Record*>(influences);
    float* dst = static_cast<float*>(destination);
    const std::uintptr_t misalignment = reinterpret_cast<std::uintptr_t>(dst) & 15u;
    // With an offset of 4, for example, successive vertices start at 4, 12, 4 and so on modulo 16
    // and never reach a boundary. The streaming store requires alignment, so the plain kernel does
    // the whole job.
    if (misalignment % 8 != 0)
    {
        SkinVerticesSimd<kBones, kChannels>(bones, sourceBegin, sourceEnd, influences, destination);
        return;
    }
    const std::size_t stride = StrideOf(kChannels);
    // The offset is 8 here, and one vertex brings it to a boundary: 8 + 24 = 32 for PN, 8 + 40 =
    // 48 for PNT. This relies on the range holding at least one vertex.
    if (misalignment != 0)
    {
        StoreVertex<kChannels>(dst, SkinVertex<kBones, kChannels>(bones, src, *influence));
        src += stride;
        dst += stride / sizeof(float);
        ++influence;
    }
    // Comparing the bytes left keeps a lone last vertex out of the loop. A pair spans 48 or 80
    // bytes, both multiples of 16, so dst stays aligned throughout.
    for (; end - src >= (std::ptrdiff_t)(2 * stride); src += 2 * stride, dst += 2 * stride / sizeof(float), influence += 2)
    {
        Prefetch(src + kPrefetchDistance);
        Prefetch(reinterpret_cast<const std::uint8_t*>(influence) + kPrefetchDistance);
        // Both vertices are computed before the first store, because the stores for a pair also
        // cover b's source when skinning in place.
        const SkinnedVertex a = SkinVertex<kBones, kChannels>(bones, src, influence[0]);
        const SkinnedVertex b = SkinVertex<kBones, kChannels>(bones, src + stride, influence[1]);
        StreamPair(dst, a, b, std::integral_constant<int, kChannels>());
    }
    // Six vertices starting at offset 8 go out as one plain, two streamed pairs and this last
    // plain one.
    if (src < end)
        StoreVertex<kChannels>(dst, SkinVertex<kBones, kChannels>(bones, src, *influence));
    // Other threads see the streamed vertices only after the fence.
    _mm_sfence();
}
}

// This and the functions below give each template instantiation a plain function name; bone count
// and channels are fixed at compile time, so the vertex loop does not branch on them.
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

// Streaming suits a destination that is written once and not soon read back by the CPU, since the
// data is not left in the caches.
void Skin1BonePNStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesStreaming<1, kPN>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin1BonePNTStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesStreaming<1, kPNT>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin2BonesPNStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesStreaming<2, kPN>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin2BonesPNTStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesStreaming<2, kPNT>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin4BonesPNStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesStreaming<4, kPN>(bones, sourceBegin, sourceEnd, influences, destination);
}

void Skin4BonesPNTStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    SkinVerticesStreaming<4, kPNT>(bones, sourceBegin, sourceEnd, influences, destination);
}

SkinVerticesKernel SelectSkinVerticesKernel(int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    // Grouped by bone count, then by P, PN and PNT; the order must match SkinVerticesKernelIndex,
    // which both selectors share. Entry 4, for example, is two bones with normals.
    static const SkinVerticesKernel kKernels[kSkinVerticesKernelCount] = {
        Skin1BoneP, Skin1BonePN, Skin1BonePNT, Skin2BonesP, Skin2BonesPN, Skin2BonesPNT, Skin4BonesP, Skin4BonesPN, Skin4BonesPNT};
    const int index = SkinVerticesKernelIndex(bonesPerVertex, skinNormals, skinTangents);
    // A negative index means there is no kernel for the request, and the caller gets null to check
    // for.
    return index < 0 ? nullptr : kKernels[index];
}

SkinVerticesKernel SelectStreamingSkinVerticesKernel(int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    // Same order as the plain table. Position-only entries fall back to the plain kernels, as
    // SkinVerticesStreaming refuses kP, so callers can use this selector for any channel set.
    static const SkinVerticesKernel kKernels[kSkinVerticesKernelCount] = {
        Skin1BoneP, Skin1BonePNStreaming, Skin1BonePNTStreaming, Skin2BonesP, Skin2BonesPNStreaming, Skin2BonesPNTStreaming,
        Skin4BonesP, Skin4BonesPNStreaming, Skin4BonesPNTStreaming};
    const int index = SkinVerticesKernelIndex(bonesPerVertex, skinNormals, skinTangents);
    return index < 0 ? nullptr : kKernels[index];
}
