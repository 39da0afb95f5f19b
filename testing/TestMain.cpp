// The test programs start and end the process as the player does: the main
// thread is recorded and attached to the allocator router, and the start-up
// hooks run before any test; the shut-down hooks and the detach run after.
#include "runtime/core/utility/RuntimeStartup.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    RuntimeStartupOnce();

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    RuntimeShutdownAtExit();
    return result;
}
