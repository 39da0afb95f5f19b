// Drawing at once, outside the render loops: a mesh (or each of its
// sub-meshes) with a matrix under the current camera's view, and procedural
// draws without vertex data. The meshes and the current camera join through
// ImmediateDrawingSlots.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/utility/Registration.h"

#include <cstdint>

class Mesh;
struct ChannelAssigns;

// What immediate drawing asks of the meshes and the cameras above it. Empty,
// a mesh has no sub-meshes and draws nothing, and there is no current camera.
struct ImmediateDrawingSlots
{
    int (*SubMeshCount)(Mesh* mesh);
    // Prepares the mesh's vertex buffer for the channels and draws the sub-mesh
    // (the index clamped to the mesh's last).
    void (*DrawMeshSubset)(const ChannelAssigns& channels, Mesh* mesh, int subMesh);
    // The current camera's world-to-camera matrix; false when no camera renders.
    bool (*CurrentCameraWorldToCamera)(Matrix4x4f& out);
};

// Draws sub-mesh subMesh, or every sub-mesh in order for -1, with the matrix
// as the world matrix (and the current camera's view); the view and world
// matrices are restored after.
void DrawMeshNowImpl(const ChannelAssigns& channels, Mesh* mesh, const Matrix4x4f& matrix, int subMesh,
                     uint32_t transformFlags);
void DrawMeshNow(const ChannelAssigns& channels, Mesh* mesh, const Matrix4x4f& matrix, int subMesh);
void DrawMeshNowTR(const ChannelAssigns& channels, Mesh* mesh, const Vector3f& position, const Quaternionf& rotation,
                   int subMesh);

namespace Graphics
{
// Instancing needs the device's support: refused with an error otherwise.
void DrawProcedural(int topology, int vertexCount, int instanceCount);
// bufferID 0 stands for a missing or empty compute buffer.
void DrawProceduralIndirect(int topology, int bufferID, int argumentOffset);
} // namespace Graphics
