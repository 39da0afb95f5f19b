// Following a path or a ray over the polygons: corner points of a polygon
// path, a point slid along the surface, and the two walkability rays. All
// work on stack buffers and the tiny node pool; nothing is allocated.
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/navigation/core/NavMeshNode.h"
#include "runtime/navigation/core/NavMeshQuery.h"

#include <cfloat>
#include <cmath>

namespace
{
// Points closer than 1/16384 are one point.
const float kSamePointSqr = 3.7252903e-9f;
// A start this close (xz) to the first portal does not turn at it.
const float kFirstPortalSkipSqr = 1.0000001e-6f;
// Polygons waiting to be expanded at one time. When the queue is full a neighbour is left
// unmarked, so a polygon expanded later can still add it.
const int kSurfaceMoveQueue = 48;
// Neighbours collected for one polygon edge; links beyond this many are passed over.
const int kSurfaceMoveNeighbours = 8;
// Rays over consistent meshes always advance; a blob whose polygons link in
// a circle must still not hold the caller forever.
const int kMaxRaySteps = 65536;

// Twice the signed area of a, b, c on xz; height plays no part. With a = (0,0), b = (1,1), c =
// (2,1) it gives 2*1 - 1*1 = 1, and with c = (0.5,1) it gives -0.5. The funnel reads only the
// sign, which tells on which side of the line a-b the point c lies.
inline float TriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

inline bool SamePoint(const float* a, const float* b) { return dtVdistSqr(a, b) < kSamePointSqr; }


// Writes the corners of a straight path as they are found; the buffers hold
// at most `capacity` points.
struct CornerWriter
{
    // Three floats per point; flags and refs hold one entry per point at the same index.
    float* points;
    unsigned char* flags;
    dtPolyRef* refs;
    int capacity;
    int n;

    bool Full() const { return n >= capacity; }
    // Does not test the capacity, so callers ask Full() first. The flag values used here are 1 for
    // the start, 0 for a plain corner, 2 for the end and 4 for a corner that enters an off-mesh
    // connection.
    void Append(const float* pos, unsigned char flag, dtPolyRef ref)
    {
        dtVcopy(&points[n * 3], pos);
        if (flags)
            flags[n] = flag;
        if (refs)
            refs[n] = ref;
        ++n;
    }
    // Needs n >= 1, as does Overwrite; findStraightPath ensures it by writing the start point
    // before anything else.
    const float* Last() const { return &points[(n - 1) * 3]; }
    void Overwrite(unsigned char flag, dtPolyRef ref)
    {
        if (flags)
            flags[n - 1] = flag;
        if (refs)
            refs[n - 1] = ref;
    }
};
} // namespace

// A reference that no longer resolves counts as not passing, so the walks treat a stale link like
// a wall. A polygon with no flags set never passes, whatever the mask.
bool dtNavMeshQuery::linkedPolyPasses(dtPolyRef ref, uint32_t include, bool groundOnly) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return (poly->flags & include) != 0 && (!groundOnly || poly->getType() == DT_POLYTYPE_GROUND);
}

dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                                          float* straightPath, unsigned char* straightPathFlags,
                                          dtPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    // A non-finite point would make every side test false and the apex never
    // move; no buffer means no start point to write.
    if (pathSize <= 0 || path == nullptr || path[0] == 0 || maxStraightPath <= 0 || !dtVisfinite(startPos) || !dtVisfinite(endPos))
        return DT_FAILURE | DT_INVALID_PARAM;

    CornerWriter out{straightPath, straightPathFlags, straightPathRefs, maxStraightPath, 0};
    // Always fits, because a capacity below 1 was rejected above. With a capacity of 1 the writer
    // is full from here on, which is why later code tests Full() before appending as well as
    // after.
    out.Append(startPos, 1, path[0]);
    float closestEnd[3];
    // The end is used as given and not clamped to the last polygon. It is replaced only when the
    // path breaks at a portal that can't be resolved.
    dtVcopy(closestEnd, endPos);

    if (pathSize >= 2)
    {
        // Funnel state: the apex is the last corner fixed, left and right are the tightest portal
        // points seen from it. Each index remembers the portal its point came from, so that a
        // restart knows where to resume.
        float apex[3], left[3], right[3];
        dtVcopy(apex, startPos);
        dtVcopy(left, startPos);
        dtVcopy(right, startPos);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftType = 0, rightType = 0;
        dtPolyRef leftRef = path[0], rightRef = path[0];

        // Turns at one side's point: returns true when the call is done.
        auto corner = [&](const float* pos, dtPolyRef ref, unsigned char type, dtStatus& status) {
            // Reference 0 belongs only to the end point, since the last round of the loop passes 0
            // as the next polygon.
            const unsigned char flag = ref == 0 ? 2 : (type == DT_POLYTYPE_OFFMESH_CONNECTION ? 4 : 0);
            // A corner on top of the previous point replaces its flag and reference instead of
            // adding a zero-length leg. This can also replace the start's flag 1.
            if (SamePoint(pos, out.Last()))
                out.Overwrite(flag, ref);
            else
            {
                if (out.Full())
                {
                    status = DT_SUCCESS | DT_BUFFER_TOO_SMALL;
                    return true;
                }
                out.Append(pos, flag, ref);
            }
            // A buffer that has just become full ends the call, even if this corner was the end
            // point. An exact fit therefore reports DT_BUFFER_TOO_SMALL too.
            if (out.Full())
            {
                status = DT_SUCCESS | DT_BUFFER_TOO_SMALL;
                return true;
            }
            if (flag == 2)
            {
                status = DT_SUCCESS;
                return true;
            }
            return false;
        };

        const int kDone = 2, kRestarted = 1;
        // Handles one side of the funnel; sign mirrors the area test so the same code serves both.
        // It returns 0 to go on, kRestarted when the apex moved, or kDone when corner() finished
        // the call.
        auto side = [&](float* mine, dtPolyRef& mineRef, unsigned char& mineType, int& mineIndex, float* other,
                        dtPolyRef otherRef, unsigned char otherType, int otherIndex, const float* p, dtPolyRef pRef,
                        unsigned char pType, int& i, float sign, dtStatus& status) {
            // The point would widen the funnel, so this side keeps its tighter point. With apex
            // (0,0) and right (1,1), a new right point (2,1) gives area 1 and is ignored.
            if (sign * TriArea2D(apex, mine, p) > 0.0f)
                return 0;
            // A side still at the apex has no direction yet and takes any point. Otherwise the
            // point may tighten this side only while it stays clear of the other one: with left
            // (-1,1) and right (1,1), the point (0.5,1) is accepted, but (-2,1) has crossed the
            // left side and makes left a corner.
            if (SamePoint(apex, mine) || sign * TriArea2D(apex, other, p) > 0.0f)
            {
                dtVcopy(mine, p);
                mineRef = pRef;
                mineType = pType;
                mineIndex = i;
                return 0;
            }
            if (corner(other, otherRef, otherType, status))
                return kDone;
            // The apex must be copied first: other is the left or right array itself, and both are
            // overwritten next.
            dtVcopy(apex, other);
            apexIndex = otherIndex;
            dtVcopy(left, apex);
            dtVcopy(right, apex);
            leftIndex = rightIndex = apexIndex;
            // i is the loop's own counter, and its ++i still follows. If the corner came from
            // portal 3, scanning resumes at portal 4, with both sides collapsed onto the new apex.
            i = apexIndex;
            return kRestarted;
        };

        for (int i = 0; i < pathSize; ++i)
        {
            float pl[3], pr[3];
            unsigned char fromType = 0, toType = 0;
            if (i + 1 < pathSize)
            {
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], pl, pr, fromType, toType)))
                {
                    // The path is broken between these two polygons. The walk ends at the boundary
                    // point of path[i] nearest the end, and that point carries flag 0 and the
                    // polygon's reference, so no end flag marks it. If even that fails, the count
                    // stays 0.
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closestEnd)))
                        return DT_FAILURE | DT_INVALID_PARAM;
                    if (out.Full())
                    {
                        *straightPathCount = out.n;
                        return DT_SUCCESS | DT_PARTIAL_RESULT | DT_BUFFER_TOO_SMALL;
                    }
                    out.Append(closestEnd, 0, path[i]);
                    *straightPathCount = out.n;
                    return out.Full() ? DT_SUCCESS | DT_PARTIAL_RESULT | DT_BUFFER_TOO_SMALL : DT_SUCCESS | DT_PARTIAL_RESULT;
                }
                float t;
                // Skipping leaves both sides at the apex, so the next portal sets them directly.
                // The limit is a distance of about 0.001.
                if (i == 0 && distancePtSegSqr2D(apex, pl, pr, t) < kFirstPortalSkipSqr)
                    continue;
            }
            else
            {
                // The end acts as a portal of zero width. Usually the right side first tightens
                // onto it; the left side then finds its point equal to the right one, the area is
                // 0, and corner() writes the end with flag 2 and finishes the call.
                dtVcopy(pl, closestEnd);
                dtVcopy(pr, closestEnd);
                toType = 0;
            }
            const dtPolyRef nextRef = i + 1 < pathSize ? path[i + 1] : 0;

            // Right side (sign 1), then left side (sign -1): the portal point
            // tightens that side of the funnel, or the other side's point
            // becomes a corner and the funnel restarts from it.
            dtStatus status = 0;
            // Left is examined only if right returned 0. After a restart the portal points in pl
            // and pr are out of date for the new apex.
            int outcome = side(right, rightRef, rightType, rightIndex, left, leftRef, leftType, leftIndex, pr, nextRef,
                               toType, i, 1.0f, status);
            if (outcome == 0)
                outcome = side(left, leftRef, leftType, leftIndex, right, rightRef, rightType, rightIndex, pl, nextRef,
                               toType, i, -1.0f, status);
            if (outcome == kDone)
            {
                *straightPathCount = out.n;
                return status;
            }
        }
    }

    // Reached for a path of one polygon, or when both sides were still at the apex in the last
    // round. Dropping an equal last point lets the end flag replace it: a start equal to the end
    // gives a single point with flag 2.
    if (out.n > 0 && SamePoint(out.Last(), closestEnd))
        --out.n;
    if (!out.Full())
        out.Append(closestEnd, 2, 0);
    *straightPathCount = out.n;
    return out.Full() ? DT_SUCCESS | DT_BUFFER_TOO_SMALL : DT_SUCCESS;
}

dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                                          const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited,
                                          int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    const dtMeshTile* startTile;
    const dtPoly* startPoly;
    if (startRef == 0 || dtStatusFailed(m_nav->getTileAndPolyByRef(startRef, &startTile, &startPoly)) ||
        !dtVisfinite(startPos) || !dtVisfinite(endPos))
        return DT_FAILURE | DT_INVALID_PARAM;
    const uint32_t include = filter->getIncludeFlags();
    // Returns plain DT_FAILURE, without the parameter detail. On any failure resultPos is left
    // unwritten and the visited count is 0.
    if ((startPoly->flags & include) == 0)
        return DT_FAILURE;

    // The tiny pool is shared by calls on this object, so nodes left by an earlier move must go
    // first, or their closed flags would hide polygons. The main pool of the sliced search is not
    // touched.
    m_tinyNodePool.clear();
    dtNode* startNode = m_tinyNodePool.getNode(startRef);
    // Assigning the whole word also clears the parent index, which is where the walk back along
    // the chain stops.
    startNode->pidxAndFlags = DT_NODE_CLOSED;
    startNode->cost = 0;
    startNode->total = 0;
    startNode->id = startRef;

    dtNodeFifo<kSurfaceMoveQueue> queue;
    queue.push(startNode);

    float searchPos[3];
    // Only edges that touch a circle around the middle of the move may be crossed. A move from x =
    // 0 to x = 10 gives centre 5 and radius 5.001; the small margin keeps the radius above zero
    // for a move of no length.
    dtVlerp(searchPos, startPos, endPos, 0.5f);
    const float searchRad = dtVdist(startPos, endPos) * 0.5f + 0.001f;
    const float searchRadSqr = searchRad * searchRad;

    float bestPos[3];
    dtVcopy(bestPos, startPos);
    float bestDist = FLT_MAX;
    dtNode* bestNode = nullptr;

    float verts[kDtMaxVertsPerPoly * 3];
    while (!queue.empty())
    {
        dtNode* cur = queue.pop();
        const dtMeshTile* tile;
        const dtPoly* poly;
        // The unchecked lookup relies on what was queued: the start was validated above, linked
        // polygons passed linkedPolyPasses, and the others come from the tile's own adjacency.
        m_nav->getTileAndPolyByRefUnsafe(cur->id, &tile, &poly);
        const int nv = poly->vertCount;
        for (int i = 0; i < nv; ++i)
            dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);

        // The test is on xz, and the first polygon reached that contains the end finishes the
        // search. The end's own height is kept as given.
        if (pointInConvexPolygon(endPos, verts, nv))
        {
            bestNode = cur;
            dtVcopy(bestPos, endPos);
            break;
        }

        const dtPolyRef base = m_nav->getPolyRefBase(tile);
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            dtPolyRef neis[kSurfaceMoveNeighbours];
            int nneis = 0;
            // Edges on a tile border find their neighbours through the link list. Inside the tile
            // the entry is the polygon index plus one, so 5 means polygon 4 and 0 means a wall.
            if (poly->neis[j] & kDtExtLink)
            {
                for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
                {
                    const dtLink& link = tile->links[k];
                    if (link.edge != j || link.ref == 0)
                        continue;
                    if (!linkedPolyPasses(link.ref, include))
                        continue;
                    if (nneis < kSurfaceMoveNeighbours)
                        neis[nneis++] = link.ref;
                }
            }
            else if (poly->neis[j])
            {
                const uint32_t idx = (uint32_t)(poly->neis[j] - 1);
                if ((tile->polys[idx].flags & include) != 0)
                    neis[nneis++] = base | (dtPolyRef)idx;
            }

            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float tseg;
            const float d = distancePtSegSqr2D(endPos, vj, vi, tseg);
            // Every edge of an expanded polygon competes, open or not, so when the end is never
            // reached the result is the nearest edge point found. The strict comparison keeps the
            // earlier polygon on a tie, such as an edge shared by two.
            if (d < bestDist)
            {
                bestDist = d;
                dtVlerp(bestPos, vj, vi, tseg);
                bestNode = cur;
            }

            for (int k = 0; k < nneis; ++k)
            {
                dtNode* nei = m_tinyNodePool.getNode(neis[k]);
                if (nei == nullptr || (nei->flags() & DT_NODE_CLOSED))
                    continue;
                float tnei;
                if (distancePtSegSqr2D(searchPos, vj, vi, tnei) > searchRadSqr)
                    continue;
                // The closed flag is set when a polygon is queued, not when it is expanded, so it
                // enters the queue at most once and its parent never changes.
                if (!queue.full())
                {
                    nei->id = neis[k];
                    nei->pidxAndFlags = DT_NODE_CLOSED;
                    nei->setPidx(m_tinyNodePool.getNodeIdx(cur));
                    queue.push(nei);
                }
            }
        }
    }

    dtStatus status = DT_SUCCESS;
    int n = 0;
    if (bestNode)
    {
        // The chain runs from the best node back to the start; the pool bounds
        // its length.
        dtPolyRef chain[64];
        int length = 0;
        for (dtNode* node = bestNode; node && length < 64; node = m_tinyNodePool.getNodeAtIdx(node->pidx()))
            chain[length++] = node->id;
        // Written from the start outwards. If maxVisited is too small, the polygons nearest the
        // result are the ones lost, while resultPos still holds the full move.
        for (int k = length - 1; k >= 0; --k)
        {
            if (n >= maxVisited)
            {
                status |= DT_BUFFER_TOO_SMALL;
                break;
            }
            visited[n++] = chain[k];
        }
    }
    // The height is that of endPos or of the edge point, not a sampled surface height.
    dtVcopy(resultPos, bestPos);
    *visitedCount = n;
    return status;
}

// Walks from polygon to polygon through the edge where the ray leaves. FLT_MAX in t means the end
// was reached; a smaller value is the fraction at which the walk stopped. hitPos is written only
// at a wall. The filter is applied to the polygons entered, not to the start polygon.
dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                                 float* t, float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount,
                                 int maxPath) const
{
    *t = 0;
    if (pathCount)
        *pathCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef) || !dtVisfinite(startPos) || !dtVisfinite(endPos))
        return DT_FAILURE | DT_INVALID_PARAM;
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
    dtStatus status = DT_SUCCESS;
    int n = 0;
    const uint32_t include = filter->getIncludeFlags();
    float verts[kDtMaxVertsPerPoly * 3];
    dtPolyRef cur = startRef;
    for (int step = 0; cur != 0 && step < kMaxRaySteps; ++step)
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(cur, &tile, &poly)))
            break;
        const int nv = poly->vertCount;
        for (int i = 0; i < nv; ++i)
            dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        float tmin, tmax;
        int segMin, segMax;
        if (!intersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax) && segMax != -1)
            break;
        // t never decreases, even if rounding puts an exit slightly before the previous one.
        if (tmax > *t)
            *t = tmax;
        // The detail bit is also set when path is null, so it tells about the list of polygons and
        // not about the ray.
        if (path && n < maxPath)
            path[n++] = cur;
        else
            status |= DT_BUFFER_TOO_SMALL;
        // No exit edge: the ray ends inside this polygon.
        if (segMax == -1)
        {
            *t = FLT_MAX;
            break;
        }

        const float* va = &verts[segMax * 3];
        const float* vb = &verts[((segMax + 1) % nv) * 3];
        dtPolyRef next = 0;
        for (uint32_t k = poly->firstLink; k != kDtNullLink && next == 0; k = tile->links[k].next)
        {
            const dtLink& link = tile->links[k];
            if (link.edge != segMax)
                continue;
            // Ground polygons only, so a ray never passes through an off-mesh connection.
            if (!linkedPolyPasses(link.ref, include, true))
                continue;
            // A link inside the tile, or one that covers the whole edge, needs no range test.
            if (link.side == 0xff || (link.bmin == 0 && link.bmax == 255))
            {
                next = link.ref;
                break;
            }
            const float s = 1.0f / 255.0f;
            int axis = -1;
            // A border on side 0 or 4 runs along z, one on side 2 or 6 along x; the crossing is
            // compared on that axis. Links on other sides with a partial range are passed over.
            if (link.side == 0 || link.side == 4)
                axis = 2;
            else if (link.side == 2 || link.side == 6)
                axis = 0;
            if (axis < 0)
                continue;
            // bmin and bmax are fractions of the edge in 255ths. For an edge from z = 10 to z = 20
            // with range 0..127, the opening ends at about 14.98: a ray crossing at 12 goes
            // through, one at 17 does not. The edge may run either way, hence the min and max
            // below.
            const float lo = va[axis] + (vb[axis] - va[axis]) * (link.bmin * s);
            const float hi = va[axis] + (vb[axis] - va[axis]) * (link.bmax * s);
            const float x = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (x >= std::fmin(lo, hi) && x <= std::fmax(lo, hi))
                next = link.ref;
        }
        // Nothing passable behind this edge, whether it is solid or its neighbours are excluded by
        // the filter.
        if (next == 0)
        {
            const float ex = vb[0] - va[0], ez = vb[2] - va[2];
            dtEdgeNormal2D(ex, ez, hitNormal);
            // The hit point is optional (re-placing an agent asks for the
            // visited polygons only).
            if (hitPos != nullptr)
            {
                dtVlerp(hitPos, startPos, endPos, *t);
                const float lenSqr = ex * ex + ez * ez;
                const float along = lenSqr > 0.0f ? ((hitPos[0] - va[0]) * ex + (hitPos[2] - va[2]) * ez) / lenSqr : 0.0f;
                // Height is taken from the wall edge, since the straight line between start and
                // end need not follow the surface. An edge of zero length uses its first vertex.
                hitPos[1] = va[1] + (vb[1] - va[1]) * along;
            }
            break;
        }
        cur = next;
    }
    if (pathCount)
        *pathCount = n;
    return status;
}

// Returns success for a blocked ray too; callers read t. Here 1 means the end was reached, where
// raycast uses FLT_MAX. Unlike raycast, it tests the start polygon against the filter as well.
dtStatus dtNavMeshQuery::raycastWithCost(dtPolyRef startRef, const float* startPos, const float* endPos,
                                         const dtQueryFilter* filter, float* t, float* hitNormal, uint32_t* mask,
                                         float* cost, float* height) const
{
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef) || !dtVisfinite(startPos) || !dtVisfinite(endPos))
        return DT_FAILURE | DT_INVALID_PARAM;
    const uint32_t include = filter->getIncludeFlags();
    const float dx = endPos[0] - startPos[0], dz = endPos[2] - startPos[2];
    const float lenSqr = dx * dx + dz * dz;
    const float len = std::sqrt(lenSqr);
    float tPrev = 0.0f, sum = 0.0f;
    // The last edge crossed, for the normal: none yet, so a start polygon the
    // filter excludes reports a zero normal.
    float edgeX = 0.0f, edgeZ = 0.0f;
    float verts[kDtMaxVertsPerPoly * 3];
    dtPolyRef cur = startRef;
    float hitT = 0.0f;
    uint32_t hitMask = 0;
    for (int step = 0;; ++step)
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (step >= kMaxRaySteps || dtStatusFailed(m_nav->getTileAndPolyByRef(cur, &tile, &poly)))
        {
            hitT = tPrev;
            hitMask = 0;
            break;
        }
        // The ray stops at the edge by which it entered, and the flags of the excluded polygon go
        // out as the mask. The cost becomes FLT_MAX, whatever was summed before.
        if ((poly->flags & include) == 0)
        {
            hitT = tPrev;
            sum = FLT_MAX;
            hitMask = poly->flags;
            break;
        }
        const int nv = poly->vertCount;
        // With the start as origin, the products below give each vertex's side of the ray and its
        // distance along it directly.
        for (int i = 0; i < nv; ++i)
            dtVsub(&verts[i * 3], &tile->verts[poly->verts[i] * 3], startPos);

        bool exit = false;
        float tExit = 1.0f;
        dtPolyRef next = 0;
        float exitX = 0.0f, exitZ = 0.0f;
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            const float sj = dx * vj[2] - dz * vj[0];
            const float si = dx * vi[2] - dz * vi[0];
            // Accepts only edges that pass from the positive to the negative side, which are
            // exits; entry edges run the other way. The tolerance also keeps sj - si above zero
            // for the division. A ray of no xz length has all sides 0, so no edge matches and
            // lenSqr is never divided by.
            if (!((sj > 0.0001f && si <= 0.0f) || (sj >= 0.0f && si < -0.0001f)))
                continue;
            const float dj = dx * vj[0] + dz * vj[2], di = dx * vi[0] + dz * vi[2];
            // Fraction of the ray at the crossing. For a ray (10,0) and an edge from (4,2) to
            // (4,-2), the sides are 20 and -20 and both dots are 40, giving 1600 / 40 / 100 = 0.4.
            const float te = ((sj * di - si * dj) / (sj - si)) / lenSqr;
            // The earliest exit wins. Through a shared corner two edges can tie, and then one
            // without a neighbour gives way to the other.
            if (!exit || te < tExit || (te == tExit && next == 0))
            {
                exit = true;
                tExit = te;
                next = 0;
                for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
                    if (tile->links[k].edge == j)
                    {
                        // The filter is not asked here; the next round tests this polygon, so that
                        // its flags can be reported.
                        next = tile->links[k].ref;
                        break;
                    }
                exitX = vi[0] - vj[0];
                exitZ = vi[2] - vj[2];
            }
        }
        // The ray ends at 1: the polygon it ends in counts only up to there.
        const float tCounted = tExit < 1.0f ? tExit : 1.0f;
        // Length inside the polygon times its area cost: for a ray of length 10 from 0.2 to 0.5 at
        // cost 2 this adds 6.
        sum += (tCounted - tPrev) * len * filter->getAreaCost(poly->getArea());
        if (exit)
            edgeX = exitX, edgeZ = exitZ;
        // Also taken when no exit was found, as tExit is then still 1. An exit within the last
        // ten-thousandth of the ray counts as arrival.
        if (tExit > 0.9999f)
        {
            hitT = 1.0f;
            hitMask = poly->flags;
            break;
        }
        tPrev = tExit > 0.0f ? tExit : 0.0f;
        // A solid edge: the mask is 0 and the cost so far is kept.
        if (next == 0)
        {
            hitT = tPrev;
            hitMask = 0;
            break;
        }
        cur = next;
    }

    *t = hitT;
    *mask = hitMask;
    // The exact comparison holds because 1 is assigned only on arrival; the other stops use a
    // tPrev of at most 0.9999.
    if (hitT == 1.0f)
        hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
    else
        dtEdgeNormal2D(edgeX, edgeZ, hitNormal);
    if (cost)
        *cost = sum;
    // Sampled in the last polygon looked at, which is the excluded one if the filter stopped the
    // ray. If that gives no height, the height on the straight line from start to end is used.
    if (height)
    {
        float at[3];
        dtVlerp(at, startPos, endPos, hitT);
        float h;
        *height = dtStatusSucceed(getPolyHeight(cur, at, &h)) ? h : at[1];
    }
    return DT_SUCCESS;
}
