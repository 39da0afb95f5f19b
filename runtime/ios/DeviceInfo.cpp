// Provisional clock and processor count; replaced by the device services.
#include "runtime/ios/DeviceInfo.h"

#include <chrono>
#include <thread>

double MonotonicSeconds()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int ProcessorCount()
{
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : (int)count;
}
