// The main thread's run loop of the headless device: work performed "on the
// next turn" (after the current event handler has returned) and the display
// links attached to it. The application host turns it; tests turn it by hand.
// Main thread only, but for PerformOnMainThread.
#pragma once

#include <cstddef>
#include <functional>

class DeviceRunLoop
{
public:
    // Queued for the next turn, like performing a selector with delay 0.
    static void PerformOnNextTurn(std::function<void()> work);
    // Queued for the first turn at least `seconds` after now (the run loop's
    // clock), like performing a selector with a delay. Main thread only.
    static void PerformAfterDelay(double seconds, std::function<void()> work);
    // The run loop's clock in seconds; tests give their own (null: steady time).
    static double Now();
    static void SetClockForTests(double (*clock)());
    // Runs the work queued before this call, in order, then the delayed work
    // that is due; work queued while it runs waits for the following turn.
    // The number of items run.
    static size_t RunOneTurn();
    // From any thread: queued for the main thread's next turn, like performing
    // a selector on the main thread.
    static void PerformOnMainThread(std::function<void()> work);
    // Main thread: waits at most the time for work to be queued or delayed
    // work to fall due; whether any is there to run.
    static bool WaitForWork(double seconds);
    static size_t PendingCount();
    // Drops queued and delayed work; for tests.
    static void Reset();
};
