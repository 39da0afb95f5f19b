// One-frame renderers: which cameras see the frame's list and a camera's own
// list, when each list is emptied, and the list's node and bounds arrays.
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// Logs "<name> destroyed" when the list destroys it.
class LoggedOneFrameRenderer : public IntermediateRenderer
{
public:
    explicit LoggedOneFrameRenderer(std::string name) : m_Name(std::move(name)) {}
    ~LoggedOneFrameRenderer() override { Log().push_back(m_Name + " destroyed"); }
    void OnMeshDeleted() override {}
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

private:
    std::string m_Name;
};

class IntermediateRenderersTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        CameraTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassQualitySettings; }),
                       standIns.end());
        RegisterClass_QualitySettings();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
        // Each render notes which one-frame renderers its camera saw.
        Seen().clear();
        Registered<CameraSlots>().RenderScene = [](Camera& camera, CameraCullOutput& output) {
            for (int list = 2; list <= 3; ++list)
                for (int i = 0; i < output.visible[list].size; ++i)
                {
                    BaseRenderer* renderer = output.setup.lists[list].nodes[output.visible[list].indices[i]].renderer;
                    Seen().push_back(std::string(camera.GetObjectName()) + " sees " +
                                     std::to_string(renderer->ReadLayer()));
                }
        };
        m_Quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        m_Quality->ResetToDefaults();
        m_Quality->m_QualitySettings.assign(1, QualitySettings::DefaultLevel(0));
        m_Quality->m_CurrentQuality = 0;
        SetGlobalManagerSlot(kQualitySettingsSlot, m_Quality);
        LoggedOneFrameRenderer::Log().clear();
    }
    void TearDown() override
    {
        Registered<CameraSlots>().RenderScene = nullptr;
        SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Quality);
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        CameraTest::TearDown();
    }
    static std::vector<std::string>& Seen()
    {
        static std::vector<std::string> seen;
        return seen;
    }
    // A renderer in front of the cameras (they look down -z from z -10);
    // its layer names it in the log.
    static LoggedOneFrameRenderer* MakeRenderer(const char* name, int layer)
    {
        auto* renderer = new LoggedOneFrameRenderer(name);
        renderer->Initialize(Matrix4x4f::Identity(), AABB(Vector3f(), Vector3f(1, 1, 1)), PPtr<Qorta::Material>(),
                             layer, true, true);
        return renderer;
    }
    static void RenderCamera(Camera& camera, int flags)
    {
        CameraCullOutput output;
        camera.Cull(output);
        ASSERT_TRUE(output.valid);
        camera.Render(output, flags);
    }

    QualitySettings* m_Quality = nullptr;
};
} // namespace

TEST_F(IntermediateRenderersTest, TheFrameListIsDrawnByEveryCameraAndACameraListByItsCameraOnce)
{
    Camera* a = NewCamera("a");
    Camera* b = NewCamera("b");
    Prepare();
    LoggedOneFrameRenderer* shared = MakeRenderer("shared", 1);
    Scene().GetIntermediateRenderers().Add(shared, shared->ReadLayer());
    LoggedOneFrameRenderer* own = MakeRenderer("own", 2);
    a->GetIntermediateRenderers().Add(own, own->ReadLayer());

    RenderCamera(*a, kRenderFlagSetRenderTarget);
    RenderCamera(*b, kRenderFlagSetRenderTarget);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"a sees 1", "a sees 2", "b sees 1"}));
    // The camera's list went with its render; the frame's stays until the frame ends.
    EXPECT_EQ(LoggedOneFrameRenderer::Log(), std::vector<std::string>{"own destroyed"});
    EXPECT_EQ(a->GetIntermediateRenderers().Count(), 0);
    EXPECT_EQ(Scene().GetIntermediateRenderers().Count(), 1);
    Scene().ClearIntermediateRenderers();
    EXPECT_EQ(LoggedOneFrameRenderer::Log(), (std::vector<std::string>{"own destroyed", "shared destroyed"}));
}

TEST_F(IntermediateRenderersTest, TheFirstEyeKeepsTheCameraListForTheSecond)
{
    Camera* camera = NewCamera("camera");
    Prepare();
    LoggedOneFrameRenderer* own = MakeRenderer("own", 3);
    camera->GetIntermediateRenderers().Add(own, own->ReadLayer());
    RenderCamera(*camera, kRenderFlagSetRenderTarget | kRenderFlagKeepIntermediateRenderers);
    EXPECT_TRUE(LoggedOneFrameRenderer::Log().empty());
    RenderCamera(*camera, kRenderFlagSetRenderTarget);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"camera sees 3", "camera sees 3"}));
    EXPECT_EQ(LoggedOneFrameRenderer::Log(), std::vector<std::string>{"own destroyed"});
}

TEST_F(IntermediateRenderersTest, DestroyingACameraDestroysItsList)
{
    Camera* camera = NewCamera("camera");
    camera->GetIntermediateRenderers().Add(MakeRenderer("own", 0), 0);
    DestroyObjectWithChecks(camera, 1);
    EXPECT_EQ(LoggedOneFrameRenderer::Log(), std::vector<std::string>{"own destroyed"});
}

TEST(IntermediateRendererList, NodesBoundsAndClearingFromAnIndex)
{
    LoggedOneFrameRenderer::Log().clear();
    IntermediateRenderers list;
    list.Clear(0); // empty: nothing happens
    const char* names[3] = {"r0", "r1", "r2"};
    for (int i = 0; i < 3; ++i)
    {
        auto* renderer = new LoggedOneFrameRenderer(names[i]);
        const Matrix4x4f matrix = Matrix4x4f::FromTranslation(Vector3f(float(i), 0, 0));
        renderer->Initialize(matrix, AABB(Vector3f(), Vector3f(1, 2, 3)), PPtr<Qorta::Material>(), 40, false, true);
        list.Add(renderer, renderer->ReadLayer());
    }
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const SceneNode& node = list.GetNodes()[i];
        EXPECT_EQ(node.layer, 0);
        EXPECT_EQ(node.occlusionObject, -1);
        EXPECT_EQ(node.lodMask, 0u);
        EXPECT_EQ(list.GetBounds()[i], AABB(Vector3f(float(i), 0, 0), Vector3f(1, 2, 3)));
    }
    const size_t capacity = list.Capacity();
    list.Clear(1);
    EXPECT_EQ(LoggedOneFrameRenderer::Log(), (std::vector<std::string>{"r1 destroyed", "r2 destroyed"}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Capacity(), capacity);
}

TEST(IntermediateRendererSetup, LayerScaleKindAndVisibility)
{
    struct Case
    {
        Vector3f scale;
        int layer;
        int expectedKind;
        float expectedScale;
        int expectedLayer;
        uint32_t expectedMask;
    };
    const Case cases[] = {
        {{2, 2, 2}, 5, 1, 0.5f, 5, 1u << 5},
        {{1, 1, 1.000005f}, 31, 0, 1.0f, 31, 1u << 31},
        {{1, 2, 1}, 40, 2, 1.0f, 0, 1u},
        {{1, 1, 1}, -1, 0, 1.0f, 0, 1u},
    };
    for (const Case& c : cases)
    {
        LoggedOneFrameRenderer renderer("r");
        const Matrix4x4f matrix = Matrix4x4f::FromRotationTranslationScale(Vector3f(), Quaternionf(), c.scale);
        renderer.Initialize(matrix, AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), PPtr<Qorta::Material>(), c.layer,
                            true, false);
        const TransformInfo& info = renderer.GetTransformInfo();
        EXPECT_EQ(info.transformType, c.expectedKind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_FLOAT_EQ(info.scale, c.expectedScale);
        EXPECT_EQ(renderer.ReadLayer(), c.expectedLayer);
        EXPECT_EQ(renderer.GetLayerMask(), c.expectedMask);
        EXPECT_TRUE(renderer.IsVisible());
        EXPECT_EQ(renderer.GetRendererType(), int(kRendererIntermediate));
        EXPECT_EQ(renderer.ReadMaterialCount(), 1);
        // World bounds: centre through the matrix, extents by its absolute rotation part.
        EXPECT_EQ(info.worldAABB.m_Center, Vector3f(c.scale.x, 0, 0));
        EXPECT_EQ(info.worldAABB.m_Extent, c.scale);
        // Fixed at set-up: reading the bounds does not recompute them.
        AABB bounds;
        renderer.GetWorldAABB(bounds);
        EXPECT_EQ(bounds, info.worldAABB);
    }
}

// Set-up works out the transform data with vector code; it must give what
// the scalar box transform and the scale classification give, to the bit,
// for rotations with every kind of scale (scales at the tolerance's edge
// included), arbitrary matrices and boxes with negative extents.
namespace
{
// The same bits, or both NaN: where two NaNs meet (a NaN element times a NaN
// coordinate, a NaN sum plus the NaN of 0 x infinity) the hardware keeps the
// first operand's, and the compiler may order scalar operands either way.
bool SameFloats(const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i])))
            return false;
    return true;
}

// Sets a renderer up with the matrix and box and compares its transform data
// with the scalar formulas' results.
void ExpectTransformDataOfTheScalarFormulas(const Matrix4x4f& matrix, const AABB& box, const std::string& label)
{
    LoggedOneFrameRenderer renderer("r");
    renderer.Initialize(matrix, box, PPtr<Qorta::Material>(), 0, true, true);
    const TransformInfo& info = renderer.GetTransformInfo();

    AABB world;
    TransformAABBByAbsMatrix(box, matrix, world);
    float commonScale = 1.0f;
    const int kind = Matrix4x4f::ClassifyScale(matrix, commonScale, 1e-5f);
    const float scale = kind == 1 ? 1.0f / commonScale : 1.0f;
    EXPECT_TRUE(SameFloats(&info.worldAABB.m_Center.x, &world.m_Center.x, 6)) << label;
    EXPECT_EQ(std::memcmp(&info.localAABB, &box, sizeof(AABB)), 0) << label;
    EXPECT_EQ(std::memcmp(&info.worldMatrix, &matrix, sizeof(Matrix4x4f)), 0) << label;
    EXPECT_EQ(info.transformType, kind) << label;
    EXPECT_EQ(std::memcmp(&info.scale, &scale, sizeof(float)), 0) << label;
}
} // namespace

TEST(IntermediateRendererSetup, TransformDataMatchesTheScalarFormulas)
{
    std::mt19937 random(54);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), wide(-50.0f, 50.0f), unit(-1.0f, 1.0f);
    const float edges[] = {1.0f, 1.0f + 9e-6f, 1.0f - 9e-6f, 1.0f + 1.1e-5f, 1.0f - 1.1e-5f, 1.000005f, 2.0f, 0.5f};
    for (int i = 0; i < 4000; ++i)
    {
        Matrix4x4f matrix;
        const Vector3f position(wide(random), wide(random), wide(random));
        const Quaternionf rotation = Quaternionf::FromEulerRadians(Vector3f(angle(random), angle(random), angle(random)));
        const float uniform = edges[i % 8];
        switch (i % 4)
        {
        case 0: // one scale on every axis
            matrix = Matrix4x4f::FromRotationTranslationScale(position, rotation, Vector3f(uniform, uniform, uniform));
            break;
        case 1: // one axis off by a tolerance-sized step
            matrix = Matrix4x4f::FromRotationTranslationScale(position, rotation, Vector3f(1.0f, uniform, 1.0f));
            break;
        case 2:
            matrix = Matrix4x4f::FromRotationTranslationScale(
                position, rotation, Vector3f(wide(random) * 0.1f, wide(random) * 0.1f, wide(random) * 0.1f));
            break;
        default:
            for (float& value : matrix.m_Data)
                value = wide(random) * 0.1f;
        }
        const AABB box(Vector3f(wide(random), wide(random), wide(random)),
                       Vector3f(unit(random) * 4.0f, unit(random) * 4.0f, unit(random) * 4.0f));
        ExpectTransformDataOfTheScalarFormulas(matrix, box, "case " + std::to_string(i));
    }
}

// Values a script's arithmetic can produce: NaN, infinities, values whose
// squares overflow, denormals and negative zero, in any matrix element and
// in the box (zero and negative extents included).
TEST(IntermediateRendererSetup, TransformDataOfSpecialValuesMatchesTheScalarFormulas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {nan, -nan, inf, -inf, 3e38f, -3e38f, 1e-40f, -0.0f, 0.0f, 1.0f, 1.0f + 1e-5f};
    const AABB boxes[] = {AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2)), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
                          AABB(Vector3f(-0.0f, 1, -2), Vector3f(-0.0f, -1, -3)),
                          AABB(Vector3f(nan, 1, inf), Vector3f(1, nan, -inf)),
                          AABB(Vector3f(3e38f, -3e38f, 1), Vector3f(3e38f, 1e-40f, 2))};
    int row = 0;
    for (const AABB& box : boxes)
        for (int element = 0; element < 16; ++element)
            for (float special : specials)
            {
                Matrix4x4f matrix = Matrix4x4f::FromTranslation(Vector3f(1, 2, 3));
                matrix.m_Data[element] = special;
                ExpectTransformDataOfTheScalarFormulas(matrix, box, "row " + std::to_string(row++));
                // The same value on a whole column: an axis of NaN or infinite length.
                for (int r = 0; r < 3; ++r)
                    matrix.m_Data[(element / 4) * 4 + r] = special;
                ExpectTransformDataOfTheScalarFormulas(matrix, box, "row " + std::to_string(row++));
            }
}

// The renderer keeps its own copy of a property block; copies given back by
// destroyed renderers are handed out again holding only the new values.
TEST(IntermediateRendererSetup, PropertyBlockCopies)
{
    const FastPropertyName color = FastPropertyName("_Color");
    const FastPropertyName cutoff = FastPropertyName("_Cutoff");
    MaterialPropertyBlock two;
    two.SetFloat(color, 1.0f);
    two.SetFloat(cutoff, 0.5f);
    MaterialPropertyBlock one;
    one.SetFloat(cutoff, 0.25f);
    MaterialPropertyBlock empty;

    auto* first = new LoggedOneFrameRenderer("first");
    first->SetPropertyBlockCopy(&two);
    ASSERT_NE(first->GetPropertyBlock(), nullptr);
    EXPECT_NE(first->GetPropertyBlock(), &two);
    two.SetFloat(cutoff, 0.75f); // the copy does not follow its source
    EXPECT_EQ(*first->GetPropertyBlock()->FindFloat(cutoff), 0.5f);
    EXPECT_NE(first->GetPropertyBlockHash(), 0u);
    delete first;

    LoggedOneFrameRenderer second("second");
    second.SetPropertyBlockCopy(&one);
    ASSERT_NE(second.GetPropertyBlock(), nullptr);
    EXPECT_EQ(second.GetPropertyBlock()->GetEntries().size(), 1u);
    EXPECT_EQ(second.GetPropertyBlock()->FindFloat(color), nullptr);
    EXPECT_EQ(*second.GetPropertyBlock()->FindFloat(cutoff), 0.25f);
    const MaterialPropertyBlock* none[2] = {&empty, nullptr};
    for (const MaterialPropertyBlock* block : none)
    {
        second.SetPropertyBlockCopy(block);
        EXPECT_EQ(second.GetPropertyBlock(), nullptr);
        EXPECT_EQ(second.GetPropertyBlockHash(), 0u);
    }
}
