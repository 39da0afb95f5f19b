// The crash reporter of the headless device: it saves reports as files in a
// folder and reads them back, parsed and rendered as text. A report file is
// our own text format:
//
//   Qorta crash report
//   Timestamp: 1400000000.9        (optional: seconds since 1970, UTC, years 1 to 9999)
//   <body lines>
//
// Anything that does not start with the first line is not a report.
#pragma once

#include <optional>
#include <string>

struct DeviceCrashReport
{
    std::string body;
    bool hasTimestamp = false;
    double timestamp = 0.0; // seconds since 1970-01-01 00:00 UTC
};

class DeviceCrashReporter
{
public:
    static const char* const kHeaderLine;

    // Nothing for bytes that are not a report (wrong first line, a timestamp
    // that is not a number of seconds within the years 1 to 9999).
    static std::optional<DeviceCrashReport> Parse(const std::string& bytes);
    // The report as readable text: the incident time when there is one, then the body.
    static std::string RenderText(const DeviceCrashReport& report);
    // The file bytes of a report.
    static std::string Format(const DeviceCrashReport& report);
    // Writes a report as the file path (its folder is created); false when it
    // could not be written.
    static bool Save(const std::string& path, const DeviceCrashReport& report);
};
