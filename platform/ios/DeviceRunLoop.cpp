// The main run loop's queue of work for the next turn. A turn runs only what
// was queued before it started, so work that queues more work cannot keep one
// turn going forever (a startQorta that schedules a repaint, say). Work from
// other threads waits in a second, locked queue that a turn drains after the
// main thread's own.
#include "platform/ios/DeviceRunLoop.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace
{
std::deque<std::function<void()>> s_Pending;

std::mutex s_PostedLock;
std::condition_variable s_PostedArrived;
std::deque<std::function<void()>> s_Posted;

size_t RunAll(std::deque<std::function<void()>>& turn)
{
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
} // namespace

void DeviceRunLoop::PerformOnNextTurn(std::function<void()> work)
{
    if (work)
        s_Pending.push_back(std::move(work));
}

void DeviceRunLoop::PerformOnMainThread(std::function<void()> work)
{
    if (!work)
        return;
    {
        std::lock_guard<std::mutex> guard(s_PostedLock);
        s_Posted.push_back(std::move(work));
    }
    s_PostedArrived.notify_all();
}

size_t DeviceRunLoop::RunOneTurn()
{
    std::deque<std::function<void()>> turn;
    turn.swap(s_Pending);
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> guard(s_PostedLock);
        posted.swap(s_Posted);
    }
    size_t ran = RunAll(turn);
    return ran + RunAll(posted);
}

bool DeviceRunLoop::WaitForWork(double seconds)
{
    if (!s_Pending.empty())
        return true;
    std::unique_lock<std::mutex> guard(s_PostedLock);
    if (seconds > 0)
        s_PostedArrived.wait_for(guard, std::chrono::duration<double>(seconds), [] { return !s_Posted.empty(); });
    return !s_Posted.empty();
}

size_t DeviceRunLoop::PendingCount()
{
    std::lock_guard<std::mutex> guard(s_PostedLock);
    return s_Pending.size() + s_Posted.size();
}

void DeviceRunLoop::Reset()
{
    s_Pending.clear();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(s_PostedLock);
        dropped.swap(s_Posted);
    }
}
