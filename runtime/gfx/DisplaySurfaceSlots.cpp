// The display-surface records, one per back end.
#include "runtime/gfx/DisplaySurfaceSlots.h"

DisplaySurfaceSlots& GetDisplaySurfaceSlots(SurfaceBackEnd backEnd)
{
    static DisplaySurfaceSlots slots[kSurfaceBackEndCount]{};
    return slots[backEnd];
}
