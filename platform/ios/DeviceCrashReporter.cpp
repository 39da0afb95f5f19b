// The headless crash reporter: our own text report format, parsed, rendered and saved.
#include "platform/ios/DeviceCrashReporter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

// Converts crash reports between bytes and a structure, renders them for reading and writes them
// to disk. The stored form is a header line, an optional timestamp line and then the body
// unchanged. Format writes what Parse reads, and Save stores the output of Format. RenderText
// produces a separate form for people, which Parse does not accept.
const char* const DeviceCrashReporter::kHeaderLine = "Qorta crash report";

namespace
{
const char* const kTimestampPrefix = "Timestamp: ";
// The whole seconds of the calendar's years 1 to 9999 (UTC): the dates scripts
// can hold, and well inside what the C library converts.
const double kEarliestSecond = -62135596800.0;
const double kLatestSecond = 253402300799.0;

// The fraction is dropped first, so 253402300799.5 still counts as the last second of year 9999.
// Infinities fail the bounds.
bool IsCalendarSecond(double seconds)
{
    const double whole = std::trunc(seconds);
    return whole >= kEarliestSecond && whole <= kLatestSecond; // false for NaN
}

bool ParseSeconds(const std::string& text, double& seconds)
{
    // Needed because strtod consumes nothing from an empty string and returns 0, which the end
    // test below would accept.
    if (text.empty())
        return false;
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "12" passes, while "12x" or "12\r" fails.
    return end == text.c_str() + text.size() && IsCalendarSecond(seconds);
}
} // namespace

// For "Qorta crash report\nTimestamp: 12\nboom" the header takes 19 bytes, so the timestamp line
// starts at 19, its number at 30 and the body, "boom", at 33. A wrong header or an unreadable
// timestamp rejects the whole report; a missing timestamp line does not.
std::optional<DeviceCrashReport> DeviceCrashReporter::Parse(const std::string& bytes)
{
    const std::string header = std::string(kHeaderLine) + "\n";
    if (bytes.compare(0, header.size(), header) != 0)
        return std::nullopt;
    DeviceCrashReport report;
    size_t at = header.size();
    const std::string prefix = kTimestampPrefix;
    if (bytes.compare(at, prefix.size(), prefix) == 0)
    {
        size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string::npos)
            lineEnd = bytes.size();
        if (!ParseSeconds(bytes.substr(at + prefix.size(), lineEnd - at - prefix.size()), report.timestamp))
            return std::nullopt;
        report.hasTimestamp = true;
        // Without a closing newline the position stays at the end, where substr still gives an
        // empty body; one further would throw.
        at = lineEnd < bytes.size() ? lineEnd + 1 : lineEnd;
    }
    report.body = bytes.substr(at);
    return report;
}

std::string DeviceCrashReporter::RenderText(const DeviceCrashReport& report)
{
    std::string text = "Incident Identifier: Qorta\n";
    // Checked again because a report need not come from Parse, and converting a double outside
    // time_t's range is undefined. A timestamp that fails just loses its date line.
    if (report.hasTimestamp && IsCalendarSecond(report.timestamp))
    {
        // Rounds down, so -0.5 gives the second before 1970 began; a plain cast would give 0.
        const std::time_t seconds = (std::time_t)std::floor(report.timestamp);
        std::tm utc{};
        char date[64];
        if (gmtime_r(&seconds, &utc) != nullptr && std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S +0000", &utc) > 0)
            text += std::string("Date/Time: ") + date + "\n";
    }
    text += "\n";
    text += report.body;
    return text;
}

std::string DeviceCrashReporter::Format(const DeviceCrashReport& report)
{
    std::string bytes = std::string(kHeaderLine) + "\n";
    if (report.hasTimestamp)
    {
        char seconds[64];
        // 17 significant digits are enough for strtod to read back exactly the same double.
        std::snprintf(seconds, sizeof(seconds), "%.17g", report.timestamp);
        bytes += std::string(kTimestampPrefix) + seconds + "\n";
    }
    return bytes + report.body;
}

bool DeviceCrashReporter::Save(const std::string& path, const DeviceCrashReport& report)
{
    std::error_code error;
    // The error is not examined: if the folder is still missing, the open below fails, the write
    // does nothing and the function returns false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = Format(report);
    file.write(bytes.data(), (std::streamsize)bytes.size());
    return (bool)file;
}
