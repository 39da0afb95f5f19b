// Storage of the texture base's neighbour slots.
#include "runtime/gfx/TextureSlots.h"

namespace
{
} // namespace

