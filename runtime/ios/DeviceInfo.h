// Clock and processor information of the device.
#pragma once

#include <cstdint>

// Monotonic seconds, 0 at the first call; callable from any thread.
double MonotonicSeconds();
// The same clock in raw ticks, for sums taken every frame (no conversion per read).
uint64_t MonotonicTicks();
int ProcessorCount();
