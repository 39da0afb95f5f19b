// What the shell needs of the display manager and its display connections,
// through slots that the display manager fills when it exists. While they are
// empty there is no main display: launch puts a plain view of the main
// screen's size in a plain window, and frames skip the display steps.
#pragma once

#include "runtime/core/utility/Registration.h"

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

