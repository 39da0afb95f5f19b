// The cloth tests' kit: sheets and a closed ball to cook, and a fixture that
// cooks meshes and makes cloths with receive buffers, releasing both after.
#pragma once

#include "platform/physics/ClothKit.h"
#include "platform/physics/tests/KitFixture.h"

#include <algorithm>
#include <vector>

// A square sheet of n x n quads, size metres, in the x-z plane (or x-y).
struct Sheet
{
    std::vector<qphys::Vec3> points;
    // Sixteen bits address 65536 vertices, so MakeSheet can go up to n = 255 before an index
    // wraps.
    std::vector<uint16_t> indices;
};
inline Sheet MakeSheet(int n, float size, bool vertical = false)
{
    Sheet s;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
        {
            // Vertices run row by row, n + 1 to a row: index 0 is the corner at the origin and,
            // for n = 2, index 8 the opposite one.
            const float u = size * i / n, w = size * j / n;
            s.points.push_back(vertical ? qphys::Vec3{u, -w, 0} : qphys::Vec3{u, 0, w});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // For n = 2 the quad at i = 1, j = 0 has a = 1, b = 2, c = 4, d = 5 and gives
            // triangles 1 4 2 and 2 4 5, which face +y, or +z when vertical.
            const uint16_t a = (uint16_t)(j * (n + 1) + i), b = (uint16_t)(a + 1), c = (uint16_t)(a + n + 1),
                           d = (uint16_t)(c + 1);
            s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
        }
    return s;
}

// An octahedron subdivided once: a closed mesh around the origin.
inline Sheet MakeBall(float r)
{
    Sheet s;
    s.points = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    // Eight faces over six points, all wound outwards, with every edge shared by two of them.
    s.indices = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
    return s;
}

class ClothTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(qphys::initCooking(&output));
    }
    void TearDown() override
    {
        // Cloths go before meshes, since a mesh still in use is refused release, and both go
        // before the base class tears down. A test that frees a cloth or its scene itself must
        // take the cloth out of this list first.
        for (qphys::Cloth* c : cloths)
            qphys::releaseCloth(c->getScene(), *c);
        for (qphys::ClothMesh* m : meshes)
            qphys::releaseClothMesh(*sdk, *m);
        qphys::closeCooking();
        KitTest::TearDown();
    }
    qphys::ClothMesh* Cook(const Sheet& s, bool tearable = false)
    {
        qphys::ClothMeshDesc d;
        d.numVertices = (uint32_t)s.points.size();
        d.numTriangles = (uint32_t)s.indices.size() / 3;
        d.pointStrideBytes = 12;
        d.triangleStrideBytes = 6;
        d.points = s.points.data();
        d.triangles = s.indices.data();
        d.flags = qphys::kClothMesh16BitIndices | (tearable ? qphys::kClothMeshTearable : 0);
        BytesStream bytes;
        // A refused mesh comes back as null and is not recorded, which the refusal tests rely on.
        if (!qphys::cookClothMesh(d, bytes))
            return nullptr;
        qphys::ClothMesh* mesh = qphys::createClothMesh(*sdk, bytes);
        if (mesh)
            meshes.push_back(mesh);
        return mesh;
    }
    // Receive buffers with room for growth x the mesh.
    struct Buffers
    {
        // Steps write here through the pointers Make hands over, so keep a Buffers in place and
        // unresized while its cloth is stepped.
        std::vector<qphys::Vec3> positions, normals;
        std::vector<uint16_t> indices, parents;
        uint32_t vertices = 0, indexCount = 0, parentCount = 0;
    };
    qphys::Cloth* Make(qphys::ClothMesh* mesh, Buffers& b, qphys::ClothDesc d, int growth = 1,
                       qphys::Scene* in = nullptr)
    {
        // A 2 x 2 sheet has 9 vertices and 24 indices; growth 2 gives room for 18 and 48, growth 1
        // leaves none for torn vertices.
        b.positions.resize(mesh->getNbVertices() * growth);
        b.normals.resize(b.positions.size());
        b.indices.resize(mesh->triangles.size() * growth);
        if (growth > 1)
            b.parents.resize(b.positions.size());
        d.clothMesh = mesh;
        d.meshData.positions = b.positions.data();
        d.meshData.normals = b.normals.data();
        d.meshData.maxVertices = (uint32_t)b.positions.size();
        d.meshData.numVertices = &b.vertices;
        d.meshData.indices = b.indices.data();
        d.meshData.maxIndices = (uint32_t)b.indices.size();
        d.meshData.numIndices = &b.indexCount;
        // With growth 1 there is no parent buffer: the pointer is null and its maximum 0.
        d.meshData.parentIndices = b.parents.empty() ? nullptr : b.parents.data();
        d.meshData.maxParentIndices = (uint32_t)b.parents.size();
        d.meshData.numParentIndices = &b.parentCount;
        d.meshData.flags = qphys::kMeshData16BitIndices;
        qphys::Cloth* c = qphys::createCloth(in ? *in : *scene, d);
        if (c)
            cloths.push_back(c);
        return c;
    }
    void Release(qphys::Cloth* c)
    {
        // The cloth must still be in the list, as erasing end() is undefined; taking it out keeps
        // TearDown from releasing it twice.
        cloths.erase(std::find(cloths.begin(), cloths.end(), c));
        qphys::releaseCloth(c->getScene(), *c);
    }
    std::vector<qphys::Cloth*> cloths;
    std::vector<qphys::ClothMesh*> meshes;
};
