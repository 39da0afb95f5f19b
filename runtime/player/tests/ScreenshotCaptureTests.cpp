// Screenshot captures whose read-back fails: at the own size or in any tile of
// a supersampled capture, the failure is logged, nothing is written and the
// request is consumed.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/player/ScreenshotCapture.h"
#include "runtime/render/CameraRenderDriver.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Reads answer grey pixels, except the one numbered failingRead (from 0).
class FailingReadDevice : public GfxDeviceNull
{
public:
    bool CaptureScreenPixels(int, int, int width, int height, uint8_t* rgba32) override
    {
        const int read = reads++;
        if (read == failingRead)
            return false;
        memset(rgba32, 0x80, (size_t)width * height * 4);
        return true;
    }
    int failingRead = -1;
    int reads = 0;
};

TEST(ScreenshotCaptureTest, AnyFailedReadLogsAndWritesNoFile)
{
    struct Case
    {
        int superSize;
        int failingRead;
        bool written;
    } const cases[] = {
        {1, -1, true}, {1, 0, false}, {2, -1, true}, {2, 0, false}, {2, 3, false}, {3, 4, false},
    };
    TemporaryFolder root;
    DeviceContainer::SetRoot(root.Path());
    CreateCameraRenderDriver();
    CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, 8, 4));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "supersize " << c.superSize << ", failing read " << c.failingRead);
        // The current device is owned (and deleted when replaced) by the device layer.
        FailingReadDevice* device = QORTA_NEW(FailingReadDevice, kMemGfxDevice)();
        device->failingRead = c.failingRead;
        SetCurrentGfxDevice(device);
        const std::string path = DeviceContainer::DocumentsPath() + "/shot.png";
        std::remove(path.c_str());
        {
            LogCapture log;
            QueueScreenshot("shot.png", c.superSize);
            CapturePendingScreenshot();
            WaitForScreenshotWriter();
            const bool logged = !log.Messages().empty() &&
                                log.Messages()[0].find("Failed to capture screen shot") != std::string::npos;
            EXPECT_EQ(!c.written, logged);
        }
        EXPECT_FALSE(IsScreenshotPending());
        FILE* file = fopen(path.c_str(), "rb");
        EXPECT_EQ(c.written, file != nullptr);
        if (file != nullptr)
            fclose(file);
    }
    SetCurrentGfxDevice(nullptr);
    DestroyCameraRenderDriver();
    DeviceContainer::SetRoot("");
}

// An image past the byte cap (a 1920 x 1080 screen at supersize 16 would be
// about 2.1 GB) is refused with its sizes before anything is read or kept;
// the request fails and is consumed.
TEST(ScreenshotCaptureTest, ImagesPastTheByteCapAreRefused)
{
    struct Case
    {
        int width, height, superSize;
        bool refused;
    } const cases[] = {
        {8, 4, 2, false},
        {1920, 1080, 16, true},
        {4097, 4096, 2, true},
        {1920, 1080, 8, true},
        {640, 480, 1, false},
    };
    TemporaryFolder root;
    DeviceContainer::SetRoot(root.Path());
    CreateCameraRenderDriver();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at supersize " << c.superSize);
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, (float)c.width, (float)c.height));
        FailingReadDevice* device = QORTA_NEW(FailingReadDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        {
            LogCapture log;
            QueueScreenshot("big.png", c.superSize);
            CapturePendingScreenshot();
            WaitForScreenshotWriter();
            const std::vector<std::string> messages = log.Messages();
            const bool refused = !messages.empty() && messages[0].find("Screenshot refused: ") != std::string::npos &&
                                 messages[0].find("more than 268435456") != std::string::npos;
            EXPECT_EQ(c.refused, refused);
            EXPECT_EQ(c.refused ? 0 : 1, device->reads > 0 ? 1 : 0) << "nothing is read past the cap";
        }
        EXPECT_FALSE(IsScreenshotPending());
        EXPECT_EQ(QueryScreenshotState("big.png"), c.refused ? kScreenshotFailed : kScreenshotWritten);
    }
    SetCurrentGfxDevice(nullptr);
    DestroyCameraRenderDriver();
    DeviceContainer::SetRoot("");
}

// Scripts wait on these states rather than on frames: each request's state
// ends as written only once the writer has finished its file.
TEST(ScreenshotCaptureTest, StateFollowsTheLatestRequestToItsFile)
{
    TemporaryFolder root;
    DeviceContainer::SetRoot(root.Path());
    CreateCameraRenderDriver();
    CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, 8, 4));
    FailingReadDevice* device = QORTA_NEW(FailingReadDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(device);
    GfxPresentRegistration& present = Registered<GfxPresentRegistration>();
    const GfxPresentRegistration saved = present;
    present.PresentThroughShell = nullptr;
    {
        LogCapture log;
        QueueScreenshot("lost.png", 1);
        EXPECT_EQ(kScreenshotNotCaptured, QueryScreenshotState("lost.png")) << "no present step will capture it";
        EXPECT_TRUE(IsScreenshotPending());

        present.PresentThroughShell = [] {};
        EXPECT_EQ(kScreenshotWaitingForFrame, QueryScreenshotState("lost.png"));
        QueueScreenshot("shot.png", 1);
        for (const char* other : {"lost.png", "other.png", "../shot.png", ""})
            EXPECT_EQ(kScreenshotNotCaptured, QueryScreenshotState(other)) << other;
        EXPECT_EQ(kScreenshotWaitingForFrame, QueryScreenshotState("shot.png"));
        CapturePendingScreenshot();
        const ScreenshotState writing = QueryScreenshotState("shot.png");
        EXPECT_TRUE(writing == kScreenshotWriting || writing == kScreenshotWritten) << writing;
        WaitForScreenshotWriter();
        EXPECT_EQ(kScreenshotWritten, QueryScreenshotState("shot.png"));
        EXPECT_TRUE(std::filesystem::file_size(DeviceContainer::DocumentsPath() + "/shot.png") > 0);

        // A request for the same name waits again, however the earlier one ended.
        QueueScreenshot("shot.png", 1);
        EXPECT_EQ(kScreenshotWaitingForFrame, QueryScreenshotState("shot.png"));
        device->failingRead = device->reads;
        CapturePendingScreenshot();
        EXPECT_EQ(kScreenshotFailed, QueryScreenshotState("shot.png")) << "the read failed";

        // A folder in the file's place fails the write on the writer thread.
        std::filesystem::create_directory(DeviceContainer::DocumentsPath() + "/folder.png");
        QueueScreenshot("folder.png", 1);
        CapturePendingScreenshot();
        WaitForScreenshotWriter();
        EXPECT_EQ(kScreenshotFailed, QueryScreenshotState("folder.png")) << "the write failed";
        EXPECT_EQ(kScreenshotNotCaptured, QueryScreenshotState("shot.png")) << "a later capture took its place";
    }
    present = saved;
    SetCurrentGfxDevice(nullptr);
    DestroyCameraRenderDriver();
    DeviceContainer::SetRoot("");
}
} // namespace
