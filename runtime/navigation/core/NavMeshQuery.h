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

    // The ground polygon's closest point by its edges, with the height of the
    // surface there (the nearest-polygon search uses it per candidate).
    void closestPointOnPolyInTileExact(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest) const;
    const dtNodePool* getNodePool() const { return &m_nodePool; }
    dtNodePool* getTinyNodePool() { return &m_tinyNodePool; }

private:
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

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
