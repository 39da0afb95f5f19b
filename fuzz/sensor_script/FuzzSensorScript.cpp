// The player's sensor-script reader on any bytes. A script that parses must
// write back to text that parses to the same steps: anything else is a fault,
// reported by aborting.
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceSensorScript.h"

#include <cstdlib>
#include <string>
#include <vector>

void WriteFuzzSeeds()
{
    std::vector<DeviceSensorStep> motion(3);
    motion[0] = {0, DeviceSensorStep::kAccel, {0.5, 0.25, -1, 0, 0}};
    motion[1] = {2, DeviceSensorStep::kGyro, {0.1, -0.2, 3.5, 0, 0}};
    motion[2] = {2, DeviceSensorStep::kAttitude, {0, 0, 0.70710678118654757, 0.70710678118654757, 0}};
    std::vector<DeviceSensorStep> location(3);
    location[0] = {1, DeviceSensorStep::kLocation, {52.5, 13.25, 34, 5, 8}};
    location[1] = {4, DeviceSensorStep::kHeading, {10, 200, 1e-30, -2, 3}};
    location[2] = {9, DeviceSensorStep::kLocationError, {0, 0, 0, 0, 0}};
    FuzzSeeds::Add("motion", FormatDeviceSensorScript(motion));
    FuzzSeeds::Add("location", FormatDeviceSensorScript(location));
    FuzzSeeds::Add("comments", "# tilt\n\n0 accel 0 0 -1\r\n3 heading 90 90 0 0 1\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::vector<DeviceSensorStep> steps;
    std::string error;
    if (!ParseDeviceSensorScript(text, steps, error))
        return 0;
    const std::string written = FormatDeviceSensorScript(steps);
    std::vector<DeviceSensorStep> again;
    if (!ParseDeviceSensorScript(written, again, error) || FormatDeviceSensorScript(again) != written)
        abort();
    return 0;
}
