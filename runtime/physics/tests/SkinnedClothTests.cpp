// Skinned cloth over a skinned mesh renderer: the welded simulation vertices
// and their coefficients, the hand-over and write-back of every renderer
// vertex, the fade of the distances the kit holds, fading out, root motion as
// drag, and a rebuild for a mesh of another vertex count.
#include "platform/physics/ClothKit.h"
#include "runtime/mesh/tests/SkinnedMeshFixture.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/SkinnedCloth.h"
#include "runtime/scene/managers/GlobalManagerTable.h"

#include <algorithm>
#include <memory>

namespace
{
class SkinnedClothTest : public SkinnedMeshTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        SkinnedMeshTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == kClassCollider || c.classID == kClassBoxCollider;
                                      }),
                       standIns.end());
        RegisterPhysicsClassCallbacks(nullptr);
    }
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        GlobalManagerTable::SetupClassIDs();
        m_Manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        SkinnedMeshTest::TearDown();
        SetGlobalManagerSlot(kPhysicsManagerSlot, nullptr);
    }

    // 25 quads (100 vertices); every odd quad moved onto its left neighbour's
    // right edge: 5 x 2 vertices weld away, 90 remain.
    static Mesh* WeldingStrip()
    {
        Mesh* mesh = NewStripMesh(25);
        std::vector<Vector3f> positions;
        mesh->GetVertexPositions(positions);
        for (int q = 1; q < 10; q += 2)
            for (int k = 0; k < 4; ++k)
                positions[(size_t)(4 * q + k)].x -= 1.0f;
        mesh->SetVertices(positions.data(), (int)positions.size());
        return mesh;
    }

    SkinnedCloth* AddSkinnedCloth(SkinnedMeshRenderer* renderer)
    {
        return Add<SkinnedCloth>(&renderer->GetGameObject(), kClassSkinnedCloth);
    }

    // Interleaved position and normal per renderer vertex (stride 24).
    static std::vector<float> Skinned(Mesh& mesh, const Vector3f& offset)
    {
        std::vector<Vector3f> positions;
        mesh.GetVertexPositions(positions);
        std::vector<float> out;
        for (const Vector3f& p : positions)
            out.insert(out.end(), {p.x + offset.x, p.y + offset.y, p.z + offset.z, 0, 0, 1});
        return out;
    }

    PhysicsManager* m_Manager = nullptr;
};

TEST_F(SkinnedClothTest, WeldedVerticesGetCoefficientsAndEveryRendererVertexIsWrittenBack)
{
    Mesh* mesh = WeldingStrip();
    SkinnedMeshRenderer* renderer = NewSkinnedObject("Cape", mesh);
    SkinnedCloth* cloth = AddSkinnedCloth(renderer);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(renderer->GetCloth(), cloth);
    EXPECT_EQ(cloth->m_SimulationVertexCount, 90u);
    ASSERT_EQ(cloth->GetCoefficients().size(), 90u);
    const ClothConstrainCoefficients& c = cloth->GetCoefficients()[0];
    EXPECT_EQ(std::vector<float>({c.maxDistance, c.maxDistanceBias, c.collisionSphereRadius, c.collisionSphereDistance}),
              std::vector<float>({0.05f, 0.0f, 0.5f, 0.0f}));

    std::vector<float> buffer = Skinned(*mesh, Vector3f(0, 5, 0));
    const std::vector<float> input = buffer;
    cloth->SetUpSkinnedCloth(buffer.data(), buffer.data() + 3, nullptr, 24);
    // The fade starts at 0: the kit holds every vertex on its skinned place.
    for (int i = 0; i < 5; ++i)
        qphys::stepCloths(cloth->GetKitCloth()->getScene(), 0.02f);
    cloth->WriteBackSimulation();
    for (size_t v = 0; v < 100; ++v)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(buffer[v * 6 + k], input[v * 6 + k], 1e-4f) << "vertex " << v;

    // Fading in over a second: half way, the kit holds half of each distance.
    cloth->SetEnabledFading(true, 1.0f);
    cloth->Advance(0.5f);
    EXPECT_FLOAT_EQ(cloth->GetFade(), 0.5f);
    for (float d : cloth->KitMaxDistances())
        ASSERT_FLOAT_EQ(d, 0.025f);
    EXPECT_FLOAT_EQ(cloth->GetCoefficients()[7].maxDistance, 0.05f);
}

// The renderer's buffer is the skinning pass's of one frame: a frame without
// a hand-over (the renderer destroyed, not skinned) writes nowhere.
TEST_F(SkinnedClothTest, TheWriteBackGoesOnlyIntoThisFramesHandOver)
{
    Mesh* mesh = NewStripMesh(2);
    SkinnedMeshRenderer* renderer = NewSkinnedObject("Cape", mesh);
    SkinnedCloth* cloth = AddSkinnedCloth(renderer);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    auto buffer = std::make_unique<std::vector<float>>(Skinned(*mesh, Vector3f(0, 1, 0)));
    cloth->SetUpSkinnedCloth(buffer->data(), buffer->data() + 3, nullptr, 24);
    m_Manager->UpdateSkinningAndCloth();
    m_Manager->FinishSkinningAndCloth();
    EXPECT_NEAR((*buffer)[1], 1.0f, 1e-4f);
    buffer.reset();
    m_Manager->UpdateSkinningAndCloth();
    m_Manager->FinishSkinningAndCloth();
}

TEST_F(SkinnedClothTest, FadingRules)
{
    SkinnedMeshRenderer* renderer = NewSkinnedObject("Cape", NewStripMesh(2));
    SkinnedCloth* cloth = AddSkinnedCloth(renderer);
    // Fading out at once disables at the next late update.
    cloth->SetEnabledFading(false, 0.0f);
    EXPECT_TRUE(cloth->GetEnabled());
    cloth->Advance(0.02f);
    EXPECT_FALSE(cloth->GetEnabled());
    EXPECT_EQ(renderer->GetCloth(), nullptr);
    // Enabling with a fade time fades in over that time.
    cloth->SetEnabledFading(true, 0.5f);
    EXPECT_TRUE(cloth->GetEnabled());
    EXPECT_EQ(renderer->GetCloth(), cloth);
    cloth->Advance(0.25f);
    EXPECT_FLOAT_EQ(cloth->GetFade(), 0.5f);
    cloth->Advance(0.5f);
    EXPECT_FLOAT_EQ(cloth->GetFade(), 1.0f);
}

TEST_F(SkinnedClothTest, ARootMovingSteadilyDragsTheClothAgainstItsMotion)
{
    SkinnedMeshRenderer* renderer = NewSkinnedObject("Cape", NewStripMesh(2));
    SkinnedCloth* cloth = AddSkinnedCloth(renderer);
    cloth->SetWorldVelocityScale(0.5f);
    Transform* root = renderer->RootBoneOrSelf();
    ASSERT_NE(root, nullptr);
    const Vector3f start = root->WorldPosition();
    for (int frame = 1; frame <= 3; ++frame)
    {
        root->SetWorldPosition(start + Vector3f(0.2f * frame, 0, 0)); // 2 m/s at 0.1 s a frame
        cloth->Advance(0.1f);
    }
    const qphys::Vec3 a = cloth->GetKitCloth()->getExternalAcceleration();
    EXPECT_NEAR(a.x, -2.0f, 1e-3f);
    EXPECT_NEAR(a.y, 0.0f, 1e-5f);
    EXPECT_NEAR(a.z, 0.0f, 1e-5f);
}

TEST_F(SkinnedClothTest, AMeshOfAnotherVertexCountRebuilds)
{
    SkinnedMeshRenderer* renderer = NewSkinnedObject("Cape", NewStripMesh(2));
    SkinnedCloth* cloth = AddSkinnedCloth(renderer);
    EXPECT_EQ(cloth->m_SimulationVertexCount, 8u);
    Mesh* bigger = NewStripMesh(3);
    renderer->SetMesh(bigger);
    std::vector<float> buffer = Skinned(*bigger, Vector3f(0, 0, 0));
    cloth->SetUpSkinnedCloth(buffer.data(), nullptr, nullptr, 24);
    EXPECT_EQ(cloth->m_SimulationVertexCount, 12u);
    EXPECT_EQ(cloth->GetCoefficients().size(), 12u);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitCloth()->getNumberOfParticles(), 12u);
}
} // namespace
