// Clock and processors from the Linux monotonic clock and sysconf.
#include "platform/ios/DeviceHardware.h"

#include <time.h>
#include <unistd.h>

namespace DeviceHardware
{
    uint64_t AbsoluteTime()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
    }

    Timebase GetTimebase()
    {
        // The ticks are nanoseconds already.
        return Timebase{ 1, 1 };
    }

    int ProcessorCount()
    {
        long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count < 1 ? 1 : (int)count;
    }
}
