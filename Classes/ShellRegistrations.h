// The shell's own tables between its parts: services whose owners fill them at start-up; an empty
// entry is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

// What the shell needs of the display manager and its display connections,
// through slots that the display manager fills when it exists. While they are
// empty there is no main display: launch puts a plain view of the main
// screen's size in a plain window, and frames skip the display steps.
class DeviceView;
class DeviceWindow;

struct DisplayManagerSlots
{
    // The main display's screen size in pixels; false when there is no main display.
    bool (*GetMainDisplayScreenSize)(int* width, int* height);
    // Launch: registers every screen; the main connection creates its view
    // without showing it. The engine view and window it made, or null.
    void (*Initialize)();
    DeviceView* (*MainDisplayView)();
    DeviceWindow* (*MainDisplayWindow)();
    // The main display's connection record (opaque to the shell's controller).
    void* (*MainDisplay)();
    // The main display's rendering-surface record, handed to the render
    // plug-in delegate once graphics exist; null when it has none.
    void* (*MainDisplaySurface)();
    void (*UpdateDisplayListInQorta)();
    // Around every shell frame, and the presentation of every display.
    void (*PrepareRendering)();
    void (*TeardownRendering)();
    void (*Present)();
    // The main display sets its rendering surface up again.
    void (*InitMainDisplayRendering)();
    void (*SetMainDisplayScreenshotEnabled)(bool enabled);
};

// What the shell's controller needs of the engine view (the view that shows
// the engine's picture) and of its rendering surfaces, through slots that the
// view's owner fills. Empty slots are skipped; the content orientation then
// reads as the requested one, so no reorientation is forced.
struct EngineViewSlots
{
    // Chooses the view's layer for the rendering API, once at launch.
    void (*InitializeForAPI)(int api);
    // The orientation (1..4) the view's content is laid out for; 0 unknown.
    int (*ContentOrientation)();
    void (*RecreateGLESSurface)();
    void (*RecreateGLESSurfaceIfNeeded)();
    void (*WillRotateTo)(int orientation);
    void (*DidRotate)();
    // The surfaces' set-up once graphics exist, per rendering API family.
    void (*InitRenderingGLES)();
    void (*InitRenderingMTL)();
};

// What the shell reads from the player settings, through a slot that the
// settings' owner fills; while it is empty the shell takes the default.
struct PlayerSettingsSlots
{
    // The player setting targetResolution (0: the display's own size).
    int (*GetTargetResolution)();
};

// The shell's own services that the application controller calls and that
// are built elsewhere: the on-screen keyboard's delegate, the splash screen
// and activity indicator, the render plug-in delegate, the full-screen movie
// and the motion sensors. Filled by their owners; empty slots are skipped.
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
