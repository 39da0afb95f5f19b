// Mesh cooking: extraction (strips as triangle lists, checked indices,
// welded positions), the kit's triangle or convex description, and kit
// meshes from the cooked bytes.
#include "runtime/physics/MeshCooking.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/geometry/WeldVertices.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/TriangleStrips.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/PhysicsManager.h"

#include <cmath>

// ExtractCollisionMeshData and CookMeshIntoStream log these texts. The header's extern
// declarations give the constants external linkage; without them they would be private to this
// file.
const char* const kCollisionMeshNotReadable =
    "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible";
const char* const kCollisionMeshNotTriangles = "Failed to extract collision data: non-triangle mesh.";
const char* const kCollisionMeshBadIndex = "Failed to extract collision data: an index is out of the vertex range.";
const char* const kCollisionMeshTooLarge =
    "Failed to cook collision data: a vertex lies farther than 1e8 from the origin (or is not a number).";
const float kMaxCookedMeshExtent = 1e8f;

// Fills the three lists from scratch; after a false return they may hold a partial result and must
// not be used. The submeshes are joined into one index list, since they index the same vertex
// array.
bool ExtractCollisionMeshData(Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices,
                              std::vector<uint16_t>& remap)
{
    vertices.clear();
    indices.clear();
    remap.clear();
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.IsReadable())
    {
        LogString(kLogModeError, kCollisionMeshNotReadable, mesh.GetInstanceID());
        return false;
    }
    mesh.GetVertexPositions(vertices);
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* data = mesh.GetSubMeshIndexData(s);
        const int count = data != nullptr ? (int)subMesh.indexCount : 0;
        if (subMesh.topology == kPrimitiveTriangles)
            indices.insert(indices.end(), data, data + count);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            const size_t at = indices.size();
            // Makes room for the counted triangles, three indices each; the next resize trims to
            // the number the conversion reports. The write pointer is taken after this call,
            // because growing may move the vector's storage.
            indices.resize(at + (size_t)CountStripTriangles(data, count) * 3);
            indices.resize(at + (size_t)ConvertStripToTriangleList(data, count, indices.data() + at));
        }
        else
        {
            LogString(kLogModeError, kCollisionMeshNotTriangles, mesh.GetInstanceID());
            return false;
        }
    }
    // Stored meshes may hold any index: welding and the kit index by them.
    for (uint16_t index : indices)
        if (index >= vertices.size())
        {
            LogString(kLogModeError, kCollisionMeshBadIndex, mesh.GetInstanceID());
            return false;
        }
    WeldVertices(vertices, indices, remap);
    return true;
}

// Extracts, transforms, checks and cooks, in that order. The extent is tested on transformed
// points: a vertex at 1e7 scaled by 20 lands at 2e8 and is refused. With transformFlags 0 the
// matrix is ignored, whatever it holds.
bool CookMeshIntoStream(Mesh& mesh, int convex, const Matrix4x4f& transform, int transformFlags,
                        MemoryStream& stream)
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices, remap;
    if (!ExtractCollisionMeshData(mesh, vertices, indices, remap))
        return false;
    if (transformFlags != 0)
        for (Vector3f& v : vertices)
            v = transform.MultiplyPoint3(v);
    // Far beyond this the kit's products overflow or lose every digit: the
    // mesh would cook and never collide.
    for (const Vector3f& v : vertices)
        if (!(std::fabs(v.x) <= kMaxCookedMeshExtent && std::fabs(v.y) <= kMaxCookedMeshExtent &&
              std::fabs(v.z) <= kMaxCookedMeshExtent))
        {
            // A NaN coordinate also ends here: it fails the <= comparison, which the negation
            // turns into a refusal.
            LogString(kLogModeError, kCollisionMeshTooLarge, mesh.GetInstanceID());
            return false;
        }
    // The kit refuses a mesh of a single triangle: it gets the triangle twice.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
    if (convex == 1)
    {
        // Only the points go to the hull, yet extraction has already refused a mesh with a
        // non-triangle submesh. The description points into the local vectors, so it is good only
        // for the cooking call below.
        qphys::ConvexMeshDesc desc;
        desc.numVertices = (uint32_t)vertices.size();
        desc.points = vertices.data();
        desc.flags = qphys::kConvexComputeHull;
        return qphys::cookConvexMesh(desc, stream);
    }
    qphys::TriangleMeshDesc desc;
    desc.numVertices = (uint32_t)vertices.size();
    desc.numTriangles = (uint32_t)(indices.size() / 3);
    desc.points = vertices.data();
    desc.triangles = indices.data();
    // The indices are uint16_t, so the 16-bit flag must stay. Mirroring an odd number of axes, as
    // scale (-1, 1, 1) does, reverses the winding, and the flip flag makes up for it.
    desc.flags = qphys::kMesh16BitIndices | ((transformFlags & kCookOddNegativeScale) != 0 ? qphys::kMeshFlipNormals : 0u);
    return qphys::cookTriangleMesh(desc, stream);
}

MemoryStream* CookMeshToNewStream(Mesh& mesh, int convex)
{
    MemoryStream* stream = new MemoryStream();
    if (!CookMeshIntoStream(mesh, convex, Matrix4x4f::Identity(), 0, *stream))
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

// The convex argument must be the value the stream was cooked with, since it picks the kind of
// mesh the kit reads. The result carries no type, so its owner must remember the kind and call the
// matching release function.
void* CreateKitMeshFromStream(int convex, MemoryStream& stream)
{
    qphys::Sdk* sdk = PhysicsSDKInstance();
    if (sdk == nullptr)
        return nullptr;
    if (convex == 1)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

void* CookPhysicsMesh(Mesh& mesh, int convex, const Matrix4x4f& transform, int transformFlags)
{
    MemoryStream stream;
    if (!CookMeshIntoStream(mesh, convex, transform, transformFlags, stream))
        return nullptr;
    return CreateKitMeshFromStream(convex, stream);
}

// Takes only pointers from createTriangleMesh, as the cast checks nothing. Without an Sdk the call
// does nothing.
void ReleaseKitTriangleMesh(void* mesh)
{
    if (qphys::Sdk* sdk = PhysicsSDKInstance(); sdk != nullptr && mesh != nullptr)
        sdk->releaseTriangleMesh(*static_cast<qphys::TriangleMesh*>(mesh));
}

void ReleaseKitConvexMesh(void* mesh)
{
    if (qphys::Sdk* sdk = PhysicsSDKInstance(); sdk != nullptr && mesh != nullptr)
        sdk->releaseConvexMesh(*static_cast<qphys::ConvexMesh*>(mesh));
}
