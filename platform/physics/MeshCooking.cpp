// Mesh cooking and kit meshes from cooked streams. The cooked format is the
// kit's own, little-endian:
//   "QCMS" magic (4 bytes), version (u32, 1), kind (u32: 1 triangles, 2 convex),
//   point count (u32), triangle count (u32, 0 for convex),
//   points (3 floats each), then for triangles 3 u32 indices each.
// Triangles keep the flip flag applied (second and third index swapped);
// convex meshes store their hull's points. Cooked bytes arrive in stored
// meshes, so the reader checks every count, index and float before a mesh
// exists.
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/SceneWorld.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

namespace qphys
{
namespace
{
// Turns caller geometry into a checked byte stream, and such a stream back into meshes that the
// SDK lists. Both cook functions need cooking to be started, and validate all their input before
// the first byte is stored. The create functions share ReadCooked for header and points; the
// triangle path then reads its indices from where that call left the stream. Writer and reader
// depend on the same field order, so a change to one needs the other and a new version number.
// Triangle meshes get their Bullet tree separately, through buildTree.
const char kCookedMagic[4] = {'Q', 'C', 'M', 'S'};
const uint32_t kCookedVersion = 1;
const uint32_t kKindTriangles = 1;
const uint32_t kKindConvex = 2;
// 16-bit indices bound every cooked mesh the engine makes.
const uint32_t kMaxCookedPoints = 65535;
const uint32_t kMaxCookedTriangles = 1u << 20;

void CookReport(const char* message)
{
    // Without a cooking output stream the message is dropped, and the caller has just the false
    // return.
    if (OutputStream* output = detail::cookingOutput())
        output->reportError(kErrorInvalidParameter, message, __FILE__, __LINE__);
}

bool ReadPoints(const void* points, uint32_t count, uint32_t stride, std::vector<Vec3>& out)
{
    out.resize(count);
    const auto* bytes = static_cast<const unsigned char*>(points);
    for (uint32_t i = 0; i < count; ++i)
    {
        float p[3];
        // Copied bytewise because a caller's stride need not keep the floats aligned; bytes
        // between points are ignored.
        std::memcpy(p, bytes + (size_t)i * stride, sizeof p);
        out[i] = Vec3{p[0], p[1], p[2]};
        if (!detail::finite(out[i]))
            return false;
    }
    return true;
}

bool StoreU32(Stream& stream, uint32_t value) { return stream.storeBuffer(&value, sizeof value); }

bool StoreHeader(Stream& stream, uint32_t kind, uint32_t points, uint32_t triangles)
{
    // The chain stops at the first failed write. The header takes 20 bytes, so a mesh of 3 points
    // and 1 triangle cooks to 20 + 36 + 12 = 68 bytes.
    return stream.storeBuffer(kCookedMagic, sizeof kCookedMagic) && StoreU32(stream, kCookedVersion) &&
           StoreU32(stream, kind) && StoreU32(stream, points) && StoreU32(stream, triangles);
}

bool StorePoints(Stream& stream, const std::vector<Vec3>& points)
{
    for (const Vec3& p : points)
    {
        const float v[3] = {p.x, p.y, p.z};
        if (!stream.storeBuffer(v, sizeof v))
            return false;
    }
    return true;
}

// The header and points of a cooked stream of the expected kind.
bool ReadCooked(Stream& stream, uint32_t kind, std::vector<Vec3>& points, uint32_t& triangles,
                const Sdk& sdk)
{
    char magic[4];
    // Holds version, kind, point count and triangle count, in the order StoreHeader writes them.
    uint32_t header[4];
    if (!stream.readBuffer(magic, sizeof magic) || std::memcmp(magic, kCookedMagic, sizeof magic) != 0 ||
        !stream.readBuffer(header, sizeof header))
    {
        sdk.report(kErrorInvalidParameter, "cooked mesh: not a cooked stream", __FILE__, __LINE__);
        return false;
    }
    if (header[0] != kCookedVersion || header[1] != kind)
    {
        sdk.report(kErrorInvalidParameter, "cooked mesh: wrong version or kind", __FILE__, __LINE__);
        return false;
    }
    const uint32_t pointCount = header[2];
    triangles = header[3];
    const bool convex = kind == kKindConvex;
    // Bounds the counts before they size an allocation: 65535 points need at most 786420 bytes. A
    // convex stream must state 0 triangles, and a triangle stream at least 1.
    if (pointCount < 3 || pointCount > kMaxCookedPoints || (convex ? triangles != 0 : (triangles == 0 || triangles > kMaxCookedTriangles)))
    {
        sdk.report(kErrorInvalidParameter, "cooked mesh: counts out of range", __FILE__, __LINE__);
        return false;
    }
    // Read in one piece: a count larger than the bytes fails the read before
    // anything is kept.
    std::vector<float> raw((size_t)pointCount * 3);
    if (!stream.readBuffer(raw.data(), raw.size() * sizeof(float)))
    {
        sdk.report(kErrorInvalidParameter, "cooked mesh: fewer points than counted", __FILE__, __LINE__);
        return false;
    }
    points.resize(pointCount);
    for (uint32_t i = 0; i < pointCount; ++i)
    {
        // A float pattern read from a stream can be NaN or infinite, so each point is tested
        // before the caller builds a mesh from it.
        points[i] = Vec3{raw[i * 3], raw[i * 3 + 1], raw[i * 3 + 2]};
        if (!detail::finite(points[i]))
        {
            sdk.report(kErrorInvalidParameter, "cooked mesh: point not finite", __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}
} // namespace

bool cookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream)
{
    if (!detail::cookingStarted())
        return false;
    const bool small = (desc.flags & kMesh16BitIndices) != 0;
    // The smallest strides are one packed element: 12 bytes for a point, and 6 or 12 for a
    // triangle with 16-bit or 32-bit indices. The point limit holds for both index widths.
    if (desc.numVertices < 3 || desc.numTriangles == 0 || !desc.points || !desc.triangles ||
        desc.pointStrideBytes < 12 || desc.triangleStrideBytes < (small ? 6u : 12u) ||
        (small && desc.numVertices > kMaxCookedPoints) || desc.numVertices > kMaxCookedPoints ||
        desc.numTriangles > kMaxCookedTriangles)
    {
        CookReport("cookTriangleMesh: invalid description");
        return false;
    }
    std::vector<Vec3> points;
    if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    {
        CookReport("cookTriangleMesh: point not finite");
        return false;
    }
    std::vector<uint32_t> indices((size_t)desc.numTriangles * 3);
    const auto* bytes = static_cast<const unsigned char*>(desc.triangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        const unsigned char* triangle = bytes + (size_t)t * desc.triangleStrideBytes;
        for (int k = 0; k < 3; ++k)
        {
            uint32_t index;
            if (small)
            {
                uint16_t value;
                std::memcpy(&value, triangle + k * 2, sizeof value);
                index = value;
            }
            else
                std::memcpy(&index, triangle + k * 4, sizeof index);
            // The first bad index ends the cook, with nothing yet written to the stream.
            if (index >= desc.numVertices)
            {
                CookReport("cookTriangleMesh: index past the points");
                return false;
            }
            indices[(size_t)t * 3 + k] = index;
        }
        // Swapping two corners reverses the winding, so 0, 1, 2 becomes 0, 2, 1 and the normal
        // turns round. The flag itself is not stored, so a reader must not flip again.
        if (desc.flags & kMeshFlipNormals)
            std::swap(indices[(size_t)t * 3 + 1], indices[(size_t)t * 3 + 2]);
    }
    // The first write comes after every check, so refused input leaves the stream untouched; a
    // write that fails midway can leave a partial mesh in it.
    if (!StoreHeader(stream, kKindTriangles, desc.numVertices, desc.numTriangles) || !StorePoints(stream, points))
        return false;
    return stream.storeBuffer(indices.data(), indices.size() * sizeof(uint32_t));
}

bool cookConvexMesh(const ConvexMeshDesc& desc, Stream& stream)
{
    if (!detail::cookingStarted())
        return false;
    if (desc.numVertices < 3 || desc.numVertices > kMaxCookedPoints || !desc.points || desc.pointStrideBytes < 12)
    {
        CookReport("cookConvexMesh: invalid description");
        return false;
    }
    std::vector<Vec3> points;
    if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    {
        CookReport("cookConvexMesh: point not finite");
        return false;
    }
    // Without this flag the caller's points are stored as given, interior ones included.
    if (desc.flags & kConvexComputeHull)
    {
        btConvexHullComputer hull;
        std::vector<float> coords;
        coords.reserve(points.size() * 3);
        for (const Vec3& p : points)
            coords.insert(coords.end(), {p.x, p.y, p.z});
        // The two zeros ask for no shrinking, so the hull stays at the outer points.
        hull.compute(coords.data(), (int)(3 * sizeof(float)), (int)points.size(), 0, 0);
        if (hull.vertices.size() < 3)
        {
            CookReport("cookConvexMesh: the points span no volume");
            return false;
        }
        // The hull's vertices replace the input, so the count and order of the stored points can
        // differ from the caller's.
        points.clear();
        for (int i = 0; i < hull.vertices.size(); ++i)
            points.push_back(Vec3{hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()});
    }
    return StoreHeader(stream, kKindConvex, (uint32_t)points.size(), 0) && StorePoints(stream, points);
}

TriangleMesh* Sdk::createTriangleMesh(Stream& stream)
{
    std::vector<Vec3> points;
    uint32_t triangles = 0;
    if (!ReadCooked(stream, kKindTriangles, points, triangles, *this))
        return nullptr;
    // ReadCooked has already capped the count at 1048576 triangles, which keeps this buffer within
    // 12 MiB.
    std::vector<uint32_t> indices((size_t)triangles * 3);
    if (!stream.readBuffer(indices.data(), indices.size() * sizeof(uint32_t)))
    {
        report(kErrorInvalidParameter, "cooked mesh: fewer triangles than counted", __FILE__, __LINE__);
        return nullptr;
    }
    // Bullet reads vertices through these indices without checking them against the point count,
    // so a bad one has to be stopped here.
    for (uint32_t index : indices)
        if (index >= points.size())
        {
            report(kErrorInvalidParameter, "cooked mesh: index past the points", __FILE__, __LINE__);
            return nullptr;
        }
    // Allocated after the last check, so no failure path has a mesh to free.
    auto* mesh = new TriangleMesh();
    mesh->m_points = std::move(points);
    mesh->m_indices = std::move(indices);
    m_triangleMeshes.push_back(mesh);
    return mesh;
}

ConvexMesh* Sdk::createConvexMesh(Stream& stream)
{
    std::vector<Vec3> points;
    uint32_t triangles = 0;
    if (!ReadCooked(stream, kKindConvex, points, triangles, *this))
        return nullptr;
    auto* mesh = new ConvexMesh();
    mesh->m_points = std::move(points);
    m_convexMeshes.push_back(mesh);
    return mesh;
}

TriangleMesh::~TriangleMesh()
{
    // The tree goes first because it refers to the arrays and does not own them.
    bulletDelete(m_tree);
    bulletDelete(m_arrays);
}

// Builds the tree on the first call and keeps it for later ones, so m_points and m_indices must
// not change afterwards.
void TriangleMesh::buildTree()
{
    if (m_tree != nullptr)
        return;
    // Bullet keeps these pointers rather than copying the data. Resizing either vector while the
    // arrays exist would leave them dangling.
    btIndexedMesh part;
    part.m_numTriangles = (int)(m_indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_indices.data());
    part.m_triangleIndexStride = 3 * (int)sizeof(uint32_t);
    part.m_numVertices = (int)m_points.size();
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_points.data());
    part.m_vertexStride = (int)sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    m_arrays = bulletNew<btTriangleIndexVertexArray>();
    m_arrays->addIndexedMesh(part, PHY_INTEGER);
    // The flag asks for quantized bounds, which make the tree smaller.
    m_tree = bulletNew<btBvhTriangleMeshShape>(m_arrays, true);
}

// Looks the mesh pointer up in the SDK's lists without dereferencing it, so one that is no longer
// listed is simply not found. Shape types that use no mesh pass.
bool Sdk::ownsMeshOf(const ShapeDesc& desc) const
{
    if (desc.type == ShapeType::TriangleMesh)
    {
        const TriangleMesh* mesh = static_cast<const TriangleMeshShapeDesc&>(desc).meshData;
        return std::find(m_triangleMeshes.begin(), m_triangleMeshes.end(), mesh) != m_triangleMeshes.end();
    }
    if (desc.type == ShapeType::ConvexMesh)
    {
        const ConvexMesh* mesh = static_cast<const ConvexShapeDesc&>(desc).meshData;
        return std::find(m_convexMeshes.begin(), m_convexMeshes.end(), mesh) != m_convexMeshes.end();
    }
    if (desc.type == ShapeType::HeightField)
    {
        // A released field that shapes still use has already left this list, so new shapes are
        // refused it while the old ones keep reading.
        const HeightField* field = static_cast<const HeightFieldShapeDesc&>(desc).heightField;
        return std::find(m_heightFields.begin(), m_heightFields.end(), field) != m_heightFields.end();
    }
    return true;
}

void Sdk::releaseTriangleMesh(TriangleMesh& mesh)
{
    releaseListed(m_triangleMeshes, mesh, "releaseTriangleMesh: not a mesh of this SDK");
}

void Sdk::releaseConvexMesh(ConvexMesh& mesh)
{
    releaseListed(m_convexMeshes, mesh, "releaseConvexMesh: not a mesh of this SDK");
}
} // namespace qphys
