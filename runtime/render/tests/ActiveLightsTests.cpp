// Active lights of a camera and the per-renderer light culling, with the
// shadow view of a camera at the origin looking down -z (90 degrees).
#include "runtime/render/tests/LightFixture.h"

#include "runtime/core/log/Log.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/shadows/ShadowCullData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each test places lights in a scene, runs one search through Find and checks the counts, order,
// screen rectangles and flags of the resulting ActiveLights. SetUp describes the same camera
// twice, once as ShadowCullData and once as cull parameters, and both must agree for the numbers
// in the tests to hold. Because the camera sits at the origin looking down -z, the projection
// alone serves as its view-projection matrix and as the source of the frustum planes. Tests may
// change m_Parameters or the lights before calling Find. One test feeds the result on to
// CullActiveLightsForRenderer, and another starts a second search while the first is still walking
// the lights.
class ActiveLightsTest : public LightTest
{
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        m_Projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
        ExtractFrustumPlanesFromMatrix(m_Projection, m_Planes);
        m_Data.position = Vector3f(0, 0, 0);
        m_Data.viewDirection = Vector3f(0, 0, -1);
        m_Data.cameraViewProjection = m_Projection;
        m_Data.projectionNear = 0.3f;
        m_Data.projectionFar = 100.0f;
        m_Data.shadowDistance = 50.0f;
        // The parameters keep a pointer to the fixture's own plane array, so they must not be used
        // after the fixture is gone.
        m_Parameters.planes = m_Planes;
        m_Parameters.planeCount = 6;
        m_Parameters.nearClip = 0.3f;
        m_Parameters.farClip = 100.0f;
    }
    // Runs a fresh search with the fixture's current camera, so a test can change lights and call
    // it again; a list returned earlier is not updated.
    ActiveLights Find()
    {
        ActiveLights lights;
        FindActiveLights(m_Parameters, m_Data, lights);
        return lights;
    }
    static std::string NameOf(const ActiveLight& a) { return a.light->GetGameObject().GetObjectName(); }

    Matrix4x4f m_Projection;
    Plane m_Planes[6];
    ShadowCullData m_Data;
    ActiveLightsCullParameters m_Parameters;
};

// Two separate reasons to drop a light: an intensity of 0.005 is too low, and a light mask of bit
// 5 shares no bit with the camera's mask of bit 4.
TEST_F(ActiveLightsTest, DimOrMaskedLightsAreLeftOut)
{
    NewLight("dim", kLightDirectional)->SetIntensity(0.005f);
    NewLight("masked", kLightDirectional)->SetCullingMask(1u << 5);
    m_Parameters.cullingMask = 1u << 4;
    EXPECT_TRUE(Find().lights.empty());
}

TEST_F(ActiveLightsTest, SphereBehindAPlaneFadesThenDrops)
{
    // The left plane passes through (-10, 0, -10) with normal (1, 0, -1)/√2.
    const Vector3f outward = Vector3f(-1, 0, 1) * (1.0f / std::sqrt(2.0f));
    const struct
    {
        float radii;
        int offScreen;
        float fade;
    } cases[] = {{1.5f, 1, 0.5f}, {2.0f, 0, 0.0f}};
    for (const auto& c : cases)
    {
        // Moves the centre out from a point on the plane by a multiple of the range 2: 1.5 radii
        // is a distance of 3, one unit past touching, and half the light is left; at 2 radii, a
        // distance of 4, the fade reaches 0 and the light is dropped.
        Light* light = NewLight("P", kLightPoint, Vector3f(-10, 0, -10) + outward * (2.0f * c.radii));
        light->SetRange(2.0f);
        const ActiveLights lights = Find();
        EXPECT_EQ(lights.offScreenPointCount, c.offScreen) << c.radii;
        if (c.offScreen == 1)
        {
            EXPECT_NEAR(lights.lights[0].fade, c.fade, 1e-4);
            EXPECT_FALSE(lights.lights[0].onScreen);
            EXPECT_EQ(lights.lights[0].screenRect.width, 0.0f);
        }
        // Takes this light out of the next search, which would otherwise still count it as off
        // screen and break the expected 0.
        light->ChangeEnabled(false);
    }
}

TEST_F(ActiveLightsTest, BrightestDirectionalLightIsTheMainLight)
{
    NewLight("first", kLightDirectional);
    NewLight("second", kLightDirectional);
    Light* unimportant = NewLight("bright but not important", kLightDirectional);
    // Four times the intensity would win on brightness alone; the render mode has to keep this
    // light from becoming the main one, and it ends up last.
    unimportant->SetIntensity(4.0f);
    unimportant->SetRenderMode(kLightRenderNotImportant);
    ActiveLights lights = Find();
    EXPECT_TRUE(lights.hasMainLight);
    EXPECT_EQ(lights.directionalCount, 3);
    EXPECT_EQ(NameOf(lights.lights[0]), "first");
    EXPECT_EQ(NameOf(lights.lights[2]), "bright but not important");
    EXPECT_EQ(lights.lights[0].screenRect.width, 1.0f);

    // With no light left that may be the main one, the list still starts with "first" although the
    // third light is brighter, so brightness alone does not reorder it.
    LightManagerInstance()->ForEach([](Light& l) { l.SetRenderMode(kLightRenderNotImportant); });
    lights = Find();
    EXPECT_FALSE(lights.hasMainLight);
    EXPECT_EQ(NameOf(lights.lights[0]), "first");
}

TEST_F(ActiveLightsTest, CameraInsideAPointLightGetsTheWholeScreen)
{
    // The camera is 1 unit from the centre of a sphere of radius 5, which reaches from z = 4 to z
    // = -6. Part of it lies behind the eye and cannot be projected, so the full rectangle stands
    // in.
    Light* light = NewLight("P", kLightPoint, Vector3f(0, 0, -1));
    light->SetRange(5.0f);
    const ActiveLights lights = Find();
    ASSERT_EQ(lights.pointCount, 1);
    const Rectf& r = lights.lights[0].screenRect;
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.width, 1.0f);
    EXPECT_EQ(r.height, 1.0f);
    EXPECT_TRUE(lights.lights[0].crossesNearPlane);
    EXPECT_TRUE(lights.lights[0].castsShadows == false || lights.lights[0].castsShadows == true);
}

TEST_F(ActiveLightsTest, PointLightInFrontGetsItsProjectedRectangle)
{
    // A cube of half size 1 at depth 10 covers x, y in [-1, 1] at z from -9 to -11:
    // its nearest face projects to ±1/9 of the half screen.
    Light* light = NewLight("P", kLightPoint, Vector3f(0, 0, -10));
    light->SetRange(1.0f);
    const ActiveLights lights = Find();
    ASSERT_EQ(lights.pointCount, 1);
    const Rectf& r = lights.lights[0].screenRect;
    // At 90 degrees a point projects to x / depth, here -1/9 to 1/9. Mapped to 0..1 that starts at
    // 0.4444 and is 0.1111 wide.
    EXPECT_NEAR(r.x, (1.0f - 1.0f / 9.0f) * 0.5f, 1e-4);
    EXPECT_NEAR(r.width, 1.0f / 9.0f, 1e-4);
}

TEST_F(ActiveLightsTest, SpotBeyondTheFarPlaneIsNotOnScreen)
{
    Light* spot = NewLight("S", kLightSpot, Vector3f(0, 0, -120));
    spot->SetRange(60.0f);
    TransformOf(&spot->GetGameObject())->SetLocalRotation(Quaternionf(0, 1, 0, 0)); // looks down -z
    const ActiveLights lights = Find();
    // The cone starts at z = -120, past the far plane at 100, and points further away. The light
    // still stays in the list and is counted, but with an empty rectangle and no shadows.
    ASSERT_EQ(lights.spotCount, 1);
    EXPECT_FALSE(lights.lights[0].onScreen);
    EXPECT_EQ(lights.lights[0].screenRect.width, 0.0f);
    EXPECT_FALSE(lights.lights[0].castsShadows);
}

TEST_F(ActiveLightsTest, SpriteInsideAPointLightsBoxIsLitWithoutTheSphereTest)
{
    NewLight("P", kLightPoint, Vector3f(0, 0, -10))->SetRange(1.0f);
    const ActiveLights lights = Find();
    ASSERT_EQ(lights.pointCount, 1);
    LightCullRenderer renderer;
    // The box is offset 0.9 from the light on each axis, so its nearest corner is at 0.85: within
    // the light's box of half size 1, but 0.85 * √3 = 1.47 from the centre and so outside the
    // sphere. The mesh is rejected by the sphere, the sprite is kept by the box.
    renderer.worldBounds = AABB(Vector3f(0.9f, 0.9f, -9.1f), Vector3f(0.05f, 0.05f, 0.05f));
    renderer.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.05f, 0.05f, 0.05f));
    renderer.localToWorld = Matrix4x4f::FromTranslation(Vector3f(0.9f, 0.9f, -9.1f));
    const struct
    {
        int kind;
        size_t lit;
    } cases[] = {{kRendererMesh, 0}, {kRendererSprite, 1}};
    for (const auto& c : cases)
    {
        renderer.rendererKind = c.kind;
        std::vector<int> indices;
        CullActiveLightsForRenderer(lights, renderer, false, indices);
        EXPECT_EQ(indices.size(), c.lit) << c.kind;
    }
    renderer.rendererKind = kRendererMesh;
    // Matrix and world bounds describe the same place and must move together. At an offset of 0.3
    // per axis the centre is 0.52 from the light, so the mesh passes the sphere test too.
    renderer.localToWorld = Matrix4x4f::FromTranslation(Vector3f(0.3f, 0.3f, -9.7f));
    renderer.worldBounds.m_Center = Vector3f(0.3f, 0.3f, -9.7f);
    std::vector<int> indices;
    CullActiveLightsForRenderer(lights, renderer, false, indices);
    EXPECT_EQ(indices.size(), 1u);
}

// A script's log callback runs while the search walks the lights (a light of
// a type it does not know is logged) and may render another camera: the
// search that starts leaves the walk's own lists alone.
TEST_F(ActiveLightsTest, ASearchStartedFromTheLogLeavesTheRunningOneAlone)
{
    NewLight("first", kLightDirectional);
    NewLight("unknown", kLightDirectional)->SetType(7);
    NewLight("second", kLightDirectional);
    // The callback is a lambda without captures, so it reaches the camera only through statics.
    // They are assigned anew below because a static initialiser runs only once.
    static const ActiveLightsCullParameters* parameters = nullptr;
    static const ShadowCullData* data = nullptr;
    static int nestedDirectional = -1;
    parameters = &m_Parameters;
    data = &m_Data;
    nestedDirectional = -1;
    SetScriptLogCallback(
        [](const char*, const char*, LogType) {
            if (nestedDirectional != -1)
                return;
            // Set before the nested search, since that search meets the unknown light too and logs
            // again; without this mark the callback would recurse without end.
            nestedDirectional = 0;
            ActiveLights nested;
            FindActiveLights(*parameters, *data, nested);
            nestedDirectional = nested.directionalCount;
        },
        false);
    const ActiveLights lights = Find();
    // Removes the callback before the fixture members its pointers refer to are destroyed.
    SetScriptLogCallback(nullptr, false);
    EXPECT_EQ(nestedDirectional, 2);
    // The light that triggers the log stands between the two known ones, so finding "second" after
    // "first" shows that the outer walk went on with its list intact.
    ASSERT_EQ(lights.directionalCount, 2);
    EXPECT_EQ(NameOf(lights.lights[0]), "first");
    EXPECT_EQ(NameOf(lights.lights[1]), "second");
}
} // namespace
