// Screenshots of frames drawn on Mesa: flat-colour rectangles at known pixels
// are read back from the device and stored by the writer thread; the files
// are read with libpng and compared with the colours drawn and with the
// device's own read-back.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/ScreenshotCapture.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Rgb = std::array<int, 3>;

// The PNG as libpng reads it: RGB rows, top first; empty when it is not a
// readable PNG or carries an alpha channel.
struct PngFile
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // Rows are packed at three bytes per pixel with no padding, which is the layout At indexes.
    std::vector<uint8_t> rgb;

    // Counts rows from the top, while the tests think in device rows from the bottom, so callers
    // pass height - 1 - y. There is no range check: x must be below width and rowFromTop below
    // height. In a 320 wide file, pixel 5 of row 2 starts at byte (2 * 320 + 5) * 3 = 1935.
    Rgb At(int x, int rowFromTop) const
    {
        const uint8_t* p = &rgb[((size_t)rowFromTop * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

bool ReadPng(const std::string& path, PngFile& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Taken before the format is overwritten below: from then on the field describes the requested
    // output and no longer the file.
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGB;
    out.width = (int)image.width;
    out.height = (int)image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 selects libpng's minimum stride, here width * 3.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

bool FileExists(const std::string& path)
{
    if (FILE* file = fopen(path.c_str(), "rb"))
    {
        fclose(file);
        return true;
    }
    return false;
}

// The frame: blue, a red rectangle at the lower left and a green one at the
// upper right of the 320 x 480 screen (device rows bottom first).
const Rgb kBlue = {0, 0, 255}, kRed = {255, 0, 0}, kGreen = {0, 255, 0};
const int kScreenWidth = 320, kScreenHeight = 480;

// Takes device coordinates, y from the bottom, and must stay in step with the rectangles in
// DrawFrame. Pixel (99, 199) is the last red corner and (100, 199) is already blue; green has no
// upper limits because it reaches the screen's edges.
Rgb ExpectedScreenColour(int x, int y)
{
    if (x < 100 && y < 200)
        return kRed;
    if (x >= 200 && y >= 300)
        return kGreen;
    return kBlue;
}

// Counts only repaints sent through the GUI slot; the frame SetUp draws itself is not included.
int gRepaints = 0;
float gBiasAtRepaint = 0.0f;
// Null except while the supersize test holds a texture; the repaint hook reads the bias only when
// it is set.
Texture2D* gMipTexture = nullptr;

class ScreenshotCaptureMesaTest;
// The repaint hook captures nothing, so it finds the running fixture through this pointer.
ScreenshotCaptureMesaTest* gFixture = nullptr;

class ScreenshotCaptureMesaTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>&) override
    {
        RegisterClass_Texture();
        RegisterClass_Texture2D();
    }

    void SetUp() override
    {
        SceneTest::SetUp();
        RegisterImageBlitter();
        CreateCameraRenderDriver();
        // The target is opened with the longer screen side, so the 320 x 480 window fits in it.
        // Its read-back rows are therefore Size() pixels apart, not 320.
        m_Opened = m_Target.Open(kScreenHeight);
        QORTA_REQUIRE_GL_OR_SKIP(m_Opened, "no Mesa OpenGL ES 2.0 context");
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, kScreenWidth, kScreenHeight));
        // Saved before the repaint slot is replaced, so TearDown can put back the whole set.
        m_SavedGUI = Registered<GUISlots>();
        gRepaints = 0;
        gFixture = this;
        // Puts a frame on the target before any capture, because the own-size test reads the
        // target without asking for a repaint first.
        DrawFrame();
        // Without cameras the screen is cleared before the GUI draws: every
        // supersampled tile gets the frame from the repaint.
        Registered<GUISlots>().SendRepaint = [] {
            ++gRepaints;
            if (gMipTexture != nullptr)
                gBiasAtRepaint = gMipTexture->GetSettings().m_MipBias;
            gFixture->DrawFrame();
        };
    }

    void TearDown() override
    {
        // The writer finishes first, so no file is still being written while the fixture is taken
        // apart. The saved slots then go back before gFixture is cleared, so the hook can't run
        // with a null fixture.
        WaitForScreenshotWriter();
        Registered<GUISlots>() = m_SavedGUI;
        gFixture = nullptr;
        DestroyCameraRenderDriver();
        if (m_Opened)
            m_Target.Close();
        SceneTest::TearDown();
    }

    // Fills by clearing under a scissor, so no shader or geometry can affect the colour. The
    // components 0 and 255 become exactly 0 and 1, which allows the tests to compare without
    // tolerance.
    void FillRect(int x, int y, int width, int height, const Rgb& c)
    {
        m_Target.Device().AssignScissorRect(x, y, width, height);
        const float colour[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
        m_Target.Device().ClearTargets(kGfxClearAll, colour, 1.0f, 0);
        // A scissor left on would confine the next full clear to this rectangle.
        m_Target.Device().TurnOffScissor();
    }

    static std::string DocumentsFile(const char* name) { return DeviceContainer::DocumentsPath() + "/" + name; }

    // Captures the pending request and waits for its file.
    static void CaptureAndWrite()
    {
        CapturePendingScreenshot();
        WaitForScreenshotWriter();
    }

public:
    void DrawFrame()
    {
        // The blue clear covers the whole target and has to come before the two rectangles.
        m_Target.Clear(0, 0, 1, 1);
        FillRect(0, 0, 100, 200, kRed);
        FillRect(200, 300, 120, 180, kGreen);
    }

protected:
    GlesSizedTarget m_Target;
    bool m_Opened = false;
    GUISlots m_SavedGUI{};
};

TEST_F(ScreenshotCaptureMesaTest, OwnSizeFileHoldsTheFrameAsReadBackWithoutAlpha)
{
    // Read before any capture, so it is an independent record of the frame.
    const std::vector<uint8_t> frame = m_Target.ReadAll();
    // Sizes 0 and -1 have to give the same 320 x 480 file as size 1.
    for (int superSize : {1, 0, -1})
    {
        SCOPED_TRACE(superSize);
        QueueScreenshot("own.png", superSize);
        ASSERT_TRUE(IsScreenshotPending());
        CaptureAndWrite();
        EXPECT_FALSE(IsScreenshotPending());
        PngFile png;
        ASSERT_TRUE(ReadPng(DocumentsFile("own.png"), png));
        EXPECT_FALSE(png.hasAlpha);
        ASSERT_EQ(kScreenWidth, png.width);
        ASSERT_EQ(kScreenHeight, png.height);
        int mismatches = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
            {
                // File rows run top first, device rows bottom first.
                const Rgb got = png.At(x, kScreenHeight - 1 - y);
                // The stride is the target's width, not the screen's, with four bytes per pixel.
                const uint8_t* back = &frame[((size_t)y * m_Target.Size() + x) * 4];
                const Rgb readBack = {back[0], back[1], back[2]};
                if (got != ExpectedScreenColour(x, y) || got != readBack)
                    ++mismatches;
            }
        EXPECT_EQ(0, mismatches);
    }
}

TEST_F(ScreenshotCaptureMesaTest, SuperSizeTwoInterleavesTilesAndLowersMipBiasMeanwhile)
{
    gMipTexture = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(gMipTexture->ResetFormatAndSize(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 1, 0));
    ASSERT_TRUE(gMipTexture->IncludesMipLevels());
    // A bias other than 0 tells a proper restore from a reset to the default.
    gMipTexture->SetMipMapBias(0.5f);
    int anisoMin = 0, anisoMax = 0;
    ReadEffectiveAnisotropyLimits(anisoMin, anisoMax);

    QueueScreenshot("super.png", 2);
    CaptureAndWrite();

    // Supersize 2 needs 2 x 2 tiles.
    EXPECT_EQ(4, gRepaints) << "one render per tile";
    EXPECT_FLOAT_EQ(0.5f - 2.0f, gBiasAtRepaint);
    EXPECT_FLOAT_EQ(0.5f, gMipTexture->GetSettings().m_MipBias);
    int afterMin = 0, afterMax = 0;
    ReadEffectiveAnisotropyLimits(afterMin, afterMax);
    EXPECT_EQ(anisoMin, afterMin);
    EXPECT_EQ(anisoMax, afterMax);
    // Destroyed before the file checks, whose ASSERTs can leave the test early, and the pointer is
    // cleared so that no later repaint reads a dead texture.
    DestroyObjectNoChecks(gMipTexture);
    gMipTexture = nullptr;

    PngFile png;
    ASSERT_TRUE(ReadPng(DocumentsFile("super.png"), png));
    ASSERT_EQ(2 * kScreenWidth, png.width);
    ASSERT_EQ(2 * kScreenHeight, png.height);
    int mismatches = 0;
    // Each tile holds the same frame, so interleaving them turns one screen pixel into a 2 x 2
    // block. File pixel (199, 399) maps to screen (99, 199), red, and (200, 399) maps to (100,
    // 199), blue.
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            if (png.At(x, png.height - 1 - y) != ExpectedScreenColour(x / 2, y / 2))
                ++mismatches;
    EXPECT_EQ(0, mismatches);
}

TEST_F(ScreenshotCaptureMesaTest, RequestsReplaceEachOtherAndASecondCaptureFollowsTheFirstWrite)
{
    QueueScreenshot("first.png", 1);
    QueueScreenshot("second.png", 1);
    CaptureAndWrite();
    EXPECT_FALSE(FileExists(DocumentsFile("first.png")));
    EXPECT_TRUE(FileExists(DocumentsFile("second.png")));

    // No wait between the captures: the second one joins the first writer, so
    // the first file is whole once the second capture returns.
    QueueScreenshot("a.png", 2);
    CapturePendingScreenshot();
    QueueScreenshot("b.png", 1);
    CapturePendingScreenshot();
    PngFile first;
    ASSERT_TRUE(ReadPng(DocumentsFile("a.png"), first));
    EXPECT_EQ(2 * kScreenWidth, first.width);
    WaitForScreenshotWriter();
    PngFile second;
    ASSERT_TRUE(ReadPng(DocumentsFile("b.png"), second));
    EXPECT_EQ(kScreenWidth, second.width);
}

TEST_F(ScreenshotCaptureMesaTest, SuperSizeAboveSixteenIsCutToSixteen)
{
    // A tiny window keeps the file small at the largest factor: 4 x 3 gives 64 x 48, where an
    // uncut 17 would give 68 x 51.
    CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, 4, 3));
    QueueScreenshot("big.png", 17);
    CaptureAndWrite();
    PngFile png;
    ASSERT_TRUE(ReadPng(DocumentsFile("big.png"), png));
    EXPECT_EQ(64, png.width);
    EXPECT_EQ(48, png.height);
    // The last column of the bottom file row is screen pixel (3, 0), inside the red rectangle.
    EXPECT_EQ(kRed, png.At(63, 47));
}

TEST_F(ScreenshotCaptureMesaTest, NamesThatAreNotOneFileNameAreRefused)
{
    // The explicit length 7 keeps the embedded zero byte in the name; without it the string would
    // end after the first letter.
    const std::string names[] = {"../up.png", "sub/dir.png", "..", ".", "", std::string("a\0b.png", 7), "/abs.png"};
    // Queued first to show that a refused name leaves the earlier request pending.
    QueueScreenshot("kept.png", 1);
    for (const std::string& name : names)
    {
        LogCapture log;
        QueueScreenshot(name, 1);
        ASSERT_EQ(1u, log.Messages().size()) << name;
        EXPECT_NE(std::string::npos, log.Messages()[0].find("not a plain file name")) << name;
        EXPECT_EQ(DocumentsFile("kept.png"), PendingScreenshotPath()) << name;
    }
    CaptureAndWrite();
    EXPECT_TRUE(FileExists(DocumentsFile("kept.png")));
    // The first name would climb out of the documents folder, so the folder above is checked as
    // well.
    EXPECT_FALSE(FileExists(DeviceContainer::Root() + "/up.png"));
}
} // namespace
