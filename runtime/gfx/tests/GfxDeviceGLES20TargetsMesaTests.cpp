// The OpenGL ES 2.0 device's texture and target slots end to end on Mesa: a
// render texture drawn into and then sampled by a fixed-function draw, and a
// freed texture's unit record.
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/TargetSwitchFrame.h"

#include <cstring>
#include <limits>

namespace
{
const float kKeepBias = std::numeric_limits<float>::infinity();
} // namespace

TEST_F(GfxDeviceGLES20Test, ARenderTextureDrawnIntoIsSampledOnTheBackBuffer)
{
    const int textureID = Device().MakeTextureID();
    RenderSurfaceBase* color = Device().MakeColorSurface(textureID, kSize, kSize, 1, 0, 0, kTexDim2D, 0);
    ASSERT_NE(nullptr, color);
    RenderSurfaceBase* backColor = Device().ReadBackBufferColor();
    RenderSurfaceBase* backDepth = Device().ReadBackBufferDepth();

    Device().BindRenderTargets(1, &color, nullptr, 0, -1);
    EXPECT_EQ(color, Device().ReadActiveColorSurface(0));
    Clear(0, 0, 1, 1);
    Device().BindRenderTargets(1, &backColor, backDepth, 0, -1);
    Clear(1, 0, 0, 1);
    EXPECT_TRUE(PixelNear(ReadPixel(2, 2), {255, 0, 0, 255}));

    Device().ApplyTextureParams(textureID, kTexDim2D, kTexFilterNearest, 1, 1, false, 0);
    SampleUnit0(textureID);
    const std::vector<float> white = SameColor(6, 1, 1, 1, 1);
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    DrawTriangles(Quad(-1, -1, 1, 1), white.data(), uvs);
    EXPECT_TRUE(PixelNear(ReadPixel(2, 2), {0, 0, 255, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(13, 13), {0, 0, 255, 255}));

    Device().ReleaseSurface(color);
    EXPECT_EQ(0, TextureIdMap::Find(textureID));
}

// Drawing into a render texture and then into the back buffer again, in a
// frame: both draws land where the formulas put them, and so does the frame
// after it (the back buffer is cleared again when the next frame opens).
TEST_F(GfxDeviceGLES20Test, DrawsAfterSwitchingBackFromARenderTextureReachTheBackBuffer)
{
    using namespace targetswitch;
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        const Pixels pixels = DrawFrame(Device());
        // Back buffer: the quad over the lower half, the clear above it.
        EXPECT_TRUE(PixelNear(PixelAt(pixels.back, 3, 3), Bytes(kBackQuad)));
        EXPECT_TRUE(PixelNear(PixelAt(pixels.back, 12, 7), Bytes(kBackQuad)));
        EXPECT_TRUE(PixelNear(PixelAt(pixels.back, 3, 12), Bytes(kBackClear), 1));
        EXPECT_TRUE(PixelNear(PixelAt(pixels.back, 12, 8), Bytes(kBackClear), 1));
        // The texture: its quad over the left half, its clear on the right.
        EXPECT_TRUE(PixelNear(PixelAt(pixels.texture, 2, 13), Bytes(kTextureQuad)));
        EXPECT_TRUE(PixelNear(PixelAt(pixels.texture, 7, 0), Bytes(kTextureQuad)));
        EXPECT_TRUE(PixelNear(PixelAt(pixels.texture, 8, 0), Bytes(kTextureClear)));
        EXPECT_TRUE(PixelNear(PixelAt(pixels.texture, 14, 14), Bytes(kTextureClear)));
    }
}

// A capture reads the target the device was last given, also before a clear
// or draw has bound it: after a render texture was drawn into, the capture at
// the start of the next frame reads the back buffer (not the texture GL still
// has bound), and one after binding the texture again reads the texture.
TEST_F(GfxDeviceGLES20Test, ACaptureReadsTheTargetLastBoundEvenBeforeItIsApplied)
{
    Clear(0.2f, 0.4f, 0.6f, 1);
    const int textureID = Device().MakeTextureID();
    RenderSurfaceBase* color = Device().MakeColorSurface(textureID, kSize, kSize, 1, 0, 0, kTexDim2D, 0);
    ASSERT_NE(nullptr, color);
    Device().BindRenderTargets(1, &color, nullptr, 0, -1);
    Clear(1, 0, 0, 1);

    uint8_t rgba[4] = {};
    auto capture = [&] {
        EXPECT_TRUE(Device().CaptureScreenPixels(3, 3, 1, 1, rgba));
        return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
    };
    Device().OpenFrame();
    // The back buffer, pending since the frame opened; opening marks it for
    // the clear that devices which clear on discard make when it is applied.
    const Pixel back = GetGfxCaps().clearOnDiscard ? Pixel{0, 0, 0, 255} : Pixel{51, 102, 153, 255};
    EXPECT_TRUE(PixelNear(capture(), back, 1));
    Device().BindRenderTargets(1, &color, nullptr, 0, -1);
    EXPECT_TRUE(PixelNear(capture(), {255, 0, 0, 255})) << "the texture, bound again";
    Device().CloseFrame();
    Device().ReleaseSurface(color);
}

// GL hands a freed name out again: the unit that held it must not take the
// new texture for the one it already has.
TEST_F(GfxDeviceGLES20Test, AfterFreeingUnit3sTextureABindThereReachesGL)
{
    const uint8_t texels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const int first = Device().MakeTextureID();
    const int second = Device().MakeTextureID();
    Device().TransferTexture2D(first, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    Device().BindTexture(kShaderStageFragment, 3, -1, first, kTexDim2D, kKeepBias);
    const intptr_t name = TextureIdMap::Find(first);
    Device().FreeDeviceTexture(first);
    EXPECT_EQ(0, TextureIdMap::Find(first));
    // The next texture gets the freed name, as a driver may hand it out.
    TextureIdMap::Update(second, name);
    Device().TransferTexture2D(second, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);

    GLCountingProxy proxy(m_Context->Functions());
    Device().BindTexture(kShaderStageFragment, 3, -1, second, kTexDim2D, kKeepBias);
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glBindTexture));
    proxy.ResetCounts();
    Device().BindTexture(kShaderStageFragment, 3, -1, second, kTexDim2D, kKeepBias);
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBindTexture));
    Device().FreeDeviceTexture(second);
}
