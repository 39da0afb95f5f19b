// The native rendering plug-ins' registry, kept by the player's start-up
// code: the device forwards plug-in events to it. An empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct RenderPluginSlots
{
    // Calls every registered plug-in's render-event callback, in registration order.
    void (*InvokeRenderPluginEvents)(int eventID);
};

