// Cameras: defaults and repairs, the stored form, projections, the skybox
// projection source, point conversions and rays, rectangles, and the far
// culling plane.
#include "runtime/render/tests/CameraFixture.h"

#include "runtime/core/tests/LogCapture.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/SceneCulling.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <cmath>
#include <functional>

namespace
{
// Packs the values as their raw four bytes each, in the host's byte order and with nothing between
// them, so the result can be compared with, or spliced into, a stored camera. The explicit length
// lets zero bytes through: 0.0f adds four of them.
std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}
} // namespace

TEST_F(CameraTest, DefaultsAndRepairs)
{
    Camera* camera = NewCamera("camera");
    EXPECT_EQ(camera->GetClearFlags(), 1u);
    // The stored float comes from a division, so this check allows rounding, while the literals
    // around it are compared exactly.
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().g, 77.0f / 255.0f);
    EXPECT_EQ(camera->GetNear(), 0.3f);
    EXPECT_EQ(camera->GetFar(), 1000.0f);
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera->GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera->GetRenderingPath(), -1);
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(camera->GetOcclusionCulling());
    EXPECT_EQ(camera->GetStereoSeparation(), 0.022f);
    EXPECT_EQ(camera->GetStereoConvergence(), 10.0f);
    EXPECT_EQ(camera->GetAspect(), 1.0f) << "the default 128 x 128 window";

    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane;
        int path;
        // Despite its name, expectFarAtLeast is not a lower bound: the loop compares the far plane
        // with it to within 1e-5.
        float expectNear, expectFarAtLeast;
        int expectPath;
    };
    // Row one: a perspective near of 0.001 is raised to 0.01, the far plane then lies before it
    // and becomes 0.01 + 0.01 = 0.02, and path 7 is cut to 2. Row two: an orthographic near may be
    // negative, so -5 stays, far -6 becomes -5 + 0.01 = -4.99, and path -3 rises to -1. Row three
    // is valid and must come through unchanged.
    const Case cases[] = {
        {false, 0.001f, 0.005f, 7, 0.01f, 0.02f, 2},
        {true, -5.0f, -6.0f, -3, -5.0f, -4.99f, -1},
        {false, 1.0f, 500.0f, 1, 1.0f, 500.0f, 1},
    };
    for (const Case& c : cases)
    {
        // One camera serves all the rows, so each row sets all four inputs; one left out would
        // carry over the repaired value of the row before.
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        camera->SetRenderingPath(c.path);
        camera->CheckConsistency();
        EXPECT_EQ(camera->GetNear(), c.expectNear);
        EXPECT_NEAR(camera->GetFar(), c.expectFarAtLeast, 1e-5f);
        EXPECT_EQ(camera->GetRenderingPath(), c.expectPath);
    }
}

// A camera aimed at a display that does not exist switches itself off when
// it joins the camera lists; the displays are the shell's to count (one
// while nobody counts).
TEST_F(CameraTest, ACameraOnAMissingDisplaySwitchesItselfOff)
{
    // Static so that the lambda below can read it without a capture; only a lambda that captures
    // nothing converts to a plain function pointer.
    static int s_Displays;
    const struct
    {
        int displays; // 0: nobody counts
        uint32_t target;
        // Targets count from 0: with two displays, targets 0 and 1 exist and 2 does not. With no
        // counter installed, target 0 is still accepted and target 1 is not, the same as with one
        // display.
        bool enabled;
    } rows[] = {{0, 0, true}, {0, 1, false}, {1, 1, false}, {2, 1, true}, {2, 2, false}};
    for (const auto& row : rows)
    {
        s_Displays = row.displays;
        // The unary plus turns the lambda into a function pointer, which gives both branches of
        // the conditional a common type; a bare lambda and nullptr have none.
        Registered<CameraSlots>().DisplayCount = row.displays > 0 ? +[] { return s_Displays; } : nullptr;
        // The object starts inactive so that the target and the enabled flag are in place before
        // Activate brings the camera into the lists, where the display is checked. Activating
        // first would run that check against the defaults.
        Qorta::GameObject* gameObject = NewObject("camera", false);
        Camera* camera = Add<Camera>(gameObject, kClassCamera);
        camera->ResetToDefaults();
        camera->SetTargetDisplay(row.target);
        camera->SetEnabledStored(true);
        gameObject->Activate();
        EXPECT_EQ(camera->GetEnabled(), row.enabled) << row.displays << " displays, target " << row.target;
    }
    // The slot is shared state outside this test, so the counter must be taken out again or later
    // tests would see the last row's two displays.
    Registered<CameraSlots>().DisplayCount = nullptr;
}

TEST_F(CameraTest, StoredFormAndTheOldOrthographicName)
{
    Camera* camera = NewCamera("camera");
    camera->SetOrthographic(true);
    // Like the orthographic flag, this mask differs from the default of all bits set, so finding
    // it in the loaded camera below shows that it came from the stored bytes.
    camera->SetCullingMask(0x00FF00FFu);
    const std::string written = WriteWithBody(*camera);
    // The expected last 92 bytes, in stored order: clear flags, background colour, viewport
    // rectangle, near, far, field of view, the orthographic byte padded to four, orthographic size
    // and so on to the stereo values. The byte strings need their explicit length of 4, since
    // building them from a bare literal would stop at the first zero byte. Adding, removing or
    // reordering a stored field changes this and the offsets used in the CheckConsistency test at
    // the end.
    const std::string tail = Words({1}) + Floats({49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 5 / 255.0f}) +
                             Floats({0, 0, 1, 1, 0.3f, 1000, 60}) + std::string("\1\0\0\0", 4) + Floats({5, 0}) +
                             Words({0x00FF00FF, -1, 0, 0, 0}) + std::string("\0\1\0\0", 4) + Floats({10, 0.022f});
    // This has to stop the test: with a shorter string the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
    EXPECT_EQ(written.size() - tail.size(), 12u) << "the game object reference and the enabled byte";

    Camera* loaded = NewCamera("loaded");
    std::string stored = written;
    // The stored form begins with the instance ID of the owning game object. It is swapped for the
    // loaded camera's own object, as the bytes would otherwise name the first camera's.
    stored.replace(0, 4, Words({loaded->GetGameObject().GetInstanceID()}));
    // Consuming exactly the stored size shows that reading and writing agree on the layout,
    // padding included.
    EXPECT_EQ(ReadWithBody(*loaded, stored), stored.size());
    EXPECT_TRUE(loaded->GetOrthographic());
    EXPECT_EQ(loaded->GetCullingMask(), 0x00FF00FFu);

    const std::vector<const char*> earlier = EarlierFieldNames("Camera", "orthographic");
    // Stops here if the count is wrong, because the next check indexes the first entry.
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "is ortho graphic");
}

TEST_F(CameraTest, ProjectionsAndTheSkyboxSource)
{
    Camera* camera = NewCamera("camera");
    camera->SetAspect(2.0f);
    const Matrix4x4f& p = camera->GetProjectionMatrix();
    // The cotangent of half the default field of view of 60 degrees, about 1.732. With aspect 2
    // the horizontal scale is half of that, about 0.866.
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(p.Get(0, 0), f / 2.0f, 1e-5f);
    EXPECT_NEAR(p.Get(1, 1), f, 1e-5f);
    // With near 0.3 and far 1000 this is 1000.3 / -999.7, about -1.0006, and the entry beside it
    // is 600 / -999.7, about -0.6002. The -1 in the bottom row makes clip w the distance in front
    // of the camera, whose view space looks along -z.
    EXPECT_NEAR(p.Get(2, 2), (0.3f + 1000.0f) / (0.3f - 1000.0f), 1e-5f);
    EXPECT_NEAR(p.Get(2, 3), 2 * 0.3f * 1000.0f / (0.3f - 1000.0f), 1e-4f);
    EXPECT_EQ(p.Get(3, 2), -1.0f);
    EXPECT_EQ(p.Get(3, 3), 0.0f);

    camera->SetOrthographic(true);
    const Matrix4x4f& o = camera->GetProjectionMatrix();
    // The orthographic size is half the view's height: size 5 gives a height of 10 and, at aspect
    // 2, a width of 20. The scales are therefore 0.1 and 0.2.
    EXPECT_NEAR(o.Get(0, 0), 2.0f / 20.0f, 1e-6f);
    EXPECT_NEAR(o.Get(1, 1), 2.0f / 10.0f, 1e-6f);
    EXPECT_NEAR(o.Get(2, 3), -(1000.3f) / (999.7f), 1e-5f);
    EXPECT_EQ(o.Get(3, 3), 1.0f);
    camera->SetOrthographic(false);

    Matrix4x4f plain;
    plain.SetFrustum(-1, 1, -1, 1, 1, 100);
    camera->SetProjectionMatrix(plain);
    EXPECT_FALSE(camera->IsSkyboxProjectionImplicit());
    // A non-zero entry (2, 0) tilts the depth row. Such a matrix still becomes the camera's
    // projection, but the skybox source stays at the plain matrix set before it, and the near
    // distance is no longer taken from the matrix.
    Matrix4x4f oblique = plain;
    oblique.Get(2, 0) = 0.2f;
    camera->SetProjectionMatrix(oblique);
    EXPECT_EQ(camera->GetSkyboxProjectionSource().Get(2, 0), 0.0f) << "an oblique matrix keeps the source";
    EXPECT_EQ(camera->GetProjectionNear(), 0.3f) << "off-diagonal entries: the clip planes";
    camera->SetProjectionMatrix(plain);
    // The plain matrix has -101/99 and -200/99 in its depth row, which correspond to near 1 and
    // far 100, not to the camera's own 0.3 and 1000. Far depends on the small difference between
    // 101/99 and 1, which magnifies rounding, so its tolerance is wider.
    EXPECT_NEAR(camera->GetProjectionNear(), 1.0f, 1e-4f);
    EXPECT_NEAR(camera->GetProjectionFar(), 100.0f, 1e-2f);
    // One reset drops both the explicit projection and the skybox source that was kept from it.
    camera->ResetProjectionMatrix();
    EXPECT_TRUE(camera->IsProjectionImplicit());
    EXPECT_TRUE(camera->IsSkyboxProjectionImplicit());
}

TEST_F(CameraTest, PointsRoundTripAndRays)
{
    // The camera looks along its transform's +z.
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    struct Case
    {
        const char* name;
        bool orthographic;
        Vector3f point;
    };
    // With the camera at z -10 the two points lie 10 and 30 units in front of it. Both are off the
    // view axis, so a swapped or mirrored axis would show in the round trip.
    const Case cases[] = {{"perspective", false, {1, 2, 0}}, {"orthographic", true, {-3, 1, 20}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera->SetOrthographic(c.orthographic);
        const Vector3f screen = camera->WorldToScreenPoint(c.point);
        const Vector3f world = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR(world.x, c.point.x, 1e-3f);
        EXPECT_NEAR(world.y, c.point.y, 1e-3f);
        EXPECT_NEAR(world.z, c.point.z, 1e-3f);
        // The z of a screen point is the distance along the view axis in world units, not a 0 to 1
        // depth value. ScreenToWorldPoint needs it to find the way back, so callers must pass it
        // on unchanged.
        EXPECT_NEAR(screen.z, c.point.z + 10.0f, 1e-4f) << "view depth";
        const Vector3f viewport = camera->WorldToViewportPoint(c.point);
        const Vector3f again = camera->ViewportToWorldPoint(viewport);
        EXPECT_NEAR(again.x, c.point.x, 1e-3f);
    }
    // The next check needs perspective, where w is the view depth; an orthographic projection has
    // w = 1 for all points.
    camera->SetOrthographic(false);
    // Starts as true so that the false expected below can only have been written by the call.
    bool ok = true;
    // The point is level with the camera in z, so its view depth is 0 and there is nothing to
    // divide by. The call answers with a zero vector and reports failure through the flag.
    EXPECT_EQ(camera->WorldToScreenPoint(Vector3f(3, 0, -10), &ok), Vector3f(0, 0, 0)) << "w = 0";
    EXPECT_FALSE(ok);

    camera->SetOrthographic(true);
    // A corner and an off-centre point: orthographic rays are parallel, so both have the direction
    // +z and differ only in where they start.
    for (Vector2f s : {Vector2f(0, 0), Vector2f(100, 30)})
    {
        const Ray ray = camera->ScreenPointToRay(s);
        EXPECT_NEAR(ray.m_Direction.z, 1.0f, 1e-6f);
        EXPECT_NEAR(ray.m_Origin.z, -10.0f + 0.3f, 1e-4f) << "starts on the near plane";
    }
}

// The ray through a screen point is asked again after each change to one
// camera: each answer is the new one. Orthographic, size 5 or 10 over the
// 128 x 128 window, looking along +z: the origin is the camera's position
// moved by (point / 64 - 1) * size across and by the near plane along z.
TEST_F(CameraTest, TheRayThroughAPointFollowsEveryChange)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    Transform& transform = *camera->GetGameObjectPtr()->FindTransformComponent();
    // The test owns this texture: it must be detached from the camera and then destroyed at the
    // end.
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, 0));
    texture->SetWidth(128);
    texture->SetHeight(128);
    // The steps capture this by reference, so the "point" step changes what the loop asks for. Its
    // y of 64 is the middle of the 128 pixel height and adds nothing to the origin's y.
    Vector2f point(96, 64);
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        Vector3f origin;
    };
    // The steps build on each other, so inserting or reordering one changes the expectations after
    // it. Pixel 96 gives (96 / 64 - 1) * 5 = 2.5; moving the camera adds 1; size 10 gives 5 + 1 =
    // 6; pixel 32 gives -5 + 1 = -4. The second step changes nothing, so that a repeated question
    // is covered as well.
    const Step steps[] = {
        {"first", [] {}, {2.5f, 0, -9.7f}},
        {"nothing changed", [] {}, {2.5f, 0, -9.7f}},
        {"moved", [&] { transform.SetWorldPosition(Vector3f(1, 0, -10)); }, {3.5f, 0, -9.7f}},
        {"size", [&] { camera->SetOrthographicSize(10); }, {6.0f, 0, -9.7f}},
        {"near plane", [&] { camera->SetNear(1); }, {6.0f, 0, -9.0f}},
        {"point", [&] { point = Vector2f(32, 64); }, {-4.0f, 0, -9.0f}},
        {"explicit view", [&] {
             // This view replaces the one from the transform, so the earlier move to x 1 and z -10
             // no longer counts. Adding 2 to y puts the eye at y -2, and the negative z scale
             // makes it look along +z from z 0, so the near plane is at z 1.
             Matrix4x4f view;
             view.SetScale(Vector3f(1, 1, -1));
             view.Get(1, 3) = 2.0f;
             camera->SetWorldToCameraMatrix(view);
         }, {-5.0f, -2.0f, 1.0f}},
        // From here the eye is at x 0 and y -2, the view's half width 10 times
        // the aspect (4 under the explicit projection) over the window or texture.
        {"aspect", [&] { camera->SetAspect(2); }, {-10.0f, -2.0f, 1.0f}},
        {"window", [&] { Driver().SetWindowRect(Rectf(0, 0, 256, 128)); }, {-15.0f, -2.0f, 1.0f}},
        {"explicit projection", [&] {
             // The half width of 4 replaces 10 times the aspect: pixel 32 of 256 lies at -0.75,
             // giving -3. After the reset the half width is 20 again, giving -15, and on the 128
             // pixel wide texture the same pixel lies at -0.5, giving -10.
             Matrix4x4f projection;
             projection.SetOrtho(-4, 4, -4, 4, 1, 1000);
             camera->SetProjectionMatrix(projection);
         }, {-3.0f, -2.0f, 1.0f}},
        {"projection reset", [&] { camera->ResetProjectionMatrix(); }, {-15.0f, -2.0f, 1.0f}},
        {"target texture", [&] { camera->SetTargetTexture(PPtr<RenderTexture>(texture)); }, {-10.0f, -2.0f, 1.0f}},
    };
    // The ray is asked for right after each change, so an answer remembered from the step before
    // would fail in any step that moves the origin.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply();
        const Ray ray = camera->ScreenPointToRay(point);
        EXPECT_NEAR(ray.m_Origin.x, step.origin.x, 1e-4f);
        EXPECT_NEAR(ray.m_Origin.y, step.origin.y, 1e-4f);
        EXPECT_NEAR(ray.m_Origin.z, step.origin.z, 1e-4f);
        EXPECT_NEAR(ray.m_Direction.z, 1.0f, 1e-6f);
    }
    camera->SetOrthographic(false);
    // On the texture, pixel 32 is halfway to the left edge. With aspect 2 and 60 degrees that
    // leans by 0.5 * 2 * tan(30) = 0.577 for each unit forward, or about -0.5 once normalized; the
    // limit of -0.1 is deliberately loose.
    EXPECT_LT(camera->ScreenPointToRay(point).m_Direction.x, -0.1f) << "perspective: left of the middle leans left";
    // The camera has to let go of the texture before it is destroyed, or it would still refer to
    // it as its target.
    camera->SetTargetTexture(PPtr<RenderTexture>());
    DestroyObjectNoChecks(texture);
}

TEST_F(CameraTest, RectanglesAndAspect)
{
    Camera* camera = NewCamera("camera");
    // The window does not start at 0, so the pixel rectangles below show whether its offset is
    // included.
    Driver().SetWindowRect(Rectf(10, 20, 200, 100));
    EXPECT_EQ(camera->GetAspect(), 2.0f);
    // Unclipped, this covers x 100 to 300 and y -50 to 50 in the 200 x 100 window. Cut to the
    // window it leaves x 100 to 200 and y 0 to 50.
    camera->SetNormalizedViewportRect(Rectf(0.5f, -0.5f, 1, 1));
    const Rectf clipped = camera->CalcViewportPixelRect(true);
    EXPECT_EQ(clipped.x, 100.0f);
    EXPECT_EQ(clipped.y, 0.0f);
    EXPECT_EQ(clipped.width, 100.0f);
    EXPECT_EQ(clipped.height, 50.0f);
    // With false the window's own offset is included: 10 + 100 = 110. With true, as above, x
    // counts from the window's left edge.
    EXPECT_EQ(camera->CalcViewportPixelRect(false).x, 110.0f);
    camera->SetPixelRect(Rectf(0, 0, 50, 50));
    // Pixels are stored as a share of the window: 50 / 200 = 0.25.
    EXPECT_EQ(camera->GetNormalizedViewportRect().width, 0.25f);

    Driver().SetWindowRect(Rectf(0, 0, 0, 0));
    camera->SetPixelRect(Rectf(0, 0, 50, 50));
    // A window without any size gives a width of 0 instead of the result of dividing 50 by 0.
    EXPECT_EQ(camera->GetNormalizedViewportRect().width, 0.0f);
    camera->ResetAspect();
    EXPECT_EQ(camera->GetAspect(), 1.0f) << "a pixel height of 0";
}

TEST_F(CameraTest, FarCullPlaneAndLayerDistances)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    // One entry for each of the 32 layers. An entry of 0 means the layer has no distance of its
    // own and uses the far plane.
    float distances[32] = {};
    distances[8] = 50.0f;
    camera->SetLayerCullDistances(distances);
    SceneCullSetup setup;
    camera->CalculateCullingParameters(setup);
    // Implicit view: the near and far planes square to the view axis (+z).
    EXPECT_NEAR(setup.planes[4].normal.z, 1.0f, 1e-6f);
    // Planes face into the view volume, and a point on one satisfies normal · point + distance =
    // 0. The near plane lies at z -10 + 0.3 = -9.7 with normal +z, so its distance is 9.7; the far
    // plane lies at z 990 with normal -z, so its distance is 990.
    EXPECT_NEAR(setup.planes[4].distance, 10.0f - 0.3f, 1e-4f);
    EXPECT_NEAR(setup.planes[5].normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(setup.planes[5].distance, -10.0f + 1000.0f, 1e-3f);
    EXPECT_EQ(setup.layerCullMode, kLayerCullPlanar);
    // In planar mode the setup holds plane distances, not the numbers that were set: layer 8 ends
    // 50 units in front of the camera, at z 40, which is 40 for a plane facing -z. Layer 0 gets
    // the far plane's 990.
    EXPECT_NEAR(setup.layerCullDistances[8], -10.0f + 50.0f, 1e-4f);
    EXPECT_NEAR(setup.layerCullDistances[0], -10.0f + 1000.0f, 1e-3f);
    camera->SetLayerCullSpherical(true);
    camera->CalculateCullingParameters(setup);
    EXPECT_EQ(setup.layerCullMode, kLayerCullSpherical);
    // In spherical mode the entries are passed on as they were set, so 0 stays 0 and whoever reads
    // them has to check the mode first.
    EXPECT_EQ(setup.layerCullDistances[8], 50.0f);
    EXPECT_EQ(setup.layerCullDistances[0], 0.0f);

    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    // This puts the eye at z 10, still looking along +z, whatever the transform says.
    view.Get(2, 3) = 10.0f;
    camera->SetWorldToCameraMatrix(view);
    Plane planes[6];
    float base = 0;
    camera->CalculateFarCullPlane(planes, camera->GetViewProjectionMatrix(), 1000.0f, base, false);
    Plane extracted[6];
    ExtractFrustumPlanesFromMatrix(camera->GetViewProjectionMatrix(), extracted);
    // Both sides come from extracting the same matrix, so they are compared exactly.
    EXPECT_EQ(planes[5].distance, extracted[5].distance) << "a custom view keeps the extracted planes";
    // The base is the far plane moved back by the far distance, which is the plane through the
    // eye: about 1010 - 1000 = 10 here. Adding a layer's distance to it gives that layer's own
    // plane.
    EXPECT_NEAR(base, extracted[5].distance - 1000.0f, 1e-3f);
}

// Degenerate values from scripts. One that is not finite is not taken: the
// setter keeps the previous value (second column) and warns, and the camera
// still renders. A finite one the camera cannot render with is stored, as
// given, with a warning, and culling refuses the camera. Either way rays
// stay finite (the fallback ray where nothing can be unprojected), and so
// do the culling planes of a camera that renders.
TEST_F(CameraTest, DegenerateValuesFromScriptsWarnAndLeaveRaysAndCullingFinite)
{
    using Setter = std::function<void(Camera&, float)>;
    using Getter = std::function<float(const Camera&)>;
    const Setter fieldOfView = [](Camera& c, float v) { c.SetFieldOfView(v); };
    const Getter getFieldOfView = [](const Camera& c) { return c.GetFieldOfView(); };
    const Setter nearPlane = [](Camera& c, float v) { c.SetNear(v); };
    const Getter getNear = [](const Camera& c) { return c.GetNear(); };
    const Setter farPlane = [](Camera& c, float v) { c.SetFar(v); };
    const Getter getFar = [](const Camera& c) { return c.GetFar(); };
    const Setter size = [](Camera& c, float v) { c.SetOrthographicSize(v); };
    const Getter getSize = [](const Camera& c) { return c.GetOrthographicSize(); };
    const Setter viewportX = [](Camera& c, float v) { c.SetNormalizedViewportRect(Rectf(v, 0, 1, 1)); };
    const Setter viewportWidth = [](Camera& c, float v) { c.SetNormalizedViewportRect(Rectf(0, 0, v, 1)); };
    const Getter getViewportX = [](const Camera& c) { return c.GetNormalizedViewportRect().x; };
    const Getter getViewportWidth = [](const Camera& c) { return c.GetNormalizedViewportRect().width; };
    // The width is divided by the window's width on its way to the normalized rectangle, and NaN
    // survives that division. The case therefore reads the result back through the viewport width.
    const Setter pixelRect = [](Camera& c, float v) { c.SetPixelRect(Rectf(0, 0, v, 64)); };
    const float inf = INFINITY;
    struct Case
    {
        const char* name;
        bool orthographic;
        Setter set;
        float value;
        Getter get;
        // What the getter must report afterwards: the default for a value that is not finite, the
        // given value for a finite one. It is never NaN, which would not compare equal even to
        // itself.
        float kept;
        bool renders;
    };
    // The first twelve rows are not finite and leave a camera that renders; the last six are
    // finite and leave one that does not. "near at far" uses 1000 because that is the default far
    // plane, which leaves no depth between the two.
    const Case cases[] = {
        {"field of view NaN", false, fieldOfView, NAN, getFieldOfView, 60.0f, true},
        {"field of view infinite", false, fieldOfView, inf, getFieldOfView, 60.0f, true},
        {"field of view -infinite", false, fieldOfView, -inf, getFieldOfView, 60.0f, true},
        {"near NaN", false, nearPlane, NAN, getNear, 0.3f, true},
        {"near infinite", false, nearPlane, inf, getNear, 0.3f, true},
        {"far NaN", false, farPlane, NAN, getFar, 1000.0f, true},
        {"far -infinite", false, farPlane, -inf, getFar, 1000.0f, true},
        {"orthographic size NaN", true, size, NAN, getSize, 5.0f, true},
        {"orthographic size infinite", true, size, inf, getSize, 5.0f, true},
        {"viewport x NaN", false, viewportX, NAN, getViewportX, 0.0f, true},
        {"viewport width infinite", false, viewportWidth, inf, getViewportWidth, 1.0f, true},
        {"pixel rectangle width NaN", false, pixelRect, NAN, getViewportWidth, 1.0f, true},
        {"near at far", false, nearPlane, 1000.0f, getNear, 1000.0f, false},
        {"far before near", false, farPlane, -1.0f, getFar, -1.0f, false},
        {"orthographic near at far", true, nearPlane, 1000.0f, getNear, 1000.0f, false},
        {"near 0 in perspective", false, nearPlane, 0.0f, getNear, 0.0f, false},
        {"orthographic size 0", true, size, 0.0f, getSize, 0.0f, false},
        {"field of view 0", false, fieldOfView, 0.0f, getFieldOfView, 0.0f, false},
    };
    auto finite = [](const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new camera for each row, because the finite values are stored and would spoil the rows
        // after them.
        Camera* camera = NewCamera("degenerate", 0, Vector3f(0, 0, -10));
        camera->SetOrthographic(c.orthographic);
        // Capturing starts after the camera is set up, so the single message expected below must
        // come from the setter.
        LogCapture capture;
        c.set(*camera, c.value);
        EXPECT_EQ(c.get(*camera), c.kept);
        const std::vector<std::string> messages = capture.Messages();
        // Has to stop the test when nothing was logged, since the next line reads the first
        // message.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Camera 'degenerate'"), std::string::npos) << messages[0];
        EXPECT_EQ(camera->IsValidToRender(), c.renders);

        // The middle of the 128 x 128 window. The ray is asked for before the skip below, so it is
        // covered for cameras that cannot render too.
        const Ray ray = camera->ScreenPointToRay(Vector2f(64, 64));
        EXPECT_TRUE(finite(ray.m_Origin) && finite(ray.m_Direction));
        if (!c.renders)
            continue;
        SceneCullSetup setup;
        camera->CalculateCullingParameters(setup);
        // A setup may hold more than the six frustum planes, so the loop follows planeCount
        // instead of a fixed six.
        ASSERT_GE(setup.planeCount, 6);
        for (int i = 0; i < setup.planeCount; ++i)
            EXPECT_TRUE(finite(setup.planes[i].normal) && std::isfinite(setup.planes[i].distance)) << "plane " << i;
    }
}

// A stored camera holding the same values: CheckConsistency gives each the
// default (or, for the far plane, the one beyond the near plane) and warns.
TEST_F(CameraTest, CheckConsistencyRepairsStoredValuesNoProjectionCanBeMadeOf)
{
    Camera* camera = NewCamera("camera");
    camera->SetOrthographic(true);
    const std::string written = WriteWithBody(*camera);
    // From the end of the stored form: ... viewport x, y, width, height, near,
    // far, field of view, the orthographic byte (padded), orthographic size,
    // then 36 more bytes.
    const size_t sizeAt = written.size() - 40;
    using Getter = std::function<float(const Camera&)>;
    const Getter getFieldOfView = [](const Camera& c) { return c.GetFieldOfView(); };
    const Getter getSize = [](const Camera& c) { return c.GetOrthographicSize(); };
    const Getter getNear = [](const Camera& c) { return c.GetNear(); };
    const Getter getFar = [](const Camera& c) { return c.GetFar(); };
    const Getter getViewportX = [](const Camera& c) { return c.GetNormalizedViewportRect().x; };
    const Getter getViewportHeight = [](const Camera& c) { return c.GetNormalizedViewportRect().height; };
    struct Case
    {
        const char* name;
        // Byte offset of the float to overwrite in the stored form.
        size_t at;
        float value;
        Getter get;
        float repaired;
    };
    // The stored form is 12 + 92 = 104 bytes long, so the orthographic size is at 64. Going back
    // from there, the field of view is at 56, far at 52, near at 48, and the viewport's height at
    // 44 and x at 32. The four bytes skipped at 60 are the padded orthographic byte.
    const Case cases[] = {
        {"field of view NaN", sizeAt - 8, NAN, getFieldOfView, 60.0f},
        {"field of view infinite", sizeAt - 8, INFINITY, getFieldOfView, 60.0f},
        {"orthographic size NaN", sizeAt, NAN, getSize, 5.0f},
        {"near NaN", sizeAt - 16, NAN, getNear, 0.3f},
        {"far infinite", sizeAt - 12, INFINITY, getFar, 1000.0f},
        {"viewport x NaN", sizeAt - 32, NAN, getViewportX, 0.0f},
        {"viewport height infinite", sizeAt - 20, INFINITY, getViewportHeight, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera* loaded = NewCamera("loaded");
        std::string stored = written;
        // As in the stored form test, the leading ID must name the game object that the loaded
        // camera sits on.
        stored.replace(0, 4, Words({loaded->GetGameObject().GetInstanceID()}));
        // Four bytes replace four, so the length and the offsets of the other fields stay as they
        // were.
        stored.replace(c.at, 4, Floats({c.value}));
        ASSERT_EQ(ReadWithBody(*loaded, stored), stored.size());
        // Capturing starts after the read, so the one message counted below is the repair's own.
        // It also shows that the bad value was still there when CheckConsistency ran.
        LogCapture capture;
        loaded->CheckConsistency();
        EXPECT_NEAR(c.get(*loaded), c.repaired, 1e-4f);
        // One bad field gives one warning: repairing near, for example, must not lead to a second
        // message about far.
        EXPECT_EQ(capture.Messages().size(), 1u);
        const Ray ray = loaded->ScreenPointToRay(Vector2f(64, 64));
        EXPECT_TRUE(std::isfinite(ray.m_Direction.x) && std::isfinite(ray.m_Direction.y) &&
                    std::isfinite(ray.m_Direction.z));
    }
}
