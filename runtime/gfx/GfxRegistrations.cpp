// The display-surface tables, one per back end.
#include "runtime/gfx/GfxRegistrations.h"

DisplaySurfaceSlots& GetDisplaySurfaceSlots(SurfaceBackEnd backEnd)
{
    static DisplaySurfaceSlots slots[kSurfaceBackEndCount]{};
    return slots[backEnd];
}
