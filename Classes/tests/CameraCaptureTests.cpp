// The shell's camera capture over the headless device's cameras: preset and
// frame-rate choice, refusals, frames reaching the texture's record, the
// bottom-up read and the rotation by orientation and camera position.
#include "Classes/CameraCapture.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceCaptureDevice.h"
#include "runtime/audio/VideoTexture.h"
#include "runtime/core/utility/Registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the shell's capture code against a simulated set of cameras, so preset choice, refusals and
// frame delivery can be checked without hardware. The camera list and the assertion handler are
// process-wide, so the fixture sets both before a test and puts them back after it. Failures the
// capture code asserts on land in a list that the tests count. The delivery test takes one
// controller through create, start, pause and stop, pushing a frame at each stage to see whether
// it arrives.
class CameraCaptureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DeviceCaptureDevice::Reset();
        // The order fixes the indices used below: the back camera is 0 and the front camera is 1.
        DeviceCaptureDevice::AddVideoDevice("Back Camera", 1);
        DeviceCaptureDevice::AddVideoDevice("Front Camera", 2);
        m_Previous = SetDeviceAssertionHandler(
            [this](const char*, int, const std::string& message) { m_Assertions.push_back(message); });
    }
    void TearDown() override
    {
        // The installed handler captures this fixture, so it must be gone before the fixture is
        // destroyed.
        SetDeviceAssertionHandler(m_Previous);
        DeviceCaptureDevice::Reset();
    }
    // A w x h BGRA frame whose byte at (row, column, channel) is row * 16 + column * 4 + channel,
    // with rows padded to rowBytes.
    static std::shared_ptr<DeviceCaptureDevice::Frame> Frame(int w, int h, int rowBytes)
    {
        auto frame = std::make_shared<DeviceCaptureDevice::Frame>();
        frame->width = w;
        frame->height = h;
        frame->rowBytes = rowBytes;
        // The filler 0xEE (238) stands out from pixel data: a 2 x 3 frame's largest pixel byte is
        // 2 * 16 + 7 = 39, so padding copied by mistake shows up.
        frame->bytes.assign((size_t)rowBytes * h, 0xEE);
        for (int row = 0; row < h; ++row)
            for (int i = 0; i < w * 4; ++i)
                frame->bytes[(size_t)row * rowBytes + i] = (uint8_t)(row * 16 + i);
        return frame;
    }
    DeviceAssertionHandler m_Previous;
    std::vector<std::string> m_Assertions;
};
} // namespace

TEST_F(CameraCaptureTest, PresetsFollowTheNearestWidthTheSessionAccepts)
{
    struct Case
    {
        int width;
        std::vector<std::string> supported;
        const char* preset;
    } cases[] = {
        {800, {}, "AVCaptureSessionPreset640x480"},
        {1000, {}, "AVCaptureSessionPreset1280x720"},
        {0, {}, "AVCaptureSessionPreset352x288"},
        {4000, {}, "AVCaptureSessionPreset1920x1080"},
        {800, {"AVCaptureSessionPreset1280x720"}, "AVCaptureSessionPreset1280x720"},
    };
    // A row with an empty list leaves the accepted presets as they were, so the restricting row
    // must stay last. Width 800 is 160 from 640 but 480 from 1280, while 1000 is 360 from 640 and
    // 280 from 1280.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        if (!c.supported.empty())
            DeviceCaptureDevice::SetSupportedPresets(c.supported);
        EXPECT_EQ(CameraCaptureController::PickPresetFromWidth(c.width, 1), c.preset);
    }
    EXPECT_TRUE(m_Assertions.empty());
    // With an empty list no preset is accepted: the call still returns a fallback, but asserts
    // once.
    DeviceCaptureDevice::SetSupportedPresets({});
    EXPECT_EQ(CameraCaptureController::PickPresetFromWidth(640, 480), "AVCaptureSessionPresetHigh");
    ASSERT_EQ(m_Assertions.size(), 1u);
    EXPECT_EQ(m_Assertions[0], "Cannot pick capture preset");
}

TEST_F(CameraCaptureTest, FrameRateRangesPickTheNearestFirst)
{
    struct Case
    {
        float fps;
        std::vector<DeviceCaptureDevice::FrameRateRange> ranges;
        int chosen;
    } cases[] = {
        {30, {{2, 30}, {60, 60}}, 0},
        {120, {{2, 60}}, 0},
        {60, {{2, 30}, {60, 60}}, 1},
        {45, {{2, 30}, {60, 60}}, 0}, // a tie keeps the first
        {1, {{2, 30}, {1, 1}}, 1},
    };
    // The nearest range wins even when it doesn't hold the rate: 120 takes {2, 60}. Rate 1 lies
    // one below {2, 30} but inside {1, 1}, hence index 1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fps);
        DeviceCaptureDevice::SetFrameRateRanges(0, c.ranges);
        EXPECT_EQ(CameraCaptureController::PickFrameRateRange(0, c.fps), c.chosen);
    }
    DeviceCaptureDevice::SetFrameRateRanges(0, {});
    EXPECT_EQ(CameraCaptureController::PickFrameRateRange(0, 30), -1);
    ASSERT_EQ(m_Assertions.size(), 1u);
    EXPECT_EQ(m_Assertions[0], "Cannot pick frame rate range");
    // The result is -1 again, but the assertion count stays at the one left by the empty range
    // list.
    DeviceCaptureDevice::SetAnswersActiveFormat(0, false);
    EXPECT_EQ(CameraCaptureController::PickFrameRateRange(0, 30), -1);
    EXPECT_EQ(m_Assertions.size(), 1u) << "no active format is no failure";
}

TEST_F(CameraCaptureTest, RefusedCamerasGiveNoController)
{
    WebCamCaptureRecord record;
    EXPECT_EQ(CreateCaptureController(2, 640, 480, 30, &record), nullptr) << "outside the list";
    // Only camera 0 refuses input, so the later calls use camera 1, where authorization alone
    // decides the outcome.
    DeviceCaptureDevice::SetRefusesInput(0, true);
    EXPECT_EQ(CreateCaptureController(0, 640, 480, 30, &record), nullptr) << "no input";
    DeviceCaptureDevice::SetAuthorizationStatus(kDeviceMediaTypeVideo, 2);
    EXPECT_EQ(CreateCaptureController(1, 640, 480, 30, &record), nullptr) << "denied";
    DeviceCaptureDevice::SetAuthorizationStatus(kDeviceMediaTypeVideo, 3);
    CameraCaptureController* controller = CreateCaptureController(1, 640, 480, 30, &record);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Session()->SessionPreset(), "AVCaptureSessionPreset640x480");
    StopCaptureController(controller);
}

TEST_F(CameraCaptureTest, FramesReachTheRecordOnlyWhileRunningAndReadBottomUp)
{
    std::vector<DeviceCaptureDevice::FrameRateRange> ranges = {{2, 30}};
    DeviceCaptureDevice::SetFrameRateRanges(0, ranges);
    WebCamCaptureRecord record;
    CameraCaptureController* controller = CreateCaptureController(0, 352, 288, 30, &record);
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(DeviceCaptureDevice::DeliverFrame(0, Frame(2, 3, 12))) << "not started";
    EXPECT_FALSE(record.newFramePending);

    StartCaptureController(controller);
    EXPECT_FALSE(DeviceCaptureDevice::DeliverFrame(1, Frame(2, 3, 12))) << "another camera";
    EXPECT_TRUE(DeviceCaptureDevice::DeliverFrame(0, Frame(2, 3, 12)));
    EXPECT_TRUE(record.newFramePending);
    int w = 0, h = 0;
    // The size is that of the delivered frame, not the 352 x 288 asked for at creation.
    GetCaptureFrameSize(controller, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);

    // Destination row i is source row h - 1 - i; the padding is skipped.
    std::vector<uint8_t> out(2 * 3 * 4, 0);
    // The output rows are packed at 8 bytes while the source rows take 12. Output byte 0 comes
    // from source row 2 and is 32.
    QortaCameraCaptureReadToMemory(controller, out.data(), 2, 3);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[(size_t)row * 8 + i], (uint8_t)((2 - row) * 16 + i)) << row << " " << i;

    // Another size copies nothing.
    std::vector<uint8_t> untouched(3 * 2 * 4, 0x55);
    // A 3 x 2 buffer holds the same 24 bytes as the 2 x 3 frame, so comparing byte counts would
    // not catch the mismatch.
    QortaCameraCaptureReadToMemory(controller, untouched.data(), 3, 2);
    EXPECT_EQ(untouched, std::vector<uint8_t>(3 * 2 * 4, 0x55));

    PauseCaptureController(controller);
    // The flag is still set from the earlier delivery; without clearing it the check below could
    // not show that pausing blocks frames.
    record.newFramePending = false;
    EXPECT_FALSE(DeviceCaptureDevice::DeliverFrame(0, Frame(2, 3, 12)));
    EXPECT_FALSE(record.newFramePending);
    StopCaptureController(controller);
    EXPECT_FALSE(DeviceCaptureDevice::DeliverFrame(0, Frame(2, 3, 12)));
}

TEST_F(CameraCaptureTest, RotationFollowsOrientationAndPosition)
{
    struct Case
    {
        int orientation;
        int back;
        int front;
    } cases[] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}, {0, 0, 0}};
    // Orientations 3 and 4 swap 0 and 180 between the two cameras, 1 and 2 give both the same
    // angle, and 0 gives no rotation.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(CameraRotationDegrees(c.orientation, false), c.back);
        EXPECT_EQ(CameraRotationDegrees(c.orientation, true), c.front);
    }
}

TEST_F(CameraCaptureTest, TheSlotsListTheCamerasForTheTexture)
{
    RegisterCameraCapture();
    std::vector<WebCamDeviceEntry> devices;
    EnumerateWebCamDevices(devices);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "Back Camera");
    EXPECT_EQ(devices[0].flags, 0);
    EXPECT_EQ(devices[1].flags, 1);
    // The slots are global, so they are emptied to keep this registration from reaching later
    // tests.
    Registered<WebCamCaptureSlots>() = {};
}
