// Culling helpers of the physics raycast batch: the bounds of a whole batch of
// ray segments, and a segment's box tested against the broad phase's candidates.
#pragma once

#include "runtime/core/math/AABB.h"

#include <cstdint>
#include <type_traits>

struct RaycastSegment
{
    std::int32_t m_Tag; // owned by the caller, not read here
    Vector3f m_From;
    Vector3f m_To;
};

// The smallest box holding every segment's end points; empty for a count of 0.
void RaySegmentsBounds(MinMaxAABB& out, const RaycastSegment* segments, int count);
// True when the segment's box overlaps or touches one of the first count boxes.
bool RaySegmentOverlapsAnyBox(const RaycastSegment& segment, const AABB* boxes, int count);

static_assert(sizeof(RaycastSegment) == 28 && std::is_standard_layout_v<RaycastSegment>);
