// The quantised stored form of a mesh: positions, texture coordinates,
// normals and tangents as fixed-point values over their range; indices,
// colours, signs and bone data as integers of just enough bits.
#pragma once

#include "runtime/mesh/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    // Bit sizes at most 32, enough bytes for every vector, and counts that
    // agree with the vertex count the positions give.
    bool IsConsistent() const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr size_t kMinStoredSize = 5 * 20 + 6 * 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

// Levels 1 to 3 choose the bit sizes; levels above 3 pack as level 3.
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, int level);
// Refuses (false, mesh untouched) a packed form that IsConsistent rejects.
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);

// Bone weights in 31ths and the bone indices they go with.
void EncodeSkin(const struct BoneInfluence* skin, size_t count, std::vector<uint32_t>& weights,
                std::vector<uint32_t>& bones);
// False when the lists run out before count vertices were decoded.
bool DecodeSkin(const std::vector<uint32_t>& weights, const std::vector<uint32_t>& bones, struct BoneInfluence* skin,
                size_t count);
