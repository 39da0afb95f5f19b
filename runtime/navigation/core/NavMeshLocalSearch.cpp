// Searches round a point rather than along a path: the nearest wall, the
// polygons about an agent, and one polygon's wall and portal segments. Fixed
// pools and stack arrays only.
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/navigation/core/NavMeshNode.h"
#include "runtime/navigation/core/NavMeshQuery.h"

#include <cmath>
#include <cstdint>

namespace
{
// Bounds how many polygons can wait for expansion in findLocalNeighbourhood.
const int kNeighbourhoodQueue = 48;

// The point of edge va-vb nearest the centre: parameter from the xz
// projection, height along the edge.
void ClosestOnEdge(const float* centre, const float* va, const float* vb, float* point)
{
    float t;
    distancePtSegSqr2D(centre, va, vb, t);
    dtVlerp(point, va, vb, t);
}

// The first link of the polygon on the given edge, or the last one when
// `last` is set.
dtPolyRef LinkOnEdge(const dtMeshTile* tile, const dtPoly* poly, int edge, bool last)
{
    // Stays 0 when the edge has no link, which findDistanceToWall takes as a solid border.
    dtPolyRef ref = 0;
    for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
        if (tile->links[k].edge == edge)
        {
            ref = tile->links[k].ref;
            if (!last)
                break;
        }
    return ref;
}

// verts needs room for vertCount triples; the callers size it for kDtMaxVertsPerPoly.
void PolyVerts(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
}
} // namespace

// Keeps the intervals of an edge sorted by position, which the gap search in getPolyWallSegments
// depends on. Once the array is full, further intervals are dropped.
void insertInterval(dtSegInterval* ints, int& nints, int16_t tmin, int16_t tmax, dtPolyRef ref)
{
    if (nints >= kDtMaxEdgeIntervals)
        return;
    int idx = 0;
    // With 0..100 and 200..255 present, 100..200 passes the first (200 > 0) and stops at the
    // second (200 > 200 fails), landing between them.
    while (idx < nints && tmax > ints[idx].tmin)
        ++idx;
    for (int k = nints; k > idx; --k)
        ints[k] = ints[k - 1];
    ints[idx].ref = ref;
    ints[idx].tmin = tmin;
    ints[idx].tmax = tmax;
    ++nints;
}

// Spreads outwards from the start polygon over edges, each weighted by its distance from the
// centre, until it takes out a node that cannot be entered: an edge without a link or a polygon
// the filter excludes. The edge that led there is the wall.
dtStatus dtNavMeshQuery::findDistanceToWall(dtPolyRef startRef, const float* centre, const dtQueryFilter* filter,
                                            uint32_t* mask, float* hitNormal, float* hitPos)
{
    if (!m_nav->isValidPolyRef(startRef))
        return DT_FAILURE;
    if (!dtVisfinite(centre))
        return DT_FAILURE | DT_INVALID_PARAM;
    // The pool and the open list are members of the query, so starting here discards the nodes of
    // an earlier search that used them.
    m_nodePool.clear();
    m_openList.clear();
    pushOrRelaxNode(m_nodePool, m_openList, startRef, 0.0f, nullptr, -1);
    if (m_openList.empty())
        return DT_SUCCESS;

    const uint32_t include = filter->getIncludeFlags();
    dtNode* wall = nullptr;
    uint32_t wallMask = 0;
    float verts[kDtMaxVertsPerPoly * 3];
    while (!m_openList.empty())
    {
        dtNode* best = m_openList.pop();
        best->pidxAndFlags = (best->pidxAndFlags & ~(uint32_t)DT_NODE_OPEN) | DT_NODE_CLOSED;
        // Reference 0 stands for an unlinked edge. No polygon lies behind it, so the mask is 0.
        if (best->id == 0)
        {
            wall = best;
            wallMask = 0;
            break;
        }
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(best->id, &tile, &poly)))
            continue;
        // A polygon without any included flag is a wall as well; its own flags go out in the mask,
        // so a caller can tell it from a border.
        if ((poly->flags & include) == 0)
        {
            wall = best;
            wallMask = poly->flags;
            break;
        }
        const int nv = poly->vertCount;
        PolyVerts(tile, poly, verts);
        for (int k = 0; k < nv; ++k)
        {
            const dtPolyRef neighbour = LinkOnEdge(tile, poly, k, true);
            const dtNode* existing = m_nodePool.findNode(neighbour);
            // Closed polygons have been expanded already; this also stops the search from turning
            // back through the edge it came by.
            if (existing && (existing->pidxAndFlags & DT_NODE_CLOSED))
                continue;
            float point[3];
            ClosestOnEdge(centre, &verts[k * 3], &verts[((k + 1) % nv) * 3], point);
            // The cost is this edge's own distance from the centre, not a sum along the path. The
            // edge index k goes along because the hit is rebuilt from it later.
            pushOrRelaxNode(m_nodePool, m_openList, neighbour, dtVdist(centre, point), best, k);
        }
    }
    // The reachable area ended without a wall. This counts as success, and mask, hitNormal and
    // hitPos are left unwritten.
    if (wall == nullptr)
        return DT_SUCCESS;

    // The parent is the polygon whose edge was crossed, and pos[0] of the wall node is read as the
    // index of that edge.
    const dtNode* owner = m_nodePool.getNodeAtIdx(wall->pidx());
    float va[3], vb[3];
    if (owner == nullptr || !getPolyEdge(owner->id, (int)wall->pos[0], va, vb))
        return DT_FAILURE;
    // The node carries no hit point, so it is computed again from the edge.
    ClosestOnEdge(centre, va, vb, hitPos);
    dtEdgeNormal2D(vb[0] - va[0], vb[2] - va[2], hitNormal);
    *mask = wallMask;
    return DT_SUCCESS;
}

// Walks breadth first from the start polygon and collects ground polygons whose connecting portal
// lies within the radius. It leaves out those that overlap, in xz, a kept polygon not linked to
// the one being expanded, so stacked floors do not mix.
dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* centre, float radius,
                                                const dtQueryFilter* filter, dtPolyRef* resultRefs,
                                                dtPolyRef* resultParents, int* resultCount, int maxResult)
{
    *resultCount = 0;
    if (!m_nav->isValidPolyRef(startRef) || !dtVisfinite(centre) || !std::isfinite(radius))
        return DT_FAILURE | DT_INVALID_PARAM;
    const uint32_t include = filter->getIncludeFlags();
    const float radiusSqr = radius * radius;

    m_tinyNodePool.clear();
    dtNode* startNode = m_tinyNodePool.getNode(startRef);
    // Closed from the start, so that no neighbour's link brings the start polygon in a second
    // time.
    startNode->pidxAndFlags = DT_NODE_CLOSED;
    dtNodeFifo<kNeighbourhoodQueue> queue;
    queue.push(startNode);

    dtStatus status = DT_SUCCESS;
    int n = 0;
    if (maxResult > 0)
    {
        // The start polygon is always the first result, with parent 0, whatever its flags or its
        // distance from the centre.
        resultRefs[0] = startRef;
        if (resultParents)
            resultParents[0] = 0;
        n = 1;
    }
    else
        status |= DT_BUFFER_TOO_SMALL;

    float verts[kDtMaxVertsPerPoly * 3], pastVerts[kDtMaxVertsPerPoly * 3];
    while (!queue.empty())
    {
        const dtNode* cur = queue.pop();
        const dtPolyRef curRef = cur->id;
        const dtMeshTile* curTile;
        const dtPoly* curPoly;
        // The unchecked lookup is enough here, because each queued reference has already passed a
        // validity check.
        m_nav->getTileAndPolyByRefUnsafe(curRef, &curTile, &curPoly);
        for (uint32_t i = curPoly->firstLink; i != kDtNullLink; i = curTile->links[i].next)
        {
            const dtPolyRef neighbourRef = curTile->links[i].ref;
            if (neighbourRef == 0)
                continue;
            dtNode* neighbourNode = m_tinyNodePool.getNode(neighbourRef);
            // A null node means that the small pool is exhausted; the neighbour is then skipped
            // without a change of status.
            if (neighbourNode == nullptr || (neighbourNode->pidxAndFlags & DT_NODE_CLOSED))
                continue;
            const dtMeshTile* neighbourTile;
            const dtPoly* neighbourPoly;
            if (dtStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)) ||
                neighbourPoly->getType() != DT_POLYTYPE_GROUND || (neighbourPoly->flags & include) == 0)
                continue;
            float va[3], vb[3];
            unsigned char fromType, toType;
            if (dtStatusFailed(getPortalPoints(curRef, neighbourRef, va, vb, fromType, toType)))
                continue;
            float t;
            // Measured in xz to the nearest point of the portal, not to the polygon's middle. With
            // radius 2 the limit is 4, and a portal at exactly that distance is kept.
            if (distancePtSegSqr2D(centre, va, vb, t) > radiusSqr)
                continue;
            // Marked before the overlap test, so a polygon rejected there is not tried again
            // through another neighbour. One rejected by the earlier checks stays unmarked and may
            // still be reached through a different portal.
            neighbourNode->pidxAndFlags = DT_NODE_CLOSED;
            neighbourNode->setPidx(m_tinyNodePool.getNodeIdx(cur));

            const int nv = neighbourPoly->vertCount;
            PolyVerts(neighbourTile, neighbourPoly, verts);
            bool overlap = false;
            for (int j = 0; j < n && !overlap; ++j)
            {
                const dtPolyRef pastRef = resultRefs[j];
                bool linked = false;
                // Polygons linked to the current one are exempt from the overlap test, as they
                // legitimately touch around it.
                for (uint32_t k = curPoly->firstLink; k != kDtNullLink && !linked; k = curTile->links[k].next)
                    linked = curTile->links[k].ref == pastRef;
                if (linked)
                    continue;
                const dtMeshTile* pastTile;
                const dtPoly* pastPoly;
                m_nav->getTileAndPolyByRefUnsafe(pastRef, &pastTile, &pastPoly);
                PolyVerts(pastTile, pastPoly, pastVerts);
                overlap = overlapPolyPoly2D(verts, nv, pastVerts, pastPoly->vertCount);
            }
            if (overlap)
                continue;
            // When the results are full the walk goes on, but it only sets the status bit; the
            // overlap test sees just the stored polygons.
            if (n < maxResult)
            {
                resultRefs[n] = neighbourRef;
                if (resultParents)
                    resultParents[n] = curRef;
                ++n;
            }
            else
                status |= DT_BUFFER_TOO_SMALL;
            // With the queue full, the polygon stays in the results but its own neighbours are not
            // explored from it.
            if (!queue.full())
                queue.push(neighbourNode);
        }
    }
    *resultCount = n;
    return status;
}

// Without segmentRefs only walls are returned; with it, portals are stored too, each with the
// neighbour's reference, and walls get 0.
dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts,
                                             dtPolyRef* segmentRefs, int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    const uint32_t include = filter->getIncludeFlags();
    const bool storePortals = segmentRefs != nullptr;
    dtStatus status = DT_SUCCESS;
    int n = 0;
    auto store = [&](const float* a, const float* b, dtPolyRef segRef) {
        // Segments beyond the limit are not written, so the count never exceeds maxSegments and
        // the status tells that the list is cut short. Each stored segment takes six floats, start
        // and then end.
        if (n >= maxSegments)
        {
            status |= DT_BUFFER_TOO_SMALL;
            return;
        }
        dtVcopy(&segmentVerts[n * 6], a);
        dtVcopy(&segmentVerts[n * 6 + 3], b);
        if (segmentRefs)
            segmentRefs[n] = segRef;
        ++n;
    };

    const dtPolyRef base = m_nav->getPolyRefBase(tile);
    const int nv = poly->vertCount;
    for (int j = 0; j < nv; ++j)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[(j + 1) % nv] * 3];
        const uint16_t nei = poly->neis[j];
        // An edge on the tile border can face several polygons, each covering part of it, so open
        // stretches are gathered first and the walls are what remains between them.
        if (nei & kDtExtLink)
        {
            dtSegInterval ints[kDtMaxEdgeIntervals];
            int nints = 0;
            for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
            {
                const dtLink& link = tile->links[k];
                if (link.edge != j || link.ref == 0)
                    continue;
                // A neighbour refused by the filter adds no interval, so its stretch of the edge
                // comes out as wall.
                if (linkedPolyPasses(link.ref, include))
                    insertInterval(ints, nints, link.bmin, link.bmax, link.ref);
            }
            // The two end markers make the gaps before the first and after the last opening
            // visible. With one opening 64..128, the loop finds walls 0..64 and 128..255; with
            // none, the whole edge 0..255.
            insertInterval(ints, nints, -1, 0, 0);
            insertInterval(ints, nints, 255, 256, 0);
            for (int k = 1; k < nints; ++k)
            {
                float a[3], b[3];
                if (storePortals && ints[k].ref)
                {
                    // Interval bounds count in steps of 1/255 of the edge from vj to vi, so 0 and
                    // 255 are its two ends.
                    dtVlerp(a, vj, vi, ints[k].tmin / 255.0f);
                    dtVlerp(b, vj, vi, ints[k].tmax / 255.0f);
                    store(a, b, ints[k].ref);
                }
                const int imin = ints[k - 1].tmax, imax = ints[k].tmin;
                // Equal bounds mean that two openings meet, or that one reaches the end of the
                // edge, so there is no wall between them.
                if (imin != imax)
                {
                    dtVlerp(a, vj, vi, imin / 255.0f);
                    dtVlerp(b, vj, vi, imax / 255.0f);
                    store(a, b, 0);
                }
            }
        }
        else if (nei != 0)
        {
            // Inner neighbours are stored as index plus one, leaving 0 for an edge without one: a
            // value of 5 means polygon 4 of the same tile.
            const uint32_t idx = (uint32_t)(nei - 1);
            const dtPolyRef neiRef = base | (dtPolyRef)idx;
            if (storePortals)
                store(vj, vi, neiRef);
            else if ((tile->polys[idx].flags & include) == 0)
                store(vj, vi, 0);
        }
        else
            store(vj, vi, 0);
    }
    *segmentCount = n;
    return status;
}
