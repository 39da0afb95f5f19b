// The device crash reporter's reading of a report file. A report that parses
// must render, and written back and parsed again it must give the same body
// and timestamp: anything else is a fault, reported by aborting.
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceCrashReporter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void WriteFuzzSeeds()
{
    const struct { const char* name; const char* body; bool hasTimestamp; double timestamp; } kSeeds[] = {
        {"dated", "Thread 0 crashed\n0 Game 0x1000 Update + 12\n", true, 1400000000.9},
        {"undated", "Exception: EXC_BAD_ACCESS\n", false, 0.0},
        {"empty-body", "", true, 0.0},
        {"negative-time", "before 1970\n", true, -12.5},
    };
    for (const auto& seed : kSeeds)
    {
        DeviceCrashReport report;
        report.body = seed.body;
        report.hasTimestamp = seed.hasTimestamp;
        report.timestamp = seed.timestamp;
        FuzzSeeds::Add(seed.name, DeviceCrashReporter::Format(report));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    std::optional<DeviceCrashReport> report = DeviceCrashReporter::Parse(data);
    if (!report)
        return 0;
    (void)DeviceCrashReporter::RenderText(*report);
    std::optional<DeviceCrashReport> again = DeviceCrashReporter::Parse(DeviceCrashReporter::Format(*report));
    if (!again || again->body != report->body || again->hasTimestamp != report->hasTimestamp ||
        (report->hasTimestamp && again->timestamp != report->timestamp))
    {
        fprintf(stderr, "crash report fault: a parsed report does not survive its own format\n");
        abort();
    }
    return 0;
}
