// Vertex skinning with one, two or four bones per vertex over the packed
// channel layouts P (position), PN (+ normal) and PNT (+ tangent with w).
// Source and destination have the same layout; every kernel processes at least
// one vertex and writes exactly count times the layout's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct Matrix4x4f;

// Influence records, one per vertex; one bone per vertex is a bare int32 index.
struct BoneWeights2
{
    float weight[2];
    std::int32_t boneIndex[2];
};

struct BoneWeights4
{
    float weight[4];
    std::int32_t boneIndex[4];
};

static_assert(sizeof(BoneWeights2) == 16 && sizeof(BoneWeights4) == 32 && std::is_standard_layout_v<BoneWeights4>);

enum
{
    kSkinStrideP = 12,
    kSkinStridePN = 24,
    kSkinStridePNT = 40
};

// bones: the skinning matrices indexed by the influence records.
typedef void (*SkinVerticesKernel)(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd,
                                   const void* influences, void* destination);

void Skin1BoneP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin1BonePN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin1BonePNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesPN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesPNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesPN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesPNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);

// The PN and PNT kernels writing whole 16-byte blocks with non-temporal stores
// (past the caches, fenced before they return) where the destination is 8-byte
// aligned, plain stores elsewhere: the same bytes as the kernels above, for big
// destinations nothing reads soon, which then cost no reads of the memory they
// overwrite.
void Skin1BonePNStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin1BonePNTStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesPNStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesPNTStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesPNStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesPNTStreaming(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);

enum
{
    kSkinVerticesKernelCount = 9
};

// 3 * (bones 1, 2, 4 as 0, 1, 2) + (channels P, PN, PNT as 0, 1, 2), the order of
// the nine kernels above; -1 for any other bone count and for tangents without normals.
inline int SkinVerticesKernelIndex(int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    if (skinTangents && !skinNormals)
        return -1;
    const int channels = skinTangents ? 2 : skinNormals ? 1 : 0;
    switch (bonesPerVertex)
    {
    case 1: return channels;
    case 2: return 3 + channels;
    case 4: return 6 + channels;
    default: return -1;
    }
}

// The kernel for a bones-per-vertex setting (1, 2 or 4) and the channels to
// skin; null for any other bone count and for tangents without normals, which
// the skinned-mesh code reports as a failure without skinning anything.
SkinVerticesKernel SelectSkinVerticesKernel(int bonesPerVertex, bool skinNormals, bool skinTangents);

// The streaming kernel for the setting; the plain one for positions only.
SkinVerticesKernel SelectStreamingSkinVerticesKernel(int bonesPerVertex, bool skinNormals, bool skinTangents);
