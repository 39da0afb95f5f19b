// Blend shapes and skinning of one skin record. The portable loop groups its
// float operations as the vector kernels do (weighted bone sum left to right,
// x + y then + z then + translation), so both paths write the same bits.
#include "runtime/mesh/SkinDeformation.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/simd/SkinVertices.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/SkinRecord.h"
#include "runtime/mesh/MeshTypes.h"

#include <algorithm>
#include <cstring>

namespace
{
// Deforms the vertices of one SkinRecord from its source into its destination. DeformSkinnedMesh
// leads: a record without bones and blend shapes is copied; otherwise blend shapes are first added
// to a scratch copy of the source, which skinning then reads instead. Skinning tries
// SkinVerticesNeon, which declines layouts its kernels cannot walk, and falls back to
// SkinVerticesGeneric. The record carries the state between these steps, and its source pointer is
// swapped for the skinning and put back at the end.
constexpr float kBlendWeightEpsilon = 0.0001f;
constexpr size_t kStreamingDestinationBytes = 16 * 1024;

inline float* FloatsAt(uint8_t* bytes) { return reinterpret_cast<float*>(bytes); }
inline const float* FloatsAt(const uint8_t* bytes) { return reinterpret_cast<const float*>(bytes); }

void AddScaled(float* target, const Vector3f& delta, float weight)
{
    target[0] += delta.x * weight;
    target[1] += delta.y * weight;
    target[2] += delta.z * weight;
}

// The blended bone matrix of one vertex.
inline void BlendBonesOf(const Matrix4x4f* bones, const int32_t& index, Matrix4x4f& out) { out = bones[index]; }

// Weights are used as they stand, so they must sum to 1, and the indices must lie inside the bone
// array.
inline void BlendBonesOf(const Matrix4x4f* bones, const BoneWeights2& w, Matrix4x4f& out)
{
    const float* a = bones[w.boneIndex[0]].m_Data;
    const float* b = bones[w.boneIndex[1]].m_Data;
    for (int i = 0; i < 16; ++i)
        out.m_Data[i] = a[i] * w.weight[0] + b[i] * w.weight[1];
}

inline void BlendBonesOf(const Matrix4x4f* bones, const BoneWeights4& w, Matrix4x4f& out)
{
    const float* a = bones[w.boneIndex[0]].m_Data;
    const float* b = bones[w.boneIndex[1]].m_Data;
    const float* c = bones[w.boneIndex[2]].m_Data;
    const float* d = bones[w.boneIndex[3]].m_Data;
    for (int i = 0; i < 16; ++i)
        out.m_Data[i] = ((a[i] * w.weight[0] + b[i] * w.weight[1]) + c[i] * w.weight[2]) + d[i] * w.weight[3];
}

// Applies only the 3x3 part: the translation sits in elements 12 to 14 and must not move a
// direction. The result is not brought back to unit length, so a scaling bone scales it too.
inline void TransformDirectionInto(const Matrix4x4f& m, const float* v, float* out)
{
    const float x = v[0], y = v[1], z = v[2];
    out[0] = (m.m_Data[0] * x + m.m_Data[4] * y) + m.m_Data[8] * z;
    out[1] = (m.m_Data[1] * x + m.m_Data[5] * y) + m.m_Data[9] * z;
    out[2] = (m.m_Data[2] * x + m.m_Data[6] * y) + m.m_Data[10] * z;
}

// kChannels: 1 positions, 2 with normals, 3 with normals and tangents.
template<class Influence, int kChannels>
void SkinGenericLoop(const SkinRecord& record)
{
    const uint8_t* source = static_cast<const uint8_t*>(record.source);
    uint8_t* destination = static_cast<uint8_t*>(record.destination);
    const Influence* influence = static_cast<const Influence*>(record.influences);
    const Matrix4x4f* bones = record.boneMatrices;
    for (int32_t v = 0; v < record.vertexCount; ++v)
    {
        Matrix4x4f m;
        BlendBonesOf(bones, influence[v], m);
        // Read the whole vertex first: the destination may be the source.
        const float* p = FloatsAt(source);
        const float px = p[0], py = p[1], pz = p[2];
        float normal[3], tangent[4];
        if constexpr (kChannels >= 2)
            TransformDirectionInto(m, FloatsAt(source + record.normalOffset), normal);
        if constexpr (kChannels == 3)
        {
            const float* t = FloatsAt(source + record.tangentOffset);
            TransformDirectionInto(m, t, tangent);
            // The fourth tangent component is carried over unchanged; it is not part of the
            // direction.
            tangent[3] = t[3];
        }
        float* out = FloatsAt(destination);
        out[0] = ((m.m_Data[0] * px + m.m_Data[4] * py) + m.m_Data[8] * pz) + m.m_Data[12];
        out[1] = ((m.m_Data[1] * px + m.m_Data[5] * py) + m.m_Data[9] * pz) + m.m_Data[13];
        out[2] = ((m.m_Data[2] * px + m.m_Data[6] * py) + m.m_Data[10] * pz) + m.m_Data[14];
        if constexpr (kChannels >= 2)
            std::memcpy(destination + record.normalOffset, normal, sizeof(normal));
        if constexpr (kChannels == 3)
            std::memcpy(destination + record.tangentOffset, tangent, sizeof(tangent));
        source += record.sourceStride;
        destination += record.destinationStride;
    }
}

// Tangents count only together with normals: a record with tangents alone gets its positions
// skinned and nothing else.
template<class Influence>
void SkinGenericForChannels(const SkinRecord& record)
{
    if (!record.hasNormals)
        SkinGenericLoop<Influence, 1>(record);
    else if (record.hasTangents)
        SkinGenericLoop<Influence, 3>(record);
    else
        SkinGenericLoop<Influence, 2>(record);
}

void PrefetchRange(const void* start, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(start);
    for (size_t offset = 0; offset < bytes; offset += 32)
        __builtin_prefetch(p + offset);
}
} // namespace

// Adds the weighted deltas to the vertices in buffer, which has the source's stride and offsets.
// Normals change only where both the record and the shape have them, and tangents need that as
// well as their own two flags. The sums accumulate, so several frames and channels can be applied
// to one buffer in turn.
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, float weight,
                          const SkinRecord& record, uint8_t* buffer)
{
    if (weight <= kBlendWeightEpsilon)
        return;
    weight = std::min(weight, 1.0f);
    const bool normals = record.hasNormals && shape.hasNormals;
    const bool tangents = normals && record.hasTangents && shape.hasTangents;
    const BlendShapeVertex* vertices = data.vertices.data() + shape.firstVertex;
    for (uint32_t i = 0; i < shape.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = vertices[i];
        // A mesh whose vertices were cut after loading keeps its deltas.
        if (delta.index >= (uint32_t)record.vertexCount)
            continue;
        uint8_t* vertex = buffer + (size_t)delta.index * (size_t)record.sourceStride;
        AddScaled(FloatsAt(vertex), delta.vertex, weight);
        if (normals)
            AddScaled(FloatsAt(vertex + record.normalOffset), delta.normal, weight);
        if (tangents)
            AddScaled(FloatsAt(vertex + record.tangentOffset), delta.tangent, weight);
    }
}

void ApplyBlendShapes(const SkinRecord& record, uint8_t* buffer)
{
    // The full copy comes first, since the deltas touch only the vertices they list and are added
    // to what is there.
    std::memcpy(buffer, record.source, (size_t)record.sourceStride * (size_t)record.vertexCount);
    if (record.blendShapes == nullptr)
        return;
    const BlendShapeData& data = *record.blendShapes;
    const int channelCount = std::min(record.blendCount, (int32_t)data.channels.size());
    for (int i = 0; i < channelCount; ++i)
    {
        const float w = record.blendWeights[i];
        if (w <= kBlendWeightEpsilon)
            continue;
        const MeshBlendShapeChannel& channel = data.channels[(size_t)i];
        const int first = channel.frameIndex;
        const int frames = channel.frameCount;
        if (frames <= 0)
            continue;
        // Frame i of the channel has its shape and its full weight at the same index, first + i,
        // in the two arrays.
        const float* full = data.fullWeights.data() + first;
        // Below the first full weight the frame fades in from nothing: w 50 with a full weight of
        // 100 applies it at 0.5. A sole frame also comes here above its full weight, and
        // ApplyBlendShapeFrame holds it at 1.
        if (w < full[0] || frames == 1)
        {
            ApplyBlendShapeFrame(data.shapes[(size_t)first], data, w / full[0], record, buffer);
            continue;
        }
        // Finds the pair of frames around w. With full weights 20, 60 and 100 and w 70, k stops at
        // 2 and t is 10 / 40 = 0.25, so frame 1 is added at 0.75 and frame 2 at 0.25.
        int k = 1;
        while (k < frames - 1 && full[k] < w)
            ++k;
        const float t = (w - full[k - 1]) / (full[k] - full[k - 1]);
        // Above the last full weight t exceeds 1: the negative 1 - t makes this call return at
        // once, and the next one holds the last frame at 1.
        ApplyBlendShapeFrame(data.shapes[(size_t)(first + k - 1)], data, 1.0f - t, record, buffer);
        ApplyBlendShapeFrame(data.shapes[(size_t)(first + k)], data, t, record, buffer);
    }
}

// False means nothing was written and the caller must take the portable loop; after true the
// caller does not fall back.
bool SkinVerticesNeon(const SkinRecord& record)
{
    if (record.hasTangents && !record.hasNormals)
        return false;
    // The kernels walk packed vertices; any other stream 0 (a colour in it,
    // another order) would run them past the influences and the source, so
    // such records take the portable loop.
    const int32_t packed = !record.hasNormals ? kSkinStrideP : record.hasTangents ? kSkinStridePNT : kSkinStridePN;
    if (record.sourceStride != packed || record.destinationStride != packed ||
        (record.hasNormals && record.normalOffset != 12) || (record.hasTangents && record.tangentOffset != 24))
        return false;
    if (record.vertexCount <= 0)
        return true;
    PrefetchRange(record.boneMatrices, std::min<size_t>((size_t)record.boneCount * 64, 4096));
    PrefetchRange(static_cast<const uint8_t*>(record.source) + record.sourceStride,
                  std::min<size_t>((size_t)record.sourceStride * (size_t)(record.vertexCount - 1), 512));
    // A destination this big is written past the caches: it would push the
    // source and the influences out of them, and reading the lines it
    // overwrites is most of its memory traffic.
    const bool stream = (size_t)record.destinationStride * (size_t)record.vertexCount >= kStreamingDestinationBytes;
    const SkinVerticesKernel kernel =
        (stream ? SelectStreamingSkinVerticesKernel : SelectSkinVerticesKernel)(record.bonesPerVertex, record.hasNormals,
                                                                               record.hasNormals && record.hasTangents);
    if (kernel == nullptr)
        return true;
    const uint8_t* begin = static_cast<const uint8_t*>(record.source);
    kernel(record.boneMatrices, begin, begin + (size_t)record.sourceStride * (size_t)record.vertexCount,
           record.influences, record.destination);
    return true;
}

// bonesPerVertex also fixes the layout of the influences: a bare int32_t index for 1, index and
// weight arrays for 2 and 4. Other counts leave the destination as it was.
void SkinVerticesGeneric(const SkinRecord& record)
{
    switch (record.bonesPerVertex)
    {
    case 1: SkinGenericForChannels<int32_t>(record); break;
    case 2: SkinGenericForChannels<BoneWeights2>(record); break;
    case 4: SkinGenericForChannels<BoneWeights4>(record); break;
    default: break;
    }
}

void DeformSkinnedMesh(SkinRecord& record)
{
    const size_t bytes = (size_t)record.sourceStride * (size_t)(record.vertexCount > 0 ? record.vertexCount : 0);
    if (record.boneCount == 0 && record.blendCount == 0)
    {
        // memmove allows the two ranges to overlap. The copy goes by the source's stride, so the
        // destination needs the same layout.
        if (bytes != 0 && record.destination != record.source)
            std::memmove(record.destination, record.source, bytes);
        return;
    }
    uint8_t* blended = nullptr;
    const void* originalSource = record.source;
    if (record.blendCount > 0)
    {
        // A job has no caller to tell: skinning without the blend shapes
        // would draw another mesh, so a scratch that cannot be had ends the process.
        blended =
            static_cast<uint8_t*>(LabelAllocOrAbort(bytes != 0 ? bytes : 16, kMemTempAlloc, 16, __FILE__, __LINE__));
        ApplyBlendShapes(record, blended);
        // The skinning below reads record.source, so pointing it at the scratch is what brings the
        // blend shapes in. Without bones the scratch already holds the result.
        if (record.boneCount > 0)
            record.source = blended;
        else if (bytes != 0)
            std::memcpy(record.destination, blended, bytes);
    }
    if (record.boneCount > 0 && record.vertexCount > 0 && !SkinVerticesNeon(record))
        SkinVerticesGeneric(record);
    // Restored before the scratch is freed, so the record is not left pointing into it and can be
    // deformed again.
    record.source = originalSource;
    if (blended != nullptr)
        QORTA_FREE(kMemTempAlloc, blended);
}

// The result is 0 in every case; failing to get the scratch ends the process instead of returning.
int DeformSkinnedMeshJob(SkinRecord& record)
{
    DeformSkinnedMesh(record);
    return 0;
}
