// Cooked collision meshes as stored meshes carry them: the kit makes a
// triangle or convex mesh from the bytes (or refuses them), reads it back,
// puts it in the scene as a static shape, casts a ray through its first point
// and releases it.
//
// Input: a selector byte (bit 0: convex), then the cooked bytes.
#include "fuzz/FuzzProcess.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/MeshCooking.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
// Engine meshes are built in code and cooked into seeds, while the test entry goes the other way
// and turns bytes into kit meshes. One selector byte links the two sides: AddCookedSeed writes it
// in front of the cooked data, and the entry uses it to choose the kit mesh type, the shape
// description and the release call, which have to agree. RayThrough serves both kinds as a
// template and removes its actor before returning, so the caller can then release the mesh.
// Building seeds needs a graphics device in place; the test entry sets none.
Mesh* NewMeshOf(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Vertices go in before triangles, since the indices refer to them.
    mesh->SetVertices(positions.data(), (int)positions.size());
    if (!indices.empty())
        mesh->SetTrianglesFromScript(indices.data(), (int)indices.size(), 0, kPrimitiveTriangles);
    return mesh;
}

void AddCookedSeed(const char* name, Mesh& mesh, int convex)
{
    MemoryStream stream;
    if (!CookMeshIntoStream(mesh, convex, Matrix4x4f::Identity(), 0, stream))
        return;
    // The byte the test entry takes first. Only bit 0 is read there, so 0 and 1 cover both kinds.
    std::string seed(1, (char)(convex == 1 ? 1 : 0));
    seed.append(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
    FuzzSeeds::Add(name, seed);
}

// A static shape on the mesh and one ray down through its first point.
template<class Desc, class KitMesh>
void RayThrough(KitMesh* mesh, const std::vector<qphys::Vec3>& points)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr || points.empty())
        return;
    Desc shape;
    shape.meshData = mesh;
    qphys::ActorDesc desc;
    // The description keeps the address of a local shape, which is why both live until the actor
    // has been created.
    desc.shapes.push_back(&shape);
    qphys::Actor* actor = scene->createActor(desc);
    if (actor == nullptr)
        return;
    qphys::RaycastHit hit;
    // Starts one unit above the point and looks straight down: for the cube's first corner (-0.5,
    // -0.5, -0.5) the origin is (-0.5, 0.5, -0.5). The hit is not examined; the query itself is
    // what is exercised.
    const qphys::Ray ray{{points[0].x, points[0].y + 1.0f, points[0].z}, {0.0f, -1.0f, 0.0f}};
    scene->raycastClosestShape(ray, qphys::kAllShapes, hit, 0xFFFFFFFFu, 10.0f);
    // The shape points at the caller's mesh, so the actor has to go before the caller releases
    // that mesh.
    scene->releaseActor(*actor);
}

// Touches every coordinate, so a points array shorter than it claims is noticed by a memory
// checker. An empty list gives 0.
float Sum(const std::vector<qphys::Vec3>& points)
{
    float sum = 0.0f;
    for (const qphys::Vec3& p : points)
        sum += p.x + p.y + p.z;
    return sum;
}
} // namespace

void WriteFuzzSeeds()
{
    SetCurrentGfxDevice(CreateNullGfxDevice());
    Mesh* triangle = NewMeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    AddCookedSeed("triangle", *triangle, 0);
    // Six vertices at only four places: 3 repeats 0 and 4 repeats 2, which gives the cooker
    // duplicates to weld.
    Mesh* quad = NewMeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5});
    AddCookedSeed("welded-quad", *quad, 0);
    AddCookedSeed("welded-quad-hull", *quad, 1);
    std::vector<Vector3f> corners;
    std::vector<uint32_t> faces;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    faces = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    Mesh* cube = NewMeshOf(corners, faces);
    AddCookedSeed("cube", *cube, 0);
    AddCookedSeed("cube-hull", *cube, 1);
    std::vector<Vector3f> cloud;
    std::vector<uint32_t> cloudTriangles;
    for (int i = 0; i < 100; ++i)
    {
        // b is the angle from the y axis and a the turn around it, so each point lies on the unit
        // sphere; i = 0 gives (0, 1, 0).
        const float a = (float)i * 0.7f, b = (float)i * 0.31f;
        cloud.push_back(Vector3f(std::cos(a) * std::sin(b), std::cos(b), std::sin(a) * std::sin(b)));
    }
    // Takes points in threes up to i = 96, making 33 triangles. Point 99 belongs to none of them.
    for (uint32_t i = 0; i + 2 < 100; i += 3)
        cloudTriangles.insert(cloudTriangles.end(), {i, i + 1, i + 2});
    Mesh* points = NewMeshOf(cloud, cloudTriangles);
    AddCookedSeed("cloud-hull", *points, 1);
    // The meshes are destroyed while the null device is still current, and only then is it
    // cleared.
    DestroyAllObjects();
    SetCurrentGfxDevice(nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const bool convex = (input.Take<uint8_t>() & 1) != 0;
    const std::string body = input.TakeRest();
    qphys::Sdk* sdk = PhysicsSDKInstance();
    if (sdk == nullptr)
        return 0;
    MemoryStream stream(body.data(), (uint32_t)body.size());
    // Volatile, so the compiler cannot drop the reads of mesh data whose sum nobody uses.
    volatile float sink = 0.0f;
    if (convex)
    {
        if (auto* mesh = static_cast<qphys::ConvexMesh*>(CreateKitMeshFromStream(1, stream)))
        {
            sink = Sum(mesh->points());
            RayThrough<qphys::ConvexShapeDesc>(mesh, mesh->points());
            ReleaseKitConvexMesh(mesh);
        }
    }
    else if (auto* mesh = static_cast<qphys::TriangleMesh*>(CreateKitMeshFromStream(0, stream)))
    {
        // Follows each index into the points, so an index beyond them in a mesh the kit accepted
        // shows up here as a bad read.
        for (uint32_t index : mesh->indices())
            sink = sink + mesh->points()[index].x;
        RayThrough<qphys::TriangleMeshShapeDesc>(mesh, mesh->points());
        ReleaseKitTriangleMesh(mesh);
    }
    (void)sink;
    return 0;
}
