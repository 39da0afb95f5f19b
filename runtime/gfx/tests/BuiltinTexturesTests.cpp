// The built-in textures as built on devices with and without volume and
// 16-bit single-channel textures: their texels, defaults by dimension and
// what is bound to the device's built-in texture properties.
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/BuiltinTextureTexels.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/tests/Texture2DTestSupport.h"
#include "runtime/gfx/tests/TextureAssetTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
// Builds the engine's built-in textures under chosen device capabilities and checks them from two
// sides: the texels and settings of each texture, and the ids and texel sizes bound in the
// device's parameter values. Each test calls Build, which sets the two capability flags before
// building, since they decide whether the dither mask and volume default exist and whether
// attenuation is R16 or Alpha8. The flags and built textures outlive a single call, so a test that
// wants another configuration has to release first, and TearDown releases and clears both flags
// for the next test.
class BuiltinTexturesTest : public Texture2DFixture
{
protected:
    void SetUp() override
    {
        Texture2DFixture::SetUp();
        RegisterTextureAssetClasses();
        RegisterImageBlitter();
    }
    void TearDown() override
    {
        // Released while the base fixture is still up; its TearDown comes last, the reverse of
        // SetUp.
        ReleaseBuiltinTextures();
        GetGfxCaps().has3DTextures = 0;
        GetGfxCaps().supportsTextureFormat[kTexFormatR16] = 0;
        Texture2DFixture::TearDown();
    }
    void Build(bool volumes, bool r16)
    {
        GetGfxCaps().has3DTextures = volumes;
        GetGfxCaps().supportsTextureFormat[kTexFormatR16] = r16;
        BuildBuiltinTextures();
    }
    BuiltinShaderParamValues& Values() { return m_Device->GetBuiltinParamValues(); }
    // The lookup is checked with EXPECT because the ASSERT macros return without a value and so
    // cannot be used in a function returning int.
    static int VectorIndex(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return index;
    }
};

TEST_F(BuiltinTexturesTest, PlainTexturesHoldTheirTexels)
{
    EXPECT_EQ(BuiltinWhiteTexture(), nullptr) << "nothing before the build";
    Build(true, true);
    // The table stores the pointers as they are at this moment, so it has to come after Build;
    // before it they would be null.
    struct Case
    {
        Texture2D* texture;
        uint8_t texel[4];
        bool mipMaps;
    } cases[] = {
        {BuiltinWhiteTexture(), {255, 255, 255, 255}, false}, {BuiltinBlackTexture(), {0, 0, 0, 0}, false},
        {BuiltinRedTexture(), {255, 0, 0, 0}, true},          {BuiltinGreyTexture(), {127, 127, 127, 127}, false},
        {BuiltinBumpTexture(), {127, 127, 255, 127}, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.texture, nullptr);
        SCOPED_TRACE(c.texture->GetInstanceID());
        EXPECT_EQ(c.texture->ReadDataWidth(), 4);
        EXPECT_EQ(c.texture->GetTextureFormat(), kTexFormatRGBA32);
        EXPECT_EQ(c.texture->IncludesMipLevels(), c.mipMaps);
        // Sixteen texels of 4 bytes make four rows of the 4-wide image. All are compared, so a
        // fill that stops early is caught.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(memcmp(c.texture->GetRawImageData() + i * 4, c.texel, 4), 0) << "texel " << i;
    }
    Texture2D* ramp = BuiltinGreyscaleRampTexture();
    // The ramp is 256 wide, so texel (200, 1) starts at byte 456 * 4 = 1824, and + 2 picks its
    // third channel. Reading from row 1 shows that the value follows x and that rows repeat.
    EXPECT_EQ(ramp->GetRawImageData()[(256 + 200) * 4 + 2], 200) << "row 1, x 200";
    EXPECT_EQ(ramp->GetSettings().m_WrapMode, TextureSettings::kWrapClamp);

    // Random rotation: the first texel from one generator step.
    BuiltinRandomState state = kBuiltinRandomStart;
    // Both steps advance the same state, so these two statements must stay in texel order.
    const ColorRGBA32 first = RandomRotationTexel(NextBuiltinRandom(state));
    const ColorRGBA32 second = RandomRotationTexel(NextBuiltinRandom(state));
    const uint8_t* rotation = BuiltinRandomRotationTexture()->GetRawImageData();
    EXPECT_EQ(memcmp(rotation, &first, 4), 0);
    EXPECT_EQ(memcmp(rotation + 4, &second, 4), 0);
}

TEST_F(BuiltinTexturesTest, AttenuationAndHaloTexels)
{
    Build(false, false);
    Texture2D* attenuation = BuiltinAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(attenuation->GetSettings().m_WrapMode, TextureSettings::kWrapClamp);
    const uint8_t* a8 = attenuation->GetRawImageData();
    EXPECT_EQ(a8[0], 255);
    // With the falloff 1 / (1 + 25 * i / 1024), i = 655 gives a divisor of about 16.99, and 255 /
    // 16.99 is 15.
    EXPECT_EQ(a8[655], 15);
    // The same falloff would still leave about 10 of 255 here; the last texel is expected to be
    // exactly 0, so that clamped lookups past the end give no light.
    EXPECT_EQ(a8[1023], 0);

    const uint8_t* halo = BuiltinHaloFalloffTexture()->GetRawImageData();
    // One byte per texel and 64 per row: the centre (32, 32) is full, while the left edge of that
    // row and the corner are 0.
    EXPECT_EQ(halo[32 * 64 + 32], 255);
    EXPECT_EQ(halo[32 * 64 + 0], 0);
    EXPECT_EQ(halo[0], 0);

    // Needed before building again: a build with the textures still present changes nothing, and
    // the Alpha8 texture would stay.
    ReleaseBuiltinTextures();
    Build(false, true);
    attenuation = BuiltinAttenuationTexture();
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatR16);
    uint16_t texel655 = 0;
    // Copied out with memcpy because the image data is a byte pointer; texel 655 starts at byte
    // 1310.
    memcpy(&texel655, attenuation->GetRawImageData() + 655 * 2, 2);
    EXPECT_EQ(texel655, AttenuationTexel16(655));
    // The formula is written out again here so that the helper is checked too: 65535 / 16.99
    // rounds to 3857.
    EXPECT_EQ(texel655, (uint16_t)(65535.0 / (1.0 + 25.0 * 655.0 / 1024.0) + 0.5));
}

TEST_F(BuiltinTexturesTest, VolumeTexturesAndDefaultsByDimension)
{
    Build(true, false);
    Texture3D* dither = BuiltinDitherMaskTexture();
    ASSERT_NE(dither, nullptr);
    EXPECT_EQ(dither->GetDepth(), 16);
    EXPECT_EQ(dither->GetSettings().m_FilterMode, TextureSettings::kFilterNearest);
    const uint8_t* slices = dither->GetImageData();
    // Each slice is 4 x 4 texels of one byte, so slice s starts at byte s * 16. Only texels of
    // exactly 255 count as opaque.
    auto opaqueIn = [&](int slice) {
        int count = 0;
        for (int i = 0; i < 16; ++i)
            count += slices[slice * 16 + i] == 255;
        return count;
    };
    EXPECT_EQ(opaqueIn(0), 0);
    EXPECT_EQ(opaqueIn(7), 7);
    // Sixteen slices run from 0 to 16 opaque texels, which is seventeen possible counts, so one is
    // left out: slice 7 has 7 and slice 8 already has 9.
    EXPECT_EQ(opaqueIn(8), 9);
    EXPECT_EQ(opaqueIn(15), 16);

    EXPECT_EQ(DefaultTextureIDForDimension(0), 0);
    EXPECT_EQ(DefaultTextureIDForDimension(1), 0);
    EXPECT_NE(DefaultTextureIDForDimension(2), 0);
    // Dimension 5 shares the 2D default, whereas 0 and 1 have none and give id 0.
    EXPECT_EQ(DefaultTextureIDForDimension(5), DefaultTextureIDForDimension(2));
    Texture* volume = TextureIDMap::Find(DefaultTextureIDForDimension(3));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->ReadDimension(), 3);
    Texture* cube = TextureIDMap::Find(DefaultTextureIDForDimension(4));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->ReadDimension(), 4);
    auto* cubemap = static_cast<Texture2D*>(cube);
    ASSERT_EQ(cubemap->GetImageCount(), 6);
    // Faces lie one after another, GetCompleteImageSize bytes apart; the first byte of each is
    // enough to show that no face was left unfilled.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(cubemap->GetRawImageData()[face * cubemap->GetCompleteImageSize()], 128) << "face " << face;
    EXPECT_EQ(Values().GetTextureParam(12).m_TextureID, dither->GetTextureID()) << "_DitherMaskLOD";

    // Without volume textures the dither mask and the default for dimension 3 are absent, and slot
    // 12 must read 0 instead of keeping the id from the first build. The cube default does not
    // depend on the flag.
    ReleaseBuiltinTextures();
    Build(false, false);
    EXPECT_EQ(BuiltinDitherMaskTexture(), nullptr);
    EXPECT_EQ(DefaultTextureIDForDimension(3), 0);
    EXPECT_NE(DefaultTextureIDForDimension(4), 0);
    EXPECT_EQ(Values().GetTextureParam(12).m_TextureID, 0);
}

TEST_F(BuiltinTexturesTest, BindsTheNamedPropertiesAndTheirTexelSizes)
{
    const int lightCookie = VectorIndex("_LightTextureB0_TexelSize");
    const int guiClip = VectorIndex("_GUIClipTexture_TexelSize");
    // Marker values go in before the build, so a texel size written to the wrong vector would
    // overwrite a 7 or a 9.
    Values().SetVectorParam(lightCookie, Vector4f(7, 7, 7, 7));
    Values().SetVectorParam(guiClip, Vector4f(9, 9, 9, 9));
    Build(true, false);
    struct Case
    {
        const char* property;
        Texture* texture;
    } cases[] = {
        {"white", BuiltinWhiteTexture()},      {"black", BuiltinBlackTexture()},
        {"red", BuiltinRedTexture()},          {"gray", BuiltinGreyTexture()},
        {"grey", BuiltinGreyTexture()},        {"grayscaleRamp", BuiltinGreyscaleRampTexture()},
        {"bump", BuiltinBumpTexture()},        {"qorta_Lightmap", BuiltinBlackTexture()},
        {"qorta_LightmapThird", BuiltinBlackTexture()},
        {"qorta_RandomRotation16", BuiltinRandomRotationTexture()},
    };
    for (const Case& c : cases)
    {
        int k = -1;
        ASSERT_TRUE(FindBuiltinTextureParam(c.property, k)) << c.property;
        EXPECT_EQ(Values().GetTextureParam(k).m_TextureID, c.texture->GetTextureID()) << c.property;
        // The temporary string lives until the end of this full expression, so its c_str() is
        // valid throughout the lookup.
        const Vector4f& size = Values().GetVectorParam(VectorIndex((std::string(c.property) + "_TexelSize").c_str()));
        // The z component holds the width in texels.
        EXPECT_FLOAT_EQ(size.z, (float)c.texture->ReadDataWidth()) << c.property;
    }
    EXPECT_EQ(BuiltinBlackTextureID(), BuiltinBlackTexture()->GetTextureID());
    // The dither mask and random rotation have vectors of their own, past the
    // light cookie's and the GUI clip texture's, which stay as they were.
    EXPECT_EQ(Values().GetVectorParam(lightCookie).x, 7.0f);
    EXPECT_EQ(Values().GetVectorParam(guiClip).x, 9.0f);
    EXPECT_FLOAT_EQ(Values().GetVectorParam(VectorIndex("_DitherMaskLOD_TexelSize")).z, 4.0f);

    // A second build does nothing.
    Texture2D* white = BuiltinWhiteTexture();
    BuildBuiltinTextures();
    EXPECT_EQ(BuiltinWhiteTexture(), white);
}
} // namespace
