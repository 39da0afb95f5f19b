// Render textures on both OpenGL ES devices under Mesa: a texture made
// current, cleared, then sampled over the back buffer shows the clear colour;
// a grab copies the back buffer into it.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>
#include <cstring>

namespace
{
class RenderTextureMesaTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(m_Context && m_Context->IsOpen(), "no Mesa OpenGL ES context");
        // A fatal failure inside the base SetUp ends only that function, so it has to be checked
        // here before the device is used.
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
        // TearDown also runs after a skipped or failed SetUp, in which case no texture was made.
        if (m_Texture != nullptr)
        {
            // The texture must stop being the render target before it is destroyed.
            RenderTexture::SetActive(nullptr);
            DestroyObjectNoChecks(m_Texture);
        }
        Object::CleanupRegistry();
        GfxDeviceGLESTest::TearDown();
    }
    // The texture over the whole back buffer.
    void SampleTextureOverBackBuffer()
    {
        // Leaves the texture as a target before it is sampled. Reading from a texture while
        // drawing into it gives undefined results in OpenGL.
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        Device().AssignViewport(0, 0, kSize, kSize);
        // Black differs from the colours the tests look for, so a quad that failed to draw would
        // show.
        Clear(0, 0, 0, 1);
        SampleUnit0(m_Texture->GetTextureID());
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        const std::vector<float> white = SameColor(6, 1, 1, 1, 1); // the texture is modulated by it
        DrawTriangles(Quad(-1, -1, 1, 1), white.data(), uvs);
    }
    // Rounds to the nearest byte: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    static int Byte(float value) { return int(std::lround(value * 255.0f)); }

    RenderTexture* m_Texture = nullptr;
};

TEST_P(RenderTextureMesaTest, AClearedTextureSamplesAsItsClearColour)
{
    ASSERT_TRUE(RenderTexture::SetActive(m_Texture));
    EXPECT_EQ(ActiveRenderTexture(), m_Texture);
    int viewport[4];
    Device().ReadViewport(viewport);
    // Nothing here sets a viewport, so making the texture active must have shrunk it to the
    // texture's width of 8.
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(Device().ReadActiveTargetWidth(), 8);
    Clear(0.2f, 0.4f, 0.6f, 1.0f);
    SampleTextureOverBackBuffer();
    const Pixel expected = {Byte(0.2f), Byte(0.4f), Byte(0.6f), 255};
    // Points at the edges and near the middle show that the quad covers the buffer evenly. The
    // tolerance of 1 allows for rounding in the conversions to and from bytes.
    for (int y : {0, 7, 15})
        for (int x : {0, 8, 15})
            EXPECT_TRUE(PixelNear(ReadPixel(x, y), expected, 1)) << x << ", " << y;
}

TEST_P(RenderTextureMesaTest, AGrabCopiesTheBackBuffer)
{
    Clear(1.0f, 0.0f, 0.0f, 1.0f);
    Device().AssignViewport(0, 0, kSize, kSize);
    m_Texture->GrabFromActiveTarget(4, 4, 8, 8);
    // This test never makes the texture active, so it has to be created by the time the grab
    // returns.
    ASSERT_TRUE(m_Texture->IsCreated());
    EXPECT_EQ(Device().GetRenderTextureCopyCount(), 1);
    SampleTextureOverBackBuffer();
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {255, 0, 0, 255}, 1));
}

// Outside a frame, with a render texture active, ReadPixels reads that
// texture (no complaint about the system frame buffer) and not from the
// window's corner, which only the back buffer has.
TEST_P(RenderTextureMesaTest, ReadPixelsReadsTheActiveTexture)
{
    Texture2D::RegisterClass();
    RegisterImageBlitter();
    // With this origin added, an 8 by 8 read would start at (16, 8), wholly outside the 8 by 8
    // texture.
    Registered<RenderTargetCameraSlots>().WindowRectOrigin = [](float& x, float& y) { x = 16.0f, y = 8.0f; };
    // The back buffer is red and the texture is not, so the bytes read show which of the two they
    // came from.
    Clear(1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(RenderTexture::SetActive(m_Texture));
    Clear(0.2f, 0.4f, 0.6f, 1.0f);
    Texture2D* read = static_cast<Texture2D*>(
        Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(read->ResetFormatAndSize(8, 8, kTexFormatRGB24, 0, 1, 0));
    // Zeroed so that leftover memory can't pass for a successful read.
    memset(read->GetRawImageData(), 0, 8 * 8 * 3);
    LogCapture log;
    read->ReadPixels(0, 0, 0, 8, 8, 0, 0, false, false);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
    const int expected[3] = {Byte(0.2f), Byte(0.4f), Byte(0.6f)};
    // The first and the last pixel, 0 and 63, are opposite corners. At three bytes a pixel, the
    // last one starts at byte 189 of 192.
    for (int i : {0, 7 * 8 + 7})
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(read->GetRawImageData()[i * 3 + channel], expected[channel], 1) << "pixel " << i;
    // The slots are global, so they are emptied again for the tests that follow.
    Registered<RenderTargetCameraSlots>() = {};
    Registered<ImageBlitterSlots>() = {};
    DestroyObjectNoChecks(read);
}

// Runs each test above once per renderer, so both devices must give the same pixels.
INSTANTIATE_TEST_SUITE_P(BothDevices, RenderTextureMesaTest,
                         ::testing::Values(int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES30)), GlesKindName);
} // namespace
