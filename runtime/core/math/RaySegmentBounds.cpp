// Bounds of ray-segment batches for culling before the exact raycasts.
#include "runtime/core/math/RaySegmentBounds.h"

// Reduces segments to boxes for cheap rejection: one method bounds a whole batch, the other tests
// one segment's box against candidates. A box can overlap a candidate that the segment itself
// misses, so true is not yet a hit.
void RaySegmentsBounds(MinMaxAABB& out, const RaycastSegment* segments, int count)
{
    MinMaxAABB bounds;
    for (int i = 0; i < count; ++i)
    {
        bounds.Encapsulate(segments[i].m_From);
        bounds.Encapsulate(segments[i].m_To);
    }
    out = bounds;
}

bool RaySegmentOverlapsAnyBox(const RaycastSegment& segment, const AABB* boxes, int count)
{
    // Kept signed for the centre, made positive for the extents: x from 4 to 0 gives half -2,
    // centre 2, extent 2.
    const Vector3f half = (segment.m_To - segment.m_From) * 0.5f;
    const AABB segmentBox(segment.m_From + half, Vector3f(half.x < 0.0f ? -half.x : half.x,
                                                          half.y < 0.0f ? -half.y : half.y,
                                                          half.z < 0.0f ? -half.z : half.z));
    for (int i = 0; i < count; ++i)
    {
        if (AABB::Overlaps(segmentBox, boxes[i]))
            return true;
    }
    return false;
}
