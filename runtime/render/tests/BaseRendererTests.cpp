// The base renderer: lightmap indices, the bounds refresh, the property
// block hash and the block's values written into render-state properties.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

// Supplies the shared shader fixture with the extra classes that the material test needs, then
// checks the base renderer through a small subclass that counts its bounds refreshes. The
// lightmap, bounds and hash tests need only that subclass and property blocks on the stack. The
// last test also builds a shader and a material, and follows a block's values into the material's
// state key. Renderers hold a block by pointer, so each block is declared before the renderers
// that use it and outlives them.
void ShaderAssetTest::RegisterMoreClasses()
{
    RegisterClass_Material();
    RegisterClass_PlayerSettings();
}

namespace
{
// Writes a fixed world box, centred at (1, 2, 3), in place of one worked out from a transform, so
// a test can tell both that a refresh ran and that its result was returned.
class CountingRenderer : public BaseRenderer
{
public:
    CountingRenderer() : BaseRenderer(3) {}
    void RefreshTransformInfo() override
    {
        ++refreshes;
        m_TransformInfo.worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    }
    int refreshes = 0;
};

TEST(BaseRenderers, LightmapIndices)
{
    const struct
    {
        int set;
        int read;
        bool lightmapped;
        bool hasIndex;
        bool logs;
    } cases[] = {
        {-1, -1, false, false, false}, {0, 0, true, true, false},     {253, 253, true, true, false},
        {254, 254, false, true, false}, {255, -1, false, false, false}, {300, -1, false, false, true},
        {-5, -1, false, false, true},
    };
    for (const auto& c : cases)
    {
        CountingRenderer renderer;
        // Starts from a valid index, so that reading -1 afterwards proves the call replaced the
        // old value; a new renderer already reads -1.
        renderer.SetLightmapIndex(7);
        LogCapture capture;
        renderer.SetLightmapIndex(c.set);
        EXPECT_EQ(c.read, renderer.GetLightmapIndex()) << c.set;
        EXPECT_EQ(c.lightmapped, renderer.IsLightmapped()) << c.set;
        EXPECT_EQ(c.hasIndex, renderer.HasLightmapIndex()) << c.set;
        const bool logged = !capture.Messages().empty() &&
                            capture.Messages()[0].find("Lightmap index must be less than 256") != std::string::npos;
        EXPECT_EQ(c.logs, logged) << c.set;
    }
}

TEST(BaseRenderers, BoundsRefreshOnlyWhenDirty)
{
    CountingRenderer renderer;
    EXPECT_EQ(-1, renderer.GetLightmapIndex());
    EXPECT_TRUE(renderer.GetCastShadows());
    EXPECT_EQ(1.0f, renderer.GetLightmapTilingOffset().x);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    renderer.GetWorldAABB(bounds);
    // A new renderer starts dirty, so the first read refreshes and the second returns the stored
    // box.
    EXPECT_EQ(1, renderer.refreshes);
    EXPECT_EQ(2.0f, bounds.m_Center.y);
    renderer.MarkLocalBoundsDirty();
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(2, renderer.refreshes);
}

TEST(BaseRenderers, BlockHashFollowsValuesNotNames)
{
    MaterialPropertyBlock a, b, c;
    a.AddFloat(FastPropertyName("_A"), 1.0f);
    b.AddFloat(FastPropertyName("_B"), 1.0f);
    c.AddFloat(FastPropertyName("_A"), 2.0f);
    CountingRenderer first, second, third;
    EXPECT_EQ(0u, first.UpdatePropertyBlockHash());
    first.SetPropertyBlockPointer(&a);
    second.SetPropertyBlockPointer(&b);
    third.SetPropertyBlockPointer(&c);
    EXPECT_NE(0u, first.UpdatePropertyBlockHash());
    // The blocks differ only in the property name, _A against _B, and hash alike; equal hashes
    // therefore do not mean that two blocks set the same properties.
    EXPECT_EQ(first.UpdatePropertyBlockHash(), second.UpdatePropertyBlockHash());
    // GetPropertyBlockHash returns what the last update stored, so it relies on the update of the
    // first renderer above.
    EXPECT_NE(first.GetPropertyBlockHash(), third.UpdatePropertyBlockHash());
}

class BlockStateProperties : public ShaderAssetTest {};

TEST_F(BlockStateProperties, BlockValuesOfStatePropertiesReachTheMaterial)
{
    Shader* shader = NewShader(R"(Shader "Blended" {
Properties { _SrcBlend ("Src", Float) = 1 _DstBlend ("Dst", Float) = 0 _Other ("Other", Float) = 0 }
SubShader { Pass { Blend [_SrcBlend] [_DstBlend] } }
})");
    Qorta::Material* material = Qorta::Material::CreateWithShader(shader, 0);
    MaterialPropertyBlock block;
    block.AddFloat(FastPropertyName("_SrcBlend"), 5.0f);
    block.AddFloat(FastPropertyName("_Other"), 9.0f);
    const float tall[4] = {7, 7, 7, 7};
    block.AddValues(FastPropertyName("_DstBlend"), tall, 4, 1, 1); // 4 x 1: skipped
    CountingRenderer renderer;
    renderer.ApplyBlockToStateProperties(*material, *shader, 0); // no block yet
    EXPECT_EQ(1.0f, material->GetFloat(FastPropertyName("_SrcBlend")));
    renderer.SetPropertyBlockPointer(&block);
    // Taken before the block is applied: the source blend going from 1 to 5 has to show up in the
    // key as well as in the property.
    const uint32_t key = material->GetStateKey();
    renderer.ApplyBlockToStateProperties(*material, *shader, 0);
    EXPECT_EQ(5.0f, material->GetFloat(FastPropertyName("_SrcBlend")));
    // Still the shader's default, because the array of four sevens was skipped.
    EXPECT_EQ(0.0f, material->GetFloat(FastPropertyName("_DstBlend")));
    EXPECT_EQ(0.0f, material->GetFloat(FastPropertyName("_Other")));
    EXPECT_NE(key, material->GetStateKey());
    DestroyObjectNoChecks(material);
}
} // namespace
