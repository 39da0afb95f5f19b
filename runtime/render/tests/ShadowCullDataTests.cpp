// The shadow base: the sphere shift factor, the receiver test, the shadow
// keywords, soft shadows on OpenGL ES 2.0 and the culling matrix of a
// camera whose projection does not converge on it.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/render/shadows/ShadowCullData.h"

#include <gtest/gtest.h>

namespace
{
TEST_F(LightTest, SphereShiftFactorByFieldOfView)
{
    Camera* camera = NewCamera("C");
    const struct
    {
        float fov, k;
    } cases[] = {{180.0f, 0.0f}, {200.0f, 0.0f}, {0.0f, 0.4f}, {90.0f, 0.2f}};
    for (const auto& c : cases)
    {
        camera->SetFieldOfView(c.fov);
        EXPECT_NEAR(ShadowSphereShiftFactor(*camera), c.k, 1e-6) << c.fov;
    }
}

TEST_F(LightTest, ReceiverTestUsesTheSphereOrTheFarPlane)
{
    ShadowCullData data;
    data.useSphere = true;
    data.sphereCenter = Vector3f(0, 0, 0);
    data.sphereRadius = 2.0f;
    // The square is stored separately and nothing here derives it, so radius and square have to be
    // set together.
    data.sphereRadiusSquared = 4.0f;
    EXPECT_TRUE(IsShadowReceiverInRange(data, AABB(Vector3f(1, 0, 0), Vector3f(0, 0, 0))));
    // The centre is outside the radius of 2, but the box begins at x = 1.5 and so still touches
    // the sphere. The next box begins at 4 and does not.
    EXPECT_TRUE(IsShadowReceiverInRange(data, AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsShadowReceiverInRange(data, AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1))));
    data.useSphere = false;
    data.shadowCullPlanes[5] = Plane{Vector3f(0, 0, 1), 10.0f}; // in front of z = -10
    // Without the sphere only the depth counts, so x = 100 does no harm. The box at -12 ends at
    // -11.5, which is 1.5 behind the plane.
    EXPECT_TRUE(IsShadowReceiverInRange(data, AABB(Vector3f(100, 0, -9), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsShadowReceiverInRange(data, AABB(Vector3f(0, 0, -12), Vector3f(0.5f, 0.5f, 0.5f))));
}

// Soft needs both a soft shadow type and soft shadows being allowed: the spot light lacks the
// first, the directional light the second.
TEST_F(LightTest, ShadowKeywordsByLightAndShadowType)
{
    ShaderKeywordSet& set = GlobalShaderKeywords();
    auto on = [&](ShadowKeyword k) { return set.IsEnabled(ShadowKeywordIndex(k)); };
    const struct
    {
        int lightType, shadowType;
        bool screen, soft;
        bool depth, cube, screenOn, softOn;
    } cases[] = {
        {kLightPoint, 2, false, true, false, true, false, true},
        {kLightSpot, 1, false, true, true, false, false, false},
        {kLightDirectional, 2, true, false, false, false, true, false},
    };
    for (const auto& c : cases)
    {
        // There is no reset between the cases, so each call also has to switch off what the
        // previous one left on.
        SetShadowKeywords(c.lightType, c.shadowType, c.screen, c.soft);
        EXPECT_FALSE(on(kShadowKeywordOff));
        EXPECT_EQ(on(kShadowKeywordDepth), c.depth) << c.lightType;
        EXPECT_EQ(on(kShadowKeywordCube), c.cube) << c.lightType;
        EXPECT_EQ(on(kShadowKeywordScreen), c.screenOn) << c.lightType;
        EXPECT_EQ(on(kShadowKeywordSoft), c.softOn) << c.lightType;
        if (c.lightType == kLightPoint)
        {
            EXPECT_FALSE(on(kShadowKeywordNative));
        }
    }
    // The keyword set is global. Resetting leaves only the Off keyword on among the shadow
    // keywords, so later tests do not inherit a light's state.
    ResetShadowKeywords();
    EXPECT_TRUE(on(kShadowKeywordOff));
    for (int k = kShadowKeywordDepth; k < kShadowKeywordCount; ++k)
        EXPECT_FALSE(on(ShadowKeyword(k))) << k;
}

TEST_F(LightTest, NoSoftShadowsOnOpenGLES20)
{
    SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)(kGfxRendererOpenGLES20));
    // Another device is current now, so the fixture's pointer is cleared and nothing can go on
    // using the old one through it.
    m_Device = nullptr;
    EXPECT_FALSE(SoftShadowsEnabled());
}

// The skewed matrix must not be used for culling. The expected one is rebuilt from the camera's
// own near and far planes and then multiplied by the view matrix, projection on the left.
TEST_F(LightTest, NonConvergingProjectionCullsWithTheClipPlanes)
{
    Camera* camera = NewCamera("C");
    Matrix4x4f custom;
    custom.SetOrtho(-1, 1, -1, 1, 0.3f, 1000.0f);
    custom.Get(0, 2) = 0.5f; // skewed: the frustum edges do not meet at the camera
    camera->SetProjectionMatrix(custom);
    ShadowCullData data;
    BuildShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    EXPECT_FALSE(Matrix4x4f::CompareApproximately(data.cullingViewProjection, data.cameraViewProjection, 1e-4f));
    Matrix4x4f expected;
    camera->CalculateProjectionWithPlanes(camera->GetNear(), camera->GetFar(), expected);
    expected *= camera->GetWorldToCameraMatrix();
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(data.cullingViewProjection, expected, 1e-4f));

    camera->ResetProjectionMatrix();
    // Fills the same data object again, so the second build has to overwrite the first one's
    // matrices. With the camera's regular projection, culling and camera matrices agree.
    BuildShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(data.cullingViewProjection, data.cameraViewProjection, 1e-6f));
    // Positive although the camera looks down -z in view space.
    EXPECT_NEAR(data.viewDirection.z, 1.0f, 1e-6); // the transform's forward axis
    EXPECT_FALSE(data.useSphere); // no quality level: no sphere
    EXPECT_EQ(data.sphereRadius, kNoShadowSphereRadius);
}
} // namespace
