// Skinned mesh renderers: the frame's skinning, run by the player loop while
// the device is usable. Filled by the renderers' owner; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct SkinningSlots
{
    // The loop passes (true, null): wait for the skinning jobs, no fence given.
    void (*UpdateAllSkinning)(bool waitForJobs, void* fence);
};

