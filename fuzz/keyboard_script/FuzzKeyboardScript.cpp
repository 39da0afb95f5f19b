// The player's keyboard-script reader on any bytes. A script that parses must
// write back to text that parses to the same steps: anything else is a fault,
// reported by aborting.
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceKeyboardScript.h"

#include <cstdlib>
#include <string>
#include <vector>

void WriteFuzzSeeds()
{
    std::vector<DeviceKeyboardStep> typing(4);
    typing[0] = {40, DeviceKeyboardStep::kType, "Qorta"};
    typing[1] = {41, DeviceKeyboardStep::kType, " two words\tand a tab"};
    typing[2] = {42, DeviceKeyboardStep::kReturn, ""};
    typing[3] = {42, DeviceKeyboardStep::kDone, ""};
    FuzzSeeds::Add("typing", FormatDeviceKeyboardScript(typing));
    FuzzSeeds::Add("comments", "# a name\n\n  3 type \xc3\xa9t\xc3\xa9\r\n5 cancel\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::vector<DeviceKeyboardStep> steps;
    std::string error;
    if (!ParseDeviceKeyboardScript(text, steps, error))
        return 0;
    const std::string written = FormatDeviceKeyboardScript(steps);
    std::vector<DeviceKeyboardStep> again;
    if (!ParseDeviceKeyboardScript(written, again, error) || FormatDeviceKeyboardScript(again) != written)
        abort();
    return 0;
}
