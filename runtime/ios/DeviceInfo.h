// Clock and processor information of the device.
#pragma once

// Monotonic seconds, 0 at the first call; callable from any thread.
double MonotonicSeconds();
int ProcessorCount();
