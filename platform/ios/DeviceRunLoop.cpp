// The main run loop's queue of work for the next turn. A turn runs only what
// was queued before it started, so work that queues more work cannot keep one
// turn going forever (a startQorta that schedules a repaint, say).
#include "platform/ios/DeviceRunLoop.h"

#include <deque>
#include <utility>

namespace
{
std::deque<std::function<void()>> s_Pending;
}

void DeviceRunLoop::PerformOnNextTurn(std::function<void()> work)
{
    if (work)
        s_Pending.push_back(std::move(work));
}

size_t DeviceRunLoop::RunOneTurn()
{
    std::deque<std::function<void()>> turn;
    turn.swap(s_Pending);
    size_t ran = 0;
    while (!turn.empty())
    {
        // Taken off the queue before it runs: the work may reset the run loop
        // or end the process.
        std::function<void()> work = std::move(turn.front());
        turn.pop_front();
        work();
        ++ran;
    }
    return ran;
}

size_t DeviceRunLoop::PendingCount() { return s_Pending.size(); }

void DeviceRunLoop::Reset() { s_Pending.clear(); }
