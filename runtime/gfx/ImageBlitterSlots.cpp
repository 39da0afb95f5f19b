// Storage of the image blitter's slots.
#include "runtime/gfx/ImageBlitterSlots.h"

namespace
{
ImageBlitterSlots gImageBlitterSlots{};
} // namespace

ImageBlitterSlots& GetImageBlitterSlots() { return gImageBlitterSlots; }
