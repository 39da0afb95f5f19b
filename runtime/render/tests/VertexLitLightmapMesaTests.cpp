// A lightmapped object under the vertex-lit loop on the OpenGL ES 2.0 device
// on Mesa: the device decodes RGBM lightmaps, so the object draws its
// "VertexLMRGBM" pass, which samples the bound lightmap and decodes its texel
// as rgb * 8 * a. The expected bytes are that formula over the texel's bytes;
// the plain "VertexLM" pass would draw the texel's rgb undecoded.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/render/loops/VertexLitRenderLoop.h"
#include "runtime/scene/managers/GlobalManagerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Positions go straight to clip space with no matrix, so the camera and the object's transform
// have no influence on which pixels are covered.
#define QT_FULL_SCREEN_VERTEX                                                                                          \
    "#ifdef VERTEX\n"                                                                                                  \
    "attribute vec4 _glesVertex;\n"                                                                                    \
    "void main() { gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); }\n"                                                  \
    "#endif\n"

// Both arguments must be string literals, since they are joined to their neighbours by the
// preprocessor. The colour is a GLSL expression that may use t, the lightmap texel. The embedded
// newlines are needed because GLSL directives must stand on lines of their own.
#define QT_LIGHTMAP_PASS(mode, colour)                                                                                 \
    " Pass { Tags { \"LightMode\" = \"" mode "\" } ZTest Always ZWrite Off Cull Off"                                   \
    " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" QT_FULL_SCREEN_VERTEX "#ifdef FRAGMENT\n"                    \
    "uniform sampler2D qorta_Lightmap;\n"                                                                              \
    "void main() { highp vec4 t = texture2D(qorta_Lightmap, vec2(0.5)); gl_FragColor = " colour "; }\n"               \
    "#endif\n"                                                                                                         \
    "\" } } }"

// Each pass leaves a different colour, so the pixels tell which one ran: magenta for "Vertex", the
// raw bytes 51, 102, 153 for "VertexLM", and about 82, 163, 245 for "VertexLMRGBM".
const char kLightmappedVertexLit[] = "Shader \"Test/LightmappedVertexLit\" { SubShader {"
    QT_LIGHTMAP_PASS("Vertex", "vec4(1.0, 0.0, 1.0, 1.0)")
    QT_LIGHTMAP_PASS("VertexLM", "vec4(t.rgb, 1.0)")
    QT_LIGHTMAP_PASS("VertexLMRGBM", "vec4(t.rgb * (8.0 * t.a), 1.0)")
    " } Fallback Off }";

class VertexLitLightmapMesaTest : public RenderLoopTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        RenderLoopTest::AddStandIns(standIns);
        // Registered on top of the base fixture's classes so that the test can create a
        // LightmapSettings by its class ID.
        RegisterClass_LightmapSettings();
    }
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        // The recording device gives way to Mesa's.
        m_Device = nullptr;
        const bool open = m_Target.Open(16);
        // Without a context the test goes no further than this, but TearDown still runs, so the
        // members it destroys start as null and are checked there.
        QORTA_REQUIRE_GL_OR_SKIP(open, "no Mesa OpenGL ES 2.0 context");
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
    }
    void TearDown() override
    {
        // The global slot is emptied before the settings object is destroyed, so it never holds a
        // dangling pointer.
        SetGlobalManagerSlot(kLightmapSettingsSlot, nullptr);
        for (Object* object : {(Object*)m_Lightmaps, (Object*)m_Lightmap})
            if (object != nullptr)
                DestroyObjectNoChecks(object);
        if (m_Material != nullptr)
        {
            // The shader is reached through the material, so its pointer has to be read before the
            // material is destroyed.
            Shader* shader = m_Material->GetShader();
            DestroyObjectNoChecks(m_Material);
            DestroyObjectNoChecks(shader);
        }
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        // Closed only after the texture, material and shader are gone, as releasing GL objects
        // needs a live context.
        m_Target.Close();
        RenderLoopTest::TearDown();
        GetGfxCaps().ResetToDefaults();
        // Has to follow the reset, which would otherwise overwrite it.
        GetGfxCaps().hasFixedFunction = 1;
    }

    GlesSizedTarget m_Target;
    LightmapSettings* m_Lightmaps = nullptr;
    Texture2D* m_Lightmap = nullptr;
    Qorta::Material* m_Material = nullptr;
};

TEST_F(VertexLitLightmapMesaTest, ALightmappedObjectDrawsItsDecodedRGBMTexel)
{
    // One RGBM texel everywhere: rgb (51, 102, 153), multiplier byte 51.
    const int texel[4] = {51, 102, 153, 51};
    m_Lightmap = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(m_Lightmap->ResetFormatAndSize(2, 2, kTexFormatRGBA32, 0, 1, 0));
    // All four texels get the same value. The shader samples at (0.5, 0.5), the corner where the
    // four meet, so the result does not depend on which one nearest filtering picks.
    for (int i = 0; i < 4; ++i)
        m_Lightmap->SetPixel(0, i % 2, i / 2,
                             ColorRGBAf(texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f));
    m_Lightmap->SetFilterMode(TextureSettings::kFilterNearest);
    m_Lightmap->Apply(false, false);
    ASSERT_TRUE(m_Lightmap->IsUploaded());
    m_Lightmaps = static_cast<LightmapSettings*>(
        Object::CreateByClassID(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    m_Lightmaps->ResetToDefaults();
    LightmapData lightmap;
    lightmap.m_Lightmap = PPtr<Texture2D>(m_Lightmap);
    // The list has one entry, so index 0, set on the renderer below, is the only valid one.
    m_Lightmaps->SetLightmaps({lightmap});
    SetGlobalManagerSlot(kLightmapSettingsSlot, m_Lightmaps);

    m_Material = Qorta::Material::CreateWithString(kLightmappedVertexLit, 0);
    ASSERT_TRUE(m_Material->GetShader()->IsSupported());
    TestRenderer* object = NewRenderer("lightmapped", Vector3f(0, 0, 6), false);
    object->SetMaterialCount(1);
    object->SetMaterialSlot(0, PPtr<Qorta::Material>(m_Material));
    object->SetLightmapIndex(0);
    int draws = 0;
    // Replaces the renderer's own geometry with two triangles that fill clip space.
    // PrepareDrawCall comes before the raw GL draw so that the state set for the current pass is
    // in force. The vertex array is a local read through a client pointer, so the draw must be
    // issued before the lambda returns.
    object->onRenderSubset = [&](int, uint32_t) {
        ++draws;
        GfxDeviceGLESCommon& device = m_Target.Device();
        device.SetVertexColorsPresent(false);
        device.PrepareDrawCall();
        const float quad[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
        GL().glEnableVertexAttribArray(0);
        GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, quad);
        GL().glDrawArrays(GL_TRIANGLES, 0, 6);
        GL().glDisableVertexAttribArray(0);
    };
    MakeVisible({object});

    m_Target.Clear(0, 0, 0, 1);
    // Both lists are emptied first, so that they hold just what the fill below puts there.
    m_State->lists[0].clear();
    m_State->lists[1].clear();
    FillRenderObjectLists(*m_State, m_Output);
    RenderVertexLitObjects(*m_State, m_State->lists[0], true, m_Output.activeLights, false, false);
    // One call means a single pass drew the object. Since every pass covers the whole target, an
    // extra earlier pass would be hidden from the pixel checks.
    EXPECT_EQ(draws, 1);

    // Alpha 51 gives 8 * 51 / 255 = 1.6, so the texel's 51, 102, 153 become 82, 163, 245 after
    // rounding. None reaches the clamp at 255, which would hide an error in the multiplier.
    const float multiplier = 8.0f * float(texel[3]) / 255.0f;
    int expected[3];
    for (int c = 0; c < 3; ++c)
        expected[c] = int(std::lround(std::min(1.0f, float(texel[c]) / 255.0f * multiplier) * 255.0f));
    const std::vector<uint8_t> rgba = m_Target.ReadAll();
    // Indices into the 16 by 16 target: the first pixel, the one at (8, 8) and the last, which
    // together show that the quad covered opposite corners and the middle.
    for (int pixel : {0, 8 * 16 + 8, 16 * 16 - 1})
    {
        const uint8_t* p = &rgba[size_t(pixel) * 4];
        // Alpha is left out. The tolerance of 2 absorbs rounding yet stays far below the gap to
        // the undecoded texel, which is 31 in red.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(p[c]) - expected[c]), 2)
                << "pixel " << pixel << " channel " << c << ": " << int(p[c]) << " for " << expected[c];
    }
}
} // namespace
