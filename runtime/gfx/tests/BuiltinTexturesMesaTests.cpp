// The built-in textures on the OpenGL ES 2.0 device on Mesa: the red, white
// and neutral default textures drawn over the 16 x 16 target give the texels
// they were made with, and the halo falloff reaches the device as its disc.
#include "runtime/gfx/BuiltinTextureTexels.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/gfx/tests/TextureAssetTestSupport.h"

namespace builtin_textures_mesa_tests
{
class BuiltinTexturesMesaTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        RegisterTextureAssetClasses();
        RegisterImageBlitter();
        BuildBuiltinTextures();
    }
    void TearDown() override
    {
        ReleaseBuiltinTextures();
        Registered<ImageBlitterSlots>() = {};
        Object::CleanupRegistry();
        GfxDeviceGLES20Test::TearDown();
    }
    void DrawTexture(int textureID) { DrawTextureOverTarget(textureID, 0, 0, 1, 1); }
};

TEST_F(BuiltinTexturesMesaTest, PlainTexturesDrawTheirTexels)
{
    struct Case
    {
        const char* name;
        int textureID;
        Pixel expected;
    } cases[] = {
        {"red", BuiltinRedTexture()->ReadSamplingTextureID(), {255, 0, 0, 0}},
        {"white", BuiltinWhiteTexture()->ReadSamplingTextureID(), {255, 255, 255, 255}},
        {"default 2D", DefaultTextureIDForDimension(2), {128, 128, 128, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.textureID, 0);
        DrawTexture(c.textureID);
        for (int y = 0; y < kSize; y += 5)
            for (int x = 0; x < kSize; x += 5)
                ASSERT_TRUE(PixelNear(ReadPixel(x, y), c.expected)) << x << ", " << y;
    }
}

TEST_F(BuiltinTexturesMesaTest, HaloFalloffIsADiscOfCoverage)
{
    Texture2D* halo = BuiltinHaloFalloffTexture();
    ASSERT_NE(halo, nullptr);
    halo->SetFilterMode(TextureSettings::kFilterNearest);
    DrawTexture(halo->ReadSamplingTextureID());
    // Target pixel (x, y) samples halo texel (4x + 2, 4y + 2); an Alpha8
    // texture samples as black with the texel in alpha.
    for (int y = 0; y < kSize; y += 3)
        for (int x = 0; x < kSize; x += 3)
        {
            const int a = HaloFalloffTexel(4 * x + 2, 4 * y + 2);
            ASSERT_TRUE(PixelNear(ReadPixel(x, y), {0, 0, 0, a})) << x << ", " << y;
        }
}
} // namespace builtin_textures_mesa_tests
