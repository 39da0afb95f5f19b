// The tree component: wind in the tree's own space, and nothing for a tree
// without a mesh renderer.
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include "runtime/render/WindZone.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/terrain/Tree.h"

#include <cmath>

namespace
{
class TreeComponentTest : public TerrainTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        TerrainTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassWindZone; }),
                       standIns.end());
        RegisterClass_WindZone();
        RegisterClass_Tree();
    }
    // The fixture makes its handler table after the class initialisers ran.
    void RegisterMoreHandlers() override
    {
        TerrainTest::RegisterMoreHandlers();
        Tree::InitializeClass();
    }
    void TearDown() override
    {
        GetActiveWindZones().Clear();
        TerrainTest::TearDown();
    }
    void SendWillRender(Qorta::GameObject* gameObject)
    {
        MessageData data;
        gameObject->SendMessageToComponents(kOnWillRenderObject, data);
    }
};
} // namespace

TEST_F(TreeComponentTest, WindArrivesInTheTreesOwnSpace)
{
    Qorta::GameObject* prefab = NewObject("oak");
    Add<Tree>(prefab, kClassTree);
    MeshRenderer* renderer = Add<MeshRenderer>(prefab, kClassMeshRenderer);
    const float s = std::sqrt(0.5f);
    TransformOf(prefab)->SetLocalRotation(Quaternionf{ 0, s, 0, s }); // 90 degrees about y
    const FastPropertyName wind("_Wind");

    // No zone: no wind, and what a script put there is gone.
    renderer->EnsurePropertyBlock().AddFloat(FastPropertyName("_Other"), 3.0f);
    SendWillRender(prefab);
    const float* none = renderer->EnsurePropertyBlock().FindVector(wind);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0] + none[1] + none[2] + none[3], 0.0f);
    EXPECT_EQ(renderer->EnsurePropertyBlock().GetEntries().size(), 1u);

    // A zone blowing along +z: the turned tree feels it along its -x.
    Qorta::GameObject* zoneObject = NewObject("zone");
    WindZone* zone = Add<WindZone>(zoneObject, kClassWindZone);
    if (!zone->IsInActiveList())
        GetActiveWindZones().Add(*zone);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    const Vector4f world = ComputeTotalWind(GetActiveWindZones(), bounds);
    ASSERT_GT(world.z, 0.0f);
    SendWillRender(prefab);
    const float* local = renderer->EnsurePropertyBlock().FindVector(wind);
    ASSERT_NE(local, nullptr);
    EXPECT_NEAR(local[0], -world.z, 1e-5f);
    EXPECT_NEAR(local[1], world.y, 1e-5f);
    EXPECT_NEAR(local[2], world.x, 1e-5f);
    EXPECT_FLOAT_EQ(local[3], world.w);
}

TEST_F(TreeComponentTest, ATreeWithoutAMeshRendererGetsNothing)
{
    LogCapture log;
    Qorta::GameObject* prefab = NewObject("bare");
    Add<Tree>(prefab, kClassTree);
    SendWillRender(prefab);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(prefab->FindComponentExactClass(kClassMeshRenderer), nullptr);
}
