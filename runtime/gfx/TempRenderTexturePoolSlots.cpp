// Storage of the temporary render-texture pool's slots.
#include "runtime/gfx/TempRenderTexturePoolSlots.h"

TempRenderTexturePoolSlots& GetTempRenderTexturePoolSlots()
{
    static TempRenderTexturePoolSlots slots{};
    return slots;
}
