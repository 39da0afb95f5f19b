// The stream thread.
#include "platform/audio/SoundStreamThread.h"

#include "platform/audio/KitSound.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qaudio::detail
{
namespace
{
// A source that had nothing is asked again after this long.
const auto kStarvedRetry = std::chrono::milliseconds(10);
// Between passes with nothing to do, in case a wake was missed.
const auto kIdleWait = std::chrono::milliseconds(20);

struct StreamThread
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<KitSound*> streams; // the registry lives outside kit memory: it outlives every system
    KitSound* busy = nullptr;       // the stream being stepped, which Remove waits for
    std::condition_variable stepped;
    std::thread thread;
    bool running = false;
    bool woken = false;

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!streams.empty())
        {
            bool didWork = false;
            bool starved = false;
            for (size_t i = 0; i < streams.size(); ++i)
            {
                busy = streams[i];
                lock.unlock();
                bool worked = busy->StreamStep();
                bool hungry = busy->Starved();
                lock.lock();
                busy = nullptr;
                stepped.notify_all();
                didWork = didWork || worked;
                starved = starved || hungry;
            }
            if (didWork)
                continue;
            if (!woken)
                wake.wait_for(lock, starved ? kStarvedRetry : kIdleWait);
            woken = false;
        }
        running = false;
        stepped.notify_all();
    }
};

StreamThread& Thread()
{
    static StreamThread* thread = new StreamThread; // never destroyed: streams may outlive static destruction
    return *thread;
}
} // namespace

void StreamThreadAdd(KitSound* stream)
{
    StreamThread& t = Thread();
    std::unique_lock<std::mutex> lock(t.mutex);
    t.streams.push_back(stream);
    t.woken = true;
    if (!t.running)
    {
        // A thread that has just left its loop is joined before a new one starts.
        if (t.thread.joinable())
        {
            std::thread old = std::move(t.thread);
            lock.unlock();
            old.join();
            lock.lock();
        }
        if (!t.running)
        {
            t.running = true;
            t.thread = std::thread([&t] { t.Run(); });
        }
    }
    t.wake.notify_all();
}

void StreamThreadRemove(KitSound* stream)
{
    StreamThread& t = Thread();
    std::unique_lock<std::mutex> lock(t.mutex);
    // Out of the list first, so the thread never takes it up again: waiting
    // for a moment between its steps could wait for ever on a busy thread.
    t.streams.erase(std::remove(t.streams.begin(), t.streams.end(), stream), t.streams.end());
    t.stepped.wait(lock, [&] { return t.busy != stream; });
    if (!t.streams.empty())
        return;
    // The last stream: the thread leaves its loop and is joined here, unless
    // another thread (the loading thread) adds a stream meanwhile and keeps it.
    t.woken = true;
    t.wake.notify_all();
    t.stepped.wait(lock, [&] { return !t.running || !t.streams.empty(); });
    if (t.running || !t.thread.joinable())
        return;
    std::thread finished = std::move(t.thread);
    lock.unlock();
    finished.join();
}

void StreamThreadWake()
{
    StreamThread& t = Thread();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.woken = true;
    t.wake.notify_all();
}
} // namespace qaudio::detail
