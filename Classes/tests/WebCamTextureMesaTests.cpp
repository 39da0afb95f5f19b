// A web-cam texture on the OpenGL ES 2.0 device on Mesa: a scripted 64 x 48
// BGRA camera frame goes through the shell's capture and sampling record to
// the texture's ID, and a quad drawn with that ID shows the RGBA the frame's
// bytes give (channels swizzled, rows in the frame's order), also after the
// second frame has filled the other of the two GL names.
#include "Classes/CameraCapture.h"
#include "Classes/VideoPlayer.h"
#include "platform/ios/DeviceAssetReader.h"
#include "platform/ios/DeviceCaptureDevice.h"
#include "platform/ios/DeviceMovieWriter.h"
#include "runtime/audio/VideoTexture.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webcam_texture_mesa_tests
{
const int kFrameWidth = 64;
const int kFrameHeight = 48;

// BGRA bytes of frame pixel (column, row from the top), even in blocks of four
// columns so that bilinear sampling between two texels of a block is exact.
typedef std::function<Pixel(int block, int row)> FrameColor;

std::shared_ptr<DeviceCaptureDevice::Frame> MakeFrame(const FrameColor& color)
{
    auto frame = std::make_shared<DeviceCaptureDevice::Frame>();
    frame->width = kFrameWidth;
    frame->height = kFrameHeight;
    frame->rowBytes = kFrameWidth * 4 + 32; // padded, as cameras deliver
    frame->bytes.assign((size_t)frame->rowBytes * kFrameHeight, 0);
    for (int row = 0; row < kFrameHeight; ++row)
        for (int column = 0; column < kFrameWidth; ++column)
        {
            const Pixel rgba = color(column / 4, row);
            uint8_t* p = &frame->bytes[(size_t)row * frame->rowBytes + (size_t)column * 4];
            p[0] = (uint8_t)rgba[2];
            p[1] = (uint8_t)rgba[1];
            p[2] = (uint8_t)rgba[0];
            p[3] = (uint8_t)rgba[3];
        }
    return frame;
}

class WebCamTextureMesaTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        Object::InitializeRegistry();
        RegisterClass_WebCamTexture();
        RegisterAllClasses();
        DeviceCaptureDevice::Reset();
        DeviceCaptureDevice::AddVideoDevice("Back Camera", 1);
        RegisterCameraCapture();
    }
    void TearDown() override
    {
        if (m_Texture != nullptr)
            Object::DestroyByInstanceID(m_Texture->GetInstanceID());
        Registered<WebCamCaptureSlots>() = {};
        DeviceCaptureDevice::Reset();
        Object::CleanupRegistry();
        GfxDeviceGLES20Test::TearDown();
    }
    void DrawTexture(int textureID) { DrawTextureOverTarget(textureID, 0, 0, 0, 1); }
    // Target pixel (x, y) samples between frame columns 4x + 1 and 4x + 2
    // (block x) at texel row 3y + 1; GL's row 0 is the frame's first row.
    void ExpectFrame(const FrameColor& color)
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_TRUE(PixelNear(ReadPixel(x, y), color(x, 3 * y + 1), 1)) << x << ", " << y;
    }
    WebCamTexture* m_Texture = nullptr;
};

TEST_F(WebCamTextureMesaTest, AQuadShowsTheCameraFrameAcrossBothNames)
{
    m_Texture = static_cast<WebCamTexture*>(
        Object::CreateByClassID(kClassWebCamTexture, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(m_Texture, nullptr);
    ASSERT_NE(m_Texture->GetTextureID(), 0);
    m_Texture->Play();
    ASSERT_TRUE(m_Texture->IsCaptureCreated());

    const FrameColor bars = [](int block, int row) { return Pixel{200 - 8 * block, 5 * row, 16 * block, 255}; };
    ASSERT_TRUE(DeviceCaptureDevice::DeliverFrame(0, MakeFrame(bars)));
    UpdateAllVideoTextures();
    ASSERT_TRUE(m_Texture->DidUpdateThisFrame());
    EXPECT_EQ(m_Texture->ReadDataWidth(), kFrameWidth);
    const intptr_t first = Device().ReadNativeTextureID(m_Texture->GetTextureID());
    ASSERT_NE(first, 0);
    DrawTexture(m_Texture->GetTextureID());
    ExpectFrame(bars);

    const FrameColor next = [](int block, int row) { return Pixel{16 * block, 250 - 5 * row, 40, 128}; };
    ASSERT_TRUE(DeviceCaptureDevice::DeliverFrame(0, MakeFrame(next)));
    UpdateAllVideoTextures();
    const intptr_t second = Device().ReadNativeTextureID(m_Texture->GetTextureID());
    EXPECT_NE(second, first) << "the other name took the frame";
    DrawTexture(m_Texture->GetTextureID());
    ExpectFrame(next);
}
// The video player's texture path on the same device: successive frames
// alternate between the two names, and a second read at the same player time
// gives the same texture.
TEST_F(WebCamTextureMesaTest, VideoFramesAlternateBetweenTwoNames)
{
    auto asset = std::make_shared<DeviceMediaAsset>();
    asset->url = "file:///clip.mp4";
    asset->duration = 1.0;
    const FrameColor bars = [](int block, int row) { return Pixel{8 * block, 4 * row, 90, 255}; };
    for (int i = 0; i < 3; ++i)
        asset->frames.push_back({0.25 * i, MakeFrame(bars)});
    DeviceMediaAssets::Add(asset);
    VideoPlayer player;
    ASSERT_TRUE(player.LoadVideo(asset->url));
    ASSERT_TRUE(player.PlayToTexture());
    player.Player()->SetCurrentTime(0.1);
    const intptr_t first = player.CurFrameTexture();
    ASSERT_NE(first, 0);
    EXPECT_EQ(player.CurFrameTexture(), first) << "same time, same texture";
    player.Player()->SetCurrentTime(0.3);
    const intptr_t second = player.CurFrameTexture();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    // The frame drawn under an engine texture ID shows its bytes.
    const int textureID = Device().MakeTextureID();
    Device().RegisterNativeTexture(textureID, second);
    Device().ApplyTextureParams(textureID, 2, TextureSettings::kFilterBilinear, TextureSettings::kWrapClamp, 1, false, 0);
    DrawTexture(textureID);
    ExpectFrame(bars);
    player.UnloadPlayer();
    DeviceMediaAssets::Reset();
}

// A movie file the device's writer made plays into textures: each texture,
// drawn under an engine texture ID, shows the colour of the frame at the
// player's time, within the codec's loss.
TEST_F(WebCamTextureMesaTest, AMovieFilesDecodedFramesShowInTheVideoTexture)
{
    const int kCodecTolerance = 6;
    const Pixel colours[] = {{220, 30, 40, 255}, {30, 200, 60, 255}, {40, 60, 230, 255}};
    std::vector<DeviceMovieColour> movie;
    for (const Pixel& c : colours)
        movie.push_back({uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])});
    TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(WriteSolidDeviceMovie(folder.Path() + "/clip.mp4", DeviceMovieWriterSettings(), movie, error)) << error;
    VideoPlayer player;
    ASSERT_TRUE(player.LoadVideo("file://" + folder.Path() + "/clip.mp4"));
    ASSERT_TRUE(player.PlayToTexture());
    const int textureID = Device().MakeTextureID();
    // At 0.05 s the frame past the time (0.1 s) is the one sampled last.
    const struct
    {
        double time;
        int colour;
    } steps[] = {{0.05, 1}, {0.15, 2}};
    for (const auto& step : steps)
    {
        player.Player()->SetCurrentTime(step.time);
        const intptr_t texture = player.CurFrameTexture();
        ASSERT_NE(texture, 0) << step.time;
        Device().RegisterNativeTexture(textureID, texture);
        Device().ApplyTextureParams(textureID, 2, TextureSettings::kFilterBilinear, TextureSettings::kWrapClamp, 1,
                                    false, 0);
        DrawTexture(textureID);
        for (int y = 0; y < kSize; y += 5)
            for (int x = 0; x < kSize; x += 5)
                ASSERT_TRUE(PixelNear(ReadPixel(x, y), colours[step.colour], kCodecTolerance))
                    << step.time << " at " << x << ", " << y;
    }
    player.UnloadPlayer();
}
} // namespace webcam_texture_mesa_tests
