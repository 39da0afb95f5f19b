// Screenshot capture's part at quit. Filled by its owner; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct ScreenshotSlots
{
    // Blocks until the screenshot being written to disk is done.
    void (*WaitForScreenshotWriter)();
};

