// Blits on the OpenGL ES 2.0 device on Mesa: a 2 x 2 texture copied over the
// whole back buffer through a copy material lands with texel (0, 0) at the
// lower left, and a source marked flipped lands upside down.
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"

namespace
{
// What the demo's "Hidden/BlitCopy" computes: the source at the quad's
// texture coordinate, unchanged.
const char kCopyShader[] = R"(Shader "Test/BlitCopy" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader { Pass { ZTest Always Cull Off ZWrite Off
Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv); }
#endif
" } } } }
Fallback Off }
)";

class BlitMesaTest : public ShaderObjectsMesaTest
{
protected:
    void SetUp() override
    {
        ShaderObjectsMesaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Texture2D::RegisterClass();
        InitializeBlitStatics();
        m_Material = Qorta::Material::CreateWithString(kCopyShader, 0);
        ASSERT_TRUE(m_Material->GetShader()->IsSupported());
        m_Texture = static_cast<Texture2D*>(
            Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(m_Texture->ResetFormatAndSize(2, 2, kTexFormatRGBA32, 0, 1, 0));
        // Row 0 (v = 0) red, green; row 1 blue, white.
        const ColorRGBAf texels[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
        for (int i = 0; i < 4; ++i)
            m_Texture->SetPixel(0, i % 2, i / 2, texels[i]);
        m_Texture->SetFilterMode(TextureSettings::kFilterNearest);
        m_Texture->Apply(false, false);
    }
    void TearDown() override
    {
        if (m_Material != nullptr)
        {
            Shader* shader = m_Material->GetShader();
            DestroyObjectNoChecks(m_Material);
            DestroyObjectNoChecks(shader);
        }
        if (m_Texture != nullptr)
            DestroyObjectNoChecks(m_Texture);
        ShaderObjectsMesaTest::TearDown();
    }

    Qorta::Material* m_Material = nullptr;
    Texture2D* m_Texture = nullptr;
};
} // namespace

TEST_F(BlitMesaTest, CopyLandsUprightAndFlippedSourcesUpsideDown)
{
    struct Case
    {
        bool flipped;
        Pixel lowerLeft, lowerRight, upperLeft, upperRight;
    };
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    for (const Case& c : {Case{false, red, green, blue, white}, Case{true, blue, white, red, green}})
    {
        const float texel = 1.0f / 2.0f;
        m_Texture->SetTexelSize(texel, c.flipped ? -texel : texel);
        Clear(0, 0, 0, 1);
        BlitWithMaterial(m_Texture, nullptr, *m_Material, -1, true);
        const int low = kSize / 4, high = kSize * 3 / 4;
        EXPECT_TRUE(PixelNear(ReadPixel(low, low), c.lowerLeft, 1)) << c.flipped;
        EXPECT_TRUE(PixelNear(ReadPixel(high, low), c.lowerRight, 1)) << c.flipped;
        EXPECT_TRUE(PixelNear(ReadPixel(low, high), c.upperLeft, 1)) << c.flipped;
        EXPECT_TRUE(PixelNear(ReadPixel(high, high), c.upperRight, 1)) << c.flipped;
    }
}
