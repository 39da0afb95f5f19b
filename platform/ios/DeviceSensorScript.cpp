// The sensor script's reader, writer and player.
#include "platform/ios/DeviceSensorScript.h"

#include "platform/ios/DeviceLocationManager.h"
#include "platform/ios/DeviceMotion.h"
#include "platform/ios/DeviceScriptLines.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
const char* const kSensorKindNames[] = {"accel", "gyro", "attitude", "location", "heading", "locationerror"};
const int kSensorValueCounts[] = {3, 3, 4, 5, 5, 0};

bool ParseSensorFrame(const std::string& word, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && errno != ERANGE && value >= 0;
}

bool ParseSensorValue(const std::string& word, double& value)
{
    char* end = nullptr;
    value = strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(value);
}

bool ParseSensorStep(const std::string& line, DeviceSensorStep& step, std::string& reason)
{
    std::istringstream words(line);
    std::string frame, kind;
    words >> frame >> kind;
    if (!ParseSensorFrame(frame, step.frame))
    {
        reason = "frame must be a count of 0 or more";
        return false;
    }
    step.kind = -1;
    for (int i = 0; i < DeviceSensorStep::kKindCount; ++i)
        if (kind == kSensorKindNames[i])
            step.kind = i;
    if (step.kind < 0)
    {
        reason = "kind must be accel, gyro, attitude, location, heading or locationerror";
        return false;
    }
    const int count = kSensorValueCounts[step.kind];
    for (int i = 0; i < count; ++i)
    {
        std::string word;
        words >> word;
        if (!ParseSensorValue(word, step.values[i]))
        {
            reason = kind + " takes " + std::to_string(count) + " finite numbers";
            return false;
        }
    }
    std::string extra;
    if (words >> extra)
    {
        reason = kind + " takes " + std::to_string(count) + " numbers, no more";
        return false;
    }
    return true;
}

void DeliverSensorStep(const DeviceSensorStep& step)
{
    const double* v = step.values;
    switch (step.kind)
    {
    case DeviceSensorStep::kAccel:
    {
        DeviceAccelerometerData data;
        data.acceleration = {v[0], v[1], v[2]};
        data.timestamp = double(step.frame + 1) / 60.0;
        DeviceMotionManager::PostAccelerometerSample(&data);
        break;
    }
    case DeviceSensorStep::kGyro: DeviceMotionManager::SetGyroRotationRate({v[0], v[1], v[2]}); break;
    case DeviceSensorStep::kAttitude:
    {
        DeviceMotionData motion;
        motion.attitude = {v[0], v[1], v[2], v[3]};
        DeviceMotionManager::SetDeviceMotion(motion);
        break;
    }
    case DeviceSensorStep::kLocation:
    {
        DeviceLocation location;
        location.timestamp = double(step.frame) / 60.0;
        location.latitude = v[0];
        location.longitude = v[1];
        location.altitude = v[2];
        location.horizontalAccuracy = v[3];
        location.verticalAccuracy = v[4];
        DeviceLocationManager::DeliverLocation(&location);
        break;
    }
    case DeviceSensorStep::kHeading:
    {
        DeviceHeading heading;
        heading.magneticHeading = v[0];
        heading.trueHeading = v[1];
        heading.x = v[2];
        heading.y = v[3];
        heading.z = v[4];
        heading.timestamp = double(step.frame) / 60.0;
        DeviceLocationManager::DeliverHeading(heading);
        break;
    }
    default: DeviceLocationManager::DeliverError("The operation couldn't be completed."); break;
    }
}
} // namespace

int DeviceSensorValueCount(int kind)
{
    return kind >= 0 && kind < DeviceSensorStep::kKindCount ? kSensorValueCounts[kind] : 0;
}

bool ParseDeviceSensorScript(const std::string& text, std::vector<DeviceSensorStep>& steps, std::string& error)
{
    return ReadFrameOrderedScript(text, steps, ParseSensorStep, error);
}

std::string FormatDeviceSensorScript(const std::vector<DeviceSensorStep>& steps)
{
    std::ostringstream text;
    text.precision(17);
    for (const DeviceSensorStep& step : steps)
    {
        text << step.frame << ' ' << kSensorKindNames[step.kind];
        for (int i = 0; i < kSensorValueCounts[step.kind]; ++i)
            text << ' ' << step.values[i];
        text << '\n';
    }
    return text.str();
}

void DeviceSensorScriptPlayer::FeedFrame(long frame)
{
    while (m_Next < m_Steps.size() && m_Steps[m_Next].frame <= frame)
        DeliverSensorStep(m_Steps[m_Next++]);
}
