// The device's monotonic clock and processor count, over the device layer.
#include "runtime/ios/DeviceInfo.h"

#include "platform/ios/DeviceHardware.h"

#include <mutex>

namespace
{
    // Turns the hardware tick counter into seconds, with start and scale fixed once under a
    // once_flag and only read afterwards. Raw ticks bypass that state and do not count from its
    // start.
    struct MonotonicClock
    {
        uint64_t start;
        double secondsPerTick;
    };

    std::once_flag s_ClockOnce;
    MonotonicClock s_Clock;
}

double MonotonicSeconds()
{
    bool first = false;
    std::call_once(s_ClockOnce, [&first] {
        DeviceHardware::Timebase timebase = DeviceHardware::GetTimebase();
        // Multiplying by 1e-9 first makes the division floating point: 125/3 gives about 41.7 ns
        // per tick.
        s_Clock.secondsPerTick = timebase.numerator * 1e-9 / timebase.denominator;
        s_Clock.start = DeviceHardware::AbsoluteTime();
        first = true;
    });
    // Only the call that set the start returns here, with an exact 0.
    if (first)
        return 0.0;
    return (double)(DeviceHardware::AbsoluteTime() - s_Clock.start) * s_Clock.secondsPerTick;
}

uint64_t MonotonicTicks() { return DeviceHardware::AbsoluteTime(); }

int ProcessorCount()
{
    return DeviceHardware::ProcessorCount();
}
