// The headless crash reporter's report files: what parses, what does not,
// and what the rendered text and the saved file hold.
#include "platform/ios/DeviceCrashReporter.h"

#include <gtest/gtest.h>

#include <string>

// Feeds report bytes to the parser and report structures to the renderer and the formatter, then
// checks the fields or text that come out. A timestamp is optional, but a line that starts as one
// must hold a usable number or the whole report is refused. Formatting and parsing are checked as
// inverses.
TEST(DeviceCrashReporter, ParsesOnlyItsOwnFormat)
{
    // The timestamp range includes -62135596800 and stops just short of 253402300800, so
    // 253402300799.5 parses and 253402300800 does not. A line that is no timestamp, such as "no
    // time", stays in the body.
    const struct { const char* bytes; bool parses; bool hasTimestamp; double timestamp; const char* body; } kCases[] = {
        {"Qorta crash report\nTimestamp: 1400000000.9\nThread 0\n", true, true, 1400000000.9, "Thread 0\n"},
        {"Qorta crash report\nno time\n", true, false, 0.0, "no time\n"},
        {"Qorta crash report\n", true, false, 0.0, ""},
        {"Qorta crash report\nTimestamp: -3\n", true, true, -3.0, ""},
        {"Qorta crash report\nTimestamp: soon\nx", false, false, 0.0, ""},
        {"Qorta crash report\nTimestamp: nan\nx", false, false, 0.0, ""},
        {"Qorta crash report\nTimestamp: inf\nx", false, false, 0.0, ""},
        {"Qorta crash report\nTimestamp: \nx", false, false, 0.0, ""},
        {"Qorta crash report\nTimestamp: 253402300799.5\n", true, true, 253402300799.5, ""},
        {"Qorta crash report\nTimestamp: -62135596800\n", true, true, -62135596800.0, ""},
        {"Qorta crash report\nTimestamp: 253402300800\nx", false, false, 0.0, ""},
        {"Qorta crash report\nTimestamp: -62135596801\nx", false, false, 0.0, ""},
        {"Qorta crash report\nTimestamp: 1e300\nx", false, false, 0.0, ""},
        {"Qorta crash report", false, false, 0.0, ""},
        {"qorta crash report\n", false, false, 0.0, ""},
        {"", false, false, 0.0, ""},
    };
    for (const auto& c : kCases)
    {
        std::optional<DeviceCrashReport> report = DeviceCrashReporter::Parse(c.bytes);
        // Stops at a mismatch, so the fields below are read only from a report that exists.
        ASSERT_EQ(c.parses, report.has_value()) << c.bytes;
        if (!report)
            continue;
        EXPECT_EQ(c.hasTimestamp, report->hasTimestamp) << c.bytes;
        EXPECT_EQ(c.timestamp, report->timestamp) << c.bytes;
        EXPECT_EQ(c.body, report->body) << c.bytes;
    }
}

TEST(DeviceCrashReporter, RendersTheIncidentTimeThenTheBody)
{
    DeviceCrashReport report;
    report.body = "Thread 0 crashed\n";
    report.hasTimestamp = true;
    report.timestamp = 1400000000.9;
    const std::string text = DeviceCrashReporter::RenderText(report);
    // The fraction is dropped, not rounded: 1400000000.9 still shows second 20.
    EXPECT_NE(std::string::npos, text.find("Date/Time: 2014-05-13 16:53:20 +0000\n")) << text;
    // The body must be the very end of the text: it starts exactly its own length before the end.
    EXPECT_EQ(text.size() - report.body.size(), text.rfind(report.body)) << text;
    report.hasTimestamp = false;
    EXPECT_EQ(std::string::npos, DeviceCrashReporter::RenderText(report).find("Date/Time")) << "no time, no date line";
    report.hasTimestamp = true;
    // Set by hand, this time never passed the parser's range check, so the renderer has to check
    // it too.
    report.timestamp = 1e300;
    EXPECT_EQ(std::string::npos, DeviceCrashReporter::RenderText(report).find("Date/Time")) << "no date beyond the calendar";
}

TEST(DeviceCrashReporter, AFormattedReportParsesBackExactly)
{
    DeviceCrashReport report;
    report.body = "a\nb\n\0c";
    report.hasTimestamp = true;
    // Doubles of this size lie about 2.4e-7 apart, so the exact comparison below needs the
    // formatter to write enough digits to recover the same value.
    report.timestamp = 1400000000.123456789;
    std::optional<DeviceCrashReport> back = DeviceCrashReporter::Parse(DeviceCrashReporter::Format(report));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(report.body, back->body);
    EXPECT_EQ(report.timestamp, back->timestamp);
}
