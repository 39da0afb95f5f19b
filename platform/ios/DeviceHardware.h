// The device's clock and processors, in the shape of the system calls: an
// absolute tick count with its timebase, and the processor count.
#pragma once

#include <cstdint>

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
    Timebase GetTimebase();
    int ProcessorCount();
}
