// Object bounds from a renderer or a mesh filter, locally and in the world.
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/particles/modules/ObjectBounds.h"
#include "runtime/particles/tests/ParticleSceneFixture.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/Transform.h"

#include <gtest/gtest.h>

class ObjectBoundsTest : public ParticleSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        ParticleSceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassMeshFilter || c.classID == Mesh::kClassID; }),
                       standIns.end());
        RegisterClass_Mesh();
        RegisterClass_MeshFilter();
    }
    void ExpectBox(const AABB& box, const Vector3f& centre, const Vector3f& extent)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(box.m_Center[c], centre[c], 1e-4f) << c;
            EXPECT_NEAR(box.m_Extent[c], extent[c], 1e-4f) << c;
        }
    }
};

TEST_F(ObjectBoundsTest, RendererThenMeshFilterThenNothing)
{
    // An object moved to (10, 0, 0) and doubled, with a mesh of box (1, 2, 3) ± (1, 1, 1).
    Qorta::GameObject* object = NewObject("boxed");
    Transform* transform = object->FindTransformComponent();
    transform->SetLocalPosition(Vector3f(10, 0, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    Mesh* mesh = Mesh::CreateForEngine();
    // The box is set directly, so the mesh needs no vertices.
    mesh->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    Add<MeshFilter>(object, kClassMeshFilter)->SetMesh(mesh);

    AABB local, world;
    EXPECT_TRUE(CalculateObjectLocalAABB(*object, local));
    ExpectBox(local, Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    EXPECT_TRUE(GameObjectWorldAABB(*object, world));
    // Scale applies before translation: centre (1, 2, 3) * 2 + (10, 0, 0) = (12, 4, 6), and the
    // extent doubles to 2.
    ExpectBox(world, Vector3f(12, 4, 6), Vector3f(2, 2, 2));

    // An enabled renderer comes first: its local box, brought into the
    // object's space from the renderer's world matrix.
    auto* renderer = Add<ParticleSystemRenderer>(object, kClassParticleSystemRenderer);
    // This differs from the mesh's box, so the result shows which source was used.
    renderer->SetLocalAABB(AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    renderer->SetEnabled(true);
    EXPECT_TRUE(CalculateObjectLocalAABB(*object, local));
    AABB rendererWorld;
    const TransformInfo& info = renderer->GetWorldAABB(rendererWorld);
    // Combined, the matrices take a point from renderer space to world, then into the object's
    // space; the order matters.
    Matrix4x4f back = transform->WorldToLocalMatrix();
    back *= info.worldMatrix;
    AABB expected;
    TransformAABBByAbsMatrix(info.localAABB, back, expected);
    ExpectBox(local, expected.m_Center, expected.m_Extent);
    EXPECT_TRUE(GameObjectWorldAABB(*object, world));
    ExpectBox(world, rendererWorld.m_Center, rendererWorld.m_Extent);

    // Disabled, it gives way to the mesh again.
    renderer->SetEnabled(false);
    EXPECT_TRUE(CalculateObjectLocalAABB(*object, local));
    ExpectBox(local, Vector3f(1, 2, 3), Vector3f(1, 1, 1));

    // Nothing to measure: zero bounds and false.
    Qorta::GameObject* bare = NewObject("bare");
    EXPECT_FALSE(CalculateObjectLocalAABB(*bare, local));
    EXPECT_FALSE(GameObjectWorldAABB(*bare, world));
    // world still held the renderer's box, so zeros here prove that the failing call overwrites
    // its output.
    ExpectBox(world, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    DestroyObjectWithChecks(mesh, 1);
}
