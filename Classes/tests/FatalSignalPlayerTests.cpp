// The player's end at a fatal signal, run as a child process: a script that
// makes the C library's allocator abort with its heap lock held ends the
// player at once with one line naming the signal and a failing status, where
// the scripting runtime's crash report would wait for that lock for ever.
#include "Classes/tests/DemoDataPlayerTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace
{
// A failure bound only: the player ends within a second or two.
const char kTimeLimit[] = "timeout -s KILL 120";
} // namespace

TEST_F(DemoDataPlayerTest, AFaultInsideAnAllocationEndsThePlayerNamingTheSignal)
{
    DataFolderOptions options;
    options.probeScripts = {"DemoFaultInAllocation"};
    WriteDemoData(options);
    std::string console;
    const int status = RunPlayer("-frames 30", console, kTimeLimit);
    ASSERT_NE(status, 128 + SIGKILL) << "the player hung until the time limit\n" << console;
    EXPECT_NE(console.find("DemoFaultInAllocation frees a damaged block\n"), std::string::npos) << console;
    // The allocator finds the damage (an abort) or trips over it (an invalid
    // access), depending on what its heap held before.
    const bool aborted = status == 128 + SIGABRT;
    EXPECT_TRUE(aborted || status == 128 + SIGSEGV) << status << "\n" << console;
    const std::string line = aborted ? "\nFatal signal SIGABRT (abort): the player ends\n"
                                     : "\nFatal signal SIGSEGV (invalid memory access): the player ends\n";
    EXPECT_NE(console.find(line), std::string::npos) << console;
    EXPECT_EQ(console.find("DemoFaultInAllocation: the free came back"), std::string::npos) << console;
    EXPECT_EQ(console.find("Ran 30 frames"), std::string::npos) << console;
}
