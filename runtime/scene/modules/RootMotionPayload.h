// The animator's root motion, handed to the components of its game object
// with "OnAnimatorMoveBuiltin"; the first component that applies it (a 2D or
// 3D rigid body) sets the handled flag.
#pragma once

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>

struct RootMotionPayload
{
    Vector3f positionDelta;
    Quaternionf rotation;
    float weight = 0.0f; // the share of the vertical velocity left to physics
    uint8_t handled = 0;
};
