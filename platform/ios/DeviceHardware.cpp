// Clock, processors and memory from the Linux monotonic clock, sysconf,
// uname and /proc/meminfo.
#include "platform/ios/DeviceHardware.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <sched.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace
{
    std::mutex s_MemoryMutex;
    std::optional<DeviceHardware::MemoryAnswers> s_MemoryAnswers;

    std::optional<DeviceHardware::MemoryAnswers> ChosenMemoryAnswers()
    {
        std::lock_guard<std::mutex> lock(s_MemoryMutex);
        return s_MemoryAnswers;
    }

    // One "Name:   value kB" line of /proc/meminfo, in bytes.
    bool MemInfoBytes(const char* name, uint64_t& bytes)
    {
        FILE* file = fopen("/proc/meminfo", "r");
        if (file == nullptr)
            return false;
        char line[256];
        bool found = false;
        size_t nameLength = strlen(name);
        while (!found && fgets(line, sizeof(line), file) != nullptr)
        {
            unsigned long long kilobytes = 0;
            if (strncmp(line, name, nameLength) == 0 && line[nameLength] == ':' &&
                sscanf(line + nameLength + 1, "%llu", &kilobytes) == 1)
            {
                bytes = (uint64_t)kilobytes * 1024u;
                found = true;
            }
        }
        fclose(file);
        return found;
    }

    uint64_t MonotonicNanoseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
    }

    // How interval stamps are taken: not chosen yet, from the time-stamp
    // counter, or from the monotonic clock.
    enum IntervalSource : int { kIntervalUnchosen, kIntervalCounter, kIntervalMonotonic };
    std::atomic<int> s_IntervalSource{kIntervalUnchosen};
    std::once_flag s_IntervalOnce;
    // Nanoseconds per counter tick, 32.32 fixed point.
    uint64_t s_NanosecondsPerCounterTick = 0;

#if defined(__x86_64__)
    // The kernel picks the counter for its clock only once it found it
    // invariant and in step across cores.
    bool KernelClockRunsOnCounter()
    {
        FILE* file = fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
        if (file == nullptr)
            return false;
        char name[32] = {};
        const bool read = fgets(name, sizeof(name), file) != nullptr;
        fclose(file);
        return read && strcmp(name, "tsc\n") == 0;
    }

    // One reading of the clock and the counter at the same moment: the
    // counter read on both sides, the tightest of a few tries kept (a try
    // the thread was preempted in is wide).
    void ReadClockAndCounter(uint64_t& nanoseconds, uint64_t& counter)
    {
        uint64_t best = ~0ull;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            _mm_lfence();
            const uint64_t before = __rdtsc();
            _mm_lfence();
            const uint64_t clock = MonotonicNanoseconds();
            _mm_lfence();
            const uint64_t after = __rdtsc();
            if (after >= before && after - before < best)
            {
                best = after - before;
                nanoseconds = clock;
                counter = before + (after - before) / 2;
            }
        }
    }
#endif

    void ChooseIntervalSource()
    {
        int source = kIntervalMonotonic;
#if defined(__x86_64__)
        if (KernelClockRunsOnCounter())
        {
            // Over 4 ms the readings' spread (well under a microsecond) is
            // a few parts in a million of the rate.
            uint64_t clock0 = 0, counter0 = 0, clock1 = 0, counter1 = 0;
            ReadClockAndCounter(clock0, counter0);
            // A signal cuts the sleep short: slept on for what is left.
            timespec wait = {0, 4000000}, left = {};
            while (nanosleep(&wait, &left) != 0 && errno == EINTR)
                wait = left;
            ReadClockAndCounter(clock1, counter1);
            // A span far from the 4 ms (the process stopped in between, say)
            // would give a wrong rate for the whole run: the clock stays then.
            const uint64_t span = clock1 - clock0;
            if (counter1 > counter0 && clock1 > clock0 && span >= 2000000 && span <= 1000000000)
            {
                s_NanosecondsPerCounterTick =
                    uint64_t(((unsigned __int128)span << 32) / (unsigned __int128)(counter1 - counter0));
                source = kIntervalCounter;
            }
        }
#endif
        s_IntervalSource.store(source, std::memory_order_release);
    }
}

namespace DeviceHardware
{
    uint64_t AbsoluteTime()
    {
        return MonotonicNanoseconds();
    }

    uint64_t IntervalStamp()
    {
        int source = s_IntervalSource.load(std::memory_order_acquire);
        if (source == kIntervalUnchosen)
        {
            std::call_once(s_IntervalOnce, ChooseIntervalSource);
            source = s_IntervalSource.load(std::memory_order_acquire);
        }
#if defined(__x86_64__)
        // Not ordered with the code around it: the span it times (a draw
        // call, microseconds) dwarfs what the processor runs out of order.
        if (source == kIntervalCounter)
            return __rdtsc();
#endif
        return MonotonicNanoseconds();
    }

    uint64_t IntervalTicks(uint64_t startStamp, uint64_t endStamp)
    {
        if (endStamp <= startStamp)
            return 0;
        const uint64_t elapsed = endStamp - startStamp;
        // The ticks are nanoseconds (see GetTimebase).
        if (s_IntervalSource.load(std::memory_order_acquire) == kIntervalCounter)
            return (uint64_t)(((unsigned __int128)elapsed * s_NanosecondsPerCounterTick) >> 32);
        return elapsed;
    }

    Timebase GetTimebase()
    {
        // The ticks are nanoseconds already.
        return Timebase{ 1, 1 };
    }

    int ProcessorCount()
    {
        // The processors this process may run on: one pinned to a few (a CPU
        // set, a container's limit) starts a job worker for each of those,
        // not for each of the machine's, which would only take turns.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) >= 1)
            return CPU_COUNT(&allowed);
        long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count < 1 ? 1 : (int)count;
    }

    std::string ArchitectureName()
    {
        utsname names;
        if (uname(&names) != 0)
            return std::string();
        return names.machine;
    }

    bool PhysicalMemory(uint64_t& bytes)
    {
        if (std::optional<MemoryAnswers> chosen = ChosenMemoryAnswers())
        {
            if (!chosen->physicalMemoryAvailable)
                return false;
            bytes = chosen->physicalMemory;
            return true;
        }
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return false;
        bytes = (uint64_t)pages * (uint64_t)pageSize;
        return true;
    }

    bool GetPageStatistics(PageStatistics& statistics)
    {
        if (std::optional<MemoryAnswers> chosen = ChosenMemoryAnswers())
        {
            statistics = chosen->pages;
            return true;
        }
        // Linux has no wired count: what is neither free, active nor inactive
        // stands in for it, so that the four add up to the whole memory.
        uint64_t total = 0, free = 0, active = 0, inactive = 0;
        if (!MemInfoBytes("MemTotal", total) || !MemInfoBytes("MemFree", free) || !MemInfoBytes("Active", active) ||
            !MemInfoBytes("Inactive", inactive))
            return false;
        uint64_t page = PageSize();
        uint64_t used = free + active + inactive;
        statistics.freeCount = (uint32_t)(free / page);
        statistics.activeCount = (uint32_t)(active / page);
        statistics.inactiveCount = (uint32_t)(inactive / page);
        statistics.wireCount = (uint32_t)(total > used ? (total - used) / page : 0);
        return true;
    }

    uint32_t PageSize()
    {
        if (std::optional<MemoryAnswers> chosen = ChosenMemoryAnswers())
            return chosen->pageSize;
        long pageSize = sysconf(_SC_PAGESIZE);
        return pageSize > 0 ? (uint32_t)pageSize : 4096u;
    }

    void SetMemoryAnswers(const MemoryAnswers& answers)
    {
        std::lock_guard<std::mutex> lock(s_MemoryMutex);
        s_MemoryAnswers = answers;
    }

    void ResetMemoryAnswers()
    {
        std::lock_guard<std::mutex> lock(s_MemoryMutex);
        s_MemoryAnswers.reset();
    }
}
