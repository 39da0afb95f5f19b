// Storage of the camera render driver's slots.
#include "runtime/render/CameraRenderDriverSlots.h"

namespace
{
} // namespace

