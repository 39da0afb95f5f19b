// The process preparation of main, each step in a fresh process: what it
// changes (the environment, signal dispositions, the console, the terminate
// handler) stays for the rest of the process.
#include "Classes/ProcessEntry.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/core/log/Log.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Names the environment variable that carries the parent test's choice into the child process,
// since the two share no memory. The values in use are "pipe", "file" and "shared pipe"; the child
// treats any other value as "file".
const char kOutputKindVariable[] = "QORTA_TEST_STANDARD_OUTPUT";

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// On a pipe, read reports the end only when the last write descriptor is closed, so the caller
// must first close or replace each one it holds, or this blocks forever. A read error also ends
// the loop, and the text gathered so far is returned.
std::string ReadUntilEnd(int descriptor)
{
    std::string text;
    char buffer[256];
    ssize_t count;
    while ((count = read(descriptor, buffer, sizeof(buffer))) > 0)
        text.append(buffer, (size_t)count);
    return text;
}

int gGameControllerLoads = 0;
void CountGameControllerLoad() { ++gGameControllerLoads; }

[[noreturn]] __attribute__((noinline)) void RaiseFixtureFailure()
{
    throw std::runtime_error("the fixture's failure");
}

// An exception that tries to leave a noexcept function leads to std::terminate. Without noexcept
// it would travel on to the test framework, which by default catches it, and the terminate handler
// would not run.
void EscapeThroughNoexcept() noexcept
{
    RaiseFixtureFailure();
}

// A handler installed after ours that hands over to ours, as a crash reporter does.
std::terminate_handler gHandlerBeforeTheReporter = nullptr;
// The saved handler must be set before std::terminate runs, as it is called without a null check.
void ChainingReporter()
{
    gHandlerBeforeTheReporter();
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(ProcessEntry, PreparationSetsTheConfigurationHomeAndTheVersionFlags)
{
    TemporaryFolder container;
    // GoogleTest skips names that begin with DISABLED_ in a normal run, so the body below is left
    // to the child process started here. The preset XDG_CONFIG_HOME makes the child prove that an
    // existing value is replaced, not just that a missing one is filled in.
    ChildTestResult child = RunTestInChildProcess("ProcessEntryChild.DISABLED_PreparationSetsTheConfigurationHomeAndTheVersionFlags",
                                                  {{DeviceContainer::kRootEnvironmentVariable, container.Path()},
                                                   {"XDG_CONFIG_HOME", "/somewhere/else"}});
    EXPECT_TRUE(child.Passed()) << child.output;
}

TEST(ProcessEntryChild, DISABLED_PreparationSetsTheConfigurationHomeAndTheVersionFlags)
{
    ASSERT_STREQ(getenv("XDG_CONFIG_HOME"), "/somewhere/else");
    // 7.1 lies between the two versions checked below, so one flag must come out true and the
    // other false. Both this and the counting loader have to be in place before PrepareProcess
    // runs.
    DeviceSystem::SetSystemVersion("7.1");
    Registered<ProcessPreparationSlots>().LoadGameControllerFramework = CountGameControllerLoad;

    PrepareProcess();

    EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")), DeviceContainer::DocumentsPath());
    EXPECT_TRUE(IsSystemVersionAtLeast(kSystemVersion7_0));
    EXPECT_FALSE(IsSystemVersionAtLeast(kSystemVersion8_0));
    EXPECT_EQ(gGameControllerLoads, 1);
}

TEST(ProcessEntry, AWriteToAClosedSocketFailsInsteadOfEndingTheProcess)
{
    ChildTestResult child = RunTestInChildProcess("ProcessEntryChild.DISABLED_AWriteToAClosedSocketFailsInsteadOfEndingTheProcess", {});
    EXPECT_TRUE(child.Passed()) << "exit status " << child.exitStatus << "\n" << child.output;
}

TEST(ProcessEntryChild, DISABLED_AWriteToAClosedSocketFailsInsteadOfEndingTheProcess)
{
    // A spawned process inherits an ignored signal; start from the default.
    signal(SIGPIPE, SIG_DFL);
    IgnoreBrokenPipes();

    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    close(sockets[1]);
    errno = 0;
    // With SIGPIPE at its default this write would end the process before returning; with it
    // ignored, the call returns -1 and sets errno to EPIPE.
    EXPECT_EQ(write(sockets[0], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(sockets[0]);
}

TEST(ProcessEntry, ConsoleLinesReachTheSystemLogOnlyWhenStandardOutputCannotSeek)
{
    for (const char* kind : {"pipe", "file", "shared pipe"})
    {
        ChildTestResult child = RunTestInChildProcess("ProcessEntryChild.DISABLED_ConsoleLinesFollowStandardOutput",
                                                      {{kOutputKindVariable, kind}});
        EXPECT_TRUE(child.Passed()) << kind << "\n" << child.output;
    }
}

TEST(ProcessEntryChild, DISABLED_ConsoleLinesFollowStandardOutput)
{
    const char* kind = getenv(kOutputKindVariable);
    ASSERT_NE(kind, nullptr);
    // A shared pipe: standard error is the same pipe (a shell's 2>&1).
    const bool shared = std::string(kind) == "shared pipe";
    const bool toPipe = std::string(kind) == "pipe" || shared;
    TemporaryFolder folder;
    const std::string logPath = folder.Path() + "/system.log";
    const std::string outputPath = folder.Path() + "/output.txt";

    // Text still buffered from before the redirection would otherwise be written into the captured
    // output and break the exact comparison.
    fflush(stdout);
    fflush(stderr);
    const int savedOutput = dup(STDOUT_FILENO);
    const int savedError = dup(STDERR_FILENO);
    const int log = open(logPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(log, 0);
    // Standard error stands for the system log here, so what is logged lands in system.log. In the
    // shared case it is redirected once more below, and the file stays empty.
    dup2(log, STDERR_FILENO);
    close(log);
    int pipeEnds[2] = {-1, -1};
    if (toPipe)
    {
        ASSERT_EQ(pipe(pipeEnds), 0);
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (shared)
            dup2(pipeEnds[1], STDERR_FILENO);
        // The copies made by dup2 keep the pipe open for writing; this extra descriptor would keep
        // ReadUntilEnd from ever seeing the end.
        close(pipeEnds[1]);
    }
    else
    {
        const int output = open(outputPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(output, 0);
        dup2(output, STDOUT_FILENO);
        close(output);
    }

    // Runs after the redirection, because the choice depends on what standard output is at the
    // time of the call.
    LogThroughSystemLogWhenConsoleCannotSeek();
    PrintConsole("console line %d\n", 7);

    // Flushed while the descriptors still point at the capture, so the line does not end up in the
    // original output. The dup2 calls that follow also drop the last write ends of the pipe.
    fflush(stdout);
    fflush(stderr);
    dup2(savedOutput, STDOUT_FILENO);
    dup2(savedError, STDERR_FILENO);
    close(savedOutput);
    close(savedError);
    SetConsolePrintHook(nullptr);

    // The pipe is read only after all writing is done, which works because the short text fits in
    // the pipe's buffer; output larger than that would block the writer.
    const std::string output = toPipe ? ReadUntilEnd(pipeEnds[0]) : ReadWhole(outputPath);
    if (toPipe)
        close(pipeEnds[0]);
    // Standard output gets the line in every case, after the probe's line
    // feed, and once: with a shared pipe the system log is that pipe.
    EXPECT_EQ(output, "\nconsole line 7\n");
    // Only the plain pipe puts the line in the log file. For "file" standard output can seek, and
    // for "shared pipe" standard error no longer leads to this file.
    EXPECT_EQ(ReadWhole(logPath), toPipe && !shared ? "console line 7\n" : "");
}

TEST(ProcessEntry, AnUncaughtExceptionIsLoggedThenHandedToThePreviousHandler)
{
    ChildTestResult child = RunTestInChildProcess("ProcessEntryChild.DISABLED_AnExceptionLeavesTheProgram", {});
    EXPECT_EQ(child.exitStatus, -1) << child.output; // aborted
    const size_t logged = child.output.find("Uncaught exception: std::runtime_error: the fixture's failure\n");
    ASSERT_NE(logged, std::string::npos) << child.output;
    // The call stack follows the line, one frame address a line.
    const size_t stack = child.output.find(") [0x", logged);
    const size_t previous = child.output.find("terminate called after throwing an instance of 'std::runtime_error'");
    // npos is the largest size_t, so a missing stack would still pass the first order check below;
    // these two checks rule that out.
    EXPECT_NE(stack, std::string::npos) << child.output;
    EXPECT_NE(previous, std::string::npos) << child.output;
    EXPECT_LT(logged, stack);
    EXPECT_LT(stack, previous);
}

TEST(ProcessEntryChild, DISABLED_AnExceptionLeavesTheProgram)
{
    InstallUncaughtExceptionHandler();
    // A second installation keeps the original predecessor.
    InstallUncaughtExceptionHandler();
    EscapeThroughNoexcept();
}

TEST(ProcessEntry, AHandlerChainThatLeadsBackToTheShellsEndsAfterOneReport)
{
    ChildTestResult child = RunTestInChildProcess("ProcessEntryChild.DISABLED_AHandlerChainLeadsBack", {});
    EXPECT_EQ(child.exitStatus, -1) << child.output; // aborted
    // The report has to appear exactly once: a chain that kept going round would repeat it or
    // never reach the abort.
    EXPECT_EQ(Occurrences(child.output, "Uncaught exception: std::runtime_error: the fixture's failure\n"), 1u) << child.output;
}

TEST(ProcessEntryChild, DISABLED_AHandlerChainLeadsBack)
{
    InstallUncaughtExceptionHandler();
    // std::set_terminate returns the handler it replaces, here the one installed just above, so
    // the reporter leads back to it. Setting the reporter first would save the default handler
    // instead, and no loop would form.
    gHandlerBeforeTheReporter = std::set_terminate(ChainingReporter);
    // Installed again, the shell's handler now calls the reporter, which calls it back.
    InstallUncaughtExceptionHandler();
    EscapeThroughNoexcept();
}

TEST(ProcessEntry, TerminateWithoutAnExceptionReportsNothingAndReachesThePreviousHandler)
{
    ChildTestResult child = RunTestInChildProcess("ProcessEntryChild.DISABLED_TerminateWithoutAnException", {});
    EXPECT_EQ(child.exitStatus, -1) << child.output; // aborted
    EXPECT_EQ(child.output.find("Uncaught exception"), std::string::npos) << child.output;
    // This is the C++ runtime's own message for a terminate with no exception in flight, so
    // finding it shows that the previous handler was reached.
    EXPECT_NE(child.output.find("terminate called without an active exception"), std::string::npos) << child.output;
}

TEST(ProcessEntryChild, DISABLED_TerminateWithoutAnException)
{
    InstallUncaughtExceptionHandler();
    std::terminate();
}
