// The one thing device start-up asks of the graphics capability record
// before that record exists: refreshing the flag it derives from the new
// device's capabilities. The capability record fills the slot; empty, start-up
// skips the step.
#pragma once

#include "runtime/core/utility/Registration.h"

struct GfxCapsSlots
{
    void (*UpdateDeferredLightingSupport)();
};

