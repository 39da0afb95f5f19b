// Combining the geometry of several meshes, each with its own transform, into
// one mesh: the scripts' Mesh.CombineMeshes and the static-batching utility,
// which combines a scene's static vertices once and then gives each renderer
// index ranges into the combined mesh.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector4f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr; // none is allowed and skipped
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
    // Scale x, scale y, offset x, offset y of the second texture coordinates.
    Vector4f lightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    // First vertex in the combined mesh, when the index pass uses given offsets.
    uint32_t vertexOffset = 0;
    // Static batching's vertex records name no sub-mesh: the whole mesh's
    // vertices take part, as the offsets its index records hold count them.
    bool wholeMesh = false;
};

// 16-bit indices address 65536 vertices: a larger combination is refused.
constexpr uint32_t kMaxCombinedVertices = 65536;

// An instance takes part when it has a mesh with vertex data and a sub-mesh
// of that index (any index for a whole-mesh record).
bool CombineInstanceTakesPart(const CombineInstance& instance);

namespace StaticBatching
{
// Replaces the destination's geometry by the combined vertices (with skin and
// bind poses) of the instances that take part, and names it. False, with an
// error naming the destination and nothing changed, when the total passes
// kMaxCombinedVertices.
bool InternalCombineVertices(const std::vector<CombineInstance>& instances, const char* name, Mesh& destination,
                             bool useMatrices);
// Replaces the destination's sub-meshes by the combined triangles: one when
// merging, else one per list entry (empty for an entry that takes no part).
void InternalCombineIndices(const std::vector<CombineInstance>& instances, Mesh& destination, bool mergeSubMeshes,
                            bool useGivenOffsets);
} // namespace StaticBatching

// One instance's triangles moved into the combined vertex numbering (reversed
// for a mirroring transform); returns the number written.
size_t AppendInstanceIndices(const CombineInstance& instance, bool useGivenOffsets, uint32_t& runningOffset,
                             uint16_t* output);
