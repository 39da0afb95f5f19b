// The devices' present step through the shell's callback slot, and the
// screenshot capture the shell runs around presentation.
#include "runtime/ios/EnginePresentEntry.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"

extern "C" void PresentThroughShell()
{
    void (*present)(const void*) = Registered<ShellCallbackSlots>().Present;
    if (present == nullptr)
        return;
    ShellPresentFrame frame{PlayerLoopTimings(), GfxDeviceStats()};
    if (HasCurrentGfxDevice())
        frame.deviceStats = CurrentGfxDevice().GetFrameStats();
    present(&frame);
}

extern "C" int IsScreenshotRequested()
{
    bool (*pending)() = Registered<ScreenshotSlots>().IsScreenshotPending;
    return pending != nullptr && pending() ? 1 : 0;
}

extern "C" void CaptureScreenshot() { CallSlot(Registered<ScreenshotSlots>().CapturePendingScreenshot); }
