// What the display queries need of the screens' rendering surfaces, filled by
// the views-and-surfaces code; while a slot is empty sizes and buffers read 0
// and requests do nothing.
#pragma once

#include "runtime/core/utility/Registration.h"

struct DisplayBindingSlots
{
    // The screen's surface size, its view and surface made first when missing.
    void (*SurfaceSize)(void* display, int* width, int* height);
    void (*RenderingBuffers)(void* display, void** color, void** depth);
    void (*SetRenderingResolution)(void* display, int width, int height);
};

