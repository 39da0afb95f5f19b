// The hit record of every 3D ray and sweep. Its layout is the managed
// RaycastHit's: five four-byte fields, then the collider reference, which is
// pointer-sized on this host (48 bytes, the collider at offset 40). Inside the
// engine the reference is the native Collider; the bindings replace it with
// the managed wrapper before a script sees the record.
#pragma once

#include "runtime/core/math/Ray.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class Collider;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceIndex;
    float distance;
    Vector2f barycentric;
    Collider* collider;
};

static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, collider) == 40, "the managed record's layout");
