// Vertex deformation on the processor: blend shapes (weighted morph targets,
// one or more frames per channel), then skinning by 1, 2 or 4 bone influences
// per vertex, with the core's vector kernels for packed layouts and a portable
// loop for every other layout. Both give the same bits.
#pragma once

#include <cstdint>

struct SkinRecord;
struct BlendShapeData;
struct MeshBlendShape;

// Blend shapes, then skinning, from the record's source into its destination;
// a record with neither copies the source.
void DeformSkinnedMesh(SkinRecord& record);
// The device's job entry; always 0.
int DeformSkinnedMeshJob(SkinRecord& record);

// Copies the source into buffer (source stride x vertex count bytes) and adds
// the weighted frames of every channel below the blend count.
void ApplyBlendShapes(const SkinRecord& record, uint8_t* buffer);
// Adds one frame at a weight (at most 1; nothing at or below 0.0001).
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, float weight,
                          const SkinRecord& record, uint8_t* buffer);

// The vector path: false when the record has tangents without normals or its
// vertices are not packed P, PN or PNT in both buffers.
bool SkinVerticesNeon(const SkinRecord& record);
// The portable path for any layout; bones per vertex other than 1, 2, 4 do nothing.
void SkinVerticesGeneric(const SkinRecord& record);
