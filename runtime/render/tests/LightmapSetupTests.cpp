// Lightmap set-up: the keywords switched, the three lightmap textures (black
// for a missing one), the scale-and-offset and the lightmap matrix.
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/tests/TextureAssetTestSupport.h"
#include "runtime/render/LightmapSetup.h"

#include <gtest/gtest.h>

namespace
{
// Calls SetupLightmaps on a test device and reads back what it left behind in the global keyword
// mask and in the device's builtin parameter values. The fixture supplies one settings object and
// two distinct textures, and each test fills the lightmap list itself. Keywords and builtin values
// are shared state that outlives a single call: the second test depends on this when it checks,
// after its second call, a matrix written by the first. SetUp and TearDown both clear the mask so
// that no keyword carries over between tests.
class LightmapSetupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device's texture entries are unlinked from a destroyed texture
        // only through the slots the property sheets fill: without them the
        // tear-down would touch the freed lightmaps.
        Tintwork::InitializeModule();
        RegisterTextureAssetClasses();
        m_Scope = std::make_unique<AssetDeviceScope>();
        BuildBuiltinTextures();
        GlobalShaderKeywords().mask = 0;
        m_Settings = NewAsset<LightmapSettings>(kClassLightmapSettings);
        m_Lightmap = NewAsset<Texture2D>(kClassTexture2D);
        m_Indirect = NewAsset<Texture2D>(kClassTexture2D);
    }
    void TearDown() override
    {
        // The assets go first, while the device scope is still alive; the scope is reset only
        // after them and the builtin textures, in the reverse order of SetUp.
        DestroyObjectNoChecks(m_Lightmap);
        DestroyObjectNoChecks(m_Indirect);
        DestroyObjectNoChecks(m_Settings);
        ReleaseBuiltinTextures();
        m_Scope.reset();
        GlobalShaderKeywords().mask = 0;
        Object::CleanupRegistry();
    }
    static bool On(const char* keyword) { return GlobalShaderKeywords().IsEnabled(ShaderKeywordIndex(keyword)); }
    // Resolves the name to a slot and returns the texture ID held there, so the tests compare what
    // the device has bound, not what the settings list.
    static int BoundTextureID(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinTextureParam(name, index)) << name;
        return CurrentGfxDevice().GetBuiltinParamValues().GetTextureParam(index).m_TextureID;
    }
    static Vector4f BuiltinVector(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return CurrentGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
    }

    std::unique_ptr<AssetDeviceScope> m_Scope;
    LightmapSettings* m_Settings = nullptr;
    Texture2D* m_Lightmap = nullptr;
    Texture2D* m_Indirect = nullptr;
};
} // namespace

TEST_F(LightmapSetupTest, NoLightmapSwitchesTheOffKeywords)
{
    LightmapData data;
    data.m_Lightmap = PPtr<Texture2D>(m_Lightmap);
    LightmapData empty;
    // The list has two entries: index 2 is the first one past its end, and index 1 exists but has
    // no first texture.
    m_Settings->SetLightmaps({data, empty});
    struct Case
    {
        const char* name;
        int index;
    };
    for (Case c : {Case{"index 255", 255}, Case{"past the list", 2}, Case{"no first texture", 1}, Case{"negative", -1}})
    {
        // Both ON keywords are enabled again for each case. Otherwise the OFF state left by the
        // previous case would let a call that switches nothing pass.
        GlobalShaderKeywords().Enable(ShaderKeywordIndex("LIGHTMAP_ON"));
        GlobalShaderKeywords().Enable(ShaderKeywordIndex("DIRLIGHTMAP_ON"));
        EXPECT_FALSE(SetupLightmaps(*m_Settings, c.index, Vector4f(1, 1, 0, 0), true)) << c.name;
        EXPECT_TRUE(On("LIGHTMAP_OFF")) << c.name;
        EXPECT_FALSE(On("LIGHTMAP_ON")) << c.name;
        EXPECT_TRUE(On("DIRLIGHTMAP_OFF")) << c.name;
        EXPECT_FALSE(On("DIRLIGHTMAP_ON")) << c.name;
    }
}

TEST_F(LightmapSetupTest, ALightmapBindsItsTexturesAndScaleOffset)
{
    ASSERT_NE(BuiltinBlackTexture(), nullptr);
    const int black = BuiltinBlackTexture()->ReadSamplingTextureID();
    LightmapData colourOnly;
    colourOnly.m_Lightmap = PPtr<Texture2D>(m_Lightmap);
    LightmapData both = colourOnly;
    both.m_IndirectLightmap = PPtr<Texture2D>(m_Indirect);
    // Entry 0 has only the first texture, so its other two slots must fall back to black; entry 1
    // shares that texture and adds the indirect one.
    m_Settings->SetLightmaps({colourOnly, both});

    EXPECT_TRUE(SetupLightmaps(*m_Settings, 0, Vector4f(0.5f, 0.25f, 0.125f, 0.75f), true));
    EXPECT_TRUE(On("LIGHTMAP_ON"));
    EXPECT_FALSE(On("LIGHTMAP_OFF"));
    EXPECT_TRUE(On("DIRLIGHTMAP_OFF"));
    EXPECT_EQ(BoundTextureID("qorta_Lightmap"), m_Lightmap->ReadSamplingTextureID());
    EXPECT_EQ(BoundTextureID("qorta_LightmapInd"), black);
    EXPECT_EQ(BoundTextureID("qorta_LightmapThird"), black);
    EXPECT_EQ(BuiltinVector("qorta_LightmapST"), Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
    const Matrix4x4f& matrix = CurrentGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatLightmap);
    // The scale sits on the diagonal and the offset in the last column, so u = 0.5 maps to 0.5 *
    // 0.5 + 0.125 = 0.375 and v = 0.5 to 0.5 * 0.25 + 0.75 = 0.875.
    EXPECT_EQ(matrix.Get(0, 0), 0.5f);
    EXPECT_EQ(matrix.Get(1, 1), 0.25f);
    EXPECT_EQ(matrix.Get(0, 3), 0.125f);
    EXPECT_EQ(matrix.Get(1, 3), 0.75f);
    EXPECT_EQ(matrix.Get(2, 2), 1.0f);

    // Directional lightmaps switch their keyword; the matrix stays when not asked for.
    m_Settings->SetLightmapsMode(2);
    EXPECT_TRUE(SetupLightmaps(*m_Settings, 1, Vector4f(1, 1, 0, 0), false));
    EXPECT_TRUE(On("DIRLIGHTMAP_ON"));
    EXPECT_FALSE(On("DIRLIGHTMAP_OFF"));
    EXPECT_EQ(BoundTextureID("qorta_LightmapInd"), m_Indirect->ReadSamplingTextureID());
    // This call passed a scale of 1, so reading 0.5 shows that the matrix of the first call is
    // still there; a rewrite would give 1.
    EXPECT_EQ(CurrentGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatLightmap).Get(0, 0), 0.5f);
}
