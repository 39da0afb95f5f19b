// Storage of the view controllers' slots.
#include "runtime/gfx/ViewControllerSlots.h"

namespace
{
} // namespace

