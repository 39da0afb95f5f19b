// Questions about one tiled mesh: nearest polygon, closest points and heights,
// portals, and the polygon path by a sliced A* search that can be spread over
// several calls. One search at a time per query object; the mesh is only read.
#pragma once

#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshNode.h"

class dtQueryFilter
{
public:
    dtQueryFilter()
    {
        for (float& cost : m_areaCost)
            cost = 1.0f;
    }
    float getAreaCost(int area) const { return m_areaCost[area]; }
    void setAreaCost(int area, float cost) { m_areaCost[area] = cost; }
    uint32_t getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(uint32_t flags) { m_includeFlags = flags; }

private:
    float m_areaCost[kDtMaxAreas];
    uint32_t m_includeFlags = 0xffffffffu;
};

// Height refinement of ground polygons (the baked height mesh).
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const = 0;
};

// A covered part of a polygon edge on the 0..255 scale, for the wall
// segments; insertInterval keeps a list of at most kDtMaxEdgeIntervals sorted.
struct dtSegInterval
{
    dtPolyRef ref;
    int16_t tmin, tmax;
};
static const int kDtMaxEdgeIntervals = 16;
void insertInterval(dtSegInterval* ints, int& nints, int16_t tmin, int16_t tmax, dtPolyRef ref);

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtStatus init(const dtNavMesh* nav, int maxNodes);
    void setHeightQuery(const dtHeightQuery* heightQuery) { m_heightQuery = heightQuery; }
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }

    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef,
                             float* nearestPt) const;
    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    uint32_t getPolyFlags(dtPolyRef ref) const;
    bool getPolyEdge(dtPolyRef ref, int edge, float* va, float* vb) const;
    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
                             unsigned char& toType) const;
    float getAreaCost(const dtQueryFilter* filter, dtPolyRef ref) const;
    bool passFilter(dtPolyRef ref, const dtQueryFilter* filter) const;

    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                const dtQueryFilter* filter);
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path, int* pathCount,
                                           int maxPath);

    // String pulling: the corners of the polygon path from startPos to
    // endPos. flags and refs may be null.
    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                              float* straightPath, unsigned char* straightPathFlags, dtPolyRef* straightPathRefs,
                              int* straightPathCount, int maxStraightPath) const;
    // Slides a point from startPos towards endPos over the polygons without
    // leaving the mesh (a breadth-first search over the tiny pool).
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                              float* resultPos, dtPolyRef* visited, int* visitedCount, int maxVisited);
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t,
                     float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const;
    // The ray with the area cost of what it crosses (xz lengths) and the
    // surface height where it stops; cost and height may be null.
    dtStatus raycastWithCost(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                             float* t, float* hitNormal, uint32_t* mask, float* cost, float* height) const;

    // The nearest wall edge reachable from the start polygon (a Dijkstra
    // search by distance to the edges crossed); a polygon the filter excludes
    // counts as wall, with its flags as mask.
    dtStatus findDistanceToWall(dtPolyRef startRef, const float* centre, const dtQueryFilter* filter, uint32_t* mask,
                                float* hitNormal, float* hitPos);
    // Linked polygons around the start, entered through portals within
    // radius, that do not overlap those already found (xz).
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* centre, float radius, const dtQueryFilter* filter,
                                    dtPolyRef* resultRefs, dtPolyRef* resultParents, int* resultCount, int maxResult);
    // The polygon's wall segments (6 floats each), and its portal segments
    // with their neighbours when refs are asked for.
    dtStatus getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts, dtPolyRef* segmentRefs,
                                 int* segmentCount, int maxSegments) const;

    // The ground polygon's closest point by its edges, with the height of the
    // surface there (the nearest-polygon search uses it per candidate).
    void closestPointOnPolyInTileExact(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest) const;
    const dtNodePool* getNodePool() const { return &m_nodePool; }
    dtNodePool* getTinyNodePool() { return &m_tinyNodePool; }

private:
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // The polygon of a baked link exists and shares a flag with the include
    // mask (and is a ground polygon, when asked).
    bool linkedPolyPasses(dtPolyRef ref, uint32_t include, bool groundOnly = false) const;
    dtStatus getPolyHeightInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    // The node being expanded, resolved once for all its neighbours.
    struct SearchNode
    {
        dtNode* node;
        dtPolyRef ref;
        const dtMeshTile* tile;
        const dtPoly* poly; // null for a run-time link
        float areaCost;
    };
    void expandSearchNeighbour(const dtLink& link, dtPolyRef parentRef, const SearchNode& best);
    bool groundPortal(const dtMeshTile* fromTile, const dtPoly* fromPoly, dtPolyRef to, float* left, float* right) const;
    void clearSearchState();
    dtNode* cutParentCycle(dtNode* last);
    dtStatus writeReversedPath(dtNode* last, dtPolyRef* path, int* pathCount, int maxPath);
    dtStatus finishPath(dtNode* last, dtStatus details, dtPolyRef* path, int* pathCount, int maxPath);

    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    dtStatus m_status;
    dtNode* m_lastBestNode;
    float m_lastBestNodeCost;
    dtPolyRef m_startRef, m_endRef;
    float m_startPos[3], m_endPos[3];
    const dtQueryFilter* m_filter;
    dtNodePool m_tinyNodePool;
    dtNodePool m_nodePool;
    dtNodeQueue m_openList;
};

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
