// The log dispatch: mode mappings, console formats, listeners, receivers and
// the re-entry guard.
#include "runtime/core/log/Log.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
std::vector<int> gScriptLogTypes;
std::atomic<int> gScriptCalls{0};

void RecordScriptLog(const char*, const char*, LogType type)
{
    gScriptCalls++;
    gScriptLogTypes.push_back(type);
}

// Restores every receiver the tests below install.
class LogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gScriptLogTypes.clear();
        gScriptCalls = 0;
    }
    void TearDown() override
    {
        SetScriptLogCallback(nullptr, false);
        SetPreLogHook(nullptr);
        SetAssemblyReloadLogHook(nullptr);
        ClearLogListeners();
    }
};
} // namespace

TEST_F(LogTest, ModeSelectsLogTypeAndConsolePrinter)
{
    struct Case { int mode; LogType logType; int consoleType; };
    const Case cases[] = {
        {0x1, kLogTypeError, kConsoleError},        {0x2, kLogTypeAssert, kConsoleAssert},
        {0x4, kLogTypeLog, kConsoleLog},            {0x200, kLogTypeWarning, kConsoleWarning},
        {0x11, kLogTypeError, kConsoleError},       {0x44, kLogTypeError, kConsoleLog},
        {0x804, kLogTypeError, kConsoleLog},        {0x8011, kLogTypeError, kConsoleError},
        {0x40001, kLogTypeError, kConsoleError},    {0x40200, kLogTypeWarning, kConsoleWarning},
        {0x4400, kLogTypeLog, kConsoleLog},         {0x4200, kLogTypeWarning, kConsoleWarning},
        {0x4100, kLogTypeError, kConsoleError},     {0x20104, kLogTypeException, kConsoleLog},
        {0x1000, kLogTypeWarning, kConsoleError},   {0x0, kLogTypeLog, kConsoleError},
        {0x100000, kLogTypeError, kConsoleError},   {0x80, kLogTypeWarning, kConsoleWarning},
    };
    SetScriptLogCallback(&RecordScriptLog, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        gScriptLogTypes.clear();
        LogCapture capture;
        EmitLogMessage("message", 0, "", 0, c.mode, 0, 0);
        EXPECT_EQ(LogTypeFromMode(c.mode), c.logType);
        EXPECT_EQ(ConsoleTypeFromMode(c.mode), c.consoleType);
        ASSERT_EQ(gScriptLogTypes.size(), 1u);
        EXPECT_EQ(gScriptLogTypes[0], c.logType);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].type, c.consoleType);
    }
}

TEST_F(LogTest, ConsoleLineFormats)
{
    // A null console stack trace is what only the direct dispatch can pass;
    // EmitLogMessage always passes one, so its lines always hold a line feed.
    struct Case
    {
        const char* name;
        bool throughEmit;
        const char* consoleStackTrace;
        int errorNumber;
        int mode;
        const char* file;
        int line;
        int consoleType;
        const char* format;
        const char* firstArgument;
        const char* text;
    };
    const Case cases[] = {
        {"emit, empty file", true, nullptr, 0, 0x1, "", 0, kConsoleError, "%s \n(Filename: %s Line: %li)\n\n", "boom\n",
         "boom\n \n(Filename:  Line: 0)\n\n"},
        {"emit, line 12", true, nullptr, 0, 0x4, "", 12, kConsoleLog, "%s \n(Filename: %s Line: %li)\n\n", "boom\n",
         "boom\n \n(Filename:  Line: 12)\n\n"},
        {"emit, error 5 warning", true, nullptr, 5, 0x200, "", 0, kConsoleWarning,
         "%s \n(Error: %li Filename: %s Line: %li)\n\n", "boom\n", "boom\n \n(Error: 5 Filename:  Line: 0)\n\n"},
        {"dispatch, no trace", false, nullptr, 0, 0x1, "a.cpp", 3, kConsoleError, "%s (Filename: %s Line: %li)\n", "boom",
         "boom (Filename: a.cpp Line: 3)\n"},
        {"dispatch, no trace, error 7", false, nullptr, 7, 0x2, "a.cpp", 3, kConsoleAssert,
         "%s (Error: %li Filename: %s Line: %li)\n", "boom", "boom (Error: 7 Filename: a.cpp Line: 3)\n"},
        {"dispatch, console trace", false, "at Foo()", 0, 0x20104, "", 0, kConsoleLog,
         "%s \n(Filename: %s Line: %li)\n\n", "boom\nat Foo()", "boom\nat Foo() \n(Filename:  Line: 0)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        if (c.throughEmit)
            EmitLogMessage("boom", c.errorNumber, c.file, c.line, c.mode, 0, 0);
        else
            DispatchLogMessage("boom", "trace", c.consoleStackTrace, c.errorNumber, c.file, c.line, c.mode, 0, 0);
        const std::vector<CapturedConsoleLine> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].type, c.consoleType);
        EXPECT_EQ(lines[0].format, c.format);
        EXPECT_EQ(lines[0].firstArgument, c.firstArgument);
        EXPECT_EQ(lines[0].text, c.text);
    }
}

TEST_F(LogTest, EntryHandlerGetsMessageWithStackTraceOnlyWhenAConsoleTraceIsGiven)
{
    LogCapture capture;
    DispatchLogMessage("boom", "trace", "raw trace", 0, "", 0, 0x1, 0, 0);
    DispatchLogMessage("boom", "trace", nullptr, 0, "", 0, 0x1, 0, 0);
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"boom\ntrace", "boom"}));
}

namespace
{
struct HeardMessage { int type; std::string format; std::string text; };
std::vector<HeardMessage> gHeard;

void Hear(int type, const char* format, va_list arguments)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    gHeard.push_back({type, format, buffer});
}
void HearToo(int type, const char* format, va_list arguments)
{
    Hear(type, format, arguments);
}
} // namespace

TEST_F(LogTest, ListenersHearEveryMessageInTheirFormat)
{
    struct Case { int errorNumber; int mode; int type; const char* format; const char* text; };
    const Case cases[] = {
        {0, 0x1, kLogTypeError, "%s\n\n", "boom\n\n"},
        {5, 0x200, kLogTypeWarning, "%s (Error: %d)\n\n", "boom (Error: 5)\n\n"},
    };
    AddLogListener(&Hear);
    AddLogListener(&HearToo);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        gHeard.clear();
        LogCapture capture;
        EmitLogMessage("boom", c.errorNumber, "", 0, c.mode, 0, 0);
        ASSERT_EQ(gHeard.size(), 2u) << "both listeners, each reading the arguments from the start";
        for (const HeardMessage& heard : gHeard)
        {
            EXPECT_EQ(heard.type, c.type);
            EXPECT_EQ(heard.format, c.format);
            EXPECT_EQ(heard.text, c.text);
        }
    }

    gHeard.clear();
    RemoveLogListener(&Hear);
    BroadcastLogToListeners(kLogTypeLog, "%s", "x");
    EXPECT_EQ(gHeard.size(), 1u);

    gHeard.clear();
    ClearLogListeners();
    BroadcastLogToListeners(kLogTypeLog, "%s", "x");
    EXPECT_TRUE(gHeard.empty());
}

namespace
{
void LogAgainFromScriptCallback(const char*, const char*, LogType)
{
    gScriptCalls++;
    EmitLogMessage("inner", 0, "", 0, 0x1, 0, 0);
}
} // namespace

TEST_F(LogTest, MessageLoggedFromInsideTheDispatchIsDropped)
{
    AddLogListener(&Hear);
    gHeard.clear();
    SetScriptLogCallback(&LogAgainFromScriptCallback, true);
    {
        LogCapture capture;
        EmitLogMessage("outer", 0, "", 0, 0x1, 0, 0);
        EXPECT_EQ(gScriptCalls, 1);
        EXPECT_EQ(gHeard.size(), 1u);
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{"outer\n"});
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].firstArgument, "outer\n");
    }
    // The guard is cleared once the dispatch ends.
    SetScriptLogCallback(nullptr, false);
    LogCapture capture;
    EmitLogMessage("next", 0, "", 0, 0x1, 0, 0);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(LogTest, WorkerMessageReachesScriptCallbackOnlyWhenAllowedFromAnyThread)
{
    struct Case { bool anyThread; int expectedScriptCalls; };
    const Case cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anyThread ? "any thread" : "main thread only");
        gScriptCalls = 0;
        SetScriptLogCallback(&RecordScriptLog, c.anyThread);
        LogCapture capture;
        Thread worker;
        worker.Start([](void*) { LogString(kLogModeError, "from worker"); return 0; }, nullptr);
        worker.Join();
        EXPECT_EQ(gScriptCalls, c.expectedScriptCalls);
        EXPECT_EQ(capture.Lines().size(), 1u) << "printed either way";
    }
}

TEST_F(LogTest, ConsolePrintHookDecidesWhetherStandardOutputPrintsToo)
{
    struct Case { int hookResult; const char* expectedStdout; };
    const Case cases[] = {{0, ""}, {1, "plain 7\n"}, {2, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hookResult);
        LogCapture capture(c.hookResult);
        testing::internal::CaptureStdout();
        PrintConsole("plain %d\n", 7);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expectedStdout);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].type, kConsolePlain);
        EXPECT_EQ(capture.Lines()[0].text, "plain 7\n");
    }
}

TEST_F(LogTest, PrintTextByLines)
{
    struct Case { const char* name; std::string text; int width; std::vector<std::string> lines; };
    const std::string long3000(3000, 'a');
    const std::string exact1023(1023, 'b');
    const Case cases[] = {
        {"run of line breaks between words", "alpha\r\n\n\r\nbeta\n", -1, {"alpha", "beta"}},
        {"leading line breaks", "\n\r\nx", -1, {"x"}},
        {"3000 characters at width -1", long3000, -1,
         {std::string(1023, 'a'), std::string(1023, 'a'), std::string(954, 'a')}},
        {"exactly the width is not cut", exact1023 + "\nc", -1, {exact1023, "c"}},
        {"narrow width", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"cut right before a line break", "abcd\nef", 4, {"abcd", "ef"}},
        {"width 0 is taken as the default", "abc", 0, {"abc"}},
        {"empty", "", -1, {}},
        {"only line breaks", "\r\n\r\n", -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        PrintTextByLines(c.text.c_str(), c.width);
        std::vector<std::string> printed;
        for (const CapturedConsoleLine& line : capture.Lines())
        {
            EXPECT_EQ(line.type, kConsolePlain);
            EXPECT_EQ(line.format, "%s\n");
            printed.push_back(line.firstArgument);
        }
        EXPECT_EQ(printed, c.lines);
    }
    LogCapture capture;
    PrintTextByLines(nullptr, -1);
    EXPECT_TRUE(capture.Lines().empty());
}

namespace
{
void AddTraceAndMoveLine(TempString& message, TempString& stackTrace, TempString& consoleStackTrace, int, TempString& file,
                         int* line, int, int)
{
    EXPECT_EQ(message, "boom");
    EXPECT_EQ(file, "in.cpp");
    stackTrace = "managed";
    consoleStackTrace = "raw";
    file = "out.cs";
    *line = 42;
}
int Doubled(int value)
{
    return value * 2;
}
} // namespace

TEST_F(LogTest, PreLogHookFillsStackTracesAndRewritesFileAndLine)
{
    SetPreLogHook(&AddTraceAndMoveLine);
    LogCapture capture;
    EmitLogMessage("boom", 0, "in.cpp", 1, 0x1, 0, 0);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "boom\nraw \n(Filename: out.cs Line: 42)\n\n");
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"boom\nmanaged"});
}

TEST_F(LogTest, AssemblyReloadHookAndConsoleLogPath)
{
    EXPECT_EQ(CallAssemblyReloadLogHook(3), 3);
    SetAssemblyReloadLogHook(&Doubled);
    EXPECT_EQ(CallAssemblyReloadLogHook(3), 6);
    EXPECT_TRUE(ConsoleLogPath().empty());
}
