// A particle drawn by its renderer on the OpenGL ES 2.0 device on Mesa, with
// an orthographic projection and identity view set on the device (the
// camera's render loop does this in a frame): the pixels whose centres lie
// inside the particle's square show its colour (times a white texel: the
// fixed-function path modulates by vertex colour), the others the clear
// colour; turned by 45 degrees the square becomes a diamond.
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/particles/tests/ParticleSceneFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
struct ParticleGlesTarget : GfxDeviceGLES20Test
{
    void TestBody() override {}
    using GfxDeviceGLES20Test::Clear;
    using GfxDeviceGLES20Test::Device;
    using GfxDeviceGLES20Test::Raster;
    using GfxDeviceGLES20Test::ReadPixel;
    using GfxDeviceGLES20Test::SetUpDevice;
    using GfxDeviceGLES20Test::TearDownDevice;
    using GfxDeviceGLES20Test::m_Context;
    static constexpr int kSize = GfxDeviceGLES20Test::kSize;
};
} // namespace

class ParticleRendererMesaTest : public ParticleSceneTest
{
protected:
    void SetUp() override
    {
        ParticleSceneTest::SetUp();
        m_Target = std::make_unique<ParticleGlesTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
    }
    void TearDown() override
    {
        ParticleSceneTest::TearDown();
        m_Target->TearDownDevice();
    }

    // Draws one particle at P (clip units: the projection maps x and y in
    // [-1, 1] to the target) and checks every pixel against inside(cx, cy).
    // setup may enable modules; drawn is the colour the pixels show.
    template<class Inside>
    void DrawAndCheck(const Vector3f& P, float size, float rotation, ColorRGBA32 color, Inside inside,
                      const std::function<void(ParticleSimulation&)>& setup = {}, const ColorRGBA32* drawn = nullptr)
    {
        ParticleSystemRenderer* renderer = nullptr;
        ParticleSystem* system = NewDrawnSystem("particles", &renderer);
        AddParticle(*system, P, size, color, rotation);
        if (setup)
            setup(system->GetSimulation());
        if (drawn != nullptr)
            color = *drawn;
        GfxDeviceGLES20& device = m_Target->Device();
        Matrix4x4f projection;
        projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
        device.AssignProjectionMatrix(projection.GetPtr());
        device.AssignViewMatrix(Matrix4x4f::Identity().GetPtr());
        device.ApplyRasterState(m_Target->Raster(kCullOff));
        m_Target->Clear(0, 0, 0.25f, 1);
        device.SetVertexColorsPresent(true);
        renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
        const int n = ParticleGlesTarget::kSize;
        const float margin = 0.01f;
        int insidePixels = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float cx = (x + 0.5f) * 2.0f / n - 1.0f - P.x, cy = (y + 0.5f) * 2.0f / n - 1.0f - P.y;
                const int where = inside(cx, cy, margin);
                if (where == 0)
                    continue; // on an edge: the rasteriser decides
                insidePixels += where > 0 ? 1 : 0;
                const Pixel expected = where > 0 ? Pixel{ color.r, color.g, color.b, color.a } : Pixel{ 0, 0, 64, 255 };
                ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected, 1)) << x << ", " << y;
            }
        EXPECT_GE(insidePixels, 12);
    }

    std::unique_ptr<ParticleGlesTarget> m_Target;
};

TEST_F(ParticleRendererMesaTest, ParticleSquareShowsItsColour)
{
    const float s = 0.75f, h = s / 2.0f;
    DrawAndCheck(Vector3f(0.25f, -0.125f, -5.0f), s, 0.0f, ColorRGBA32(200, 100, 50, 255),
                 [h](float dx, float dy, float m) {
                     const float d = std::max(std::fabs(dx), std::fabs(dy));
                     return d < h - m ? 1 : (d > h + m ? -1 : 0);
                 });
}

TEST_F(ParticleRendererMesaTest, TurnedParticleIsADiamond)
{
    const float s = 0.75f, reach = s / 2.0f * std::sqrt(2.0f);
    DrawAndCheck(Vector3f(0.0f, 0.0f, -5.0f), s, 0.78539819f, ColorRGBA32(30, 220, 90, 255),
                 [reach](float dx, float dy, float m) {
                     const float d = std::fabs(dx) + std::fabs(dy);
                     return d < reach - m ? 1 : (d > reach + m ? -1 : 0);
                 });
}

// The colour and size modules change what is drawn, not the particle: a
// constant tint multiplies each channel by (g + 1) / 256 (rounded down) and
// a size factor of 0.5 halves the square.
TEST_F(ParticleRendererMesaTest, ColourAndSizeModulesTintAndScaleTheSquare)
{
    const ColorRGBA32 base(200, 100, 50, 255), tint(128, 255, 64, 255);
    const ColorRGBA32 drawn(uint8_t(129 * 200 >> 8), uint8_t(256 * 100 >> 8), uint8_t(65 * 50 >> 8), 255);
    const float s = 1.5f, h = s * 0.5f / 2.0f;
    DrawAndCheck(
        Vector3f(0.25f, -0.125f, -5.0f), s, 0.0f, base,
        [h](float dx, float dy, float m) {
            const float d = std::max(std::fabs(dx), std::fabs(dy));
            return d < h - m ? 1 : (d > h + m ? -1 : 0);
        },
        [tint](ParticleSimulation& sim) {
            sim.color.SetEnabled(true);
            sim.color.gradient.maxColor = tint;
            sim.size.SetEnabled(true);
            sim.size.curve.SetScalar(0.5f);
        },
        &drawn);
}
