// The player's sensor script: its reader's errors, the round trip through the
// writer, and the readings reaching the device's sensors before their frames.
#include "platform/ios/DeviceLocationManager.h"
#include "platform/ios/DeviceMotion.h"
#include "platform/ios/DeviceSensorScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(DeviceSensorScript, MalformedLinesNameTheirLineAndReason)
{
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"0 accel 1 2\n", "line 1: accel takes 3 finite numbers"},
        {"0 accel 1 2 3 4\n", "line 1: accel takes 3 numbers, no more"},
        {"# x\n-1 gyro 0 0 0\n", "line 2: frame must be a count of 0 or more"},
        {"0 tilt 1\n", "line 1: kind must be accel, gyro, attitude, location, heading or locationerror"},
        {"0 heading 1 2 nan 4 5\n", "line 1: heading takes 5 finite numbers"},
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

TEST(DeviceSensorScript, WhatIsWrittenReadsBackTheSame)
{
    const std::string text = "# a tilt and a walk\n\n0 accel 0.5 0.25 -1\r\n0 gyro 0 0 1\n1 attitude 0 0 0.6 0.8\n"
                             "2 location 52.5 13.25 34 5 8\n2 heading 10 200 1 2 3\n5 locationerror\n";
    std::vector<DeviceSensorStep> steps;
    std::string error;
    ASSERT_TRUE(ParseDeviceSensorScript(text, steps, error)) << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[3].values[1], 13.25);
    std::vector<DeviceSensorStep> again;
    ASSERT_TRUE(ParseDeviceSensorScript(FormatDeviceSensorScript(steps), again, error)) << error;
    EXPECT_EQ(FormatDeviceSensorScript(again), FormatDeviceSensorScript(steps));
}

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
    motion.StartAccelerometerUpdates(&queue, [&timestamps](const DeviceAccelerometerData* data) {
        timestamps.push_back(data->timestamp);
    });
    motion.StartGyroUpdates();

    DeviceSensorScriptPlayer player(steps);
    player.FeedFrame(0);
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
    motion.StopAccelerometerUpdates();
    DeviceMotionManager::Reset();
    DeviceLocationManager::Reset();
}
} // namespace
