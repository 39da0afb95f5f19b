// The lightmap settings (a scene manager) as an additive load merges them.
// Empty until the lightmap settings fill them; while empty every list reads as
// empty, so nothing is merged or shifted.
#pragma once

#include "runtime/core/utility/Registration.h"

class Object;

struct LightmapSettingsSlots
{
    int (*LightmapCount)(Object* settings);
    int (*LightmapsMode)(Object* settings);
    // Appends the loaded list to the current one, within the list's limit.
    void (*AppendLightmaps)(Object* current, Object* loaded);
};

