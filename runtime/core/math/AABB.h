// The engine's two axis-aligned box forms: centre and extents (`AABB`, stored as
// "m_Center" and "m_Extent") and minimum and maximum corners (`MinMaxAABB`).
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <limits>
#include <type_traits>

struct Matrix4x4f;
struct Ray;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent; // half sizes, non-negative for a valid box

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    constexpr bool operator==(const AABB& o) const { return m_Center == o.m_Center && m_Extent == o.m_Extent; }
    constexpr bool operator!=(const AABB& o) const { return !(*this == o); }

    // True when the boxes overlap or touch on every axis.
    static bool Overlaps(const AABB& a, const AABB& b);
    // True when the boxes overlap with room on every axis: touching is not enough.
    static bool OverlapsStrict(const AABB& a, const AABB& b);
    // True when p lies within the box on every axis, faces included.
    static bool Contains(const AABB& box, const Vector3f& p);
    // Squared distance from p to the nearest point of the box (0 inside and on it).
    static float SquaredDistanceTo(const Vector3f& p, const AABB& box);
    // The entry parameter of IntersectRayAABBRange alone; nothing written on a miss.
    static bool IntersectRay(const Ray& ray, const AABB& box, float& outDistance);
};

struct MinMaxAABB
{
    // Default-constructed boxes are empty: any point merged in becomes the box.
    Vector3f m_Min = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::infinity());
    Vector3f m_Max = Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity());

    constexpr MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    constexpr bool operator==(const MinMaxAABB& o) const { return m_Min == o.m_Min && m_Max == o.m_Max; }
    constexpr bool operator!=(const MinMaxAABB& o) const { return !(*this == o); }
};

// Encloses the box's eight corners transformed by m (no perspective divide).
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out);

static_assert(sizeof(AABB) == 24 && std::is_standard_layout_v<AABB> && std::is_trivially_copyable_v<AABB>);
static_assert(sizeof(MinMaxAABB) == 24 && std::is_standard_layout_v<MinMaxAABB> && std::is_trivially_copyable_v<MinMaxAABB>);
