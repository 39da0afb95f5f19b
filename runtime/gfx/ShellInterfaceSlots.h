// What the engine's entry points read from the application shell besides the
// device identity: the rendering API it selected and its activity indicator.
// The shell fills them; while empty no API is selected (0) and the indicator
// calls do nothing.
#pragma once

#include "runtime/core/utility/Registration.h"

struct ShellInterfaceSlots
{
    // 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal, 0 none selected.
    int (*SelectedRenderingApi)();
    void (*StartActivityIndicator)();
    void (*StopActivityIndicator)();
};

