// The detail renderer: the window around the camera with and without
// collecting, the density clamp, and the waving properties per mode.
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/Shader.h"
#include "runtime/terrain/DetailRenderer.h"
#include "runtime/terrain/TerrainData.h"

#include <memory>
#include <vector>

namespace
{
// Runs the renderer with real terrain, mesh, material and time classes on top of the camera
// fixture. A test calls NewGrassTerrain, which also makes the renderer, then creates a camera and
// calls Frame once for each frame.
class DetailRendererTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        // The base fills the list first; the entries that would clash with the real classes
        // registered below can be removed only after that.
        CameraTest::AddStandIns(standIns);
        const auto drop = [&standIns](ClassID id) {
            standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                          [id](const StandInClass& c) { return c.classID == id; }),
                           standIns.end());
        };
        for (ClassID id : { ClassID(kClassTimeManager), ClassID(kClassShader), ClassID(21), ClassID(27), ClassID(28),
                            ClassID(43) })
            drop(id);
        RegisterClass_TimeManager();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_Mesh();
        RegisterClass_TerrainData();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        // Code that looks up the time manager through the global table gets this one, so the tests
        // decide when time advances.
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        m_Time->ResetState();
    }
    void TearDown() override
    {
        // The renderer goes first, while the terrain it draws and the cameras of the base fixture
        // still exist.
        m_Renderer.reset();
        // The slot is emptied before the object is destroyed, so the table does not keep a pointer
        // to freed memory.
        SetGlobalManagerSlot(kTimeManagerSlot, nullptr);
        DestroyObjectNoChecks(m_Time);
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        CameraTest::TearDown();
    }
    // 64 m across, 8 x 8 patches of 8 x 8 samples, one grass blade (waving)
    // on every sample.
    TerrainData* NewGrassTerrain()
    {
        TerrainData* terrain = static_cast<TerrainData*>(
            Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(terrain);
        terrain->GetHeightmap().SetResolution(33);
        terrain->GetHeightmap().SetSize(Vector3f(64, 10, 64));
        Texture2D* grass = NewTexture2D(kMemTexture, kCreateObjectDefault);
        m_Objects.push_back(grass);
        grass->ResetToDefaults();
        grass->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 1, 0);
        DetailDatabase& details = terrain->GetDetailDatabase();
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(grass);
        details.GetDetailPrototypes() = { prototype };
        details.SetDetailPrototypesDirty();
        details.SetDetailResolution(64, 8);
        std::vector<int> ones(64 * 64, 1);
        // Layer 0 must have its prototype and the resolution must be set by now, or SetLayers
        // would refuse the densities.
        details.SetLayers(0, 0, 64, 64, 0, ones.data());
        // A new renderer for each terrain, so its patches and frame counter start afresh. An
        // earlier terrain stays in m_Objects until TearDown.
        m_Renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(terrain), Vector3f(0, 0, 0), -1);
        return terrain;
    }
    void Frame(Camera* camera, float distance, float density, bool collect)
    {
        // Empties the queue of the previous frame, so what a test finds in it comes from this
        // Render call.
        camera->GetIntermediateRenderers().Clear(0);
        // Time advances before rendering, so the renderer works with the time of the new frame.
        m_Time->Update();
        m_Renderer->Render(camera, distance, 0, density, collect);
    }
    TimeManager* m_Time = nullptr;
    std::vector<Object*> m_Objects;
    std::unique_ptr<DetailRenderer> m_Renderer;
};
} // namespace

TEST_F(DetailRendererTest, CollectingKeepsOnlyTheWindowAroundTheCamera)
{
    // The counts are squares of the window's width: columns 0 to 4 give 5 * 5 = 25, and 5 to 7
    // give 3 * 3 = 9. Without collecting, all 8 * 8 = 64 patches are there from the first frame
    // on.
    struct Case { bool collect; size_t near; size_t far; };
    // Near (4, 4): window columns and rows 0..4. Far (60, 60): 5..7.
    const Case cases[] = { { true, 25, 9 }, { false, 64, 64 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.collect);
        NewGrassTerrain();
        Camera* camera = NewCamera("eye", 0.0f, Vector3f(4, 5, 4));
        Frame(camera, 10.0f, 1.0f, c.collect);
        EXPECT_EQ(m_Renderer->GetPatches(kDetailWaving).size(), c.near);
        EXPECT_GT(camera->GetIntermediateRenderers().Count(), 0);
        // The opposite corner: the two windows share no patch, so a count of 9 shows that the
        // first 25 were dropped.
        TransformOf(&camera->GetGameObject())->SetLocalPosition(Vector3f(60, 5, 60));
        Frame(camera, 10.0f, 1.0f, c.collect);
        EXPECT_EQ(m_Renderer->GetPatches(kDetailWaving).size(), c.far);
        EXPECT_EQ(m_Renderer->GetFrameCounter(), 2);
    }
}

TEST_F(DetailRendererTest, DensityIsClampedToTheUnitRange)
{
    struct Case { float density; uint32_t vertices; };
    // With one blade a sample, 1.7 must give the same 64 quads as 1, with no extra blades from the
    // fraction, and -1 must act as 0.
    const Case cases[] = { { 1.7f, 64 * 4 }, { 1.0f, 64 * 4 }, { -1.0f, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.density);
        NewGrassTerrain();
        Camera* camera = NewCamera("eye", 0.0f, Vector3f(4, 5, 4));
        Frame(camera, 10.0f, c.density, true);
        const DetailPatchRender& patch = m_Renderer->GetPatches(kDetailWaving).at(0);
        // A patch without blades still counts as initialised; the empty flag and the missing mesh
        // tell it apart from one that was drawn.
        EXPECT_TRUE(patch.initialised);
        EXPECT_EQ(patch.empty, c.vertices == 0);
        EXPECT_EQ(patch.mesh != nullptr ? patch.mesh->GetVertexCount() : 0u, c.vertices);
    }
}

TEST_F(DetailRendererTest, WavePropertiesPerMode)
{
    TerrainData* terrain = NewGrassTerrain();
    // A vertex-lit prototype beside the waving one, on the same samples.
    DetailDatabase& details = terrain->GetDetailDatabase();
    std::vector<DetailPrototype> prototypes = details.GetDetailPrototypes();
    // The copy keeps the grass texture, so the two prototypes differ in render mode alone.
    prototypes.push_back(prototypes[0]);
    prototypes[1].renderMode = kDetailVertexLit;
    details.GetDetailPrototypes() = prototypes;
    details.SetDetailPrototypesDirty();
    std::vector<int> ones(64 * 64, 1);
    // Painted after the list has grown, since layer 1 is refused while there is one prototype.
    details.SetLayers(0, 0, 64, 64, 1, ones.data());
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(4, 5, 4));
    Frame(camera, 10.0f, 1.0f, true);

    IntermediateRenderers& queued = camera->GetIntermediateRenderers();
    int seen[3] = { 0, 0, 0 };
    for (int i = 0; i < queued.Count(); ++i)
    {
        auto* renderer = static_cast<IntermediateRenderer*>(queued.GetNodes()[i].renderer);
        const MaterialPropertyBlock* block = renderer->GetPropertyBlock();
        ASSERT_NE(block, nullptr);
        const float* wave = block->FindVector(FastPropertyName("_WaveAndDistance"));
        ASSERT_NE(wave, nullptr);
        // The queue does not carry the mode, so it is told from the material: that of mode 1, or
        // else mode 2.
        const int mode = renderer->GetMaterialReference() == PPtr<Qorta::Material>(m_Renderer->GetMaterial(1)) ? 1 : 2;
        ++seen[mode];
        EXPECT_FLOAT_EQ(wave[1], details.GetWavingGrassSpeed() * 0.4f);
        // Both modes get the wind speed, but the amount is zero in mode 1.
        EXPECT_FLOAT_EQ(wave[2], mode == 1 ? 0.0f : details.GetWavingGrassAmount() * 6.0f) << "mode " << mode;
        // The square of the distance passed to Frame, 10 * 10; the camera vector carries its
        // reciprocal, 0.01.
        EXPECT_FLOAT_EQ(wave[3], 100.0f);
        const float* cameraPosition = block->FindVector(FastPropertyName("_CameraPosition"));
        ASSERT_NE(cameraPosition, nullptr);
        EXPECT_FLOAT_EQ(cameraPosition[3], 1.0f / 100.0f);
    }
    // Without these two checks an empty queue, or one with a single mode, would pass the loop
    // above unnoticed.
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}
