// Cooked cloth meshes as the cloth components cook and read them: the kit
// makes a cloth mesh from the bytes (or refuses them); a mesh it makes becomes
// a cloth in the main scene with receive buffers of twice its size, steps
// twice (tearing and pressure on) and is released.
//
// Input: the cooked bytes.
#include "fuzz/FuzzProcess.h"

#include "platform/physics/ClothKit.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/PhysicsManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Seeds are cooked by the same kit that later reads them, so mutation starts from bytes
// createClothMesh can be expected to parse. AddCookedSeed describes points and 16-bit indices to
// the cooker, which writes into a MemoryStream; the test entry wraps its input in the same stream
// type and hands it to the kit. The cloth description there holds raw pointers to local buffers
// and to the mesh. Teardown therefore runs in reverse order of creation: cloth, then buffers, then
// mesh.
void AddCookedSeed(const char* name, const std::vector<qphys::Vec3>& points, const std::vector<uint16_t>& indices,
                   bool tearable)
{
    qphys::ClothMeshDesc desc;
    desc.numVertices = (uint32_t)points.size();
    desc.numTriangles = (uint32_t)indices.size() / 3;
    // The strides must match the arrays: three packed floats for a point, three uint16_t for a
    // triangle. The 16-bit index flag below has to agree with the latter.
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = points.data();
    desc.triangles = indices.data();
    desc.flags = qphys::kClothMesh16BitIndices | (tearable ? qphys::kClothMeshTearable : 0u);
    MemoryStream stream;
    // A mesh the cooker refuses gives no seed, and nothing reports it.
    if (!qphys::cookClothMesh(desc, stream))
        return;
    FuzzSeeds::Add(name, std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize()));
}
} // namespace

void WriteFuzzSeeds()
{
    AddCookedSeed("triangle", {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}}, {0, 1, 2}, false);
    std::vector<qphys::Vec3> grid;
    std::vector<uint16_t> triangles;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            grid.push_back({i * 0.25f, -j * 0.25f, 0.0f});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            // Each cell of the 4 x 4 grid becomes two triangles sharing the edge b-c. For j = 1, i
            // = 2 the corners are a = 6, b = 7, c = 10, d = 11, giving 6,7,10 and 7,11,10; the
            // nine cells make 18 triangles.
            const uint16_t a = (uint16_t)(j * 4 + i), b = (uint16_t)(a + 1), c = (uint16_t)(a + 4), d = (uint16_t)(c + 1);
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    AddCookedSeed("grid", grid, triangles, false);
    AddCookedSeed("grid-tearable", grid, triangles, true);
    // An octahedron: six vertices, two on each axis, and eight triangles in which each edge is
    // shared by two. Unlike the flat seeds it encloses a volume, which gives the pressure flag
    // something to work on.
    AddCookedSeed("closed", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                  {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5}, true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qphys::Sdk* sdk = PhysicsSDKInstance();
    qphys::Scene* scene = PhysicsSceneInstance();
    if (sdk == nullptr || scene == nullptr)
        return 0;
    MemoryStream stream(data, (uint32_t)size);
    qphys::ClothMesh* mesh = qphys::createClothMesh(*sdk, stream);
    if (mesh == nullptr)
        return 0;
    // Larger meshes are read in full but not simulated (the stored limit
    // allows a million vertices).
    if (mesh->getNbVertices() <= 4096 && mesh->getNbTriangles() <= 8192)
    {
        // Tearing adds vertices, hence the room beyond the mesh's own count. At the limit of 4096
        // vertices there are 8192 slots, so a slot number still fits the 16-bit index and parent
        // buffers.
        std::vector<qphys::Vec3> positions(mesh->getNbVertices() * 2), normals(positions.size());
        std::vector<uint16_t> indices(mesh->triangles.size() * 2), parents(positions.size());
        uint32_t vertices = 0, indexCount = 0, parentCount = 0;
        qphys::ClothDesc desc;
        desc.clothMesh = mesh;
        desc.meshData.positions = positions.data();
        desc.meshData.normals = normals.data();
        desc.meshData.maxVertices = (uint32_t)positions.size();
        desc.meshData.numVertices = &vertices;
        desc.meshData.indices = indices.data();
        desc.meshData.maxIndices = (uint32_t)indices.size();
        desc.meshData.numIndices = &indexCount;
        desc.meshData.parentIndices = parents.data();
        desc.meshData.maxParentIndices = (uint32_t)parents.size();
        desc.meshData.numParentIndices = &parentCount;
        desc.meshData.flags = qphys::kMeshData16BitIndices;
        // Set whether or not the mesh was cooked as tearable, so both combinations are run.
        desc.flags |= qphys::kClothTearable | qphys::kClothPressure | qphys::kClothSelfCollision | qphys::kClothBending;
        desc.tearFactor = 1.01f;
        if (qphys::Cloth* cloth = qphys::createCloth(*scene, desc))
        {
            // Centred on the origin, where the triangle and grid seeds have their first vertex.
            cloth->addDirectedForceAtPos({0, 0, 0}, {0, 50, 0}, 1.0f, qphys::kVelocityChange);
            qphys::stepCloths(*scene, 0.02f);
            qphys::stepCloths(*scene, 0.02f);
            // Must come before the end of this block, because the cloth was given the addresses of
            // the vectors and counters declared in it.
            qphys::releaseCloth(*scene, *cloth);
        }
    }
    // Reached also when the mesh was too large to simulate or no cloth could be made.
    qphys::releaseClothMesh(*sdk, *mesh);
    return 0;
}
