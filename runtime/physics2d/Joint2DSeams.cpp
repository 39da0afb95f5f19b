// The joint slots, empty until the 2D joints fill them.
#include "runtime/physics2d/Joint2DSeams.h"

Joint2DSlots& GetJoint2DSlots()
{
    static Joint2DSlots slots;
    return slots;
}
