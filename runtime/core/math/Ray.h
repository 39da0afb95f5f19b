// A ray as the scripting API and the geometry helpers exchange it: origin, then
// direction. The direction need not be unit length; ray parameters count
// multiples of it.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <type_traits>

struct AABB;

struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;

    constexpr Ray() = default;
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};

// Slab test of the ray against the box. On a hit writes the entry and exit
// parameters (the entry is negative when the origin is inside) and returns true;
// on a miss writes nothing.
bool IntersectRayAABBRange(const Ray& ray, const AABB& box, float& outNear, float& outFar);

static_assert(sizeof(Ray) == 24 && std::is_standard_layout_v<Ray> && std::is_trivially_copyable_v<Ray>);
