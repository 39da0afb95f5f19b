// Packing a mesh into its quantised stored form and rebuilding it.
#include "runtime/mesh/CompressedMesh.h"

#include "runtime/core/log/Log.h"
#include "runtime/mesh/Mesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Packs a mesh's channels, indices and skin into bit vectors and rebuilds the mesh from them.
// CompressMesh takes its bit sizes from the level, reads full-precision channels and leaves the
// vector of an absent channel empty; DecompressMesh derives the vertex count and the channel mask
// from those vector sizes. Normals and tangents keep only x, y and sign flags, and
// UnpackUnitVectors recovers z. EncodeSkin and DecodeSkin share a variable-length format in which
// a vertex ends once its weights reach 31. IsConsistent has to pass before unpacking, because the
// loops index by the vertex count.
struct LevelBits
{
    int positions;
    int uv;
    int normals;
};

// Levels above 3 pack with level 3's sizes.
LevelBits BitsForLevel(int level)
{
    static const LevelBits kLevels[3] = { { 20, 16, 8 }, { 16, 10, 8 }, { 10, 8, 6 } };
    if (level < 1)
        return LevelBits{ 0, 0, 0 };
    return kLevels[std::min(level, 3) - 1];
}

const char kOnlySecondUV[] =
    "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.";

// Index counts beyond this come only from damaged data (64K vertices drawn
// 256 times over); a vector of 0-bit items costs no stored bytes, so its
// count alone must be bounded.
constexpr uint32_t kMaxPackedIndices = 1u << 24;

// Unpacks (x, y) pairs and signs into unit vectors: z from x and y, negated
// when the sign is 0; x and y renormalised when quantisation left them outside the circle.
void UnpackUnitVectors(const PackedFloatVector& pairs, const std::vector<uint32_t>& signs, int signStep,
                       uint8_t* destination, int stride, uint32_t count)
{
    // The pairs are unpacked tightly, 8 bytes apart, so the z computation need not deal with the
    // destination's stride.
    std::vector<float> xy((size_t)count * 2);
    UnpackFloats(pairs, xy.data(), 2, 8, 0, (int)count);
    for (uint32_t v = 0; v < count; ++v)
    {
        float x = xy[2 * v], y = xy[2 * v + 1];
        // For x = 0.6 and y = 0 this is 0.64, giving z = 0.8. For x = y = 0.8 it is -0.28, so both
        // are divided by about 1.131, giving 0.707 each and z = 0.
        float zz = 1.0f - x * x - y * y;
        float z;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else
        {
            float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
            z = 0.0f;
        }
        // Normals have one flag per vertex (step 1). Tangents have two (step 2), with the z flag
        // first and the w flag after it, which the caller applies.
        if (signs[(size_t)v * signStep] == 0)
            z = -z;
        float* out = (float*)(destination + (size_t)v * stride);
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
}
} // namespace

// Appends to both lists, at most 3 weights and 4 bone indices per vertex. Weights are truncated to
// 31ths and written until they reach 31. The vertex lengths are not stored: DecodeSkin finds each
// end from the running sum, so the two functions must change together.
void EncodeSkin(const BoneInfluence* skin, size_t count, std::vector<uint32_t>& weights, std::vector<uint32_t>& bones)
{
    for (size_t v = 0; v < count; ++v)
    {
        const BoneInfluence& influence = skin[v];
        int last = 0;
        // Finds the highest slot in use, so that trailing zero weights cost nothing. A zero weight
        // below that slot is still written, because slots are stored by position.
        for (int slot = 3; slot >= 1; --slot)
            if (influence.weight[slot] != 0.0f)
            {
                last = slot;
                break;
            }
        uint32_t sum = 0;
        size_t firstWeight = weights.size();
        for (int slot = 0; slot < 3 && slot <= last && sum <= 30; ++slot)
        {
            // The clamp keeps each weight within 0 to 31, the range that the shared sum of 31 is
            // built on.
            uint32_t w = (uint32_t)std::clamp((int)(influence.weight[slot] * 31.0f), 0, 31);
            weights.push_back(w);
            bones.push_back((uint32_t)influence.boneIndex[slot]);
            sum += w;
        }
        // With a fourth bone in use only its index is stored and its weight is the remainder: 0.4,
        // 0.3, 0.2, 0.1 are written as 12, 9, 6, and the fourth reads back as 4/31. With fewer
        // bones the last written weight takes up the truncation loss: 0.5 and 0.5 give 15 and 15,
        // stored as 15 and 16. Without this the decoder would run on into the next vertex's
        // entries. A vertex with no weight at all ends up with 31 on its first bone.
        if (last == 3 && sum <= 30)
            bones.push_back((uint32_t)influence.boneIndex[3]);
        else if (last <= 2 && sum <= 30 && weights.size() > firstWeight)
            weights.back() += 31 - sum;
    }
}

// Walks both lists with separate cursors, since a vertex with four bones uses one more index than
// weights. On failure some entries of skin are already filled, which is why DecompressMesh decodes
// into a local vector.
bool DecodeSkin(const std::vector<uint32_t>& weights, const std::vector<uint32_t>& bones, BoneInfluence* skin,
                size_t count)
{
    size_t w = 0, b = 0;
    for (size_t v = 0; v < count; ++v)
    {
        BoneInfluence influence;
        uint32_t sum = 0;
        for (int slot = 0; slot < 4; ++slot)
        {
            if (w >= weights.size() || b >= bones.size())
                return false;
            uint32_t weight = weights[w++];
            influence.weight[slot] = (float)((double)weight / 31.0);
            influence.boneIndex[slot] = (int32_t)bones[b++];
            sum += weight;
            if (sum >= 31)
                break;
            // Three weights short of 31 mean a fourth bone, which has an index but no stored
            // weight. Both outcomes at slot 2 leave the loop, so slot 3 is filled only here.
            if (slot == 2)
            {
                if (b >= bones.size())
                    return false;
                influence.weight[3] = (float)((double)(31 - sum) / 31.0);
                influence.boneIndex[3] = (int32_t)bones[b++];
                break;
            }
        }
        skin[v] = influence;
    }
    return true;
}

bool CompressedMesh::IsConsistent() const
{
    const PackedFloatVector* floats[] = { &m_Vertices, &m_UV, &m_BindPoses, &m_Normals, &m_Tangents };
    for (const PackedFloatVector* vector : floats)
        if (!vector->IsConsistent())
            return false;
    const PackedIntVector* ints[] = { &m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles, &m_Colors };
    for (const PackedIntVector* vector : ints)
        if (!vector->IsConsistent())
            return false;
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    uint32_t n = m_Vertices.m_NumItems / 3;
    // Bounding n here comes before the products 2 * n to 4 * n below, which are computed in 32
    // bits.
    if (n > (uint32_t)Mesh::kMaxVertexCount)
        return false;
    auto emptyOr = [](uint32_t items, uint32_t expected) { return items == 0 || items == expected; };
    // 2 * n floats are one UV set and 4 * n are two. A mesh without vertices may have none.
    if (!(m_UV.m_NumItems == 0 || m_UV.m_NumItems == 2 * n || m_UV.m_NumItems == 4 * n))
        return false;
    // The sign count matters only when there are normals, because the unpacking then reads one
    // flag for every vertex.
    if (!emptyOr(m_Normals.m_NumItems, 2 * n) || (m_Normals.m_NumItems != 0 && m_NormalSigns.m_NumItems != n))
        return false;
    if (!emptyOr(m_Tangents.m_NumItems, 2 * n) || (m_Tangents.m_NumItems != 0 && m_TangentSigns.m_NumItems != 2 * n))
        return false;
    if (!emptyOr(m_Colors.m_NumItems, n))
        return false;
    if (m_BindPoses.m_NumItems % 16 != 0 || m_BindPoses.m_NumItems > 16u * 65536u)
        return false;
    // Only upper limits can be tested, as the number of entries per vertex varies. DecodeSkin
    // detects lists that are too short.
    if (m_Weights.m_NumItems > 3 * n || m_BoneIndices.m_NumItems > 4 * n)
        return false;
    return m_Triangles.m_NumItems <= kMaxPackedIndices;
}

void CompressMesh(CompressedMesh& compressed, Mesh& mesh, int level)
{
    // Starting from a fresh value matters because absent channels are skipped below; a reused
    // object would otherwise keep their old data.
    compressed = CompressedMesh();
    const LevelBits bits = BitsForLevel(level);
    const VertexData& vertexData = mesh.GetVertexData();
    const int n = (int)vertexData.GetVertexCount();
    // Reduced stored formats pack from a full-precision copy.
    VertexData fullPrecision;
    const VertexData* source = &vertexData;
    if (!vertexData.FormatsMatch(kFullPrecisionChannelFormats) && vertexData.GetDataPtr() != nullptr)
    {
        fullPrecision.Resize((uint32_t)n, vertexData.GetChannelMask(), kDefaultStreamLayout, kFullPrecisionChannelFormats);
        fullPrecision.CopyChannelsFrom((uint32_t)n, vertexData.GetChannelMask(), vertexData);
        source = &fullPrecision;
    }

    int stride = 0;
    if (const float* positions = source->GetChannel<float>(kVertexChannelPosition, stride))
        PackFloats(compressed.m_Vertices, positions, 3, stride, n, bits.positions, false);

    const std::vector<uint8_t>& indexBuffer = mesh.GetIndexBuffer();
    std::vector<uint16_t> indices(indexBuffer.size() / 2);
    if (!indices.empty())
        memcpy(indices.data(), indexBuffer.data(), indices.size() * 2);
    PackInts(compressed.m_Triangles, indices.data(), (int)indices.size());

    int uvStride = 0, uv2Stride = 0;
    const float* uv = source->GetChannel<float>(kVertexChannelUV, uvStride);
    const float* uv2 = source->GetChannel<float>(kVertexChannelUV2, uv2Stride);
    if (uv != nullptr && uv2 != nullptr)
    {
        // The second set follows the whole first set, not interleaved: with n = 3, UV takes pairs
        // 0 to 2 and UV2 pairs 3 to 5. DecompressMesh relies on this when it reads UV2 from float
        // 2 * n.
        std::vector<float> pairs((size_t)n * 4);
        for (int v = 0; v < n; ++v)
        {
            memcpy(&pairs[(size_t)v * 2], (const uint8_t*)uv + (size_t)v * uvStride, 8);
            memcpy(&pairs[(size_t)(n + v) * 2], (const uint8_t*)uv2 + (size_t)v * uv2Stride, 8);
        }
        PackFloats(compressed.m_UV, pairs.data(), 2, 8, 2 * n, bits.uv, true);
    }
    else if (uv != nullptr)
        PackFloats(compressed.m_UV, uv, 2, uvStride, n, bits.uv, true);
    else if (uv2 != nullptr)
        LogString(kLogModeError, kOnlySecondUV, mesh.GetInstanceID());

    if (const float* normals = source->GetChannel<float>(kVertexChannelNormal, stride))
    {
        // Only x and y are packed, by taking 2 floats at the full stride. The sign of z goes into
        // its own vector, where z = 0 counts as not positive.
        PackFloats(compressed.m_Normals, normals, 2, stride, n, bits.normals, false);
        std::vector<uint32_t> signs((size_t)n);
        for (int v = 0; v < n; ++v)
            signs[(size_t)v] = ((const float*)((const uint8_t*)normals + (size_t)v * stride))[2] > 0.0f ? 1 : 0;
        PackInts(compressed.m_NormalSigns, signs.data(), n);
    }
    if (const float* tangents = source->GetChannel<float>(kVertexChannelTangent, stride))
    {
        PackFloats(compressed.m_Tangents, tangents, 2, stride, n, bits.normals, false);
        std::vector<uint32_t> signs((size_t)n * 2);
        for (int v = 0; v < n; ++v)
        {
            const float* tangent = (const float*)((const uint8_t*)tangents + (size_t)v * stride);
            signs[(size_t)v * 2] = tangent[2] > 0.0f ? 1 : 0;
            signs[(size_t)v * 2 + 1] = tangent[3] > 0.0f ? 1 : 0;
        }
        PackInts(compressed.m_TangentSigns, signs.data(), 2 * n);
    }
    if (const uint8_t* colors = source->GetChannel<uint8_t>(kVertexChannelColor, stride))
    {
        std::vector<uint32_t> values((size_t)n);
        // The four colour bytes are copied as they lie in memory, and decompression copies them
        // back the same way.
        for (int v = 0; v < n; ++v)
            memcpy(&values[(size_t)v], colors + (size_t)v * stride, 4);
        PackInts(compressed.m_Colors, values.data(), n);
    }
    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        EncodeSkin(skin.data(), skin.size(), weights, bones);
        PackInts(compressed.m_Weights, weights.data(), (int)weights.size());
        PackInts(compressed.m_BoneIndices, bones.data(), (int)bones.size());
    }
}

bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh)
{
    if (!compressed.IsConsistent())
        return false;
    const uint32_t n = compressed.m_Vertices.m_NumItems / 3;

    std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems), bones(compressed.m_BoneIndices.m_NumItems);
    UnpackInts(compressed.m_Weights, weights.data());
    UnpackInts(compressed.m_BoneIndices, bones.data());
    std::vector<BoneInfluence> skin;
    // The skin is decoded before the mesh is changed, so that running out of entries also returns
    // false with the mesh untouched.
    if (!weights.empty())
    {
        skin.resize(n);
        if (!DecodeSkin(weights, bones, skin.data(), n))
            return false;
    }

    mesh.m_IndexBuffer.assign((size_t)compressed.m_Triangles.m_NumItems * 2, 0);
    if (!mesh.m_IndexBuffer.empty())
        UnpackInts(compressed.m_Triangles, (uint16_t*)mesh.m_IndexBuffer.data());

    uint32_t mask = 0;
    if (compressed.m_Vertices.m_NumItems != 0)
        mask |= kVertexMaskPosition;
    if (compressed.m_Normals.m_NumItems != 0)
        mask |= kVertexMaskNormal;
    if (compressed.m_Colors.m_NumItems != 0)
        mask |= kVertexMaskColor;
    if (compressed.m_UV.m_NumItems != 0)
        mask |= kVertexMaskUV;
    // The test of n is needed because an empty UV vector also equals 4 * n when n is 0.
    if (compressed.m_UV.m_NumItems == 4 * n && n != 0)
        mask |= kVertexMaskUV2;
    if (compressed.m_Tangents.m_NumItems != 0)
        mask |= kVertexMaskTangent;
    // Unpacking writes full-precision floats, whatever reduced formats the
    // mesh asks for; the upload converts what the device can take.
    mesh.m_Skin.swap(skin);
    mesh.m_VertexData.FreeData();
    // The new skin must be in place by now: SelectVertexStreamLayout picks the split layout when
    // the mesh has a skin or blend shape channels.
    mesh.m_VertexData.Resize(n, mask, mesh.SelectVertexStreamLayout(), kFullPrecisionChannelFormats);
    VertexData& data = mesh.m_VertexData;

    int stride = 0;
    if (float* positions = data.GetChannel<float>(kVertexChannelPosition, stride))
        UnpackFloats(compressed.m_Vertices, positions, 3, stride);
    if (float* uv = data.GetChannel<float>(kVertexChannelUV, stride))
        UnpackFloats(compressed.m_UV, uv, 2, stride, 0, (int)n);
    // The start offset counts floats, not pairs: with n = 3 the second set begins at float 6.
    if (float* uv2 = data.GetChannel<float>(kVertexChannelUV2, stride))
        UnpackFloats(compressed.m_UV, uv2, 2, stride, (int)(2 * n), (int)n);
    // CompressMesh leaves this vector empty, and an empty one keeps the bind poses the mesh
    // already has.
    if (compressed.m_BindPoses.m_NumItems != 0)
    {
        mesh.m_BindPose.resize(compressed.m_BindPoses.m_NumItems / 16);
        UnpackFloats(compressed.m_BindPoses, mesh.m_BindPose.data()->GetPtr(), 16, sizeof(Matrix4x4f));
    }
    if (uint8_t* normals = data.GetChannel<uint8_t>(kVertexChannelNormal, stride))
    {
        std::vector<uint32_t> signs(compressed.m_NormalSigns.m_NumItems);
        UnpackInts(compressed.m_NormalSigns, signs.data());
        UnpackUnitVectors(compressed.m_Normals, signs, 1, normals, stride, n);
    }
    if (uint8_t* tangents = data.GetChannel<uint8_t>(kVertexChannelTangent, stride))
    {
        std::vector<uint32_t> signs(compressed.m_TangentSigns.m_NumItems);
        UnpackInts(compressed.m_TangentSigns, signs.data());
        UnpackUnitVectors(compressed.m_Tangents, signs, 2, tangents, stride, n);
        // UnpackUnitVectors writes three floats, so w is set here from the second flag. It reads
        // back as exactly 1 or -1, and a stored w of 0 becomes -1.
        for (uint32_t v = 0; v < n; ++v)
            ((float*)(tangents + (size_t)v * stride))[3] = signs[(size_t)v * 2 + 1] != 0 ? 1.0f : -1.0f;
    }
    if (uint8_t* colors = data.GetChannel<uint8_t>(kVertexChannelColor, stride))
    {
        std::vector<uint32_t> values(compressed.m_Colors.m_NumItems);
        UnpackInts(compressed.m_Colors, values.data());
        for (uint32_t v = 0; v < n; ++v)
            memcpy(colors + (size_t)v * stride, &values[v], 4);
    }
    // Success does not mean that the triangle and bone indices are in range. Mesh::FinishRead runs
    // ValidateData afterwards for that.
    return true;
}
