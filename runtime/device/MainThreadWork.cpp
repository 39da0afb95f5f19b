// The main thread's work queue is the device's run loop.
#include "runtime/device/MainThreadWork.h"

#include "platform/ios/DeviceRunLoop.h"

void PerformOnMainThread(std::function<void()> work)
{
    DeviceRunLoop::PerformOnMainThread(std::move(work));
}
