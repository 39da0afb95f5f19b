/*
 * Collects the wall edges close to a point and keeps them sorted by squared xz distance. update
 * records the new centre, empties the list, asks the query for nearby polygons and passes each
 * solid edge within range to addSegment, which inserts it in order. The list therefore belongs to
 * the last centre given.
 */
#include "runtime/navigation/core/LocalBoundary.h"

#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cfloat>
#include <cstring>

void dtLocalBoundary::reset()
{
    m_center[0] = m_center[1] = m_center[2] = FLT_MAX;
    m_nsegs = 0;
}

void dtLocalBoundary::addSegment(float dist, const float* seg)
{
    int at;
    if (m_nsegs == 0)
        at = 0;
    else if (dist >= m_segs[m_nsegs - 1].d)
    {
        if (m_nsegs >= kMaxSegments)
            return;
        at = m_nsegs;
    }
    else
    {
        at = 0;
        while (at < m_nsegs && dist > m_segs[at].d)
            ++at;
        // When the list is full the last entry is not moved and so falls out: with 8 entries and
        // at = 2, five entries move from 2..6 to 3..7.
        const int moved = (m_nsegs < kMaxSegments ? m_nsegs : kMaxSegments - 1) - at;
        if (moved > 0)
            memmove(&m_segs[at + 1], &m_segs[at], sizeof(Segment) * (size_t)moved);
    }
    memcpy(m_segs[at].s, seg, sizeof(float) * 6);
    m_segs[at].d = dist;
    if (m_nsegs < kMaxSegments)
        ++m_nsegs;
}

void dtLocalBoundary::update(dtPolyRef ref, const float* pos, float range, dtNavMeshQuery* query,
                             const dtQueryFilter* filter)
{
    static const int kMaxSegsPerPoly = 18;
    if (ref == 0 || query == nullptr)
    {
        reset();
        return;
    }
    dtVcopy(m_center, pos);
    m_nsegs = 0;

    dtPolyRef polys[kMaxLocalPolys];
    int npolys = 0;
    query->findLocalNeighbourhood(ref, pos, range, filter, polys, nullptr, &npolys, kMaxLocalPolys);
    const float rangeSqr = range * range;
    for (int j = 0; j < npolys; ++j)
    {
        float segs[kMaxSegsPerPoly * 6];
        dtPolyRef refs[kMaxSegsPerPoly];
        int nsegs = 0;
        query->getPolyWallSegments(polys[j], filter, segs, refs, &nsegs, kMaxSegsPerPoly);
        for (int k = 0; k < nsegs; ++k)
        {
            // An edge whose neighbour matches the filter's include flags can be crossed, so it is
            // no wall.
            if (refs[k] != 0 && (query->getPolyFlags(refs[k]) & filter->getIncludeFlags()) != 0)
                continue;
            const float* s = &segs[k * 6];
            float t;
            const float distSqr = distancePtSegSqr2D(pos, s, s + 3, t);
            if (distSqr > rangeSqr)
                continue;
            addSegment(distSqr, s);
        }
    }
}
