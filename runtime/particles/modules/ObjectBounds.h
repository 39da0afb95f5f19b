// The bounding box of a game object from its renderer, mesh or sprite: in
// the object's own space (colliders and obstacles fit themselves to it) and
// in world space (a renderer's script bounds).
#pragma once

#include "runtime/core/math/AABB.h"

namespace Qorta
{
class GameObject;
}

// An enabled renderer active in the hierarchy first, then a mesh filter's
// mesh; false (and zero bounds) when the object has neither.
bool CalculateObjectLocalAABB(Qorta::GameObject& gameObject, AABB& out);
// As above, then a sprite renderer's sprite even when it is disabled.
bool GameObjectWorldAABB(Qorta::GameObject& gameObject, AABB& out);
