// A renderer's lightmap index, as an additive load shifts it. Empty until
// renderers fill them; while empty no index is shifted.
#pragma once

#include "runtime/core/utility/Registration.h"

class Object;

struct RendererSlots
{
    // The stored byte as a signed index: 255 reads as -1.
    int (*LightmapIndex)(Object* renderer);
    void (*SetLightmapIndex)(Object* renderer, int index);
};

