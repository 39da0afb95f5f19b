// Storage of the image blitter's slots.
#include "runtime/gfx/ImageBlitterSlots.h"

namespace
{
} // namespace

