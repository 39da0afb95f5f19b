// The walls near an agent: up to 8 wall segments around a centre, nearest
// first, refreshed by the crowd when the agent has moved far enough.
#pragma once

#include "runtime/navigation/core/NavMeshQuery.h"

class dtLocalBoundary
{
public:
    static const int kMaxSegments = 8;
    static const int kMaxLocalPolys = 16;

    dtLocalBoundary() { reset(); }

    void reset();
    void update(dtPolyRef ref, const float* pos, float range, dtNavMeshQuery* query, const dtQueryFilter* filter);
    // seg: p then q (6 floats); dist: its squared xz distance from the centre.
    void addSegment(float dist, const float* seg);

    const float* getCenter() const { return m_center; }
    int getSegmentCount() const { return m_nsegs; }
    const float* getSegment(int i) const { return m_segs[i].s; }
    float getSegmentDistance(int i) const { return m_segs[i].d; }

private:
    struct Segment
    {
        float s[6];
        float d;
    };
    float m_center[3];
    Segment m_segs[kMaxSegments];
    int m_nsegs;
};
