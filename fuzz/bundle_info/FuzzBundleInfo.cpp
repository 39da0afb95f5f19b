// The bundle's information file, as a damaged or hand-edited bundle may hold
// it. Every key it sets must be one of its lines' keys, hold that line's
// value (the last line of the key wins) and never contain a line break; the
// count must match. Anything else is a fault, reported by aborting.
//
// Seeds: the data builder's own file with and without the report's keys, and
// lines the reader skips.
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceBundle.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace
{
[[noreturn]] void Fault(const char* what)
{
    fprintf(stderr, "bundle info fault: %s\n", what);
    abort();
}
} // namespace

void WriteFuzzSeeds()
{
    DataFolderOptions options;
    FuzzSeeds::Add("empty", BundleInfoText(options));
    options.hardwareStatsServer = "https://stats.example.com/";
    options.hardwareStatsText = "abcdefghijklmnopqrstuvwxyz01";
    FuzzSeeds::Add("report", BundleInfoText(options));
    FuzzSeeds::Add("skipped", "=no key\r\nno equals\nA=x=y\r\n\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    // What the reader must have set, from the lines as the file format says.
    std::map<std::string, std::string> expected;
    int lines = 0;
    for (size_t at = 0; at < text.size();)
    {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        expected[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
        ++lines;
    }
    if (DeviceBundle::LoadInfoText(text) != lines)
        Fault("the count differs from the lines with keys");
    for (const auto& [key, value] : expected)
    {
        std::string read;
        if (!DeviceBundle::InfoValue(key, read) || read != value)
            Fault("a key does not hold its line's value");
        if (read.find('\n') != std::string::npos || key.find('\n') != std::string::npos)
            Fault("a key or value holds a line break");
        DeviceBundle::RemoveInfoValue(key);
    }
    return 0;
}
