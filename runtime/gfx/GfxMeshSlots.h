// What the device's batching and skinning need of the mesh code, filled by
// it: the vertex transforms of batches and the software skinning routine. An
// empty transform slot writes no vertices; an empty skinning slot skins nothing.
#pragma once

#include "runtime/core/utility/Registration.h"

#include <cstdint>

struct Matrix4x4f;
class VertexData;

// The mesh code's software skinning record, as the device queues it: the
// device copies it, points its output at the locked destination and runs the
// skinning routine on the copy.
struct SkinRecord
{
    void* outVertices = nullptr;
    // Output memory of the record's own, when it has no destination buffer.
    void* temporaryBuffer = nullptr;
    // What the skinning routine reads: source vertices, weights and bones.
    const void* source = nullptr;
    int32_t vertexCount = 0;
    int32_t boneCount = 0;
};

struct GfxMeshSlots
{
    // Writes vertexCount vertices of the masked channels, transformed, at the
    // destination; returns the number written.
    int (*TransformSubmeshVertices)(void* destination, const Matrix4x4f& matrix, const VertexData& vertices,
                                    uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);
    // Caller-supplied 20-byte sprite vertices with a packed colour, and their
    // indices each plus the offset.
    void (*TransformVerticesAndOffsetIndices)(void* destVertices, uint16_t* destIndices, uint32_t channelMask,
                                              const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                              const uint16_t* indices, int indexCount, uint32_t packedColor,
                                              int indexOffset);
    void (*SkinRecordJob)(SkinRecord& record);
    void (*ReleaseSkinRecordBuffer)(SkinRecord& record);
};

