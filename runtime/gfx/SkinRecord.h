// SkinRecord: one skinning job as the skinned mesh renderer fills it and the
// deformation routine reads it: the influences, the source and destination
// vertices with their layout, the bone matrices and the blend-shape weights.
// The device copies records into its job list and points the destination at
// the locked vertex stream.
#pragma once

#include <cstddef>
#include <cstdint>

struct Matrix4x4f;
struct BlendShapeData;
struct GPUSkinningInfo;

struct SkinRecord
{
    // 1, 2 or 4.
    int32_t bonesPerVertex = 0;
    // Per vertex: an int32 index (1 bone), weights then indices (2 or 4 bones).
    const void* influences = nullptr;
    int32_t boneCount = 0;
    const void* source = nullptr;
    void* destination = nullptr;
    int32_t sourceStride = 0;
    int32_t destinationStride = 0;
    // Byte offsets inside a vertex, the same in source and destination.
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    int32_t vertexCount = 0;
    // One block (alignment 64, label "Skinning"): the bone matrices, then the weights.
    void* ownedBuffer = nullptr;
    // Its size (a kept block may be larger than the record needs).
    size_t ownedBytes = 0;
    Matrix4x4f* boneMatrices = nullptr;
    float* blendWeights = nullptr;
    int32_t blendCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    bool gpu = false;
    GPUSkinningInfo* gpuSkinning = nullptr;

    // Zeroes every field (the owned buffer is not freed).
    void Init() { *this = SkinRecord(); }
    // boneCount x 64 + blendCount x 4 bytes; nothing when both are 0. False
    // when the block could not be had (the allocator reported it): no
    // matrices and no weights then.
    bool AllocateBuffer();
    void ReleaseBuffer();
};
