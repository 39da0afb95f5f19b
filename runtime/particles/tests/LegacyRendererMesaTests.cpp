// A legacy particle drawn by its ParticleRenderer on the OpenGL ES 2.0
// device on Mesa, orthographic projection over x and y in [-1, 1]: the
// pixels whose centres lie inside the particle's square show its colour
// (times a white texel), the others the clear colour. A horizontal quad
// seen from straight above is the same square. A stretched particle runs
// from its position along its velocity less the share of the current
// camera's velocity that the renderer takes off.
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/particles/tests/LegacySceneFixture.h"
#include "runtime/particles/tests/ParticleGlesTarget.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <memory>


class LegacyRendererMesaTest : public LegacySceneTest
{
protected:
    void SetUp() override
    {
        LegacySceneTest::SetUp();
        m_Target = std::make_unique<ParticleGlesTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
    }
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        LegacySceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(), [](const StandInClass& c) { return c.classID == 20; }),
                       standIns.end());
        RegisterClass_Camera();
        RegisterClass_TimeManager();
    }
    void TearDown() override
    {
        if (m_Time != nullptr)
        {
            SetGlobalManagerSlot(kTimeManagerSlot, nullptr);
            DestroyCameraRenderDriver();
        }
        LegacySceneTest::TearDown();
        m_Target->TearDownDevice();
    }

    // A camera, current in the render driver, that measured velocity v over
    // a frame of a quarter second.
    void UseMovingCamera(const Vector3f& v)
    {
        CreateCameraRenderDriver();
        m_Time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        Qorta::GameObject* holder = NewObject("moving camera");
        Camera* camera = Add<Camera>(holder, kClassCamera);
        camera->ResetToDefaults();
        m_Time->SetTime(0.0);
        camera->MeasureVelocity();
        TransformOf(holder)->SetLocalPosition(v * 0.25f);
        m_Time->SetTime(0.25);
        camera->MeasureVelocity();
        ASSERT_NEAR(Magnitude(camera->GetVelocity() - v), 0.0f, 1e-5f);
        CameraRenderDriverInstance()->SetCurrentCamera(camera);
    }

    // Checks every pixel of the view square [-1, 1]^2 against the rectangle
    // [x0, x1] x [y0, y1] in view units: inside its colour, outside the clear colour.
    void CheckRectangle(float x0, float x1, float y0, float y1, ColorRGBA32 color, int leastInside)
    {
        const int n = ParticleGlesTarget::kSize;
        const float margin = 0.01f;
        int insidePixels = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float cx = (x + 0.5f) * 2.0f / n - 1.0f, cy = (y + 0.5f) * 2.0f / n - 1.0f;
                const float outside = std::max(std::max(x0 - cx, cx - x1), std::max(y0 - cy, cy - y1));
                if (std::fabs(outside) <= margin)
                    continue; // on an edge: the rasteriser decides
                const bool inside = outside < 0.0f;
                insidePixels += inside ? 1 : 0;
                const Pixel expected = inside ? Pixel{ color.r, color.g, color.b, color.a } : Pixel{ 0, 0, 64, 255 };
                ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected, 1)) << x << ", " << y;
            }
        EXPECT_GE(insidePixels, leastInside);
    }

    TimeManager* m_Time = nullptr;

    // Draws one particle at world position W through view and checks every
    // pixel against the square of side s around its view position P.
    void DrawAndCheck(const Matrix4x4f& view, const Vector3f& W, float s, int mode, ColorRGBA32 color)
    {
        Qorta::GameObject* object = NewObject("puff");
        auto* emitter = Add<EllipsoidParticleEmitter>(object, kClassEllipsoidParticleEmitter);
        auto* renderer = Add<ParticleRenderer>(object, kClassParticleRenderer);
        renderer->settings.renderMode = mode;
        renderer->settings.maxParticleSize = 10.0f;
        emitter->EmitOne(W, Vector3f(0, 0, 0), s, 5.0f, color, 0.0f, 0.0f);

        GfxDeviceGLES20& device = m_Target->Device();
        Matrix4x4f projection;
        projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
        device.AssignProjectionMatrix(projection.GetPtr());
        device.AssignViewMatrix(view.GetPtr());
        device.ApplyRasterState(m_Target->Raster(kCullOff));
        m_Target->Clear(0, 0, 0.25f, 1);
        device.SetVertexColorsPresent(true);
        renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);

        const Vector3f P = view.MultiplyPoint3(W);
        const int n = ParticleGlesTarget::kSize;
        const float h = s / 2.0f, margin = 0.01f;
        int insidePixels = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float dx = (x + 0.5f) * 2.0f / n - 1.0f - P.x, dy = (y + 0.5f) * 2.0f / n - 1.0f - P.y;
                const float d = std::max(std::fabs(dx), std::fabs(dy));
                if (std::fabs(d - h) <= margin)
                    continue; // on an edge: the rasteriser decides
                const bool inside = d < h;
                insidePixels += inside ? 1 : 0;
                const Pixel expected = inside ? Pixel{ color.r, color.g, color.b, color.a } : Pixel{ 0, 0, 64, 255 };
                ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected, 1)) << x << ", " << y;
            }
        EXPECT_GE(insidePixels, 12);
    }

    std::unique_ptr<ParticleGlesTarget> m_Target;
};

TEST_F(LegacyRendererMesaTest, BillboardSquareShowsItsColour)
{
    DrawAndCheck(Matrix4x4f::Identity(), Vector3f(0.25f, -0.125f, -5.0f), 0.75f, 0, ColorRGBA32(200, 100, 50, 255));
}

TEST_F(LegacyRendererMesaTest, HorizontalQuadSeenFromAboveIsTheSquare)
{
    // A camera 5 above the origin looking straight down.
    Matrix4x4f view = Matrix4x4f::Identity();
    view.Get(1, 1) = 0.0f, view.Get(1, 2) = -1.0f;
    view.Get(2, 1) = 1.0f, view.Get(2, 2) = 0.0f, view.Get(2, 3) = -5.0f;
    DrawAndCheck(view, Vector3f(-0.25f, 0.0f, 0.375f), 0.5f, 4, ColorRGBA32(40, 180, 220, 255));
}

TEST_F(LegacyRendererMesaTest, StretchedParticlesTakeOffTheirShareOfTheCamerasVelocity)
{
    // World velocity (2, 0, 0) against a camera moving at (1, 0, 0); with
    // velocity scale 0.5 and no length scale the quad runs |w| / 2 ahead of
    // the particle, w = (2, 0, 0) - scale x (1, 0, 0), and is size 0.5 high.
    // The local emitter is turned a quarter turn about z, so its particle
    // velocity (0, -2, 0) is the same world velocity and the camera's velocity
    // is taken off in the emitter's frame.
    UseMovingCamera(Vector3f(1.0f, 0.0f, 0.0f));
    ASSERT_FALSE(HasFatalFailure());
    struct Case
    {
        bool world;
        float cameraVelocityScale;
        float length;
    };
    const Case cases[] = {
        { true, 0.0f, 1.0f }, { true, 1.0f, 0.5f }, { true, -1.0f, 1.5f },
        { true, 2.0f, 0.0f }, // at rest against the camera: no quad
        { false, 1.0f, 0.5f }, { false, 0.0f, 1.0f },
    };
    const Vector3f W(-0.75f, 0.25f, -5.0f);
    const float size = 0.5f;
    const ColorRGBA32 color(220, 120, 30, 255);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.world ? "world" : "local") << " scale " << c.cameraVelocityScale);
        Qorta::GameObject* object = NewObject("streak");
        auto* emitter = Add<EllipsoidParticleEmitter>(object, kClassEllipsoidParticleEmitter);
        auto* renderer = Add<ParticleRenderer>(object, kClassParticleRenderer);
        renderer->settings.renderMode = 1;
        renderer->settings.maxParticleSize = 10.0f;
        renderer->settings.lengthScale = 0.0f;
        renderer->settings.velocityScale = 0.5f;
        renderer->settings.cameraVelocityScale = c.cameraVelocityScale;
        emitter->Core().info.useWorldSpace = c.world;
        if (c.world)
            emitter->EmitOne(W, Vector3f(2.0f, 0.0f, 0.0f), size, 5.0f, color, 0.0f, 0.0f);
        else
        {
            // A quarter turn takes local (x, y) to world (-y, x).
            TransformOf(object)->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.0f, 0.0f, float(M_PI / 2.0))));
            emitter->EmitOne(Vector3f(W.y, -W.x, W.z), Vector3f(0.0f, -2.0f, 0.0f), size, 5.0f, color, 0.0f, 0.0f);
        }

        GfxDeviceGLES20& device = m_Target->Device();
        Matrix4x4f projection;
        projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
        device.AssignProjectionMatrix(projection.GetPtr());
        device.AssignViewMatrix(Matrix4x4f::Identity().GetPtr());
        device.ApplyRasterState(m_Target->Raster(kCullOff));
        m_Target->Clear(0, 0, 0.25f, 1);
        device.SetVertexColorsPresent(true);
        renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
        CheckRectangle(W.x, W.x + c.length, W.y - size / 2, W.y + size / 2, color, c.length > 0.0f ? 12 : 0);
    }
}
