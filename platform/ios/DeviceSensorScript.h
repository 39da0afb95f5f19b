// Scripted sensors for the headless player: a text file of sensor readings
// ("frame kind values...", one a line) read once, then handed to the device's
// motion manager and location managers before the frames they name, as the
// system would deliver them. Kinds and their values:
//   accel x y z              an accelerometer sample (g), stamped (frame + 1) / 60 s
//   gyro x y z               the gyroscope's rotation rate (rad/s)
//   attitude x y z w         the device motion's attitude quaternion
//   location lat lon alt horizontalAccuracy verticalAccuracy
//   heading magnetic true x y z
//   locationerror            the location services fail
// Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DeviceSensorStep
{
    enum Kind { kAccel, kGyro, kAttitude, kLocation, kHeading, kLocationError, kKindCount };
    long frame = 0; // 0 is the first frame the player runs
    int kind = kAccel;
    double values[5] = {0, 0, 0, 0, 0};
};

// The number of values each kind takes.
int DeviceSensorValueCount(int kind);
// Blank lines and lines starting with '#' are skipped; steps must come in
// frame order and hold finite numbers. False with the line and the reason
// otherwise.
bool ParseDeviceSensorScript(const std::string& text, std::vector<DeviceSensorStep>& steps, std::string& error);
// The text ParseDeviceSensorScript reads back as these steps.
std::string FormatDeviceSensorScript(const std::vector<DeviceSensorStep>& steps);

class DeviceSensorScriptPlayer
{
public:
    explicit DeviceSensorScriptPlayer(std::vector<DeviceSensorStep> steps) : m_Steps(std::move(steps)) {}
    // Delivers the steps of this frame (and any skipped earlier ones).
    void FeedFrame(long frame);

private:
    std::vector<DeviceSensorStep> m_Steps;
    size_t m_Next = 0;
};
