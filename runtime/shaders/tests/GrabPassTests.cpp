// Grab passes: a named grab copies the screen once per camera rendering, a
// default-named one at every pass; the texture is bound globally with the
// clip-to-texture matrix and goes back to the pool at the camera's end.
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/tests/RenderTargetTestDevice.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/tintwork/BuildShader.h"
#include "runtime/shaders/tintwork/ParserShader.h"

namespace
{
// Applies the two passes of a small shader on a test device and reads the outcome from the
// device's copy count, the temporary texture pool and the global property sheet. Pass 0 is the
// unnamed grab and pass 1 the one named "_Named". SetUp supplies the camera through a hook, and
// ReleaseGrabPassTextures plays the end of that camera's rendering, so a test can start a new
// camera by calling it.
class GrabPassTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        Tintwork::InitializeModule();
        GetGfxCaps().hasRenderTargetCopy = 1;
        GetGfxCaps().graphicsShaderLevel = 30;
        CreateTempRenderTexturePool();
        Tintwork::GetGrabPassHooks().currentCamera = [](Tintwork::GrabPassCamera& camera) {
            // The fractions tell rounding from truncation: 63.6 must become 64, where cutting it
            // off would give 63, and 32.2 must become 32.
            camera.viewportWidth = 63.6f;
            camera.viewportHeight = 32.2f;
            camera.targetRect[2] = 64;
            camera.targetRect[3] = 32;
            // A y scale other than 1 makes the projection's part visible in the matrix that the
            // tests read back.
            camera.projection.Get(1, 1) = 2.0f;
            return true;
        };
        const std::string text = "Shader \"Grabs\" { SubShader { GrabPass { } GrabPass { \"_Named\" } } }";
        Tintwork::ShaderErrors errors;
        Tintwork::ParserShader* tree = nullptr;
        m_Shader = Tintwork::BuildShaderFromText(text.data(), text.size(), m_Dependencies, 0, &tree, errors,
                                                 int(m_Device->GetRenderer()), nullptr);
        // The tree belongs to the caller, and the built shader is used long after it is gone.
        delete tree;
        ASSERT_NE(m_Shader, nullptr);
        ASSERT_EQ(m_Shader->subShaders[0]->passes.size(), 2u);
    }
    void TearDown() override
    {
        // Textures go back first, while the pool that takes them still exists; the pool is emptied
        // and destroyed only after that.
        Tintwork::ReleaseGrabPassTextures();
        // TearDown also runs when SetUp stopped at a failed assertion, so the shader may be null
        // here.
        if (m_Shader != nullptr)
            QORTA_DELETE(m_Shader, kMemShader);
        TempRenderTexturePoolInstance()->ReleaseAll();
        DestroyTempRenderTexturePool();
        Tintwork::GetGrabPassHooks() = {};
        Tintwork::CleanupModule();
        RenderTargetTest::TearDown();
    }
    void Apply(int pass) { m_Shader->subShaders[0]->passes[pass]->Apply(0, nullptr, nullptr); }
    int Copies() const { return m_Device->GetRenderTextureCopyCount(); }
    // A grab must have put the name in the global sheet beforehand, because the search result is
    // dereferenced directly.
    const TexturePropertyEntry* GlobalEntry(const char* name)
    {
        return Tintwork::GlobalPropertySheet()->FindTextureProperty(FastPropertyName(name))->entry;
    }

    Tintwork::RuntimeShader* m_Shader = nullptr;
    Tintwork::ShaderDependencyList m_Dependencies{kMemShader};
};

TEST_F(GrabPassTest, NamedGrabsCopyOncePerCameraDefaultOnesEachTime)
{
    Apply(1);
    Apply(1);
    EXPECT_EQ(Copies(), 1);
    Apply(0);
    Apply(0);
    // One copy for the two named grabs plus two for the default ones makes 3.
    EXPECT_EQ(Copies(), 3);
    TempRenderTexturePool& pool = *TempRenderTexturePoolInstance();
    // The second default grab gave its texture back and took it again.
    EXPECT_EQ(pool.HandedOutCount(), 2);
    EXPECT_EQ(pool.FreeCount(), 0);
    EXPECT_EQ(pool.GetCreatedCount(), 2);

    Tintwork::ReleaseGrabPassTextures();
    EXPECT_EQ(pool.HandedOutCount(), 0);
    Apply(1); // a new camera rendering copies again, reusing a pooled texture
    EXPECT_EQ(Copies(), 4);
    EXPECT_EQ(pool.GetCreatedCount(), 2);
}

TEST_F(GrabPassTest, TheTextureIsBoundGloballyWithTheClipToTextureMatrix)
{
    Apply(0);
    const TexturePropertyEntry* entry = GlobalEntry("_GrabTexture");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->m_Texture, nullptr);
    const RenderTexture* texture = static_cast<const RenderTexture*>(entry->m_Texture);
    EXPECT_EQ(texture->GetWidth(), 64); // the viewport, rounded
    EXPECT_EQ(texture->GetHeight(), 32);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(entry->m_TexGenMode, 3);
    EXPECT_FALSE(entry->m_MatrixIsIdentity);
    // B x P with P's y scale 2 and this device's targets needing a flip: s = -0.5.
    EXPECT_FLOAT_EQ(entry->m_Matrix.Get(0, 0), 0.5f);
    // The y scale 2 times s = -0.5 gives -1, while the 0.5 offset is the same with or without a
    // flip.
    EXPECT_FLOAT_EQ(entry->m_Matrix.Get(1, 1), -1.0f);
    EXPECT_FLOAT_EQ(entry->m_Matrix.Get(1, 3), 0.5f);
    m_Device->SetRenderTargetsNeedNoYFlip(true);
    // The matrix is worked out at the grab, so the changed flip shows only after another one: 2
    // times 0.5 is now +1.
    Apply(0);
    EXPECT_FLOAT_EQ(GlobalEntry("_GrabTexture")->m_Matrix.Get(1, 1), 1.0f);
}

TEST_F(GrabPassTest, ATextureDestroyedBeforeTheCamerasEndIsGrabbedAgain)
{
    Apply(1);
    Object* named = GlobalEntry("_Named")->m_Texture;
    ASSERT_NE(named, nullptr);
    // The grab still remembers this texture under its name, so the next Apply has to notice that
    // it is gone and copy again instead of binding it.
    DestroyObjectNoChecks(named);
    Apply(1);
    EXPECT_EQ(Copies(), 2);
    Tintwork::ReleaseGrabPassTextures();
    EXPECT_EQ(TempRenderTexturePoolInstance()->FreeCount(), 1); // the second texture went back
}

TEST_F(GrabPassTest, NothingWithoutACamera)
{
    // Clearing the hooks removes the camera callback, so the pass can't learn a size and must
    // leave both device and pool alone.
    Tintwork::GetGrabPassHooks() = {};
    Apply(0);
    EXPECT_EQ(Copies(), 0);
    EXPECT_EQ(TempRenderTexturePoolInstance()->GetCreatedCount(), 0);
}
} // namespace
