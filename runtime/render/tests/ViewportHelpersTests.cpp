// Viewport helpers: pixel rounding, the back buffer's y flip, projection
// matrices, point projection, frustum planes, the matrix guards, the camera
// and window rectangles, render textures by id, and rectangles with NaN or
// out-of-range values.
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/RenderServices.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// A recording device with a selectable clip-space convention, y flip and target height lets these
// tests feed viewport helpers fixed inputs and compare the rectangles and matrices they leave
// behind with values worked out by hand. The plain tests need nothing but such a device, while
// those that involve cameras, the window rectangle or render textures run on the camera fixture.
// Window and screen sizes reach the helpers through process-wide slot tables, so a test that fills
// one empties it again before it ends.
class ConventionDevice : public RecordingGfxDevice
{
public:
    ConventionDevice(bool openGLConvention, bool yFlip, int targetHeight)
        : RecordingGfxDevice(kGfxRendererOpenGLES20), m_TargetHeight(targetHeight)
    {
        m_UsesOpenGLClipSpace = openGLConvention;
        m_ProjectionYFlip = yFlip;
    }
    int ReadActiveTargetHeight() const override { return m_TargetHeight; }
    // Keeps the last rectangle for the test to read and does not pass it to the base class, so the
    // base device's own viewport stays as it was.
    void AssignViewport(int x, int y, int width, int height) override { viewport = RectInt{x, y, width, height}; }
    void UseHalfTexelOffset() { m_UsesHalfTexelOffset = true; }

    RectInt viewport;

private:
    int m_TargetHeight;
};

// Cameras, the camera render driver and render texture objects.
class ViewportHelpersWithCameras : public CameraTest
{
protected:
    // Textures are destroyed while the camera fixture is still up, and the list is cleared so that
    // no dead pointers stay in it.
    void TearDown() override
    {
        for (Object* object : m_Textures)
            DestroyObjectNoChecks(object);
        m_Textures.clear();
        CameraTest::TearDown();
    }
    RenderTexture* NewRenderTexture()
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        m_Textures.push_back(texture);
        return texture;
    }
    // Objects the fixture destroys at the end. A test that destroys one itself must take it off
    // this list first, or it would be destroyed twice.
    std::vector<Object*> m_Textures;
};

TEST(ViewportHelpers, RoundingAndViewportsOfScriptRectangles)
{
    const float nan = std::nanf("");
    // The first row shows where the two conversions part: a width of 10.2 becomes 11 pixels in
    // one, the distance between the rounded edges -1 and 10 (from -0.6 and 9.6), and 10 in the
    // other, which is the width rounded by itself. NaN becomes 0, values beyond int stop at
    // INT_MIN or INT_MAX, and a negative size becomes 0.
    const struct
    {
        Rectf rect;
        RectInt rounded;
        RectInt viewport;
    } cases[] = {
        {{-0.6f, 0.4f, 10.2f, 3.3f}, {-1, 0, 11, 4}, {-1, 0, 10, 3}},
        {{nan, nan, nan, nan}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0.0f, 0.0f, nan, 5.0f}, {0, 0, 0, 5}, {0, 0, 0, 5}},
        {{-1e20f, 1e20f, 10.0f, 10.0f}, {INT_MIN, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MAX, 10, 10}},
        {{0.0f, 0.0f, 1e20f, -1e20f}, {0, 0, INT_MAX, 0}, {0, 0, INT_MAX, 0}},
    };
    // OpenGL convention without a y flip, so the expected viewports hold y as converted and not
    // mirrored in the 480 rows.
    ConventionDevice device(true, false, 480);
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.rounded, RoundRectToPixels(c.rect)) << c.rect.x << " " << c.rect.width;
        AssignViewportFromRect(device, c.rect);
        EXPECT_EQ(c.viewport, device.viewport) << c.rect.x << " " << c.rect.width;
    }
}

TEST_F(ViewportHelpersWithCameras, FlipForTheBackBuffer)
{
    // A flip gives y = 480 - (y + height). Row two: 480 - 200 = 280. Row one: 480 - 600 = -120, so
    // y is cut to 0 and the height shrinks from 200 to 80. In the last row INT_MIN + INT_MAX is
    // -1, which gives 481; subtracting INT_MIN from 480 first would overflow. An active render
    // texture, or the OpenGL convention without the flip flag, leaves the rectangle alone.
    const struct
    {
        bool openGLConvention;
        bool yFlip;
        bool renderTexture;
        RectInt in;
        RectInt out;
    } cases[] = {
        {false, false, false, {0, 400, 100, 200}, {0, 0, 100, 80}},
        {false, false, false, {0, 0, 100, 200}, {0, 280, 100, 200}},
        {true, true, false, {0, 0, 100, 200}, {0, 280, 100, 200}},
        {true, false, false, {0, 0, 100, 200}, {0, 0, 100, 200}},
        {false, false, true, {0, 400, 100, 200}, {0, 400, 100, 200}},
        {false, false, false, {0, INT_MIN, 10, INT_MAX}, {0, 481, 10, INT_MAX}},
    };
    // A device that is not ES 3.0-class or Metal reads the screen's height.
    Registered<ScreenManagerSlots>().CurrentMode = [] { return ScreenModeRequest{640, 480, 1, 60}; };
    RenderTexture* texture = NewRenderTexture();
    for (const auto& c : cases)
    {
        ConventionDevice device(c.openGLConvention, c.yFlip, 480);
        // The render texture is just a marker here: what matters is whether one is active, since
        // that decides whether the back buffer's flip applies.
        device.SetActiveRenderTexture(c.renderTexture ? texture : nullptr);
        RectInt rect = c.in;
        FlipRectYForBackBuffer(device, rect);
        EXPECT_EQ(c.out, rect) << c.in.y << " " << c.openGLConvention << c.yFlip << c.renderTexture;
    }
    // Empties the table so that later tests do not see a 640 x 480 screen.
    Registered<ScreenManagerSlots>() = {};
}

TEST(ViewportHelpers, PixelAndZeroToOneProjections)
{
    Matrix4x4f pixel;
    // For x 10 and width 200 the scale is 2 / 200 = 0.01 and the offset -(2 * 10 + 200) / 200 =
    // -1.1; for y it is 2 / 100 and -(40 + 100) / 100 = -1.4. The depth terms are -2 / 101 and -99
    // / 101, which is a range from -1 to 100.
    BuildPixelOrthoMatrix(Rectf(10, 20, 200, 100), pixel);
    EXPECT_FLOAT_EQ(0.01f, pixel.Get(0, 0));
    EXPECT_FLOAT_EQ(-1.1f, pixel.Get(0, 3));
    EXPECT_FLOAT_EQ(0.02f, pixel.Get(1, 1));
    EXPECT_FLOAT_EQ(-1.4f, pixel.Get(1, 3));
    EXPECT_FLOAT_EQ(-0.01980198f, pixel.Get(2, 2));
    EXPECT_FLOAT_EQ(-0.98019803f, pixel.Get(2, 3));
    EXPECT_EQ(0.0f, pixel.Get(3, 0));

    ConventionDevice device(true, false, 480);
    device.UseHalfTexelOffset();
    // The qualified call is needed because the override above would just store the rectangle. The
    // base device must know the 100 x 50 viewport, as half a pixel of it is the offset: 0.5 / 100
    // = 0.005 and 0.5 / 50 = 0.01.
    device.RecordingGfxDevice::AssignViewport(0, 0, 100, 50);
    LoadOrthoZeroToOne(-1.0f, 1.0f, false, device);
    Matrix4x4f projection;
    device.ReadProjectionMatrix(projection.GetPtr());
    // left 0.005, bottom -0.01 (no render texture): m03 = -(1 + 2 * 0.005), m13 = -(1 - 2 * 0.01).
    EXPECT_FLOAT_EQ(-1.01f, projection.Get(0, 3));
    EXPECT_FLOAT_EQ(-0.98f, projection.Get(1, 3));
    // Near -1 and far 1 give -2 / (1 - (-1)) = -1.
    EXPECT_FLOAT_EQ(-1.0f, projection.Get(2, 2));
}

TEST(ViewportHelpers, ProjectAndUnprojectThroughCameraMatrices)
{
    // A camera at (0, 0, 5) looking down -z with an orthographic 10 x 10 view.
    Matrix4x4f cameraToWorld;
    // A new matrix starts as the identity, so setting single entries is enough to build the camera
    // and the projection.
    cameraToWorld.Get(2, 3) = 5.0f;
    Matrix4x4f worldToClip;
    worldToClip.Get(0, 0) = 0.2f;
    worldToClip.Get(1, 1) = 0.2f;
    worldToClip.Get(2, 2) = -0.1f;
    const RectInt rect{0, 0, 100, 50};
    Vector3f screen;
    // Clip x is 2.5 * 0.2 = 0.5, so screen x is (0.5 + 1) / 2 * 100 = 75; clip y is -0.5, giving
    // 0.25 * 50 = 12.5. Screen z is not the clip depth but the distance in front of the camera, 5
    // - 1 = 4.
    ASSERT_TRUE(CameraProject(Vector3f(2.5f, -2.5f, 1.0f), cameraToWorld, worldToClip, rect, screen));
    EXPECT_FLOAT_EQ(75.0f, screen.x);
    EXPECT_FLOAT_EQ(12.5f, screen.y);
    EXPECT_FLOAT_EQ(4.0f, screen.z);

    Matrix4x4f clipToWorld;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(worldToClip, clipToWorld));
    Vector3f world;
    // Feeds the projected point back in, distance 4 included, so the two functions have to agree
    // on what screen z means. The tolerance covers rounding in the matrix inverse.
    ASSERT_TRUE(CameraUnProject(screen, cameraToWorld, clipToWorld, rect, world));
    EXPECT_NEAR(2.5f, world.x, 1e-5f);
    EXPECT_NEAR(-2.5f, world.y, 1e-5f);
    EXPECT_NEAR(1.0f, world.z, 1e-5f);

    Matrix4x4f degenerate;
    // With this entry 0 the whole bottom row is 0, so w is 0 for every point and there is nothing
    // to divide by. The call must return false and also clear the output, which still holds 75
    // from the projection above.
    degenerate.Get(3, 3) = 0.0f;
    EXPECT_FALSE(CameraProject(Vector3f(1, 1, 1), cameraToWorld, degenerate, rect, screen));
    EXPECT_EQ(0.0f, screen.x);
}

TEST(ViewportHelpers, GuardsRestoreTheMatricesAndClipPlanes)
{
    ConventionDevice device(true, false, 480);
    Matrix4x4f world, view, projection;
    world.Get(0, 3) = 3.0f;
    view.Get(1, 3) = -2.0f;
    projection.Get(0, 0) = 0.5f;
    device.AssignWorldMatrix(world.GetPtr());
    device.AssignViewMatrix(view.GetPtr());
    device.AssignProjectionMatrix(projection.GetPtr());
    {
        // The inner scope is what is being tested: the guard takes the three matrices when it is
        // made and puts them back when it is destroyed at the closing brace, after they were
        // overwritten inside.
        DeviceMatricesGuard guard(device);
        SetupPixelProjection(Rectf(0, 0, 64, 64), device, true, false);
        device.AssignWorldMatrix(Matrix4x4f::Identity().GetPtr());
    }
    Matrix4x4f read;
    device.ReadWorldMatrix(read.GetPtr());
    EXPECT_EQ(3.0f, read.Get(0, 3));
    device.ReadViewMatrix(read.GetPtr());
    EXPECT_EQ(-2.0f, read.Get(1, 3));
    device.ReadProjectionMatrix(read.GetPtr());
    EXPECT_EQ(0.5f, read.Get(0, 0));
    // Left plane of projection x view: row3 + row0 = (0.5, 0, 0, 1), normalized.
    const Vector4f& left = device.GetBuiltinParamValues().GetVectorParam(kShaderVecCameraWorldClipPlanes0);
    // Dividing (0.5, 0, 0, 1) by the normal's length 0.5 gives (1, 0, 0, 2). The planes are
    // derived from the matrices, so this checks that they follow the restored ones and do not keep
    // those of the pixel projection.
    EXPECT_FLOAT_EQ(1.0f, left.x);
    EXPECT_FLOAT_EQ(2.0f, left.w);

    FrustumPlane planes[6];
    ExtractFrustumPlanesFromMatrix(Matrix4x4f::Identity(), planes);
    // The identity's frustum is the cube from -1 to 1. Planes come in the order left, right,
    // bottom, top, near, far, with normals pointing inwards, so normal · p + distance is at least
    // 0 inside: for x = 1 on the right plane it is -1 + 1 = 0.
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(normals[i][0], planes[i].normal.x) << i;
        EXPECT_EQ(normals[i][1], planes[i].normal.y) << i;
        EXPECT_EQ(normals[i][2], planes[i].normal.z) << i;
        EXPECT_EQ(1.0f, planes[i].distance) << i;
    }
}
TEST_F(ViewportHelpersWithCameras, CameraRectangleOrTheWindow)
{
    Driver().SetWindowRect(Rectf(10, 20, 200, 100));
    Camera* camera = NewCamera("camera");
    // Scaled by the 200 x 100 window this is x 0.5 * 200 = 100 and y 0.25 * 100 = 25. The window's
    // corner is left out; with it the origin would be (110, 45).
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.25f, 0.5f, 0.5f));
    const struct
    {
        const Camera* camera;
        Rectf expected;
    } cases[] = {
        {camera, {100, 25, 100, 50}}, // the camera's rectangle, its origin at the window's
        {nullptr, {0, 0, 200, 100}},  // the window's size at the origin
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GetCameraPixelRectOrWindow(c.camera)) << (c.camera != nullptr);
}

// A read of the back buffer starts at the camera render driver's window corner.
TEST_F(ViewportHelpersWithCameras, ReadPixelsStartsAtTheWindowsCorner)
{
    struct ReadDevice : RecordingGfxDevice
    {
        ReadDevice() : RecordingGfxDevice(kGfxRendererOpenGLES20) {}
        // Records where the read starts and reports success without touching the pixels.
        bool ReadPixelsIntoTexture(const PixelBufferView&, int x, int y, int, int, int, int) override
        {
            reads.push_back({x, y});
            return true;
        }
        std::vector<std::pair<int, int>> reads;
    };
    // The current device is owned as such: setting another deletes it.
    ReadDevice& device = *QORTA_NEW(ReadDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(&device);
    // Connects the driver's window rectangle to texture code through the slot table, so it has to
    // come before ReadPixels.
    InstallRenderTargetCameraSlots();
    Driver().SetWindowRect(Rectf(16, 8, 64, 32));
    Texture2D::RegisterClass();
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    m_Textures.push_back(texture);
    ASSERT_TRUE(texture->ResetFormatAndSize(4, 4, kTexFormatRGB24, 0, 1, 0));
    device.OpenFrame();
    texture->ReadPixels(0, 1, 2, 4, 4, 0, 0, false, false);
    device.CloseFrame();
    Registered<RenderTargetCameraSlots>() = {};
    // Copied out because the next line deletes the device, and its list with it.
    const std::vector<std::pair<int, int>> reads = device.reads;
    SetCurrentGfxDevice(nullptr);
    // The window's corner (16, 8) plus the requested (1, 2).
    EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{{17, 10}}));
}

TEST_F(ViewportHelpersWithCameras, WindowPixelMatrixIsTheWindowsViewportAndProjection)
{
    Driver().SetWindowRect(Rectf(10.4f, 20.6f, 200, 100));
    Registered<ScreenManagerSlots>().CurrentMode = [] { return ScreenModeRequest{640, 480, 1, 60}; };
    // Without the OpenGL convention and with no render texture active, the back buffer's flip
    // applies.
    ConventionDevice device(false, false, 480);
    LoadWindowPixelMatrix(device);
    Registered<ScreenManagerSlots>() = {};
    // Rounded (10, 21, 200, 100), then flipped in 480 rows: y = 480 - 121.
    EXPECT_EQ((RectInt{10, 359, 200, 100}), device.viewport);
    Matrix4x4f projection, view;
    device.ReadProjectionMatrix(projection.GetPtr());
    device.ReadViewMatrix(view.GetPtr());
    EXPECT_FLOAT_EQ(2.0f / 200.0f, projection.Get(0, 0));
    // The projection keeps the fractions that the viewport rounds away: the offset is -(20.8 +
    // 200) / 200 = -1.104, where the rounded x of 10 would give -1.1.
    EXPECT_FLOAT_EQ(-(2.0f * 10.4f + 200.0f) / 200.0f, projection.Get(0, 3));
    EXPECT_FLOAT_EQ(-(2.0f * 20.6f + 100.0f) / 100.0f, projection.Get(1, 3));
    EXPECT_TRUE(std::equal(view.GetPtr(), view.GetPtr() + 16, Matrix4x4f::Identity().GetPtr()));
}

TEST_F(ViewportHelpersWithCameras, RenderTexturesByInstanceID)
{
    RenderTexture* texture = NewRenderTexture();
    Camera* camera = NewCamera("camera");
    RenderTexture* destroyed = NewRenderTexture();
    // The ID has to be read while the texture is still alive.
    const int destroyedID = destroyed->GetInstanceID();
    // Removes the texture made last, which is the one destroyed next, so that TearDown does not
    // destroy it again.
    m_Textures.pop_back();
    DestroyObjectNoChecks(destroyed);
    // A lookup must give null, not a wrongly typed pointer, when the ID belongs to a camera.
    const struct
    {
        int instanceID;
        RenderTexture* expected;
    } cases[] = {
        {texture->GetInstanceID(), texture},
        {0, nullptr},
        {camera->GetInstanceID(), nullptr}, // an object of another class
        {destroyedID, nullptr},             // neither live nor in a file
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ResolveRenderTexture(c.instanceID)) << c.instanceID;
}
} // namespace
