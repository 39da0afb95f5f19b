// Materials drawing on the OpenGL ES 2.0 device on Mesa: a colour set in
// linear space reaches the pixel as the sRGB formula converts it, and a
// property block's blend factors written into the material through the
// renderer base draw the blend they name. Expected bytes come from the
// formulas here.
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/Shader.h"

#include <cmath>

namespace
{
// Draws a quad with one material on the GLES device and compares a pixel read back with bytes
// worked out in the test. The shader takes its blend factors from two float properties whose
// defaults, 1 and 0, replace the target colour. The fixture puts player settings for linear colour
// in the global manager slot before it creates the material. One test draws with the default
// factors; the other has a renderer write a block's factors into the material first, since SetPass
// in DrawQuad is where the material's state reaches the device.
const char kBlendByProperties[] = R"(Shader "Test/BlendByProperties" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) _SrcBlend ("Src", Float) = 1 _DstBlend ("Dst", Float) = 0 }
SubShader { Pass {
    Blend [_SrcBlend] [_DstBlend]
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
" } }
} }
})";

class MaterialMesaTest : public ShaderObjectsMesaTest
{
protected:
    void SetUp() override
    {
        ShaderObjectsMesaTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here. TearDown still runs after this early return, which is why it
        // checks both pointers for null.
        if (HasFatalFailure() || IsSkipped())
            return;
        PlayerSettings::RegisterClass();
        m_Settings = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_Settings->m_ActiveColorSpace = 1;
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_Settings);
        // The hook sits in a global table that outlives the fixture, so TearDown sets it back to
        // null.
        Registered<GfxDeviceSlots>().HasSRGBTextureSupport = [] { return true; };
        m_Material = Qorta::Material::CreateWithString(kBlendByProperties, 0);
        ASSERT_TRUE(m_Material->GetShader()->IsSupported());
    }
    void TearDown() override
    {
        if (m_Material != nullptr)
        {
            // The shader is reached only through the material, so its pointer is taken before the
            // material is destroyed.
            Shader* shader = m_Material->GetShader();
            DestroyObjectNoChecks(m_Material);
            DestroyObjectNoChecks(shader);
        }
        if (m_Settings != nullptr)
        {
            // The slot is emptied before the object is destroyed, so the global table at no time
            // points to a freed settings object.
            SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
            DestroyObjectNoChecks(m_Settings);
        }
        Registered<GfxDeviceSlots>().HasSRGBTextureSupport = nullptr;
        ShaderObjectsMesaTest::TearDown();
    }

    void DrawQuad()
    {
        ASSERT_NE(nullptr, m_Material->SetPass(0, 0));
        Device().SetVertexColorsPresent(false);
        Device().PrepareDrawCall();
        // With no vertex buffer involved, GL keeps only the pointer it is given, so this array has
        // to live until glDrawArrays has run.
        const std::vector<float> positions = {-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
        GL().glEnableVertexAttribArray(0);
        GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
        GL().glDrawArrays(GL_TRIANGLES, 0, 6);
        GL().glDisableVertexAttribArray(0);
    }

    // Clamps before scaling, so the result stays within 0 to 255. For example ToLinear(0.5) is
    // about 0.214, which gives 54.6 and rounds to 55.
    static int Byte(float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
    static float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

    PlayerSettings* m_Settings = nullptr;
    Qorta::Material* m_Material = nullptr;
};

TEST_F(MaterialMesaTest, ALinearSpaceColourDrawsItsConvertedByte)
{
    m_Material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    Clear(0, 0, 0, 1);
    DrawQuad();
    const int grey = Byte(ToLinear(0.5f));
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {grey, grey, grey, 255}, 1)) << grey;
}

TEST_F(MaterialMesaTest, BlockBlendFactorsThroughTheRendererBaseDrawTheirBlend)
{
    const float target[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    m_Material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // One, One: the colour adds to what is there.
    MaterialPropertyBlock block;
    block.AddFloat(FastPropertyName("_SrcBlend"), 1.0f);
    block.AddFloat(FastPropertyName("_DstBlend"), 1.0f);
    struct PlainRenderer : BaseRenderer
    {
        PlainRenderer() : BaseRenderer(0) {}
    } renderer;
    renderer.SetPropertyBlockPointer(&block);
    // This has to come before DrawQuad, whose SetPass uses the factors now in the material. With
    // the defaults 1 and 0 the quad would simply replace the target with grey 55.
    renderer.ApplyBlockToStateProperties(*m_Material, *m_Material->GetShader(), 0);
    Clear(target[0], target[1], target[2], target[3]);
    DrawQuad();
    const float added = ToLinear(0.5f);
    // The added 0.214 gives about 0.414, 0.614 and 0.814, so the bytes are 106, 157 and 208. Alpha
    // adds up to 2 and saturates at 255.
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {Byte(target[0] + added), Byte(target[1] + added),
                                            Byte(target[2] + added), 255}, 1));
}
} // namespace
