// The terrain drawn on the OpenGL ES 2.0 device on Mesa through its patch
// renderers and the built-in terrain shaders, under a main light and an
// ambient term set as the forward base pass sets them: the splat blend, the
// base map beyond the base-map distance and the outline of a ridge. Every
// expected value is worked out here from the formulas.
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/render/RendererScene.h"
#include "runtime/terrain/TerrainRenderer.h"
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 64;
constexpr int kAlphamapSide = 16;

struct Rgb
{
    float r, g, b;
};

// A view as cameras make theirs from an eye and a look direction: right =
// back x up, so the view mirrors (the device's culling expects it).
Matrix4x4f ViewLookingAlong(const Vector3f& eye, const Vector3f& forward, const Vector3f& upHint)
{
    const Vector3f back = Normalize(forward) * -1.0f;
    const Vector3f right = Normalize(Cross(back, upHint));
    const Vector3f up = Cross(right, back);
    Matrix4x4f view;
    for (int c = 0; c < 3; ++c)
    {
        view.Get(0, c) = (&right.x)[c];
        view.Get(1, c) = (&up.x)[c];
        view.Get(2, c) = (&back.x)[c];
    }
    view.Get(0, 3) = -Dot(right, eye);
    view.Get(1, 3) = -Dot(up, eye);
    view.Get(2, 3) = -Dot(back, eye);
    return view;
}

Matrix4x4f Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    projection.Get(0, 0) = 1.0f / halfWidth;
    projection.Get(1, 1) = 1.0f / halfHeight;
    projection.Get(2, 2) = -2.0f / (farPlane - nearPlane);
    projection.Get(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return projection;
}

// Bilinear sampling of one row of texels (the value is the same down a
// column) at u, clamped at the edges as the alphamaps are.
float SampleRow(const std::vector<float>& texels, float u)
{
    const float t = u * float(texels.size()) - 0.5f;
    const int i0 = (int)std::floor(t);
    const float f = t - float(i0);
    const auto at = [&](int i) { return texels[(size_t)std::clamp(i, 0, (int)texels.size() - 1)]; };
    return at(i0) * (1.0f - f) + at(i0 + 1) * f;
}

class TerrainPixelsMesaTest : public TerrainShaderTest
{
protected:
    void SetUp() override
    {
        TerrainShaderTest::SetUp();
        // The recording device gives way to Mesa's.
        m_Device = nullptr;
        const bool open = m_Target.Open(kSize);
        QORTA_REQUIRE_GL_OR_SKIP(open, "no Mesa OpenGL ES 2.0 context");
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        CreateRendererScene();
        for (const std::string& text : {TerrainBaseMapShaderText(), TerrainAddPassShaderText(), TerrainFirstPassShaderText()})
        {
            Shader* shader = Keep(m_Shaders.NewShader(text));
            shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            ASSERT_TRUE(shader->IsSupported()) << shader->GetShaderName();
        }
    }
    void TearDown() override
    {
        m_Renderer.reset();
        if (RendererSceneInstance() != nullptr)
        {
            RendererSceneInstance()->GetIntermediateRenderers().Clear(0);
            DestroyRendererScene();
        }
        m_Shaders.RemoveMapper();
        // Everything holding device objects goes while Mesa's device is current.
        for (ClassID classID : {ClassID(kClassTerrainData), ClassID(Qorta::Material::kClassID), ClassID(kClassShader),
                                ClassID(kClassTexture)})
        {
            std::vector<Object*> objects;
            Object::FindAllDerivedObjectPointers(classID, &objects, 0);
            for (Object* object : objects)
                DestroyObjectNoChecks(object);
        }
        m_Objects.clear();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        m_Target.Close();
        TerrainTest::TearDown();
        TerrainShaderMapper::ShutDown();
        GetGfxCaps().ResetToDefaults();
        GetGfxCaps().hasFixedFunction = 1;
    }

    Texture2D* SolidTexture(const ColorRGBA32& color)
    {
        Texture2D* texture = NewTexture(4, 4, [&](int, int) { return color; }, false);
        texture->Apply(false, false);
        return texture;
    }
    // A flat or ridged 33 x 33 terrain of 32 x 8 x 32 metres with two solid
    // splats blended left to right: texel column i of the alphamap weighs the
    // second splat i / 15 and the first the rest.
    TerrainData* SplattedTerrain(const std::vector<float>& heightsAlongX)
    {
        TerrainData* terrain = NewTerrain(33);
        Heightmap& map = terrain->GetHeightmap();
        map.SetSize(Vector3f(32.0f, 8.0f, 32.0f));
        std::vector<float> heights(33 * 33);
        for (int j = 0; j < 33; ++j)
            for (int i = 0; i < 33; ++i)
                heights[(size_t)j * 33 + i] = heightsAlongX.empty() ? 0.0f : heightsAlongX[(size_t)i];
        map.SetHeights(0, 0, 33, 33, heights.data(), false);
        SplatDatabase& splats = terrain->GetSplatDatabase();
        std::vector<SplatPrototype> prototypes(2);
        prototypes[0].texture = PPtr<Texture2D>(SolidTexture(m_Colors[0]));
        prototypes[1].texture = PPtr<Texture2D>(SolidTexture(m_Colors[1]));
        splats.SetSplatPrototypes(prototypes);
        splats.SetAlphamapResolution(kAlphamapSide);
        splats.SetBaseMapResolution(kAlphamapSide);
        std::vector<float> weights((size_t)kAlphamapSide * kAlphamapSide * 2);
        m_SecondWeights.assign(kAlphamapSide, 0.0f);
        for (int i = 0; i < kAlphamapSide; ++i)
            // As the alphamap stores it: a byte.
            m_SecondWeights[(size_t)i] = std::round(255.0f * float(i) / float(kAlphamapSide - 1)) / 255.0f;
        for (int y = 0; y < kAlphamapSide; ++y)
            for (int x = 0; x < kAlphamapSide; ++x)
            {
                weights[((size_t)y * kAlphamapSide + x) * 2 + 0] = 1.0f - m_SecondWeights[(size_t)x];
                weights[((size_t)y * kAlphamapSide + x) * 2 + 1] = m_SecondWeights[(size_t)x];
            }
        splats.SetAlphamaps(0, 0, kAlphamapSide, kAlphamapSide, weights.data());
        splats.RecalculateBasemapIfDirty();
        return terrain;
    }
    // What the forward base pass sets for one directional light and a flat
    // ambient term.
    void SetLighting()
    {
        BuiltinShaderParamValues& values = m_Target.Device().GetBuiltinParamValues();
        const Vector3f toLight = Normalize(Vector3f(0.3f, 0.8f, 0.5f));
        values.SetVectorParam(FastPropertyName("_WorldSpaceLightPos0").BuiltinIndex(),
                              Vector4f(toLight.x, toLight.y, toLight.z, 0.0f));
        values.SetVectorParam(FastPropertyName("_LightColor0").BuiltinIndex(),
                              Vector4f(m_Light.r, m_Light.g, m_Light.b, 1.0f));
        const char* const sh[3] = {"qorta_SHAr", "qorta_SHAg", "qorta_SHAb"};
        const float ambient[3] = {m_Ambient.r, m_Ambient.g, m_Ambient.b};
        for (int c = 0; c < 3; ++c)
            values.SetVectorParam(FastPropertyName(sh[c]).BuiltinIndex(), Vector4f(0.0f, 0.0f, 0.0f, ambient[c]));
        m_LightDirection = toLight;
    }
    // One frame: the patches chosen for the eye, then each queued patch drawn
    // with its material's passes under the view and projection.
    int Draw(const Vector3f& eye, const Matrix4x4f& view, const Matrix4x4f& projection, int maxLOD,
             float basemapDistance)
    {
        m_Renderer->SetupLOD(eye, 1.0e6f, maxLOD, basemapDistance);
        m_Renderer->EnforceNeighbourLevels();
        m_Renderer->Render(nullptr, 0, false, nullptr);
        GfxDeviceGLESCommon& device = m_Target.Device();
        m_Target.Clear(0.0f, 0.0f, 0.0f, 1.0f);
        SetLighting();
        IntermediateRenderers& list = RendererSceneInstance()->GetIntermediateRenderers();
        const int queued = list.Count();
        m_DrawnShaders.clear();
        for (int i = 0; i < queued; ++i)
        {
            IntermediateRenderer* node = static_cast<IntermediateRenderer*>(list.GetNodes()[i].renderer);
            Qorta::Material* material = node->ReadMaterial(0);
            if (material == nullptr)
                continue;
            if (Shader* shader = material->GetShader())
                m_DrawnShaders.insert(shader->GetShaderName().c_str());
            device.AssignProjectionMatrix(projection.GetPtr());
            device.AssignViewMatrix(view.GetPtr());
            AABB bounds;
            device.AssignWorldMatrix(node->GetWorldAABB(bounds).worldMatrix.GetPtr());
            for (int pass = 0; pass < material->GetPassCount(); ++pass)
            {
                material->SetPass(pass);
                node->RenderSubset(0, kVertexMaskPosition | kVertexMaskNormal | kVertexMaskUV);
            }
        }
        list.Clear(0);
        return queued;
    }
    float Lighting(int channel) const
    {
        const float diffuse = std::max(0.0f, m_LightDirection.y); // n = (0, 1, 0)
        return (&m_Ambient.r)[channel] + (&m_Light.r)[channel] * diffuse;
    }
    static int Byte(float value) { return (int)std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

    GlesSizedTarget m_Target;
    std::unique_ptr<TerrainRenderer> m_Renderer;
    const ColorRGBA32 m_Colors[2] = {ColorRGBA32(230, 40, 20, 255), ColorRGBA32(30, 200, 240, 255)};
    const Rgb m_Ambient = {0.2f, 0.25f, 0.3f};
    const Rgb m_Light = {0.6f, 0.55f, 0.5f};
    Vector3f m_LightDirection;
    std::vector<float> m_SecondWeights;
    // The shaders of the last frame's draws: the splat passes and the baked
    // base map give the same colours within the tolerance, so the pixels
    // alone cannot tell which of them drew.
    std::set<std::string> m_DrawnShaders;
};

const std::set<std::string> kFirstPassOnly = {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"};
const std::set<std::string> kBaseMapOnly = {"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap"};

// Top down over the whole terrain, one metre every two pixels, +x to the
// right and +z up: pixel (px, py) (bottom row first) sees world x =
// (px + 0.5) / 2 and z = (py + 0.5) / 2.
const Vector3f kAbove(16.0f, 50.0f, 16.0f);

TEST_F(TerrainPixelsMesaTest, NearPatchesShowTheSplatBlendUnderTheLight)
{
    TerrainData* terrain = SplattedTerrain({});
    m_Renderer = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(terrain), Vector3f(0, 0, 0), -1);
    const Matrix4x4f view = ViewLookingAlong(kAbove, Vector3f(0, -1, 0), Vector3f(0, 0, 1));
    ASSERT_GT(Draw(kAbove, view, Orthographic(16.0f, 16.0f, 1.0f, 100.0f), 0, 1000.0f), 0);
    EXPECT_EQ(m_DrawnShaders, kFirstPassOnly);
    const std::vector<uint8_t> rgba = m_Target.ReadAll();
    int checked = 0;
    for (int py = 1; py < kSize; py += 5)
        for (int px = 0; px < kSize; px += 3)
        {
            const float u = ((float(px) + 0.5f) / 2.0f) / 32.0f;
            const float a1 = SampleRow(m_SecondWeights, u), a0 = 1.0f - a1;
            const uint8_t* p = &rgba[((size_t)py * kSize + px) * 4];
            for (int c = 0; c < 3; ++c)
            {
                const float blend = (a0 * float((&m_Colors[0].r)[c]) + a1 * float((&m_Colors[1].r)[c])) / 255.0f;
                const int expected = Byte(blend * Lighting(c));
                EXPECT_LE(std::abs(int(p[c]) - expected), 2)
                    << "pixel " << px << ", " << py << " channel " << c << ": " << int(p[c]) << " for " << expected;
            }
            ++checked;
        }
    EXPECT_GT(checked, 100);
}

TEST_F(TerrainPixelsMesaTest, BeyondTheBaseMapDistanceTheBakedBaseMapIsLit)
{
    TerrainData* terrain = SplattedTerrain({});
    m_Renderer = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(terrain), Vector3f(0, 0, 0), -1);
    const Matrix4x4f view = ViewLookingAlong(kAbove, Vector3f(0, -1, 0), Vector3f(0, 0, 1));
    ASSERT_GT(Draw(kAbove, view, Orthographic(16.0f, 16.0f, 1.0f, 100.0f), 0, 1.0f), 0);
    EXPECT_EQ(m_DrawnShaders, kBaseMapOnly);
    // The base map by hand: each texel sums its alphamap bytes times the
    // splat bytes, shifted down by 8, one splat after the other.
    std::vector<float> baseTexels[3];
    for (int i = 0; i < kAlphamapSide; ++i)
    {
        const int w1 = (int)std::lround(m_SecondWeights[(size_t)i] * 255.0f);
        const int w0 = (int)std::lround((1.0f - m_SecondWeights[(size_t)i]) * 255.0f);
        for (int c = 0; c < 3; ++c)
            baseTexels[c].push_back(
                float(((w0 * (&m_Colors[0].r)[c]) >> 8) + ((w1 * (&m_Colors[1].r)[c]) >> 8)) / 255.0f);
    }
    const std::vector<uint8_t> rgba = m_Target.ReadAll();
    for (int py = 2; py < kSize; py += 7)
        for (int px = 0; px < kSize; px += 3)
        {
            const float u = ((float(px) + 0.5f) / 2.0f) / 32.0f;
            const uint8_t* p = &rgba[((size_t)py * kSize + px) * 4];
            for (int c = 0; c < 3; ++c)
            {
                const int expected = Byte(SampleRow(baseTexels[c], u) * Lighting(c));
                EXPECT_LE(std::abs(int(p[c]) - expected), 2)
                    << "pixel " << px << ", " << py << " channel " << c << ": " << int(p[c]) << " for " << expected;
            }
        }
}

TEST_F(TerrainPixelsMesaTest, ARidgeSeenFromTheSideAtFullDetailHasItsInterpolatedOutline)
{
    // A ridge along z: sample i stands at 1 - |i - 16| / 16 of the height,
    // with a kink at sample 21 that a coarser level would smooth away.
    std::vector<float> ridge(33);
    for (int i = 0; i < 33; ++i)
        ridge[(size_t)i] = 0.9f * (1.0f - std::fabs(float(i) - 16.0f) / 16.0f) + (i == 21 ? 0.3f : 0.0f);
    TerrainData* terrain = SplattedTerrain(ridge);
    m_Renderer = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(terrain), Vector3f(0, 0, 0), -1);
    // From the +z side, a little above, looking slightly down: the far edge
    // (z = 0) draws the outline.
    const Vector3f forward = Normalize(Vector3f(0.0f, -0.2f, -1.0f));
    const Vector3f eye = Vector3f(16.0f, 4.0f, 32.0f) - forward * 40.0f;
    const Matrix4x4f view = ViewLookingAlong(eye, forward, Vector3f(0, 1, 0));
    const Matrix4x4f projection = Orthographic(16.0f, 16.0f, 1.0f, 100.0f);
    ASSERT_GT(Draw(eye, view, projection, 0, 1000.0f), 0);
    for (const TerrainPatch& patch : m_Renderer->GetPatches())
    {
        if (patch.state == kPatchDrawn)
        {
            ASSERT_EQ(patch.level, 0);
        }
    }
    const std::vector<uint8_t> rgba = m_Target.ReadAll();
    // The view's right is -x from this side.
    const float rightX = view.Get(0, 0);
    for (int px = 1; px < kSize - 1; ++px)
    {
        const float x = eye.x + rightX * ((float(px) + 0.5f) / float(kSize) * 2.0f - 1.0f) * 16.0f;
        // The far edge's outline: the samples (one a metre, 8 m high) joined
        // by straight lines, as the full-detail triangles join them.
        const float fx = std::clamp(x, 0.0f, 32.0f);
        const int i0 = std::min((int)std::floor(fx), 31);
        const float t = fx - float(i0);
        const float height = 8.0f * (ridge[(size_t)i0] * (1.0f - t) + ridge[(size_t)i0 + 1] * t);
        // Orthographic: the clip y is the eye y scaled, w stays 1.
        const Vector3f eyePoint = view.MultiplyPoint3(Vector3f(x, height, 0.0f));
        const float clipY = projection.Get(1, 1) * eyePoint.y + projection.Get(1, 3);
        const float row = (clipY + 1.0f) * 0.5f * float(kSize);
        const int expectedTop = (int)std::floor(row - 0.5f);
        int top = -1;
        for (int py = kSize - 1; py >= 0 && top < 0; --py)
        {
            const uint8_t* p = &rgba[((size_t)py * kSize + px) * 4];
            if (p[0] + p[1] + p[2] > 30)
                top = py;
        }
        EXPECT_LE(std::abs(top - expectedTop), 1) << "column " << px << ": top row " << top << " for " << expectedTop;
    }
}
} // namespace
