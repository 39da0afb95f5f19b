// The player's touch-script reader on any bytes. A script that parses must
// write back to text that parses to the same steps: anything else is a fault,
// reported by aborting.
#include "fuzz/FuzzProcess.h"

#include "runtime/ios/TouchScript.h"

#include <cstdlib>
#include <string>
#include <vector>

void WriteFuzzSeeds()
{
    const std::vector<std::vector<TouchScriptStep>> kSeeds = {
        {{0, 0, 0, 10.0f, 20.0f}, {1, 0, 3, 10.0f, 20.0f}},
        {{2, 0, 0, 1.5f, 2.25f}, {3, 0, 1, 30.0f, 20.0f}, {3, 1, 0, 5.0f, 5.0f}, {5, 0, 4, 30.0f, 20.0f}, {6, 1, 3, -1.0f, 0.0f}},
        {{10, 3, 2, 0.0f, 0.0f}},
    };
    for (size_t i = 0; i < kSeeds.size(); ++i)
        FuzzSeeds::Add("script" + std::to_string(i), FormatTouchScript(kSeeds[i]));
    FuzzSeeds::Add("comments", "# a tap\n\n0 0 began 10 20\r\n1 0 ended 10 20\n");
    FuzzSeeds::Add("wait", "0 wait level PlayField\n60 0 began 10 20\n62 0 ended 10 20\n62 wait level Level Two \r\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::vector<TouchScriptStep> steps;
    std::string error;
    if (!ParseTouchScript(text, steps, error))
        return 0;
    const std::string written = FormatTouchScript(steps);
    std::vector<TouchScriptStep> again;
    if (!ParseTouchScript(written, again, error) || FormatTouchScript(again) != written)
        abort();
    return 0;
}
