// What the shell's controller needs of the engine view (the view that shows
// the engine's picture) and of its rendering surfaces, through slots that the
// view's owner fills. Empty slots are skipped; the content orientation then
// reads as the requested one, so no reorientation is forced.
#pragma once

#include "runtime/core/utility/Registration.h"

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

