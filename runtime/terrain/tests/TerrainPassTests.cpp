// The cameras' terrain pass: renderer sets per camera, their collection, the
// culling mask, moved terrains.
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainInstance.h"
#include "runtime/terrain/TerrainManager.h"
#include "runtime/terrain/TerrainRenderer.h"

#include <memory>
#include <vector>

namespace
{
class TerrainPassTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        CameraTest::AddStandIns(standIns);
        const auto drop = [&standIns](ClassID id) {
            standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                          [id](const StandInClass& c) { return c.classID == id; }),
                           standIns.end());
        };
        for (ClassID id : {ClassID(kClassTimeManager), ClassID(kClassShader), ClassID(21), ClassID(27), ClassID(28)})
            drop(id);
        RegisterClass_TimeManager();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_TerrainData();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        CreateTerrainManager();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        m_Time->ResetState();
    }
    void TearDown() override
    {
        m_Instances.clear();
        // The slot is emptied before the time manager is destroyed, so the global table never
        // points at a dead object.
        SetGlobalManagerSlot(kTimeManagerSlot, nullptr);
        DestroyObjectNoChecks(m_Time);
        DestroyTerrainManager();
        CameraTest::TearDown();
    }
    TerrainInstance& NewTerrainInstance(const char* name, int layer = 0)
    {
        TerrainData* terrain = static_cast<TerrainData*>(
            Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        terrain->GetHeightmap().SetResolution(33);
        m_Assets.push_back(terrain);
        Qorta::GameObject* gameObject = NewObject(name);
        gameObject->SetLayer(layer);
        m_Instances.push_back(std::make_unique<TerrainInstance>(gameObject));
        m_Instances.back()->terrainData = PPtr<TerrainData>(terrain);
        m_Instances.back()->OnEnable();
        return *m_Instances.back();
    }
    // One frame of the camera's terrain pass.
    void Pass(Camera* camera, uint32_t mask = 0xffffffffu)
    {
        m_Time->Update();
        // CullAllTerrains is given only a mask, so the camera it draws for has to be made current
        // first.
        Driver().SetCurrentCamera(camera);
        ITerrainManagerInstance()->CullAllTerrains(mask);
        camera->GetIntermediateRenderers().Clear(0);
    }
    TimeManager* m_Time = nullptr;
    std::vector<Object*> m_Assets;
    std::vector<std::unique_ptr<TerrainInstance>> m_Instances;
};

TEST_F(TerrainPassTest, SetsPerCameraAgeAndGo)
{
    TerrainInstance& terrain = NewTerrainInstance("ground");
    Camera* a = NewCamera("a", 0.0f, Vector3f(16.0f, 20.0f, -10.0f));
    Camera* b = NewCamera("b", 0.0f, Vector3f(16.0f, 20.0f, -10.0f));
    Pass(a);
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);
    // Pass has already cleared the queue, so its count would say nothing; the capacity left behind
    // shows that something was added.
    EXPECT_GT(a->GetIntermediateRenderers().Capacity(), 0u) << "patches were queued";
    Pass(b);
    ASSERT_EQ(terrain.GetRendererSets().size(), 2u);
    TerrainRenderer* kept = terrain.GetRendererSets()[1].terrain.get();

    // a stops drawing: its set lives 100 frames past its last use (b's
    // pass above was the first of them).
    for (int frame = 0; frame < 99; ++frame)
        Pass(b);
    // By now b has drawn 1 + 99 = 100 times since a's last pass and a's set still stands. The next
    // pass is the 101st and removes it, which moves b's set from index 1 to 0.
    EXPECT_EQ(terrain.GetRendererSets().size(), 2u);
    Pass(b);
    ASSERT_EQ(terrain.GetRendererSets().size(), 1u);
    EXPECT_EQ(terrain.GetRendererSets()[0].terrain.get(), kept);

    // A mask without the terrain's layer makes no set and leaves the others.
    terrain.GetGameObject()->SetLayer(4);
    // The mask has every bit but the terrain's layer 4. Camera a lost its set above, so a count of
    // 2 here would mean the mask was ignored.
    Pass(a, ~(1u << 4));
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);

    // A moved terrain is rebuilt where it now is.
    TransformOf(terrain.GetGameObject())->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    Pass(b);
    ASSERT_EQ(terrain.GetRendererSets().size(), 1u);
    EXPECT_EQ(terrain.GetRendererSets()[0].terrain->GetPosition(), Vector3f(5.0f, 0.0f, 0.0f));

    // A flush notice destroys the sets at once.
    terrain.OnTerrainChanged(kTerrainFlushAllRenderers);
    EXPECT_TRUE(terrain.GetRendererSets().empty());
}
} // namespace
