// The corridor an agent follows: the polygons from the one under the agent
// to the one holding its target, with both points kept on the mesh. The
// crowd moves both ends, splices the list and asks it for the next corners.
#pragma once

#include "runtime/navigation/core/NavMeshQuery.h"

#include <cstdint>

enum dtPathCorridorFlags : uint8_t
{
    DT_CORRIDOR_VALID = 1,
    DT_CORRIDOR_PARTIAL = 2,
};

class dtPathCorridor
{
public:
    dtPathCorridor();
    ~dtPathCorridor();

    bool init(const dtNavMesh* mesh, int maxPath);
    void release();
    void reset(dtPolyRef ref, const float* pos);
    void setCorridor(const float* target, const dtPolyRef* polys, int npolys, bool partial, const dtNavMeshQuery* query);
    void snapToTarget();

    void movePosition(const float* npos, dtNavMeshQuery* query, const dtQueryFilter* filter);
    void moveTargetPosition(const float* npos, dtNavMeshQuery* query, const dtQueryFilter* filter);
    // All three corner arrays are required.
    dtStatus findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount,
                         int maxCorners, const dtNavMeshQuery* query) const;
    void optimizePathVisibility(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos, const dtNavMeshQuery* query);
    // firstCornerPoly: the polygon of the agent's first corner, 0 without one.
    void checkLookahead(dtPolyRef firstCornerPoly, const dtNavMeshQuery* query, const dtQueryFilter* filter);

    bool isStale() const;
    void markStale() { m_stamp = 0; }
    // The mesh stamp a delivered path was searched under.
    void setStamp(uint32_t stamp) { m_stamp = stamp; }
    // Places the start point without touching the polygons (a path found
    // elsewhere is then walked over to the agent).
    void setPos(const float* pos) { m_pos[0] = pos[0], m_pos[1] = pos[1], m_pos[2] = pos[2]; }
    bool isValid() const { return (m_flags & DT_CORRIDOR_VALID) != 0; }
    bool isPartial() const { return (m_flags & DT_CORRIDOR_PARTIAL) != 0; }
    void setValid(bool valid) { m_flags = valid ? (uint8_t)(m_flags | DT_CORRIDOR_VALID) : (uint8_t)(m_flags & ~DT_CORRIDOR_VALID); }
    void setPartial(bool partial)
    {
        m_flags = partial ? (uint8_t)(m_flags | DT_CORRIDOR_PARTIAL) : (uint8_t)(m_flags & ~DT_CORRIDOR_PARTIAL);
    }

    const float* getPos() const { return m_pos; }
    const float* getTarget() const { return m_target; }
    dtPolyRef getFirstPoly() const { return m_npath ? m_path[0] : 0; }
    dtPolyRef getLastPoly() const { return m_npath ? m_path[m_npath - 1] : 0; }
    const dtPolyRef* getPath() const { return m_path; }
    int getPathCount() const { return m_npath; }
    int getMaxPath() const { return m_maxPath; }

private:
    dtPathCorridor(const dtPathCorridor&) = delete;
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;

    // Slides the position (or the target) over the surface and splices the
    // visited polygons in at that end; false (and invalid) when it cannot.
    bool moveEnd(bool atStart, float* point, const float* npos, dtNavMeshQuery* query, const dtQueryFilter* filter);

    float m_pos[3];
    float m_target[3];
    const dtNavMesh* m_mesh;
    dtPolyRef* m_path;
    int32_t m_npath;
    int32_t m_maxPath;
    uint8_t m_flags;
    uint32_t m_stamp;
};

// Splices of a path (n entries, capacity maxPath) with a visited list; each
// returns the new length.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
