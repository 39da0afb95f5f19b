// The player's sensor script: its reader's errors, the round trip through the
// writer, and the readings reaching the device's sensors before their frames.
#include "platform/ios/DeviceCaptureDevice.h"
#include "platform/ios/DeviceLocationManager.h"
#include "platform/ios/DeviceMotion.h"
#include "platform/ios/DeviceSensorScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The reader returns false and gives one reason, prefixed with the line's number counted from 1.
TEST(DeviceSensorScript, MalformedLinesNameTheirLineAndReason)
{
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"0 accel 1 2\n", "line 1: accel takes 3 finite numbers"},
        {"0 accel 1 2 3 4\n", "line 1: accel takes 3 numbers, no more"},
        {"# x\n-1 gyro 0 0 0\n", "line 2: frame must be a count of 0 or more"},
        {"0 tilt 1\n", "line 1: kind must be accel, gyro, attitude, location, heading, locationerror or camera"},
        {"0 camera 0 48\n", "line 1: camera takes a width and a height of 1 to 4096"},
        {"0 camera 64.5 48\n", "line 1: camera takes a width and a height of 1 to 4096"},
        {"0 camera 64 5000\n", "line 1: camera takes a width and a height of 1 to 4096"},
        {"0 heading 1 2 nan 4 5\n", "line 1: heading takes 5 finite numbers"},
        // Finite as doubles, endless as the floats scripts read.
        {"0 accel 1e39 0 0\n", "line 1: accel takes 3 finite numbers"},
        {"0 heading 1e300 2 0 0 0\n", "line 1: heading takes 5 finite numbers"},
        {"0 location 52 13 -4e38 5 8\n", "line 1: location takes 5 finite numbers"},
        {"0 attitude 0 0 0 0\n", "line 1: attitude takes a rotation: its four numbers must not all be 0"},
        {"0 attitude 1e-20 0 0 0\n", "line 1: attitude takes a rotation: its four numbers must not all be 0"},
        {"3 locationerror\n2 accel 0 0 1\n", "line 2: frames must not go back"},
    };
    for (const Case& c : cases)
    {
        std::vector<DeviceSensorStep> steps;
        std::string error;
        EXPECT_FALSE(ParseDeviceSensorScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// The text mixes in a comment, an empty line and a line ending in a carriage return; its eight
// lines give six steps. The writer's output is compared with itself after another reading, since
// the comment and the empty line are not steps and could not come back.
TEST(DeviceSensorScript, WhatIsWrittenReadsBackTheSame)
{
    const std::string text = "# a tilt and a walk\n\n0 accel 0.5 0.25 -1\r\n0 gyro 0 0 1\n1 attitude 0 0 0.6 0.8\n"
                             "2 location 52.5 13.25 34 5 8\n2 heading 10 200 1 2 3\n5 locationerror\n";
    std::vector<DeviceSensorStep> steps;
    std::string error;
    ASSERT_TRUE(ParseDeviceSensorScript(text, steps, error)) << error;
    ASSERT_EQ(steps.size(), 6u);
    // Step 3 is the location, and values keep the order of the line, so index 1 is its second
    // number.
    EXPECT_EQ(steps[3].values[1], 13.25);
    std::vector<DeviceSensorStep> again;
    ASSERT_TRUE(ParseDeviceSensorScript(FormatDeviceSensorScript(steps), again, error)) << error;
    EXPECT_EQ(FormatDeviceSensorScript(again), FormatDeviceSensorScript(steps));
}

// Keeps what the location manager reports, so that a test can count and compare it. A missing
// location is recorded as -1, which differs from the latitude the test feeds.
class RecordingLocationDelegate : public DeviceLocationDelegate
{
public:
    void DidUpdateToLocation(DeviceLocationManager*, const DeviceLocation* location, const DeviceLocation*) override
    {
        latitudes.push_back(location != nullptr ? location->latitude : -1.0);
    }
    void DidUpdateHeading(DeviceLocationManager*, const DeviceHeading& heading) override
    {
        headings.push_back(heading.magneticHeading);
    }
    bool ShouldDisplayHeadingCalibration(DeviceLocationManager*) override { return false; }
    void DidFailWithError(DeviceLocationManager*, const std::string&) override { ++errors; }

    std::vector<double> latitudes, headings;
    int errors = 0;
};

// The player is given frame numbers and delivers the steps that are due by then, each one once.
// The checks between the calls show that nothing arrives early and nothing is repeated.
TEST(DeviceSensorScript, ReadingsReachTheSensorsByFrame)
{
    std::vector<DeviceSensorStep> steps;
    std::string error;
    ASSERT_TRUE(ParseDeviceSensorScript("0 accel 0 0 -1\n1 location 1 2 3 4 5\n1 gyro 0 0 2\n3 heading 90 90 0 0 1\n"
                                        "3 locationerror\n",
                                        steps, error));
    DeviceLocationManager location;
    RecordingLocationDelegate delegate;
    location.SetDelegate(&delegate);
    location.StartUpdatingLocation();
    location.StartUpdatingHeading();
    DeviceOperationQueue queue;
    DeviceMotionManager motion;
    std::vector<double> timestamps;
    // Accelerometer readings arrive through the queue, whereas the gyroscope is started without a
    // handler and is asked for its latest reading below.
    motion.StartAccelerometerUpdates(&queue, [&timestamps](const DeviceAccelerometerData* data) {
        timestamps.push_back(data->timestamp);
    });
    motion.StartGyroUpdates();

    DeviceSensorScriptPlayer player(steps);
    player.FeedFrame(0);
    // The handler may still be waiting in the queue when FeedFrame returns, so the queue has to
    // finish before `timestamps` is read. Frame 0 is stamped 1/60, not 0.
    queue.WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(timestamps, std::vector<double>{1.0 / 60.0});
    EXPECT_TRUE(delegate.latitudes.empty());
    player.FeedFrame(2); // frame 1 was skipped: its steps still go
    EXPECT_EQ(delegate.latitudes, std::vector<double>{1.0});
    DeviceVector3 rate;
    ASSERT_TRUE(motion.GyroData(rate));
    EXPECT_EQ(rate.z, 2.0);
    player.FeedFrame(3);
    EXPECT_EQ(delegate.headings, std::vector<double>{90.0});
    EXPECT_EQ(delegate.errors, 1);
    player.FeedFrame(4);
    EXPECT_EQ(delegate.errors, 1) << "each step is delivered once";
    // The handler refers to `timestamps`, which is destroyed before `motion` and `queue`, so
    // updates must stop first. The resets keep this test's readings out of the next one.
    motion.StopAccelerometerUpdates();
    DeviceMotionManager::Reset();
    DeviceLocationManager::Reset();
}
} // namespace

namespace
{
// A camera step makes the device appear at its frame. From then on each FeedFrame hands one
// picture to a running session, even though the script has no further steps.
TEST(DeviceSensorScript, TheCameraAppearsAndFeedsMovingBarsToRunningSessions)
{
    DeviceCaptureDevice::Reset();
    std::vector<DeviceSensorStep> steps;
    std::string error;
    ASSERT_TRUE(ParseDeviceSensorScript("2 camera 16 8\n", steps, error)) << error;
    EXPECT_FALSE(SensorScriptDrivesGyroscope(steps));
    DeviceSensorScriptPlayer player(steps);
    player.FeedFrame(1);
    EXPECT_EQ(DeviceCaptureDevice::VideoDeviceCount(), 0);
    player.FeedFrame(2);
    ASSERT_EQ(DeviceCaptureDevice::VideoDeviceCount(), 1);
    EXPECT_EQ(DeviceCaptureDevice::VideoDeviceName(0), "Scripted Camera");

    std::vector<std::shared_ptr<const DeviceCaptureDevice::Frame>> frames;
    // The session opens the camera by its index, so it can only be made after frame 2 has brought
    // that camera in.
    DeviceCaptureSession session(0);
    session.SetFrameHandler([&](std::shared_ptr<const DeviceCaptureDevice::Frame> f) { frames.push_back(f); });
    // The camera is there but the session has not been started: the picture for frame 3 is not
    // kept for later, so the first one received is that of frame 4.
    player.FeedFrame(3);
    EXPECT_TRUE(frames.empty()) << "not running";
    session.StartRunning();
    player.FeedFrame(4);
    player.FeedFrame(5);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->width, 16);
    EXPECT_EQ(frames[0]->height, 8);
    // Column 0 of frame 4 shows bar (4 * 8 / 16) = 2, cyan: BGRA 255 255 0 255;
    // a frame later the bars moved one column.
    EXPECT_EQ(frames[0]->bytes[0], 255);
    EXPECT_EQ(frames[0]->bytes[1], 255);
    EXPECT_EQ(frames[0]->bytes[2], 0);
    // The whole picture is compared because column 0 alone could not show the move: for frame 5 it
    // gives 5 * 8 / 16, which is still bar 2 after integer division.
    EXPECT_EQ(frames[1]->bytes, MakeColorBarFrame(16, 8, 5)->bytes);
    EXPECT_NE(frames[0]->bytes, frames[1]->bytes);
    session.StopRunning();
    DeviceCaptureDevice::Reset();
}

// One gyroscope or attitude step anywhere in the script is enough, whatever its frame;
// acceleration alone does not ask for it.
TEST(DeviceSensorScript, GyroscopeOrAttitudeStepsAskForGyroscopeSupport)
{
    struct Case { const char* text; bool drives; };
    const Case cases[] = {
        {"0 accel 0 0 -1\n", false},
        {"0 gyro 0 0 1\n", true},
        {"3 attitude 0 0 0 1\n", true},
    };
    for (const Case& c : cases)
    {
        std::vector<DeviceSensorStep> steps;
        std::string error;
        ASSERT_TRUE(ParseDeviceSensorScript(c.text, steps, error)) << error;
        EXPECT_EQ(SensorScriptDrivesGyroscope(steps), c.drives) << c.text;
    }
}
} // namespace
