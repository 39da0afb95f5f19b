// A directional light's shadow map on the OpenGL ES 2.0 device on Mesa: with
// one split the casters draw inside a one-texel border, so every texel of the
// map's outermost rows and columns keeps the cleared depth 1 (lookups past the
// edge read as unshadowed) while the caster inside writes less. The depth
// texture is read back by drawing it into a colour target of its size, one
// texel a pixel (red = depth).
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/shadows/ShadowCascades.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/render/shadows/ShadowMapRendering.h"
#include "runtime/scene/gameobject/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Renders one cube into a directional shadow map through real OpenGL ES calls and checks the
// resulting depths texel by texel. The fixture swaps the recording device for a Mesa context, then
// adds the GLSL program factory, a texture pool and a 16 x 16 camera rectangle before the test
// builds its scene. A hook on the cube's renderer supplies the triangles when the shadow pass
// draws it, and the same draw helper later covers the colour target for the read-back. Teardown
// keeps the context open until the pool and the materials are gone.
const char kDepthCasterShader[] = R"(Shader "Test/DepthCaster" {
SubShader { Pass { Tags { "LightMode" = "ShadowCaster" } Cull Off
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" } } } }
Fallback Off })";

// The map's texel under each pixel of a viewport of the map's size.
const char kDepthToColourShader[] = R"(Shader "Test/DepthToColour" {
Properties { _MainTex ("Depth", 2D) = "white" {} }
SubShader { Pass { ZTest Always ZWrite Off Cull Off
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
varying highp vec2 uv;
void main() { gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); uv = _glesVertex.xy * 0.5 + 0.5; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
varying highp vec2 uv;
void main() { gl_FragColor = vec4(texture2D(_MainTex, uv).r, 0.0, 0.0, 1.0); }
#endif
" } } } }
Fallback Off })";

// A unit cube's twelve triangles in its own space.
std::vector<float> UnitCubeTriangles()
{
    std::vector<float> out;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f})
        {
            // The two axes that span the face, in cyclic order: axis 1 gives u = 2 and v = 0. Both
            // sides use the same corner order, so one of each pair winds the other way; the caster
            // shader's Cull Off keeps both. In all 3 x 2 x 6 = 36 vertices, 108 floats.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (int index : {0, 1, 2, 0, 2, 3})
            {
                float p[3];
                p[axis] = side;
                p[u] = corners[index][0];
                p[v] = corners[index][1];
                out.insert(out.end(), p, p + 3);
            }
        }
    return out;
}

// Draws with raw GL from client memory, three floats a vertex. The cast needs a GLES device to be
// current, so this works only after SetUp has opened the Mesa target. PrepareDrawCall has to come
// before the raw calls, and the vector has to live until glDrawArrays returns, since GL reads the
// pointer then and not when it is set.
void DrawClientTriangles(const std::vector<float>& positions)
{
    GfxDeviceGLESCommon& device = static_cast<GfxDeviceGLESCommon&>(CurrentGfxDevice());
    device.SetVertexColorsPresent(false);
    device.PrepareDrawCall();
    GL().glEnableVertexAttribArray(0);
    GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
    GL().glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size() / 3));
    GL().glDisableVertexAttribArray(0);
}

class ShadowMapMesaTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        // The recording device gives way to Mesa's.
        m_Device = nullptr;
        const bool open = m_Target.Open(16);
        QORTA_REQUIRE_GL_OR_SKIP(open, "no Mesa OpenGL ES 2.0 context");
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        GetGfxCaps().graphicsMemoryMB = 256.0f;
        CreateTempRenderTexturePool();
        Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = [](int rect[4]) {
            rect[0] = rect[1] = 0;
            rect[2] = rect[3] = 16;
            return true;
        };
    }
    void TearDown() override
    {
        Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = nullptr;
        // TearDown also runs when SetUp ended early for want of a context, so the pool may not
        // exist.
        if (TempRenderTexturePool* pool = TempRenderTexturePoolInstance())
        {
            pool->ReleaseAll();
            DestroyTempRenderTexturePool();
        }
        for (Qorta::Material* material : m_OwnMaterials)
        {
            // The shader is fetched first because the material can't be asked for it once
            // destroyed.
            Shader* shader = material->GetShader();
            DestroyObjectNoChecks(material);
            DestroyObjectNoChecks(shader);
        }
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        m_Target.Close();
        RenderLoopTest::TearDown();
        GetGfxCaps().ResetToDefaults();
        GetGfxCaps().hasFixedFunction = 1;
    }
    // Made and destroyed while Mesa's device is current.
    Qorta::Material* OwnMaterial(const char* text)
    {
        m_OwnMaterials.push_back(Qorta::Material::CreateWithString(text, 0));
        return m_OwnMaterials.back();
    }
    // The map's depths, one byte a texel, bottom row first.
    std::vector<int> ReadDepths(RenderTexture& map)
    {
        // Samples the map once for each pixel: in a map 16 wide, pixel 0 has its centre at u = 0.5
        // / 16, the centre of texel 0. Depth 1 comes back as 255. On failure the result is empty,
        // which the caller's size check catches; a fatal gtest assertion can't be used in a
        // function that returns a value.
        const int w = map.GetWidth(), h = map.GetHeight();
        RenderTexture* colour =
            TempRenderTexturePoolInstance()->Acquire(w, h, kDepthFormatNone, kRTFormatARGB32, 0, kTempRTReadWriteLinear, 1);
        EXPECT_NE(colour, nullptr);
        if (colour == nullptr)
            return {};
        Qorta::Material* reader = OwnMaterial(kDepthToColourShader);
        reader->SetTexture(FastPropertyName("_MainTex"), &map);
        RenderTexture::SetActive(colour);
        CurrentGfxDevice().AssignViewport(0, 0, w, h);
        EXPECT_NE(reader->SetPass(0, 0), nullptr);
        DrawClientTriangles({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0});
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        // Reads the active target, so it has to come before SetActive(nullptr). Four bytes a pixel
        // keep each row a multiple of GL's default pack alignment of 4, so no padding gets into
        // the buffer.
        GL().glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        RenderTexture::SetActive(nullptr);
        TempRenderTexturePoolInstance()->Release(colour);
        std::vector<int> depths(size_t(w) * size_t(h));
        for (size_t i = 0; i < depths.size(); ++i)
            depths[i] = rgba[i * 4];
        return depths;
    }

    GlesSizedTarget m_Target;
    std::vector<Qorta::Material*> m_OwnMaterials;
};

TEST_F(ShadowMapMesaTest, TheSingleSplitKeepsItsOneTexelBorderAtDepthOne)
{
    m_Quality->SetShadowDistance(50.0f);
    // Fitted round the receivers, so that the cube fills the view.
    m_Quality->SetShadowProjection(kShadowProjectionCloseFit);
    TestRenderer* cube = NewRenderer("cube", Vector3f(0, 0, 5), false);
    cube->SetMaterialCount(1);
    cube->SetMaterialSlot(0, PPtr<Qorta::Material>(OwnMaterial(kDepthCasterShader)));
    const std::vector<float> triangles = UnitCubeTriangles();
    int casterDraws = 0;
    cube->onRenderSubset = [&](int, uint32_t) {
        ++casterDraws;
        DrawClientTriangles(triangles);
    };
    Prepare();
    Camera* camera = NewCamera("Main");
    Light* light = NewLight("Sun", kLightDirectional);
    light->SetShadowType(1);
    light->GetShadowSettings().m_Resolution = 0;
    TransformOf(&light->GetGameObject())->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.8f, 0.2f, 0)));
    CameraCullOutput output;
    camera->Cull(output);
    ASSERT_NE(output.shadowCullInfo, nullptr);
    ShadowCascadeInfo info;
    // Copies just the culling base of the cascade info; the split fields are left for the shadow
    // map code.
    static_cast<ShadowCullData&>(info) = *output.shadowCullInfo;
    ActiveLight active;
    active.light = light;
    active.type = kLightDirectional;
    active.screenRect = Rectf(0, 0, 1, 1);
    Matrix4x4f matrices[4];
    // The cube receives its own shadow: the fit closes round it.
    RenderTexture* map = RenderShadowMap(info, active, AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f)), false,
                                         matrices);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetColorFormat(), kRTFormatDepth);
    EXPECT_EQ(casterDraws, 1);
    const int w = map->GetWidth(), h = map->GetHeight();
    ASSERT_GE(w, 8);
    ASSERT_EQ(w, h);
    const std::vector<int> depths = ReadDepths(*map);
    ASSERT_EQ(depths.size(), size_t(w) * size_t(h));
    // Counts interior texels nearer than the cleared depth. At the smallest width allowed above,
    // 8, the interior is 6 x 6 = 36 texels and more than 9 of them must be covered.
    int covered = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int depth = depths[size_t(y) * size_t(w) + size_t(x)];
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                EXPECT_EQ(depth, 255) << "border texel " << x << "," << y;
            else if (depth < 255)
                ++covered;
        }
    // The cube fills the fitted view: it reaches the border on every side.
    EXPECT_GT(covered, (w - 2) * (h - 2) / 4);
    // Walks the ring just inside the border. Its corners are counted more than once, (1, 1) twice
    // for i = 1, which doesn't matter as the sum is only compared with 0. Without this check an
    // oversized margin round the caster would pass as a border.
    int reachesEdge = 0;
    for (int i = 1; i < w - 1; ++i)
        for (const auto& [x, y] : {std::pair{1, i}, std::pair{w - 2, i}, std::pair{i, 1}, std::pair{i, h - 2}})
            reachesEdge += depths[size_t(y) * size_t(w) + size_t(x)] < 255;
    EXPECT_GT(reachesEdge, 0) << "the caster reaches the texels next to the border";
    TempRenderTexturePoolInstance()->Release(map);
}
} // namespace
