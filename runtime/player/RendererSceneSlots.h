// The renderer scene and the renderers' update list, as the player loop
// steps them once a frame. Filled by their owner; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct RendererSceneSlots
{
    void (*BeginFrameUpdate)();
    void (*EndFrameUpdate)();
    // Renderers whose transforms or bounds changed this frame update their
    // scene entries.
    void (*ProcessUpdateList)();
};

