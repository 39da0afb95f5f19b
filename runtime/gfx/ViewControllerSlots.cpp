// Storage of the view controllers' slots.
#include "runtime/gfx/ViewControllerSlots.h"

namespace
{
ViewControllerSlots gViewControllerSlots{};
} // namespace

ViewControllerSlots& GetViewControllerSlots() { return gViewControllerSlots; }
