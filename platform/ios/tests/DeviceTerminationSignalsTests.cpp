#include "platform/ios/DeviceTerminationSignals.h"

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

// In a child of its own, since the signals' dispositions are the process's:
// the first signal is only noted (the run goes on to end between frames),
// the second ends the process by its default action, whatever else a
// hanging termination is doing. An exit status names the step that failed.
TEST(DeviceTerminationSignals, TheFirstSignalIsNotedAndTheSecondEndsTheProcess)
{
    EXPECT_EXIT(
        {
            DeviceTerminationSignals::Install();
            if (DeviceTerminationSignals::Requested() != 0)
                _exit(3);
            raise(SIGTERM);
            if (DeviceTerminationSignals::Requested() != SIGTERM)
                _exit(4);
            raise(SIGINT);
            _exit(5);
        },
        testing::KilledBySignal(SIGINT), "");
}

// Restore gives back the handlers that were there, and a new Install starts
// with no request.
TEST(DeviceTerminationSignals, RestorePutsBackThePreviousHandlers)
{
    EXPECT_EXIT(
        {
            signal(SIGTERM, SIG_IGN);
            DeviceTerminationSignals::Install();
            raise(SIGINT);
            DeviceTerminationSignals::Restore();
            struct sigaction now = {};
            sigaction(SIGTERM, nullptr, &now);
            if (now.sa_handler != SIG_IGN)
                _exit(3);
            raise(SIGTERM);
            DeviceTerminationSignals::Install();
            if (DeviceTerminationSignals::Requested() != 0)
                _exit(4);
            DeviceTerminationSignals::Restore();
            raise(SIGINT);
            _exit(5);
        },
        testing::KilledBySignal(SIGINT), "");
}
