// The devices' present step through the shell's callback slot.
#include "runtime/ios/EnginePresentEntry.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/ios/IosRegistrations.h"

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
