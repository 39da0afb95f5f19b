// The main thread's run loop of the headless device: work performed "on the
// next turn" (after the current event handler has returned) and the display
// links attached to it. The application host turns it; tests turn it by hand.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>

class DeviceRunLoop
{
public:
    // Queued for the next turn, like performing a selector with delay 0.
    static void PerformOnNextTurn(std::function<void()> work);
    // Runs the work queued before this call, in order; work queued while it
    // runs waits for the following turn. The number of items run.
    static size_t RunOneTurn();
    static size_t PendingCount();
    // Drops queued work; for tests.
    static void Reset();
};
