// The tables through which the bindings ask the application shell. The shell fills them; an empty
// entry is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

// What the Application calls need of the application shell, filled by the
// shell: opening a URL goes through its scheme check. While a slot is empty
// the call does nothing.
struct ApplicationBindingSlots
{
    // The URL as the script gave it, UTF-8; true when the system opened it.
    bool (*OpenURL)(const char* url);
};

// What the display queries need of the screens' rendering surfaces, filled by
// the views-and-surfaces code; while a slot is empty sizes and buffers read 0
// and requests do nothing.
struct DisplayBindingSlots
{
    // The screen's surface size, its view and surface made first when missing.
    void (*SurfaceSize)(void* display, int* width, int* height);
    void (*RenderingBuffers)(void* display, void** color, void** depth);
    void (*SetRenderingResolution)(void* display, int width, int height);
};
