// Batched drawing of mesh renderers: a run of render nodes that share a pass
// becomes static batches (consecutive parts of one combined mesh drawn as one
// index list), dynamic batches (small meshes transformed on the processor
// into the shared dynamic buffer) or single draws.
#pragma once

#include "runtime/mesh/MeshTypes.h"

#include <cstddef>
#include <cstdint>

class Mesh;
struct BatchEntry;
struct ChannelAssigns;

enum : uint32_t
{
    kDynamicBatchMaxIndices = 32000,
    kDynamicBatchMaxVertices = 65535,
    kDynamicBatchMaxMeshVertices = 300,
    kDynamicBatchMaxMeshAttributes = 900,
    kStripJoinIndices = 3,
};

// Sub-mesh min(index, count - 1), the index read unsigned; an empty sub-mesh
// (no indices, no vertices) when the mesh has none.
SubMesh GetSubMeshClamped(const Mesh& mesh, int subMeshIndex);
// The index GetSubMeshClamped reads; -1 when the mesh has no sub-mesh.
int GetSubMeshClampedIndex(const Mesh& mesh, int subMeshIndex);
// False for meshes with reduced-precision streams, without main-memory
// indices or vertices, or above 300 vertices; else whether vertexCount x the
// number of channels stays within 900.
bool CanDynamicBatchSubMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
