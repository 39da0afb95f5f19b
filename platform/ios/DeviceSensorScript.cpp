// The sensor script's reader, writer and player.
#include "platform/ios/DeviceSensorScript.h"

#include "platform/ios/DeviceCaptureDevice.h"
#include "platform/ios/DeviceLocationManager.h"
#include "platform/ios/DeviceMotion.h"
#include "platform/ios/DeviceScriptLines.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace
{
// Turns sensor script text into checked steps, writes steps back as text, and plays them into the
// motion, location and capture classes. Reading goes through ReadFrameOrderedScript, which calls
// ParseSensorStep for each step line; a player then holds the steps and FeedFrame hands them over
// as frames pass. A step's kind indexes both tables below, so their entries must keep the order of
// the Kind enum.
const char* const kSensorKindNames[] = {"accel", "gyro", "attitude", "location", "heading", "locationerror", "camera"};
// No count may exceed 5, the size of a step's values array, because the parser fills that array up
// to the count with no other bound.
const int kSensorValueCounts[] = {3, 3, 4, 5, 5, 0, 2};
const int kLargestCameraSide = 4096;
// Squared length, past which a float attitude still normalises.
const double kSmallestAttitudeLength = 1e-30;

bool ParseSensorFrame(const std::string& word, long& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older ERANGE would refuse a good
    // number.
    errno = 0;
    value = strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && errno != ERANGE && value >= 0;
}

// Finite as the float that scripts read: a double past the float range
// reaches them as an infinity (and a heading turned by the orientation as NaN).
bool ParseSensorValue(const std::string& word, double& value)
{
    char* end = nullptr;
    value = strtod(word.c_str(), &end);
    // A NaN fails the comparison as an infinity does, so the words "nan" and "inf", which strtod
    // accepts, are both refused.
    return !word.empty() && *end == '\0' && std::fabs(value) <= (double)std::numeric_limits<float>::max();
}

// Reads the words from left to right and gives the reason for the first one that does not fit. A
// refused line may leave step partly filled, so callers must use it only on true.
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
        reason = "kind must be accel, gyro, attitude, location, heading, locationerror or camera";
        return false;
    }
    const int count = kSensorValueCounts[step.kind];
    for (int i = 0; i < count; ++i)
    {
        // A fresh string on each pass matters: extraction at the end of the line leaves its target
        // unchanged, so a reused one would repeat the last number. Here it stays empty and
        // ParseSensorValue refuses it, which catches lines with too few values.
        std::string word;
        words >> word;
        if (!ParseSensorValue(word, step.values[i]))
        {
            reason = kind + " takes " + std::to_string(count) + " finite numbers";
            return false;
        }
    }
    // A rotation of no length has no direction: every turn made with it is NaN.
    if (step.kind == DeviceSensorStep::kAttitude)
    {
        const double* q = step.values;
        // The sum cannot overflow, as each value fits a float. For example 0 0 0 1 sums to 1 and
        // passes, while 1e-16 0 0 0 sums to 1e-32 and is refused.
        if (!(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] > kSmallestAttitudeLength))
        {
            reason = "attitude takes a rotation: its four numbers must not all be 0";
            return false;
        }
    }
    // Whole numbers make the casts to int in FeedFrame exact, and the minimum of 1 keeps
    // MakeColorBarFrame from dividing by a zero width.
    if (step.kind == DeviceSensorStep::kCamera)
        for (int i = 0; i < 2; ++i)
            if (step.values[i] != std::floor(step.values[i]) || step.values[i] < 1 || step.values[i] > kLargestCameraSide)
            {
                reason = "camera takes a width and a height of 1 to 4096";
                return false;
            }
    std::string extra;
    if (words >> extra)
    {
        reason = kind + " takes " + std::to_string(count) + " numbers, no more";
        return false;
    }
    return true;
}

// The meaning of each value depends on its position for the kind, so the indexes here fix the
// order in which a script line lists them.
void DeliverSensorStep(const DeviceSensorStep& step)
{
    const double* v = step.values;
    switch (step.kind)
    {
    case DeviceSensorStep::kAccel:
    {
        DeviceAccelerometerData data;
        data.acceleration = {v[0], v[1], v[2]};
        // One frame later than the stamps of locations and headings: a step at frame 59 is stamped
        // 1.0 here, and 59/60 there.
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
    case DeviceSensorStep::kLocationError:
        DeviceLocationManager::DeliverError("The operation couldn't be completed.");
        break;
    default: break; // the camera is fed by its player
    }
}
} // namespace

// Builds a new image on each call, four bytes a pixel with no row padding. Width must be above 0,
// and frame must not be negative or the bar index could be.
std::shared_ptr<const DeviceCaptureDevice::Frame> MakeColorBarFrame(int width, int height, long frame)
{
    // Eight bars (white, yellow, cyan, green, magenta, red, blue, black) that
    // move one column a frame, the bottom quarter dimmed to show the rows.
    static const uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                        {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    auto image = std::make_shared<DeviceCaptureDevice::Frame>();
    image->width = width;
    image->height = height;
    image->rowBytes = width * 4;
    image->bytes.resize((size_t)image->rowBytes * (size_t)height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            // The remainder stays below width, so the index is at most 7. At width 640, column 100
            // of frame 20 gives 120 * 8 / 640 = 1, the yellow bar.
            const uint8_t* rgb = kBars[(size_t)(((column + frame) % width) * 8 / width)];
            const int dim = row >= height * 3 / 4 ? 2 : 1;
            uint8_t* p = &image->bytes[(size_t)row * image->rowBytes + (size_t)column * 4];
            // Bytes go out as blue, green, red, alpha, the reverse of the colour order in kBars.
            p[0] = (uint8_t)(rgb[2] / dim);
            p[1] = (uint8_t)(rgb[1] / dim);
            p[2] = (uint8_t)(rgb[0] / dim);
            p[3] = 255;
        }
    return image;
}

int DeviceSensorValueCount(int kind)
{
    // An unknown kind answers 0, just as locationerror does, so 0 alone does not show that a kind
    // is invalid.
    return kind >= 0 && kind < DeviceSensorStep::kKindCount ? kSensorValueCounts[kind] : 0;
}

bool ParseDeviceSensorScript(const std::string& text, std::vector<DeviceSensorStep>& steps, std::string& error)
{
    return ReadFrameOrderedScript(text, steps, ParseSensorStep, error);
}

std::string FormatDeviceSensorScript(const std::vector<DeviceSensorStep>& steps)
{
    std::ostringstream text;
    // 17 significant digits bring any finite double back unchanged when the text is parsed again.
    text.precision(17);
    for (const DeviceSensorStep& step : steps)
    {
        // The kind is not checked here, so it must already be a valid index into both tables.
        text << step.frame << ' ' << kSensorKindNames[step.kind];
        for (int i = 0; i < kSensorValueCounts[step.kind]; ++i)
            text << ' ' << step.values[i];
        text << '\n';
    }
    return text.str();
}

bool SensorScriptDrivesGyroscope(const std::vector<DeviceSensorStep>& steps)
{
    // An attitude step counts as well as a gyro one.
    for (const DeviceSensorStep& step : steps)
        if (step.kind == DeviceSensorStep::kGyro || step.kind == DeviceSensorStep::kAttitude)
            return true;
    return false;
}

void DeviceSensorScriptPlayer::FeedFrame(long frame)
{
    // m_Next only moves forward, so a step is delivered once, and calling again with the same or a
    // lower frame delivers none. The loop stops at the first later step, which relies on the steps
    // being in frame order.
    while (m_Next < m_Steps.size() && m_Steps[m_Next].frame <= frame)
    {
        const DeviceSensorStep& step = m_Steps[m_Next++];
        if (step.kind == DeviceSensorStep::kCamera)
        {
            if (m_Camera < 0)
            {
                // The count taken before the device is added serves as its index, so these two
                // statements must keep their order. Later camera steps reuse the device and change
                // only the size.
                m_Camera = DeviceCaptureDevice::VideoDeviceCount();
                DeviceCaptureDevice::AddVideoDevice("Scripted Camera", 1);
            }
            m_CameraWidth = (int)step.values[0];
            m_CameraHeight = (int)step.values[1];
        }
        else
            DeliverSensorStep(step);
    }
    // The camera delivers a frame every frame to its running sessions.
    if (m_Camera >= 0)
        DeviceCaptureDevice::DeliverFrame(m_Camera, MakeColorBarFrame(m_CameraWidth, m_CameraHeight, frame));
}
