// Nearest polygon, closest points, heights, portals and the sliced A* search.
// Searches allocate nothing: nodes come from the pool made at init, and the
// neighbours are walked straight in the tile and link-store arrays.
#include "runtime/navigation/core/NavMeshQuery.h"

#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cfloat>
#include <cstring>
#include <new>

namespace
{
// Answers point, height and portal queries on polygons and runs an A* search that can be spread
// over several calls. A search goes through initSlicedFindPath, then updateSlicedFindPath while
// the status is in progress, then one of the finalize methods, which writes the path and clears
// the state. Between calls the progress lives in m_status, the node pool, the open list and
// m_lastBestNode, so one query object runs one search at a time. References name either a mesh
// polygon or a dynamic off-mesh link, and many methods try the first and then the second.
const float kHeuristicScale = 0.999f;

// Rounds a quarter of maxNodes up to a power of two, as the node pool demands: 1000 gives 250,
// then 256. The decrement keeps exact powers, so 2048 gives 512. Below 4 the quarter is 0, which
// wraps round and back to 0 and is returned as 1.
int QueryHashSizeFor(int maxNodes)
{
    uint32_t v = (uint32_t)(maxNodes / 4);
    v--;
    v |= v >> 1, v |= v >> 2, v |= v >> 4, v |= v >> 8, v |= v >> 16;
    v++;
    return v == 0 ? 1 : (int)v;
}

// pos itself when it lies inside the polygon (xz), else the nearest point of
// its nearest edge (the first on ties); the height is left as it comes.
void ClosestPointByEdges(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest)
{
    float verts[kDtMaxVertsPerPoly * 3], edged[kDtMaxVertsPerPoly], edget[kDtMaxVertsPerPoly];
    const int nv = poly->vertCount;
    dtVcopy(closest, pos);
    if (nv < 1)
        return;
    for (int i = 0; i < nv; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    // Inside the polygon, closest already holds pos from the copy above.
    if (distancePtPolyEdgesSqr(pos, verts, nv, edged, edget))
        return;
    int imin = 0;
    for (int i = 1; i < nv; ++i)
        if (edged[i] < edged[imin])
            imin = i;
    // The modulo joins the last edge back to vertex 0. edget is the position along the chosen
    // edge, from its first vertex to its second.
    dtVlerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
}

// The part of the polygon's edge that a link between two ground polygons
// covers.
void GroundPortalOfLink(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* left, float* right)
{
    // link.edge is used as a vertex index unchecked, so the link has to belong to this polygon and
    // the polygon has to be a ground one.
    const float* va = &tile->verts[poly->verts[link.edge] * 3];
    const float* vb = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
    dtVcopy(left, va);
    dtVcopy(right, vb);
    if (link.side != 0xff && !(link.bmin == 0 && link.bmax == 255))
    {
        // bmin and bmax give the covered part of the edge in steps of 1/255: 51 and 204 keep the
        // stretch from 0.2 to 0.8. The clamps stop rounding from pushing an end past the edge.
        const float s = 1.0f / 255.0f;
        const float tmin = link.bmin * s > 0.0f ? link.bmin * s : 0.0f;
        const float tmax = link.bmax * s < 1.0f ? link.bmax * s : 1.0f;
        dtVlerp(left, va, vb, tmin);
        dtVlerp(right, va, vb, tmax);
    }
}

// Splits the polygon into triangles that share vertex 0 and takes the first that yields a height.
// Five vertices give (0,1,2), (0,2,3) and (0,3,4); fewer than three give no triangle and the
// result is false.
bool ClosestHeightOnPolyFan(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height)
{
    const float* p0 = &tile->verts[poly->verts[0] * 3];
    for (int i = 1; i + 1 < poly->vertCount; ++i)
        if (closestHeightPointTriangle(pos, p0, &tile->verts[poly->verts[i] * 3], &tile->verts[poly->verts[i + 1] * 3], *height))
            return true;
    return false;
}
} // namespace

// Returns null both when the allocation fails and when init fails; in the second case the
// half-built query is freed first. The query only keeps the pointer to nav, which must outlive it.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes)
{
    dtNavMeshQuery* query = dtNewObject<dtNavMeshQuery>();
    if (query && dtStatusFailed(query->init(nav, maxNodes)))
    {
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query) { dtDeleteObject(query); }

dtNavMeshQuery::dtNavMeshQuery()
    : m_nav(nullptr), m_heightQuery(nullptr), m_status(0), m_lastBestNode(nullptr), m_lastBestNodeCost(0), m_startRef(0),
      m_endRef(0), m_startPos{0, 0, 0}, m_endPos{0, 0, 0}, m_filter(nullptr)
{
}

// The pools and the open list release their memory in their own destructors. The mesh, filter and
// height query pointers are not freed here.
dtNavMeshQuery::~dtNavMeshQuery() {}

dtStatus dtNavMeshQuery::init(const dtNavMesh* nav, int maxNodes)
{
    m_nav = nav;
    clearSearchState();
    // The small pool is made even when maxNodes is 0. A new query made that way still answers the
    // point queries, while initSlicedFindPath refuses to start because its node pool is empty.
    if (dtStatusFailed(m_tinyNodePool.init(64, 32)))
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    if (maxNodes == 0)
        return DT_SUCCESS;
    const dtStatus pool = m_nodePool.init(maxNodes, QueryHashSizeFor(maxNodes));
    // The pool's own status is passed on, so a negative or too large maxNodes is reported as an
    // invalid parameter and not as lack of memory.
    if (dtStatusFailed(pool))
        return pool;
    if (dtStatusFailed(m_openList.init(maxNodes)))
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    return DT_SUCCESS;
}

void dtNavMeshQuery::clearSearchState()
{
    // Status 0 marks an idle query, which both finalize methods refuse. Pool and open list keep
    // their contents here; initSlicedFindPath empties them.
    m_status = 0;
    m_lastBestNode = nullptr;
    m_lastBestNodeCost = 0;
    m_startRef = m_endRef = 0;
    m_startPos[0] = m_startPos[1] = m_startPos[2] = 0;
    m_endPos[0] = m_endPos[1] = m_endPos[2] = 0;
    m_filter = nullptr;
}

// Reports success even when no polygon was found. The caller has to look at nearestRef, which is
// then zero, and nearestPt keeps its old content.
dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                         dtPolyRef* nearestRef, float* nearestPt) const
{
    auto closest = [this](const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* out) {
        closestPointOnPolyInTileExact(tile, poly, pos, out);
    };
    dtNearestPolyCallback<decltype(closest)> query(closest, center, filter->getIncludeFlags());
    m_nav->queryPolygons(center, extents, &query);
    if (nearestRef)
        *nearestRef = query.m_NearestRef;
    if (nearestPt && query.m_NearestRef)
        dtVcopy(nearestPt, query.m_NearestPoint);
    return DT_SUCCESS;
}

// Fixes the xz position first and then looks up the height at that clamped point, not at pos. If
// no height source answers, the y from the edge step stays.
void dtNavMeshQuery::closestPointOnPolyInTileExact(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                                   float* closest) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        // A connection has no area, so the result is the nearer of its two end points; on a tie it
        // is the second.
        dtVcopy(closest, dtVdistSqr(pos, v0) < dtVdistSqr(pos, v1) ? v0 : v1);
        return;
    }
    ClosestPointByEdges(tile, poly, pos, closest);
    float h;
    // On a tile flagged for a height mesh the first lookup can fail where an ordinary tile would
    // use its detail triangles. The polygon's own corner fan then serves as a coarser height.
    if (dtStatusSucceed(getPolyHeightInTile(tile, poly, closest, &h)))
        closest[1] = h;
    else if ((tile->header->flags & kDtTileFlagHeightMesh) && ClosestHeightOnPolyFan(tile, poly, closest, &h))
        closest[1] = h;
}

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    closestPointOnPolyInTileExact(tile, poly, pos, closest);
    return DT_SUCCESS;
}

// A point inside the polygon comes back unchanged rather than moved to an edge, and no surface
// height is looked up, unlike in closestPointOnPoly.
dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    ClosestPointByEdges(tile, poly, pos, closest);
    return DT_SUCCESS;
}

// Picks one height source, in this order: the line between the ends of a connection, the height
// query if one is set, then the detail triangles. A source that fails is not followed by the next.
dtStatus dtNavMeshQuery::getPolyHeightInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* s = &tile->verts[poly->verts[0] * 3];
        const float* e = &tile->verts[poly->verts[1] * 3];
        // The height is blended by the distances to both ends: with d0 = 1, d1 = 3 and end heights
        // 0 and 8 the result is 2. If both distances are zero the start height is used, which
        // avoids dividing by zero.
        const float d0 = dtVdist(pos, s), d1 = dtVdist(pos, e);
        *height = d0 + d1 > 0.0f ? s[1] + (e[1] - s[1]) * (d0 / (d0 + d1)) : s[1];
        return DT_SUCCESS;
    }
    if (m_heightQuery)
        return m_heightQuery->getHeight(tile, poly, pos, height);
    // Without a height query such a tile has no answer here. The failure makes
    // closestPointOnPolyInTileExact turn to the corner fan.
    if (tile->header->flags & kDtTileFlagHeightMesh)
        return DT_FAILURE;
    const dtPolyDetail* pd = dtTileDetailOf(tile, poly);
    if (pd->triCount == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    for (int j = 0; j < pd->triCount; ++j)
    {
        const float* v[3];
        dtDetailTriangleVerts(tile, poly, j, v);
        // The local value keeps the caller's height untouched by triangles that miss. The first
        // triangle that covers the point wins.
        float h;
        if (closestHeightPointTriangle(pos, v[0], v[1], v[2], h))
        {
            *height = h;
            return DT_SUCCESS;
        }
    }
    return DT_FAILURE | DT_INVALID_PARAM;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    const dtStatus status = m_nav->getTileAndPolyByRef(ref, &tile, &poly);
    if (dtStatusFailed(status))
        return status;
    return getPolyHeightInTile(tile, poly, pos, height);
}

// An unresolved reference gives 0xffff, not 0, so a mask test on the result alone can't tell it
// from a polygon with all these bits set.
uint32_t dtNavMeshQuery::getPolyFlags(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0xffff;
    return poly->flags;
}

bool dtNavMeshQuery::getPolyEdge(dtPolyRef ref, int edge, float* va, float* vb) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    // The reference is resolved first because poly is only readable after that succeeds. Edge n -
    // 1 of n runs from the last vertex to vertex 0.
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)) || edge < 0 || edge >= poly->vertCount)
        return false;
    dtVcopy(va, &tile->verts[poly->verts[edge] * 3]);
    dtVcopy(vb, &tile->verts[poly->verts[(edge + 1) % poly->vertCount] * 3]);
    return true;
}

// One shared bit between the filter's include flags and the polygon's flags is enough, so a
// polygon without flags never passes. A dynamic link is tested by its areaMask instead and must
// also have a first link, as -1 means it leads nowhere.
bool dtNavMeshQuery::passFilter(dtPolyRef ref, const dtQueryFilter* filter) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusSucceed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return (filter->getIncludeFlags() & poly->flags) != 0;
    if (const dtDynamicOffMeshLink* rec = m_nav->getDynamicOffMeshLink(ref))
        return (filter->getIncludeFlags() & rec->areaMask) != 0 && rec->firstLink != -1;
    return false;
}

// An override of -1 means none is set; any other value, 0 included, replaces the area's cost. A
// reference that is neither polygon nor dynamic link costs FLT_MAX. Values come back unclamped, so
// the search passes them through SearchCost.
float dtNavMeshQuery::getAreaCost(const dtQueryFilter* filter, dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusSucceed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
    {
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            if (const dtOffMeshConnection* con = m_nav->getOffMeshConnectionByRef(ref))
                if (con->costOverride != -1.0f)
                    return con->costOverride;
        return filter->getAreaCost(poly->getArea());
    }
    if (const dtDynamicOffMeshLink* rec = m_nav->getDynamicOffMeshLink(ref))
        return rec->costOverride != -1.0f ? rec->costOverride : filter->getAreaCost(rec->area);
    return FLT_MAX;
}

// Between two ground polygons the portal is a stretch of the shared edge; as soon as an off-mesh
// connection takes part, left and right are the same point. The order of the arguments matters,
// since the link is looked up on the from side.
dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
                                         unsigned char& toType) const
{
    const dtMeshTile *fromTile, *toTile;
    const dtPoly *fromPoly, *toPoly;
    const bool fromIsPoly = dtStatusSucceed(m_nav->getTileAndPolyByRef(from, &fromTile, &fromPoly));
    const bool toIsPoly = dtStatusSucceed(m_nav->getTileAndPolyByRef(to, &toTile, &toPoly));
    // A dynamic link has no polygon, but its reference still leads to a tile, whose link chains
    // are needed below.
    if (!fromIsPoly)
        fromTile = m_nav->getTileByRef(from);
    if (!toIsPoly)
        toTile = m_nav->getTileByRef(to);
    if (fromTile == nullptr || toTile == nullptr || fromTile->header == nullptr || toTile->header == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    fromType = fromIsPoly ? fromPoly->getType() : (unsigned char)DT_POLYTYPE_OFFMESH_CONNECTION;
    toType = toIsPoly ? toPoly->getType() : (unsigned char)DT_POLYTYPE_OFFMESH_CONNECTION;

    if (fromIsPoly && toIsPoly)
    {
        const dtLink* link = nullptr;
        for (uint32_t i = fromPoly->firstLink; i != kDtNullLink; i = fromTile->links[i].next)
            if (fromTile->links[i].ref == to)
            {
                link = &fromTile->links[i];
                break;
            }
        if (link == nullptr)
            return DT_FAILURE | DT_INVALID_PARAM;
        if (fromType == DT_POLYTYPE_OFFMESH_CONNECTION)
        {
            // A connection's link names in its lowest edge bit which of the two end points it
            // attaches to.
            const float* v = &fromTile->verts[fromPoly->verts[link->edge & 1] * 3];
            dtVcopy(left, v);
            dtVcopy(right, v);
            return DT_SUCCESS;
        }
        if (toType == DT_POLYTYPE_OFFMESH_CONNECTION)
        {
            // The link found above belongs to the ground polygon and can't say which end of the
            // connection is meant. The connection's own link back to from tells it; without one
            // there is no portal.
            for (uint32_t i = toPoly->firstLink; i != kDtNullLink; i = toTile->links[i].next)
                if (toTile->links[i].ref == from)
                {
                    const float* v = &toTile->verts[toPoly->verts[toTile->links[i].edge & 1] * 3];
                    dtVcopy(left, v);
                    dtVcopy(right, v);
                    return DT_SUCCESS;
                }
            return DT_FAILURE | DT_INVALID_PARAM;
        }
        GroundPortalOfLink(fromTile, fromPoly, *link, left, right);
        return DT_SUCCESS;
    }

    const dtLink* link = nullptr;
    // At least one side is a dynamic link here, so the match is sought among the dynamic links of
    // from, not in a polygon's own chain.
    for (const dtLink* l = m_nav->getFirstDynamicLink(fromTile, from); l; l = m_nav->getNextDynamicLink(fromTile, l))
        if (l->ref == to)
        {
            link = l;
            break;
        }
    if (link == nullptr)
        return DT_FAILURE;
    // If both sides are dynamic links, the record of from decides the point.
    const dtDynamicOffMeshLink* rec = m_nav->getDynamicOffMeshLink(from);
    if (rec == nullptr)
        rec = m_nav->getDynamicOffMeshLink(to);
    if (rec == nullptr)
        return DT_FAILURE;
    // pos holds both end points in a row: edge 0 takes elements 0 to 2, any other edge takes 3 to
    // 5.
    const float* p = link->edge == 0 ? &rec->pos[0] : &rec->pos[3];
    dtVcopy(left, p);
    dtVcopy(right, p);
    return DT_SUCCESS;
}

// A shortcut for callers that have already resolved the polygon. It doesn't check types, so both
// sides have to be ground polygons.
bool dtNavMeshQuery::groundPortal(const dtMeshTile* fromTile, const dtPoly* fromPoly, dtPolyRef to, float* left,
                                  float* right) const
{
    // As getPortalPoints: the first link of the polygon that reaches `to`.
    for (uint32_t i = fromPoly->firstLink; i != kDtNullLink; i = fromTile->links[i].next)
        if (fromTile->links[i].ref == to)
        {
            GroundPortalOfLink(fromTile, fromPoly, fromTile->links[i], left, right);
            return true;
        }
    return false;
}

namespace
{
// Scripts may give a layer any cost. Below zero (or NaN) a search could lower
// a closed polygon's total round a loop for ever, so the search takes such a
// cost as zero; the filter keeps the value it was given.
float SearchCost(float cost)
{
    // Any comparison with NaN is false, so NaN falls to zero by the same test as -2.
    return cost > 0.0f ? cost : 0.0f;
}
} // namespace

dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                                            const float* endPos, const dtQueryFilter* filter)
{
    clearSearchState();
    m_status = DT_FAILURE;
    m_startRef = startRef;
    m_endRef = endRef;
    dtVcopy(m_startPos, startPos);
    dtVcopy(m_endPos, endPos);
    // The filter is kept as a pointer and read during every later slice, so it must stay alive
    // until the search is finalized. The two positions are copied.
    m_filter = filter;
    if (!startRef || !endRef || !m_nav->isValidPolyRef(startRef) || !m_nav->isValidPolyRef(endRef) ||
        m_nodePool.getMaxNodes() == 0)
    {
        m_status = DT_FAILURE | DT_INVALID_PARAM;
        return m_status;
    }
    if (!passFilter(startRef, filter))
    {
        m_status = DT_FAILURE;
        return m_status;
    }
    // No node is made in this case and m_lastBestNode stays null. finishPath writes the single
    // polygon without needing one.
    if (startRef == endRef)
    {
        m_status = DT_SUCCESS;
        return m_status;
    }
    // Both are emptied together because the open list would otherwise point to nodes that are
    // about to be reused.
    m_nodePool.clear();
    m_openList.clear();
    dtNode* start = m_nodePool.getNode(startRef);
    dtVcopy(start->pos, startPos);
    start->setPidx(0);
    start->cost = 0;
    float closest[3];
    // Starting from endPos makes the distance zero if the lookup fails, instead of reading unset
    // values.
    dtVcopy(closest, endPos);
    (void)closestPointOnPoly(startRef, endPos, closest);
    // The estimate runs from the point of the start polygon nearest to the goal, not from
    // startPos. The scale keeps it just under the straight distance: 100 becomes 99.9.
    start->total = dtVdist(endPos, closest) * kHeuristicScale;
    start->id = startRef;
    start->pidxAndFlags = DT_NODE_OPEN;
    m_openList.push(start);
    // With the start as first best node, a search stopped at once still has a path to return.
    m_lastBestNode = start;
    m_lastBestNodeCost = start->total;
    m_status = DT_IN_PROGRESS;
    return m_status;
}

// Tries one link out of the node being closed. The neighbour is dropped if the filter bars it, no
// node or portal is to be had, or the new total is no improvement; otherwise it is opened, or
// reopened if it was closed.
void dtNavMeshQuery::expandSearchNeighbour(const dtLink& link, dtPolyRef parentRef, const SearchNode& best)
{
    const dtPolyRef neighbourRef = link.ref;
    if (!neighbourRef || neighbourRef == parentRef)
        return;
    // The neighbour is resolved once and serves the filter, the portal and
    // the heuristic alike.
    const dtMeshTile* tile;
    const dtPoly* poly;
    const dtDynamicOffMeshLink* record = nullptr;
    if (dtStatusSucceed(m_nav->getTileAndPolyByRef(neighbourRef, &tile, &poly)))
    {
        if ((m_filter->getIncludeFlags() & poly->flags) == 0)
            return;
    }
    else
    {
        // From here on a null poly means that record describes the neighbour.
        poly = nullptr;
        record = m_nav->getDynamicOffMeshLink(neighbourRef);
        if (record == nullptr || (m_filter->getIncludeFlags() & record->areaMask) == 0 || record->firstLink == -1)
            return;
    }
    // Taken only after the filter, so barred neighbours use up no pool slots. With a full pool,
    // known neighbours are still found; new ones are skipped and noted in the status while the
    // search goes on.
    dtNode* node = m_nodePool.getNode(neighbourRef);
    if (node == nullptr)
    {
        m_status |= DT_OUT_OF_NODES;
        return;
    }
    dtNode* bestNode = best.node;
    // The crossing point is set when the node has no flags yet and then kept, even if a cheaper
    // parent turns up. If the portal lookup fails, the node stays without flags and can be tried
    // again from another polygon.
    if ((node->pidxAndFlags & (DT_NODE_OPEN | DT_NODE_CLOSED)) == 0)
    {
        float left[3], right[3];
        if (best.poly && poly && best.poly->getType() == DT_POLYTYPE_GROUND && poly->getType() == DT_POLYTYPE_GROUND)
        {
            if (!groundPortal(best.tile, best.poly, neighbourRef, left, right))
                return;
        }
        else
        {
            unsigned char fromType, toType;
            if (dtStatusFailed(getPortalPoints(best.ref, neighbourRef, left, right, fromType, toType)))
                return;
        }
        float seg[3];
        dtVsub(seg, right, left);
        const float lengthSqr = dtVdot(seg, seg);
        // A portal no longer than 0.01 counts as a point, which also keeps the division below away
        // from zero.
        if (lengthSqr <= 0.0001f)
            dtVcopy(node->pos, left);
        else
        {
            float rel[3];
            dtVsub(rel, bestNode->pos, left);
            // Projects the parent's position onto the portal and stays 5% off either end. On a
            // portal from x = 0 to x = 10, a parent at x = 12 gives t = 1.2, clamped to 0.95, so
            // the node lands at 9.5.
            const float t = dtClamp(dtVdot(rel, seg) / lengthSqr, 0.05f, 0.95f);
            dtVmad(node->pos, left, seg, t);
        }
    }
    // The step runs through the polygon being left, so that polygon's area cost applies.
    float cost = bestNode->cost + dtVdist(node->pos, bestNode->pos) * best.areaCost;
    float heuristic = 0.0f;
    // The goal has no estimate left: the remaining way to m_endPos is real cost, priced by the
    // goal's own area.
    if (neighbourRef == m_endRef)
        cost += dtVdist(m_endPos, node->pos) * SearchCost(getAreaCost(m_filter, neighbourRef));
    else if (poly)
    {
        float closest[3];
        closestPointOnPolyInTileExact(tile, poly, m_endPos, closest);
        heuristic = dtVdist(m_endPos, closest) * kHeuristicScale;
    }
    else
    {
        // A dynamic link has no surface to measure from, so the nearer of its two ends gives the
        // estimate.
        const float ds = dtVdist(&record->pos[0], m_endPos), de = dtVdist(&record->pos[3], m_endPos);
        heuristic = ds < de ? ds : de;
    }
    // Remembers the node that seems closest to the goal, which is where the path ends if the goal
    // is not reached.
    if (heuristic < m_lastBestNodeCost)
    {
        m_lastBestNodeCost = heuristic;
        m_lastBestNode = node;
    }
    const float total = cost + heuristic;
    const uint32_t flags = node->pidxAndFlags & (DT_NODE_OPEN | DT_NODE_CLOSED);
    // Written as "not smaller" so that a NaN total (coordinates near the float
    // limit) never reopens a node: the search must end on any mesh.
    if (flags != 0 && !(total < node->total))
        return;
    // Keeps the open flag but drops the closed one, so a closed node with a better total goes back
    // on the open list.
    node->pidxAndFlags = m_nodePool.getNodeIdx(bestNode) | (flags & DT_NODE_OPEN);
    node->cost = cost;
    node->total = total;
    node->id = neighbourRef;
    // A node already in the heap is only moved up, which is enough because its total fell. Pushing
    // it again would store it twice and break the bound that lets the heap be as large as the
    // pool.
    if (flags & DT_NODE_OPEN)
        m_openList.modify(node);
    else
    {
        node->pidxAndFlags |= DT_NODE_OPEN;
        m_openList.push(node);
    }
}

// Expands at most maxIter nodes and can be called again while the status is in progress. doneIters
// is left unwritten when the call returns before the loop.
dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (!dtStatusInProgress(m_status))
        return m_status;
    // The mesh may have changed since the last slice, so both ends are checked again on every
    // call.
    if (!m_nav->isValidPolyRef(m_startRef) || !m_nav->isValidPolyRef(m_endRef))
    {
        m_status = DT_FAILURE;
        return m_status;
    }
    int iter = 0;
    while (iter < maxIter && !m_openList.empty())
    {
        ++iter;
        dtNode* bestNode = m_openList.pop();
        bestNode->pidxAndFlags = (bestNode->pidxAndFlags & ~DT_NODE_OPEN) | DT_NODE_CLOSED;
        const dtPolyRef bestRef = bestNode->id;
        // The goal ends the search when it is taken off the open list, not when it is first seen,
        // so a cheaper way to it found in between still counts.
        if (bestRef == m_endRef)
        {
            m_lastBestNode = bestNode;
            m_status = DT_SUCCESS | (m_status & DT_STATUS_DETAIL_MASK);
            if (doneIters)
                *doneIters = iter;
            return m_status;
        }
        const dtMeshTile* bestTile;
        const dtPoly* bestPoly = nullptr;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(bestRef, &bestTile, &bestPoly)))
        {
            bestPoly = nullptr;
            // The tile is taken only if the dynamic link still has a record; otherwise the null
            // tile ends the search as failed.
            bestTile = m_nav->getDynamicOffMeshLink(bestRef) ? m_nav->getTileByRef(bestRef) : nullptr;
        }
        if (bestTile == nullptr)
        {
            m_status = DT_FAILURE;
            if (doneIters)
                *doneIters = iter;
            return m_status;
        }
        dtPolyRef parentRef = 0;
        if (const dtNode* parent = m_nodePool.getNodeAtIdx(bestNode->pidx()))
        {
            parentRef = parent->id;
            // Either check finds the parent's tile too.
            if (!m_nav->isValidPolyRef(parentRef) && m_nav->getDynamicOffMeshLink(parentRef) == nullptr)
            {
                m_status = DT_FAILURE;
                if (doneIters)
                    *doneIters = iter;
                return m_status;
            }
        }
        // Ground polygons take the cost straight from the filter; only connections and dynamic
        // links can carry an override.
        const float bestCost = SearchCost(bestPoly && bestPoly->getType() == DT_POLYTYPE_GROUND
                                              ? m_filter->getAreaCost(bestPoly->getArea())
                                              : getAreaCost(m_filter, bestRef));
        const SearchNode best = {bestNode, bestRef, bestTile, bestPoly, bestCost};
        for (const dtLink* l = m_nav->getFirstDynamicLink(bestTile, bestRef); l; l = m_nav->getNextDynamicLink(bestTile, l))
            expandSearchNeighbour(*l, parentRef, best);
        if (bestPoly)
            for (uint32_t i = bestPoly->firstLink; i != kDtNullLink; i = bestTile->links[i].next)
                expandSearchNeighbour(bestTile->links[i], parentRef, best);
    }
    // An empty open list means nothing more can be reached. That still counts as success, and
    // finalizeSlicedFindPath marks the path as partial if it doesn't end at the goal.
    if (m_openList.empty())
        m_status = DT_SUCCESS | (m_status & DT_STATUS_DETAIL_MASK);
    if (doneIters)
        *doneIters = iter;
    return m_status;
}

// Returns null when the chain ends properly at a node without a parent, else the node whose parent
// link was cut. For A, B, C, D and back to B, the walk cuts D's link, leaving A, B, C, D.
dtNode* dtNavMeshQuery::cutParentCycle(dtNode* last)
{
    // Floyd's walk over the parent links: a chain that meets itself is cut
    // before its first repeated node, so the path written holds each polygon once.
    auto parent = [this](const dtNode* n) { return m_nodePool.getNodeAtIdx(n->pidx()); };
    dtNode* slow = last;
    dtNode* fast = last;
    for (;;)
    {
        // The fast pointer takes two steps per round, so it either runs off the end or meets the
        // slow one inside the loop.
        if (fast == nullptr || (fast = parent(fast)) == nullptr || (fast = parent(fast)) == nullptr)
            return nullptr;
        slow = parent(slow);
        if (slow == fast)
            break;
    }
    // Started again from last and moved at equal speed, the two pointers meet at the first node of
    // the loop.
    slow = last;
    while (slow != fast)
    {
        slow = parent(slow);
        fast = parent(fast);
    }
    dtNode* closing = slow;
    while (parent(closing) != slow)
        closing = parent(closing);
    closing->setPidx(0);
    return closing;
}

// Parent links lead from the end to the start, so they are turned round in place and then followed
// forwards. This uses up the chain: the nodes can't serve a second path afterwards.
dtStatus dtNavMeshQuery::writeReversedPath(dtNode* last, dtPolyRef* path, int* pathCount, int maxPath)
{
    // A chain that does not run back to the start reaches only part of the way.
    dtStatus details = cutParentCycle(last) != nullptr ? DT_PARTIAL_RESULT : 0;
    dtNode* prev = nullptr;
    dtNode* node = last;
    do
    {
        // The old parent has to be read before setPidx overwrites it.
        dtNode* next = m_nodePool.getNodeAtIdx(node->pidx());
        node->setPidx(m_nodePool.getNodeIdx(prev));
        prev = node;
        node = next;
    } while (node);
    int n = 0;
    node = prev;
    do
    {
        path[n++] = node->id;
        // When the buffer fills up, the polygons nearest the start are the ones kept.
        if (n >= maxPath)
        {
            details |= DT_BUFFER_TOO_SMALL;
            break;
        }
        node = m_nodePool.getNodeAtIdx(node->pidx());
    } while (node);
    *pathCount = n;
    return details;
}

dtStatus dtNavMeshQuery::finishPath(dtNode* last, dtStatus details, dtPolyRef* path, int* pathCount, int maxPath)
{
    if (m_startRef == m_endRef)
    {
        path[0] = m_startRef;
        *pathCount = 1;
    }
    else
        details |= writeReversedPath(last, path, pathCount, maxPath);
    // Clearing the state makes a second finalize fail until a new search is begun.
    clearSearchState();
    return DT_SUCCESS | details;
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    // A cleared state (no search begun, or one already finalized) has no path.
    if (m_status == 0 || dtStatusFailed(m_status) || maxPath <= 0 || path == nullptr)
    {
        // A search still in progress is accepted and gives the path to the best node so far.
        clearSearchState();
        return DT_FAILURE;
    }
    dtStatus details = m_status & DT_STATUS_DETAIL_MASK;
    // The comparison of the two references comes first because m_lastBestNode is null when they
    // are equal.
    if (m_startRef != m_endRef && m_lastBestNode->id != m_endRef)
        details |= DT_PARTIAL_RESULT;
    return finishPath(m_lastBestNode, details, path, pathCount, maxPath);
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                                       int* pathCount, int maxPath)
{
    *pathCount = 0;
    // Bad arguments leave the search as it is, while a failed or idle search is cleared below.
    if (existingSize <= 0 || maxPath <= 0 || path == nullptr)
        return DT_FAILURE;
    if (m_status == 0 || dtStatusFailed(m_status))
    {
        clearSearchState();
        return DT_FAILURE;
    }
    // The path ends at the last polygon of the existing one the search visited.
    dtNode* node = nullptr;
    // Walks back from the end of the existing path. With polygons 10, 20, 30, 40 and nodes for the
    // first three, the new path ends at 30. A node that is still open counts as well.
    for (int i = existingSize - 1; i >= 0 && node == nullptr && m_startRef != m_endRef; --i)
        node = m_nodePool.findNode(existing[i]);
    // If the search met none of the polygons, its state is kept, so it can still be continued or
    // finalized the other way.
    if (node == nullptr && m_startRef != m_endRef)
        return DT_FAILURE;
    return finishPath(node, m_status & DT_STATUS_DETAIL_MASK, path, pathCount, maxPath);
}
