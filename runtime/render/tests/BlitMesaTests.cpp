// Blits on the OpenGL ES 2.0 device on Mesa: a 2 x 2 texture copied over the
// whole back buffer through a copy material lands with texel (0, 0) at the
// lower left, and a source marked flipped lands upside down; a frame
// rendered below the drawable's size is scaled over it.
#include "runtime/core/utility/Registration.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/LowerResBlitTexture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/shaders/ScriptMapper.h"

#include <vector>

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

// The lower-resolution blit: an image of half the drawable's size, its left
// half red and its right half green, scaled over the whole drawable through
// the screen manager's blit texture and the copy material.
TEST_F(BlitMesaTest, LowerResolutionImageIsScaledOverTheDrawable)
{
    RegisterClass_ScriptMapper();
    RegisterAllClasses();
    auto* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
    mapper->AddShader(m_Material->GetShader(), "Hidden/BlitCopy");
    SetGlobalManagerSlot(kScriptMapperSlot, mapper);
    ScreenManager& screen = CreateScreenManager();

    const int half = kSize / 2;
    auto* image = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(image->ResetFormatAndSize(half, half, kTexFormatRGBA32, 0, 1, 0));
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
            image->SetPixel(0, x, y, x < half / 2 ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 1, 0, 1));
    image->SetFilterMode(TextureSettings::kFilterNearest);
    image->Apply(false, false);

    LowerResBlitTexture* blit = screen.GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), blit);
    EXPECT_EQ(blit->GetHideFlags(), 13);
    EXPECT_EQ(blit->ReadDimension(), 2);
    EXPECT_EQ(blit->ReadMipCount(), 1);
    const int ownID = blit->GetTextureID();

    Clear(0, 0, 1, 1);
    Registered<ScreenSlots>().BlitWithCopyMaterial = BlitLowerResTexture;
    Registered<ScreenSlots>().BlitWithCopyMaterial(image->GetTextureID(), half, half);
    Registered<ScreenSlots>().BlitWithCopyMaterial = nullptr;
    EXPECT_EQ(blit->ReadDataWidth(), half);
    EXPECT_EQ(blit->ReadDataHeight(), half);
    EXPECT_FLOAT_EQ(blit->GetTexelSize()[0], 1.0f / half);
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255};
    for (int y : {1, kSize / 2, kSize - 2})
    {
        for (int x : {0, 3, half - 2})
            EXPECT_TRUE(PixelNear(ReadPixel(x, y), red, 1)) << x << "," << y;
        for (int x : {half + 1, kSize - 4, kSize - 1})
            EXPECT_TRUE(PixelNear(ReadPixel(x, y), green, 1)) << x << "," << y;
    }
    // An empty size draws nothing and leaves the wrapped size alone.
    Clear(0, 0, 1, 1);
    BlitLowerResTexture(image->GetTextureID(), 0, half);
    EXPECT_TRUE(PixelNear(ReadPixel(2, 2), (Pixel{0, 0, 255, 255}), 1));
    EXPECT_EQ(blit->ReadDataWidth(), half);

    // Released, the blit texture gives the device its own ID back, not the image's.
    DestroyObjectNoChecks(blit);
    EXPECT_NE(ownID, image->GetTextureID());
    Clear(0, 0, 1, 1);
    BlitWithMaterial(image, nullptr, *m_Material, -1, true);
    EXPECT_TRUE(PixelNear(ReadPixel(1, 1), red, 1)) << "the image's device texture survives";

    // The copy material the blit made for itself.
    std::vector<int> materials;
    Object::FindAllDerivedObjects(Qorta::Material::kClassID, &materials, 0);
    for (int id : materials)
        if (id != m_Material->GetInstanceID())
            DestroyObjectNoChecks(Object::InstanceIDToObjectNoLock(id));
    DestroyScreenManager();
    SetGlobalManagerSlot(kScriptMapperSlot, nullptr);
    DestroyObjectNoChecks(mapper);
    DestroyObjectNoChecks(image);
}
