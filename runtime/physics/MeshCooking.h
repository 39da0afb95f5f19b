// Mesh cooking: an engine mesh's positions and triangles (collision mesh
// data), optionally transformed, cooked by the kit into a MemoryStream, and
// kit meshes made from such streams.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>
#include <vector>

class Mesh;
class MemoryStream;

extern const char* const kCollisionMeshNotReadable;
extern const char* const kCollisionMeshNotTriangles;
extern const char* const kCollisionMeshBadIndex;
extern const char* const kCollisionMeshTooLarge;
// The farthest a cooked vertex may lie from the origin on any axis.
extern const float kMaxCookedMeshExtent;

// The transform flag of an odd number of mirrored axes: the triangles are
// cooked flipped.
enum : int
{
    kCookOddNegativeScale = 4,
};

// Positions and triangle indices (strips converted), welded. False for a
// mesh without vertices (nothing logged), a mesh that is not readable, a
// submesh that is neither triangles nor a strip, or an index past the
// vertices (each logged).
bool ExtractCollisionMeshData(Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices,
                              std::vector<uint16_t>& remap);
// convex 1 cooks the hull of the points, anything else the triangles;
// transformFlags 0 leaves the points untransformed.
bool CookMeshIntoStream(Mesh& mesh, int convex, const Matrix4x4f& transform, int transformFlags,
                        MemoryStream& stream);
// A new owning stream (the caller releases it), or null when cooking failed.
MemoryStream* CookMeshToNewStream(Mesh& mesh, int convex);
// A kit convex mesh (convex 1) or triangle mesh, or null.
void* CreateKitMeshFromStream(int convex, MemoryStream& stream);
void* CookPhysicsMesh(Mesh& mesh, int convex, const Matrix4x4f& transform, int transformFlags);
void ReleaseKitTriangleMesh(void* mesh);
void ReleaseKitConvexMesh(void* mesh);
