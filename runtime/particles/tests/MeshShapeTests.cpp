// The mesh shape: particles start on a mesh's vertices, edges and triangles
// by area, aim along its normals, take its colours and follow its changes.
#include "runtime/mesh/Mesh.h"
#include "runtime/particles/tests/ParticleSceneFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

class MeshShapeTest : public ParticleSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        ParticleSceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == Mesh::kClassID; }),
                       standIns.end());
        RegisterClass_Mesh();
    }
    // Two triangles in the plane z = 0 facing +z: (0,0)(3,0)(0,2) of area 3
    // and (10,0)(12,0)(10,1) of area 1.
    Mesh* TwoTriangles(bool colours)
    {
        Mesh* mesh = Mesh::CreateForEngine();
        const Vector3f positions[6] = { { 0, 0, 0 }, { 3, 0, 0 }, { 0, 2, 0 }, { 10, 0, 0 }, { 12, 0, 0 }, { 10, 1, 0 } };
        const Vector3f normals[6] = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } };
        mesh->SetVertices(positions, 6);
        mesh->SetNormals(normals, 6);
        if (colours)
        {
            const ColorBytes red{ 255, 0, 0, 255 };
            const ColorBytes all[6] = { red, red, red, red, red, red };
            mesh->SetColors32(all, 6);
        }
        const uint32_t indices[6] = { 0, 1, 2, 3, 4, 5 };
        mesh->SetTrianglesFromScript(indices, 6, 0, kPrimitiveTriangles);
        return mesh;
    }
    // n particles started on the mesh (start speed 1 along the emitter's z).
    ParticleSimulation& Emit(ParticleSystem& system, Mesh* mesh, int placement, size_t n)
    {
        ParticleSimulation& sim = system.GetSimulation();
        sim.shape.type = ShapeModule::kMesh;
        sim.shape.placementMode = placement;
        sim.shape.m_Mesh = PPtr<Mesh>(mesh);
        sim.settings.randomSeed = 21;
        system.AwakeAfterLoad(0);
        sim.initial.maxNumParticles = int(n);
        sim.StartParticles(sim.buffer, 0.0f, 0.1f, 0, int(n), 0);
        return sim;
    }
};

TEST_F(MeshShapeTest, TrianglesByAreaEdgesAndVertices)
{
    Mesh* mesh = TwoTriangles(false);
    ParticleSystem* system = NewDrawnSystem("on mesh");
    ParticleSimulation& sim = Emit(*system, mesh, 2, 2000);
    ASSERT_EQ(sim.buffer.Count(), 2000u);
    int onLarger = 0;
    for (size_t i = 0; i < sim.buffer.Count(); ++i)
    {
        const Vector3f& p = sim.buffer.position[i];
        EXPECT_EQ(p.z, 0.0f);
        onLarger += p.x < 5.0f;
        // Along the normal at the initial module's speed; no colours, no tint.
        EXPECT_NEAR(sim.buffer.velocity[i].z, 1.0f, 1e-5f);
        EXPECT_EQ(sim.buffer.color[i].GetUInt32(), ColorRGBA32(255, 255, 255, 255).GetUInt32());
    }
    EXPECT_NEAR(onLarger / 2000.0f, 0.75f, 0.04f);

    // On the edges: every point lies on a side of its triangle, each side about a third.
    ParticleSystem* edges = NewDrawnSystem("on edges");
    ParticleSimulation& onEdges = Emit(*edges, mesh, 1, 900);
    int sides[3] = { 0, 0, 0 };
    for (const Vector3f& p : onEdges.buffer.position)
    {
        if (p.x >= 5.0f)
            continue;
        const bool bottom = std::fabs(p.y) < 1e-4f, left = std::fabs(p.x) < 1e-4f;
        const bool slope = std::fabs(p.x / 3.0f + p.y / 2.0f - 1.0f) < 1e-4f;
        ASSERT_TRUE(bottom || left || slope) << p.x << ", " << p.y;
        sides[bottom ? 0 : (left ? 1 : 2)]++;
    }
    const int total = sides[0] + sides[1] + sides[2];
    for (int side : sides)
        EXPECT_NEAR(float(side) / float(total), 1.0f / 3.0f, 0.06f);

    // On the vertices: only the six points.
    ParticleSystem* corners = NewDrawnSystem("on vertices");
    ParticleSimulation& onCorners = Emit(*corners, mesh, 0, 60);
    for (const Vector3f& p : onCorners.buffer.position)
        EXPECT_TRUE((p.y == 0.0f && (p.x == 0 || p.x == 3 || p.x == 10 || p.x == 12)) || (p.x == 0 && p.y == 2) ||
                    (p.x == 10 && p.y == 1));
    DestroyObjectWithChecks(mesh, 1);
}

TEST_F(MeshShapeTest, ColoursTintAndTheMeshCanGoAway)
{
    Mesh* mesh = TwoTriangles(true);
    ParticleSystem* system = NewDrawnSystem("tinted");
    ParticleSimulation& sim = Emit(*system, mesh, 2, 10);
    for (const ColorRGBA32& c : sim.buffer.color)
        EXPECT_EQ(c.GetUInt32(), ColorRGBA32(255, 0, 0, 255).GetUInt32());

    // A change of the mesh reaches the shape through its message.
    std::vector<Vector3f> moved;
    mesh->GetVertexPositions(moved);
    for (Vector3f& p : moved)
        p.x += 100.0f;
    mesh->SetVertices(moved.data(), int(moved.size()));
    sim.buffer.Resize(0);
    sim.StartParticles(sim.buffer, 0.0f, 0.1f, 0, 5, 0);
    for (const Vector3f& p : sim.buffer.position)
        EXPECT_GE(p.x, 100.0f);

    // Destroyed, the mesh leaves the shape: new particles start at the
    // emitter along its z axis.
    DestroyObjectWithChecks(mesh, 1);
    EXPECT_EQ(sim.shape.GetHeldMesh(), nullptr);
    sim.buffer.Resize(0);
    sim.StartParticles(sim.buffer, 0.0f, 0.1f, 0, 5, 0);
    ASSERT_EQ(sim.buffer.Count(), 5u);
    EXPECT_EQ(sim.buffer.position[4].x, 0.0f);
    EXPECT_EQ(sim.buffer.velocity[4].z, 1.0f);
}

// Sub-meshes without area: a strip whose indices never make a triangle
// (all the same: a walk that looked for three different ones would never
// end) and a line list. Both emit as no mesh: at the emitter along z.
TEST_F(MeshShapeTest, SubMeshesWithoutTrianglesEmitAsNoMesh)
{
    struct Case
    {
        const char* name;
        int topology;
        std::vector<uint32_t> indices;
    };
    const Case cases[] = { { "endless strip", kPrimitiveTriangleStrip, std::vector<uint32_t>(12, 2u) },
                           { "line list", kPrimitiveLines, { 0, 1, 1, 2 } } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = TwoTriangles(false);
        ASSERT_TRUE(mesh->SetTrianglesFromScript(c.indices.data(), int(c.indices.size()), 0, c.topology));
        ParticleSystem* system = NewDrawnSystem(c.name);
        ParticleSimulation& sim = Emit(*system, mesh, 2, 5);
        ASSERT_EQ(sim.buffer.Count(), 5u);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(sim.buffer.position[i].x, 0.0f);
            EXPECT_EQ(sim.buffer.position[i].y, 0.0f);
            EXPECT_EQ(sim.buffer.velocity[i].z, 1.0f);
        }
        DestroyObjectWithChecks(mesh, 1);
    }
}
