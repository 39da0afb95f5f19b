// The test programs start and end the process as the player does: the main
// thread is recorded and attached to the allocator router, and the start-up
// hooks run before any test; the shut-down hooks and the detach run after.
// Like the player, a test program ignores broken pipes: a write to a pipe or
// socket whose reader has gone fails with EPIPE instead of ending the process.
#include "runtime/core/utility/RuntimeStartup.h"

#include <csignal>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    RuntimeStartupOnce();

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    RuntimeShutdownAtExit();
    return result;
}
