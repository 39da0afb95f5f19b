// The shell's own services that the application controller calls and that
// are built elsewhere: the on-screen keyboard's delegate, the splash screen
// and activity indicator, the render plug-in delegate, the full-screen movie
// and the motion sensors. Filled by their owners; empty slots are skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

class DeviceWindow;
class DeviceViewController;

struct ShellServiceSlots
{
    void (*KeyboardInitialize)();
    void (*KeyboardStartReorientation)();
    void (*KeyboardFinishReorientation)();

    void (*ShowSplashScreen)(DeviceWindow* window);
    void (*HideSplashScreen)();
    // A negative style shows none.
    void (*ShowActivityIndicator)(int style);
    void (*HideActivityIndicator)();
    // The splash screen's controller; null when there is none.
    DeviceViewController* (*SplashScreenController)();

    // The render plug-in delegate performs a selector ("mainDisplayInited:",
    // "onOrientationChange:" ...) when it responds to it; false when it does not.
    bool (*PerformRenderDelegateSelector)(const char* selector, const void* argument);

    // One awaited capture-access answer came in (called on the answering thread).
    void (*CaptureAccessAnswered)();

    void (*StopFullScreenMovie)();
    void (*StopMotionSensors)();
};

