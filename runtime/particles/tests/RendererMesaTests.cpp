// A particle drawn by its renderer on the OpenGL ES 2.0 device on Mesa, with
// an orthographic projection and identity view set on the device (the
// camera's render loop does this in a frame): the pixels whose centres lie
// inside the particle's square show its colour (times a white texel: the
// fixed-function path modulates by vertex colour), the others the clear
// colour; turned by 45 degrees the square becomes a diamond. The demo
// fountain, with the data builder's settings and transform, rises from its
// emitter; the data builder's particle material draws its soft disc texel
// by texel. A death sub-emitter's spark draws where its parent died.
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/particles/tests/ParticleGlesTarget.h"
#include "runtime/particles/tests/ParticleSceneFixture.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "testing/GravityOnlyPhysics.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>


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

    // The orthographic projection over x and y in [-1, 1] and the view.
    void PrepareFrame(const Matrix4x4f& view, float r, float g, float b)
    {
        GfxDeviceGLES20& device = m_Target->Device();
        Matrix4x4f projection;
        projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
        device.AssignProjectionMatrix(projection.GetPtr());
        device.AssignViewMatrix(view.GetPtr());
        device.ApplyRasterState(m_Target->Raster(kCullOff));
        m_Target->Clear(r, g, b, 1);
        device.SetVertexColorsPresent(true);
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
        PrepareFrame(Matrix4x4f::Identity(), 0, 0, 0.25f);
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

// At normalised age 0.5 a black-to-white colour gradient gives 127 (white
// times (127 + 1) / 256) and a size factor of 2 doubles the square.
TEST_F(ParticleRendererMesaTest, BlackToWhiteAtHalfAgeAndSizeTwiceCoverADoubledSquareOf127)
{
    const float s = 0.4f, h = s;
    const ColorRGBA32 drawn(127, 127, 127, 255);
    DrawAndCheck(
        Vector3f(0.25f, -0.125f, -5.0f), s, 0.0f, ColorRGBA32(255, 255, 255, 255),
        [h](float dx, float dy, float m) {
            const float d = std::max(std::fabs(dx), std::fabs(dy));
            return d < h - m ? 1 : (d > h + m ? -1 : 0);
        },
        [](ParticleSimulation& sim) {
            sim.buffer.lifetime[0] = sim.buffer.startLifetime[0] * 0.5f;
            sim.color.SetEnabled(true);
            sim.color.gradient.minMaxState = 1;
            const GradientColorKey blackToWhite[2] = { { ColorRGBAf(0, 0, 0, 1), 0.0f }, { ColorRGBAf(1, 1, 1, 1), 1.0f } };
            const GradientAlphaKey opaque[2] = { { 1.0f, 0.0f }, { 1.0f, 1.0f } };
            sim.color.gradient.maxGradient.SetKeys(blackToWhite, 2, opaque, 2);
            sim.size.SetEnabled(true);
            sim.size.curve.SetScalar(2.0f);
        },
        &drawn);
}

// The demo fountain (its emitter turned so that its z axis points up, in
// local space) 0.3 s in, seen from the front with the emitter at the
// target's centre: particles start at speed 2 up a 25-degree cone and cannot
// fall below their start yet, so no particle pixel lies below the lowest
// edge a new particle at the emitter has (half its size, 0.15, under it),
// and the oldest have risen well above the emitter.
TEST_F(ParticleRendererMesaTest, DemoFountainRisesAboveItsEmitter)
{
    GravityOnlyPhysics physics;
    SetIPhysicsInstance(&physics);
    ParticleSystemRenderer* renderer = nullptr;
    ParticleSystem* system = NewDrawnSystem("Fountain", &renderer);
    Transform* emitter = system->GetGameObject().FindTransformComponent();
    emitter->SetLocalPosition(DataFolderFountain::Position());
    emitter->SetLocalRotation(DataFolderFountain::Rotation());
    Transform* floor = NewObject("Fountain Floor")->FindTransformComponent();
    floor->SetLocalPosition(DataFolderFountain::FloorPosition());
    SetDemoFountainSettings(*system, floor);
    system->Play();
    for (int frame = 0; frame < 15; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.02f);
        ParticleSystem::WaitForUpdateJobs();
    }
    ASSERT_GT(system->GetParticleCount(), 5u);

    // The camera looks along +z from 5 m before the emitter: view x and y
    // are world x and y less the emitter's.
    const Vector3f e = DataFolderFountain::Position();
    Matrix4x4f view = Matrix4x4f::Identity();
    view.Get(2, 2) = -1.0f;
    view.Get(0, 3) = -e.x, view.Get(1, 3) = -e.y, view.Get(2, 3) = e.z - 10.0f;
    PrepareFrame(view, 0, 0, 0);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
    SetIPhysicsInstance(nullptr);

    const int n = ParticleGlesTarget::kSize;
    const float lowestEdge = -0.15f;
    int drawnPixels = 0, topRow = -1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const Pixel p = m_Target->ReadPixel(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            ++drawnPixels;
            topRow = std::max(topRow, y);
            EXPECT_GT((y + 0.5f) * 2.0f / n - 1.0f, lowestEdge) << x << ", " << y;
        }
    EXPECT_GE(drawnPixels, 4);
    // The first particles are about 0.4 m up: rows above 0.3.
    EXPECT_GT((topRow + 0.5f) * 2.0f / n - 1.0f, 0.3f);
}

// One spark of a death sub-emitter: the parent particle starts at P moving
// at 5 along x with 0.05 s to live and steps of 0.02 s, so it dies in the
// third step where the second left it, P + (0.2, 0, 0); the spark's burst of
// one starts there and draws its white square of side 0.8.
TEST_F(ParticleRendererMesaTest, SubEmittedSparkDrawsWhereItsParentDied)
{
    ParticleSystem* parent = NewDrawnSystem("Firework");
    ParticleSimulation& sim = parent->GetSimulation();
    sim.emission.rate.SetScalar(0.0f);
    const Vector3f P(-0.3f, 0.1f, -5.0f);
    AddParticle(*parent, P, 0.1f, ColorRGBA32(255, 255, 255, 255));
    sim.buffer.velocity[0] = Vector3f(5.0f, 0.0f, 0.0f);
    sim.buffer.lifetime[0] = sim.buffer.startLifetime[0] = 0.05f;
    ParticleSystemRenderer* sparkRenderer = nullptr;
    ParticleSystem* spark = NewDrawnSystem("Spark", &sparkRenderer);
    ParticleSimulation& sparks = spark->GetSimulation();
    spark->Stop();
    spark->Clear();
    sparks.emission.rate.SetScalar(0.0f);
    sparks.emission.m_BurstCount = 1;
    sparks.emission.count[0] = 1;
    sparks.initial.startSpeed.SetScalar(0.0f);
    sparks.initial.startSize.SetScalar(0.8f);
    sparks.initial.startRotation.SetScalar(0.0f);
    sparks.shape.SetEnabled(false);
    sim.sub.SetEnabled(true);
    sim.sub.emitters[SubModule::kDeath * 2] = PPtr<ParticleSystem>(spark);
    parent->Play();
    for (int frame = 0; frame < 3; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.02f);
        ParticleSystem::WaitForUpdateJobs();
    }
    ASSERT_EQ(parent->GetParticleCount(), 0u);
    ASSERT_EQ(spark->GetParticleCount(), 1u);

    PrepareFrame(Matrix4x4f::Identity(), 0, 0, 0.25f);
    sparkRenderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
    const int n = ParticleGlesTarget::kSize;
    const Vector3f at = P + Vector3f(0.2f, 0.0f, 0.0f);
    const float h = 0.4f, margin = 0.01f;
    int inside = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float dx = (x + 0.5f) * 2.0f / n - 1.0f - at.x, dy = (y + 0.5f) * 2.0f / n - 1.0f - at.y;
            const float d = std::max(std::fabs(dx), std::fabs(dy));
            if (std::fabs(d - h) <= margin)
                continue; // on an edge: the rasteriser decides
            const Pixel expected = d < h ? Pixel{ 255, 255, 255, 255 } : Pixel{ 0, 0, 64, 255 };
            inside += d < h;
            ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected, 1)) << x << ", " << y;
        }
    EXPECT_GE(inside, 12);
}

namespace
{
// Draws with the data builder's particle material, loaded as the player
// loads it: the shader parsed from its text, the texture sent to the
// device, then the material's sheet built from its stored entries.
class ParticleMaterialMesaTest : public ParticleRendererMesaTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        ParticleRendererMesaTest::AddStandIns(standIns);
        RegisterClass_Texture();
        RegisterClass_Texture2D();
    }
    void SetUp() override
    {
        ParticleRendererMesaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Tintwork::InitializeModule();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        Shader::RegisterClass();
        Qorta::Material::RegisterClass();
        RegisterAllClasses();
        m_Made = NewDataFolderParticleMaterial();
        ASSERT_NE(m_Made.material, nullptr);
        m_Made.shader->AwakeAfterLoad(kDidLoadFromDisk);
        ASSERT_TRUE(m_Made.shader->IsSupported());
        m_Made.texture->AwakeAfterLoad(kDidLoadFromDisk);
        m_Made.material->AwakeAfterLoad(kDidLoadFromDisk);
    }
    void TearDown() override
    {
        for (Object* object : std::initializer_list<Object*>{ m_Made.material, m_Made.texture, m_Made.shader })
            if (object != nullptr)
                DestroyObjectNoChecks(object);
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        ParticleRendererMesaTest::TearDown();
        ShutdownShaders();
    }

    DataFolderParticleMaterial m_Made;
};
} // namespace

// A white particle of size 1 at the centre spans the middle 8 x 8 pixels and
// the 32 x 32 texture: each pixel centre falls between four texels, which
// the bilinear filter weighs equally, and the blend over black leaves their
// mean alpha in every colour channel. The pixels outside stay black.
TEST_F(ParticleMaterialMesaTest, ParticleMaterialDrawsTheSoftDiscTexelByTexel)
{
    ParticleSystemRenderer* renderer = nullptr;
    ParticleSystem* system = NewDrawnSystem("glow", &renderer);
    AddParticle(*system, Vector3f(0.0f, 0.0f, -5.0f), 1.0f, ColorRGBA32(255, 255, 255, 255));
    PrepareFrame(Matrix4x4f::Identity(), 0, 0, 0);
    const ShaderChannelBinding* channels = m_Made.material->SetPass(0, 0);
    ASSERT_NE(channels, nullptr);
    renderer->RenderSubsetWithChannels(0, static_cast<const ChannelAssigns&>(*channels));

    const int size = DataFolderParticleGlow::kSize;
    auto texel = [size](int x, int y) {
        const float half = size * 0.5f;
        const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
        return int(DataFolderParticleGlow::Alpha(std::sqrt(dx * dx + dy * dy)) * 255.0f + 0.5f);
    };
    const int n = ParticleGlesTarget::kSize, first = n / 4, texelsPerPixel = size / (n / 2);
    int softPixels = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            int expected = 0;
            if (x >= first && x < first + n / 2 && y >= first && y < first + n / 2)
            {
                const int tx = (x - first) * texelsPerPixel + texelsPerPixel / 2 - 1;
                const int ty = (y - first) * texelsPerPixel + texelsPerPixel / 2 - 1;
                const int sum = texel(tx, ty) + texel(tx + 1, ty) + texel(tx, ty + 1) + texel(tx + 1, ty + 1);
                expected = int(std::lround(sum / 4.0));
                softPixels += expected > 0 && expected < 250 ? 1 : 0;
            }
            const Pixel p = m_Target->ReadPixel(x, y);
            ASSERT_TRUE(PixelNear(Pixel{ p[0], p[1], p[2], 255 }, Pixel{ expected, expected, expected, 255 }, 2))
                << x << ", " << y;
        }
    EXPECT_GE(softPixels, 20);
}
