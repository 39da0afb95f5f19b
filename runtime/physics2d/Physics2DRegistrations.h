// Where the 2D joints join the bodies: a Box2D joint's user data is its
// Joint2D, and the rigidbody reaches it through these slots, which the joints
// fill when they join the engine. Empty slots are skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct Joint2DSlots
{
    // (joint, flag): the flag says whether the game object is being
    // destroyed (deactivation modes 2 and 3).
    void (*destroyJoint)(void* joint, bool flag) = nullptr;
    // (joint, flag): the flag is true only when the player is not running.
    void (*reCreate)(void* joint, bool flag) = nullptr;
};

