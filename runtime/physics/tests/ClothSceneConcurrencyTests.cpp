// The late frame's cloth scenes step as jobs: four scenes, one cloth each, on
// three workers while the main thread waits in the finish.
#include "platform/physics/ClothKit.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"

#include <set>
#include <vector>

namespace
{
class ClothSceneConcurrency : public PhysicsTest
{
};

// Four cloth scenes, one cloth each, step as jobs on three workers while the
// main thread waits in the finish: every cloth falls as one alone would.
TEST_F(ClothSceneConcurrency, ScenesStepAsJobsOnTheWorkers)
{
    if (ClothSceneSlotCount() < 4)
        GTEST_SKIP() << "fewer than four cloth-scene slots on this machine";
    CreateJobSchedulerWithWorkers(3);
    std::vector<qphys::Vec3> sheet;
    std::vector<uint16_t> triangles;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            sheet.push_back({i / 7.0f, 10.0f - j / 7.0f, 0.0f});
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
        {
            const uint16_t a = uint16_t(j * 8 + i), b = uint16_t(a + 1), c = uint16_t(a + 8), d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    qphys::ClothMeshDesc meshDesc;
    meshDesc.numVertices = (uint32_t)sheet.size();
    meshDesc.numTriangles = (uint32_t)triangles.size() / 3;
    meshDesc.pointStrideBytes = 12;
    meshDesc.triangleStrideBytes = 6;
    meshDesc.points = sheet.data();
    meshDesc.triangles = triangles.data();
    meshDesc.flags = qphys::kClothMesh16BitIndices;
    struct Slot
    {
        qphys::Scene* scene = nullptr;
        qphys::ClothMesh* mesh = nullptr;
        qphys::Cloth* cloth = nullptr;
        std::vector<qphys::Vec3> positions;
        std::vector<uint16_t> indices;
        uint32_t vertices = 0, indexCount = 0;
    };
    std::vector<Slot> slots(4);
    std::set<qphys::Scene*> scenes;
    for (Slot& slot : slots)
    {
        slot.scene = GetClothScene(); // a scene without cloth is taken at once: each gets its own
        ASSERT_NE(slot.scene, nullptr);
        scenes.insert(slot.scene);
        MemoryStream stream;
        ASSERT_TRUE(qphys::cookClothMesh(meshDesc, stream));
        slot.mesh = qphys::createClothMesh(*PhysicsSDKInstance(), stream);
        slot.positions.resize(sheet.size());
        slot.indices.resize(triangles.size());
        qphys::ClothDesc desc;
        desc.clothMesh = slot.mesh;
        desc.meshData.positions = slot.positions.data();
        desc.meshData.maxVertices = (uint32_t)slot.positions.size();
        desc.meshData.numVertices = &slot.vertices;
        desc.meshData.indices = slot.indices.data();
        desc.meshData.maxIndices = (uint32_t)slot.indices.size();
        desc.meshData.numIndices = &slot.indexCount;
        desc.meshData.flags = qphys::kMeshData16BitIndices;
        slot.cloth = qphys::createCloth(*slot.scene, desc);
        ASSERT_NE(slot.cloth, nullptr);
    }
    EXPECT_EQ(scenes.size(), 4u);
    for (int frame = 0; frame < 5; ++frame)
    {
        m_Manager->UpdateSkinningAndCloth();
        m_Manager->FinishSkinningAndCloth();
    }
    // No frame time is known here: each frame steps by the fixed 0.02 s.
    const float expected = 10.0f - 0.5f * 9.81f * 0.1f * 0.1f;
    for (const Slot& slot : slots)
        EXPECT_NEAR(slot.positions[0].y, expected, 0.01f);
    for (Slot& slot : slots)
    {
        qphys::releaseCloth(*slot.scene, *slot.cloth);
        qphys::releaseClothMesh(*PhysicsSDKInstance(), *slot.mesh);
    }
    DestroyJobScheduler();
}
} // namespace
