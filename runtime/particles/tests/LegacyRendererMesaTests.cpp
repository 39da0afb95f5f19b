// A legacy particle drawn by its ParticleRenderer on the OpenGL ES 2.0
// device on Mesa, orthographic projection over x and y in [-1, 1]: the
// pixels whose centres lie inside the particle's square show its colour
// (times a white texel), the others the clear colour. A horizontal quad
// seen from straight above is the same square.
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/particles/tests/LegacySceneFixture.h"
#include "runtime/particles/tests/ParticleGlesTarget.h"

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
    void TearDown() override
    {
        LegacySceneTest::TearDown();
        m_Target->TearDownDevice();
    }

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
