// The main run loop's queue of work for the next turn. A turn runs only what
// was queued before it started, so work that queues more work cannot keep one
// turn going forever (a startQorta that schedules a repaint, say). Work from
// other threads waits in a second, locked queue that a turn drains after the
// main thread's own.
#include "platform/ios/DeviceRunLoop.h"

#include "platform/ios/KeptScratch.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace
{
std::deque<std::function<void()>> s_Pending;

struct DelayedWork
{
    double due;
    std::function<void()> work;
};
// In the order queued; a turn takes every item that is due.
std::deque<DelayedWork> s_Delayed;
double (*s_Clock)() = nullptr;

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

void DeviceRunLoop::PerformAfterDelay(double seconds, std::function<void()> work)
{
    if (work)
        s_Delayed.push_back(DelayedWork{Now() + (seconds > 0 ? seconds : 0), std::move(work)});
}

double DeviceRunLoop::Now()
{
    if (s_Clock != nullptr)
        return s_Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void DeviceRunLoop::SetClockForTests(double (*clock)()) { s_Clock = clock; }

size_t DeviceRunLoop::RunOneTurn()
{
    // Both queues' storage is kept from turn to turn (a new queue allocates
    // even while empty); a turn run from inside work takes its own.
    const KeptScratchLease<std::deque<std::function<void()>>> turn, posted;
    turn->swap(s_Pending);
    if (!s_Delayed.empty())
    {
        const double now = Now();
        for (auto item = s_Delayed.begin(); item != s_Delayed.end();)
            if (item->due <= now)
            {
                turn->push_back(std::move(item->work));
                item = s_Delayed.erase(item);
            }
            else
                ++item;
    }
    {
        std::lock_guard<std::mutex> guard(s_PostedLock);
        posted->swap(s_Posted);
    }
    size_t ran = RunAll(*turn);
    return ran + RunAll(*posted);
}

bool DeviceRunLoop::WaitForWork(double seconds)
{
    if (!s_Pending.empty())
        return true;
    double earliest = 0;
    if (!s_Delayed.empty())
    {
        earliest = s_Delayed.front().due;
        for (const DelayedWork& item : s_Delayed)
            earliest = item.due < earliest ? item.due : earliest;
        const double wait = earliest - Now();
        if (wait <= 0)
            return true;
        seconds = wait < seconds ? wait : seconds;
    }
    {
        std::unique_lock<std::mutex> guard(s_PostedLock);
        if (seconds > 0)
            s_PostedArrived.wait_for(guard, std::chrono::duration<double>(seconds), [] { return !s_Posted.empty(); });
        if (!s_Posted.empty())
            return true;
    }
    // A wait cut short by delayed work ends with that work due.
    return !s_Delayed.empty() && earliest <= Now();
}

size_t DeviceRunLoop::PendingCount()
{
    std::lock_guard<std::mutex> guard(s_PostedLock);
    return s_Pending.size() + s_Posted.size();
}

void DeviceRunLoop::Reset()
{
    s_Pending.clear();
    s_Delayed.clear();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(s_PostedLock);
        dropped.swap(s_Posted);
    }
}
