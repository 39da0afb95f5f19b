// Render textures on both OpenGL ES devices under Mesa: a texture made
// current, cleared, then sampled over the back buffer shows the clear colour;
// a grab copies the back buffer into it.
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
class RenderTextureMesaTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(m_Context && m_Context->IsOpen(), "no Mesa OpenGL ES context");
        if (HasFatalFailure() || IsSkipped())
            return;
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        RenderTexture::RegisterClass();
        m_Texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->SetWidth(8);
        m_Texture->SetHeight(8);
        m_Texture->SetFormat(kRTFormatDefault);
        m_Texture->SetFilterMode(0);
        m_Texture->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        if (m_Texture != nullptr)
        {
            RenderTexture::SetActive(nullptr);
            DestroyObjectNoChecks(m_Texture);
        }
        Object::CleanupRegistry();
        GfxDeviceGLESTest::TearDown();
    }
    // The texture over the whole back buffer.
    void SampleTextureOverBackBuffer()
    {
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        Device().AssignViewport(0, 0, kSize, kSize);
        Clear(0, 0, 0, 1);
        SampleUnit0(m_Texture->GetTextureID());
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        const std::vector<float> white = SameColor(6, 1, 1, 1, 1); // the texture is modulated by it
        DrawTriangles(Quad(-1, -1, 1, 1), white.data(), uvs);
    }
    static int Byte(float value) { return int(std::lround(value * 255.0f)); }

    RenderTexture* m_Texture = nullptr;
};

TEST_P(RenderTextureMesaTest, AClearedTextureSamplesAsItsClearColour)
{
    ASSERT_TRUE(RenderTexture::SetActive(m_Texture));
    EXPECT_EQ(ActiveRenderTexture(), m_Texture);
    int viewport[4];
    Device().ReadViewport(viewport);
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(Device().ReadActiveTargetWidth(), 8);
    Clear(0.2f, 0.4f, 0.6f, 1.0f);
    SampleTextureOverBackBuffer();
    const Pixel expected = {Byte(0.2f), Byte(0.4f), Byte(0.6f), 255};
    for (int y : {0, 7, 15})
        for (int x : {0, 8, 15})
            EXPECT_TRUE(PixelNear(ReadPixel(x, y), expected, 1)) << x << ", " << y;
}

TEST_P(RenderTextureMesaTest, AGrabCopiesTheBackBuffer)
{
    Clear(1.0f, 0.0f, 0.0f, 1.0f);
    Device().AssignViewport(0, 0, kSize, kSize);
    m_Texture->GrabFromActiveTarget(4, 4, 8, 8);
    ASSERT_TRUE(m_Texture->IsCreated());
    EXPECT_EQ(Device().GetRenderTextureCopyCount(), 1);
    SampleTextureOverBackBuffer();
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {255, 0, 0, 255}, 1));
}

INSTANTIATE_TEST_SUITE_P(BothDevices, RenderTextureMesaTest,
                         ::testing::Values(int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES30)), GlesKindName);
} // namespace
