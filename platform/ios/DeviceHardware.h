// The device's clock, processors and memory, in the shape of the system calls:
// an absolute tick count with its timebase, the processor count and
// architecture name, the physical memory query and the virtual-memory page
// statistics. The memory answers are the host's unless a test chose its own.
#pragma once

#include <cstdint>
#include <string>

namespace DeviceHardware
{
    // Ticks × numerator / denominator = nanoseconds.
    struct Timebase
    {
        uint32_t numerator;
        uint32_t denominator;
    };

    // Monotonic ticks since an arbitrary point; never goes back.
    uint64_t AbsoluteTime();
    // Stamps for timing short spans (one draw call) at less cost than
    // AbsoluteTime: the processor's time-stamp counter where the kernel's own
    // monotonic clock runs on it (so it has one rate and is in step on every
    // core), else AbsoluteTime itself. IntervalTicks gives the span between
    // two stamps in AbsoluteTime's ticks (0 for a stamp earlier than its
    // start). The counter's rate is measured against the monotonic clock once,
    // at the first stamp of the process (which waits a few milliseconds then).
    uint64_t IntervalStamp();
    uint64_t IntervalTicks(uint64_t startStamp, uint64_t endStamp);
    Timebase GetTimebase();
    int ProcessorCount();
    // The architecture's name ("x86_64" on this host); empty when unknown.
    std::string ArchitectureName();

    // The page counts of the virtual-memory statistics, 32 bits each as the
    // system keeps them.
    struct PageStatistics
    {
        uint32_t freeCount;
        uint32_t activeCount;
        uint32_t inactiveCount;
        uint32_t wireCount;
    };

    // False when the query fails.
    bool PhysicalMemory(uint64_t& bytes);
    bool GetPageStatistics(PageStatistics& statistics);
    uint32_t PageSize();

    // A device's memory answers instead of the host's: a failing physical
    // memory query (physicalMemoryAvailable false) and the page statistics
    // behind the fallback. ResetMemoryAnswers goes back to the host.
    struct MemoryAnswers
    {
        bool physicalMemoryAvailable;
        uint64_t physicalMemory;
        PageStatistics pages;
        uint32_t pageSize;
    };
    void SetMemoryAnswers(const MemoryAnswers& answers);
    void ResetMemoryAnswers();
}
