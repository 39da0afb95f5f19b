// The path corridor and its splices. Every move keeps path[0] under the
// position and the last polygon under the target; a failed move leaves the
// corridor invalid for the crowd to replan.
#include "runtime/navigation/core/PathCorridor.h"

#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cstring>

namespace
{
const int kMaxVisitedOnMove = 16;
const int kMaxVisibilityPolys = 32;
const int kTopologyIterations = 8;
const int kTopologyResult = 8;
const float kCornerDropSqr = 0.0001f; // 0.01 in xz
const unsigned char kCornerOffMesh = 4;

// The last path index that some visited entry equals, with the smallest such
// visited index; false when none does.
bool FindFurthestCommon(const dtPolyRef* path, int npath, const dtPolyRef* visited, int nvisited, int& pathIndex,
                        int& visitedIndex)
{
    // Searching the path from its end makes the splice drop as much of the old corridor as it can.
    for (int i = npath - 1; i >= 0; --i)
        for (int j = 0; j < nvisited; ++j)
            if (path[i] == visited[j])
            {
                pathIndex = i;
                visitedIndex = j;
                return true;
            }
    return false;
}
} // namespace

// visited runs from the old start to the new one, so it goes in reversed, ahead of what follows
// the shared polygon. Path 1, 2, 3 with visited 1, 5 becomes 5, 1, 2, 3; with visited 1, 2 it
// becomes 2, 3. With nothing shared, the path is left as it was.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int i, j;
    if (!FindFurthestCommon(path, npath, visited, nvisited, i, j))
        return npath;
    int req = nvisited - j;
    // When space runs short, the polygons nearest the new position are kept and the far end of the
    // path is cut.
    if (req > maxPath)
        req = maxPath;
    const int orig = i + 1 < npath ? i + 1 : npath;
    int size = npath - orig > 0 ? npath - orig : 0;
    if (req + size > maxPath)
        size = maxPath - req;
    // The tail has to move before the visited polygons are written, since they may land on top of
    // it.
    if (size > 0)
        memmove(path + req, path + orig, (size_t)size * sizeof(dtPolyRef));
    for (int k = 0; k < req; ++k)
        path[k] = visited[nvisited - 1 - k];
    return req + size;
}

// Mirrors the start merge at the other end: the first path polygon that was visited is kept, and
// the visited ones after it replace the rest. Path 1, 2, 3 with visited 3, 2, 6 becomes 1, 2, 6.
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int i = -1, j = -1;
    for (int p = 0; p < npath && i < 0; ++p)
        for (int v = 0; v < nvisited; ++v)
            if (path[p] == visited[v])
            {
                i = p;
                j = v;
                break;
            }
    if (i < 0)
        return npath;
    // Both limits can leave nothing to copy; the path then ends at the shared polygon.
    int count = nvisited - j - 1;
    if (count > maxPath - i - 1)
        count = maxPath - i - 1;
    if (count > 0)
        memcpy(path + i + 1, visited + j + 1, (size_t)count * sizeof(dtPolyRef));
    return i + 1 + (count > 0 ? count : 0);
}

// Here visited starts at the corridor's own start, so it is copied in forward order up to, but not
// including, the shared polygon. Path 1, 2, 3, 4, 5 with visited 1, 7, 4 becomes 1, 7, 4, 5.
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int i, j;
    // A match at visited index 0 offers nothing to put in front, so the path stays as it is.
    if (!FindFurthestCommon(path, npath, visited, nvisited, i, j) || j <= 0)
        return npath;
    int req = j < maxPath ? j : maxPath;
    int size = npath - i > 0 ? npath - i : 0;
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        memmove(path + req, path + i, (size_t)size * sizeof(dtPolyRef));
    memcpy(path, visited, (size_t)req * sizeof(dtPolyRef));
    return req + size;
}

dtPathCorridor::dtPathCorridor()
    : m_pos{0, 0, 0}, m_target{0, 0, 0}, m_mesh(nullptr), m_path(nullptr), m_npath(0), m_maxPath(0), m_flags(0), m_stamp(0)
{
}

dtPathCorridor::~dtPathCorridor() { release(); }

// May be called again: the old buffer is released first, so a failed call leaves the corridor
// without one. The corridor starts valid but empty, and reset or setCorridor must fill it.
bool dtPathCorridor::init(const dtNavMesh* mesh, int maxPath)
{
    release();
    if (maxPath <= 0)
        return false;
    m_path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * (size_t)maxPath));
    if (m_path == nullptr)
        return false;
    m_mesh = mesh;
    m_npath = 0;
    m_maxPath = maxPath;
    m_flags = DT_CORRIDOR_VALID;
    // Without a mesh the stamp is 0, which isStale reports as stale.
    m_stamp = mesh ? (uint32_t)mesh->getChangeCounter() : 0;
    return true;
}

void dtPathCorridor::release()
{
    dtFree(m_path);
    m_path = nullptr;
    m_npath = 0;
    m_maxPath = 0;
}

// Collapses the corridor to a single polygon with position and target at the same point. Before a
// successful init there is no buffer, so only the points and flags are set.
void dtPathCorridor::reset(dtPolyRef ref, const float* pos)
{
    dtVcopy(m_pos, pos);
    dtVcopy(m_target, pos);
    if (m_maxPath > 0)
    {
        m_path[0] = ref;
        m_npath = 1;
    }
    m_flags = DT_CORRIDOR_VALID;
    m_stamp = m_mesh ? (uint32_t)m_mesh->getChangeCounter() : 0;
}

void dtPathCorridor::setCorridor(const float* target, const dtPolyRef* polys, int npolys, bool partial,
                                 const dtNavMeshQuery* query)
{
    dtVcopy(m_target, target);
    // The count is clamped to the buffer from both sides, which keeps the copy within m_path.
    if (npolys > m_maxPath)
        npolys = m_maxPath;
    if (npolys < 0)
        npolys = 0;
    memcpy(m_path, polys, (size_t)npolys * sizeof(dtPolyRef));
    m_npath = npolys;
    // The flags are replaced as a whole, so an earlier partial mark does not survive, and an empty
    // corridor is not valid.
    m_flags = (uint8_t)((npolys > 0 ? DT_CORRIDOR_VALID : 0) | (partial ? DT_CORRIDOR_PARTIAL : 0));
    float h;
    // Puts the target on the surface of the last polygon; if no height is found, the caller's y
    // stays.
    if (npolys > 0 && query && dtStatusSucceed(query->getPolyHeight(m_path[npolys - 1], m_target, &h)))
        m_target[1] = h;
}

void dtPathCorridor::snapToTarget()
{
    if (m_npath <= 0)
        return;
    dtVcopy(m_pos, m_target);
    // The last polygon is the one under the target, so it alone matches the new position.
    m_path[0] = m_path[m_npath - 1];
    m_npath = 1;
}

// Shared by both ends: slides the point along the surface towards npos, then splices the crossed
// polygons into the path. The point may stop short of npos, and on failure it keeps its old value.
bool dtPathCorridor::moveEnd(bool atStart, float* point, const float* npos, dtNavMeshQuery* query,
                             const dtQueryFilter* filter)
{
    if (m_npath <= 0)
    {
        setValid(false);
        return false;
    }
    float result[3];
    dtPolyRef visited[kMaxVisitedOnMove];
    int nvisited = 0;
    // The walk has to start from the polygon under the point being moved, which is the first or
    // the last one.
    const dtPolyRef from = atStart ? m_path[0] : m_path[m_npath - 1];
    if (dtStatusFailed(query->moveAlongSurface(from, point, npos, filter, result, visited, &nvisited, kMaxVisitedOnMove)))
    {
        setValid(false);
        return false;
    }
    // The merge comes before the height query because the query needs the polygon now at that end.
    m_npath = atStart ? dtMergeCorridorStartMoved(m_path, m_npath, m_maxPath, visited, nvisited)
                      : dtMergeCorridorEndMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    float h = point[1];
    // h is set again on failure, so the old height is used whatever the query left in it.
    if (dtStatusFailed(query->getPolyHeight(atStart ? m_path[0] : m_path[m_npath - 1], result, &h)))
        h = point[1];
    dtVcopy(point, result);
    point[1] = h;
    return true;
}

void dtPathCorridor::movePosition(const float* npos, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // An unchanged xz skips the surface walk; a difference in y alone does not count as a move.
    if (npos[0] == m_pos[0] && npos[2] == m_pos[2])
        return;
    moveEnd(true, m_pos, npos, query, filter);
}

void dtPathCorridor::moveTargetPosition(const float* npos, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    moveEnd(false, m_target, npos, query, filter);
}

// The three output arrays must hold maxCorners entries each. They are trimmed in place, first at
// the front and then after the first off-mesh entry.
dtStatus dtPathCorridor::findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys,
                                     int* cornerCount, int maxCorners, const dtNavMeshQuery* query) const
{
    *cornerCount = 0;
    int n = 0;
    const dtStatus straight = query->findStraightPath(m_pos, m_target, m_path, m_npath, cornerVerts, cornerFlags,
                                                      cornerPolys, &n, maxCorners);
    if (n == 0)
        return DT_SUCCESS;
    // Corners the agent already stands on are dropped, but never the entry of
    // an off-mesh connection: the agent must reach it to take the link.
    while (n > 0)
    {
        if (cornerFlags[0] & kCornerOffMesh)
            break;
        // The drop distance is 0.01 in xz and height is ignored. Trimming stops at the first
        // corner farther away than that.
        if (dtVdist2DSqr(&cornerVerts[0], m_pos) > kCornerDropSqr)
            break;
        --n;
        // n is already reduced, so it is the number of entries left to shift down, and the three
        // arrays move together to keep their indices matched.
        if (n > 0)
        {
            memmove(cornerFlags, cornerFlags + 1, (size_t)n);
            memmove(cornerPolys, cornerPolys + 1, sizeof(dtPolyRef) * (size_t)n);
            memmove(cornerVerts, cornerVerts + 3, sizeof(float) * 3 * (size_t)n);
        }
    }
    for (int i = 0; i < n; ++i)
        if (cornerFlags[i] & kCornerOffMesh)
        {
            // The link's entry becomes the last corner, because what follows lies beyond the link
            // and cannot be walked to directly.
            n = i + 1;
            break;
        }
    *cornerCount = n;
    // Only the partial-result bit of the straight path's status is passed on.
    return DT_SUCCESS | (straight & DT_PARTIAL_RESULT);
}

void dtPathCorridor::optimizePathVisibility(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_npath <= 0)
        return;
    float t = 0, hitPos[3], normal[3];
    dtPolyRef visited[kMaxVisibilityPolys];
    int nvisited = 0;
    query->raycast(m_path[0], m_pos, next, filter, &t, hitPos, normal, visited, &nvisited, kMaxVisibilityPolys);
    // Shortens the corridor only if the ray got practically all the way to next; a single visited
    // polygon is the current one and gives no shortcut.
    if (nvisited > 1 && t > 0.99f)
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, visited, nvisited);
}

bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // Two polygons or fewer leave nothing between the ends to improve.
    if (m_npath < 3)
        return false;
    dtPolyRef result[kTopologyResult];
    int nresult = 0;
    query->initSlicedFindPath(m_path[0], m_path[m_npath - 1], m_pos, m_target, filter);
    // The search is capped at a few iterations and need not reach the target; the partial result
    // follows the existing path as far as it got.
    query->updateSlicedFindPath(kTopologyIterations, nullptr);
    const dtStatus status = query->finalizeSlicedFindPathPartial(m_path, m_npath, result, &nresult, kTopologyResult);
    if (dtStatusSucceed(status) && nresult > 0)
    {
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, result, nresult);
        // True means that a result was merged, not that the path became shorter.
        return true;
    }
    return false;
}

// Cuts the corridor through the link and puts the position at its far end. Path 1, 2, 9, 4 with
// link 9 leaves just 4, with 2 as the polygon it was entered from.
bool dtPathCorridor::moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos,
                                               const dtNavMeshQuery* query)
{
    int k = -1;
    for (int i = 0; i < m_npath; ++i)
        if (m_path[i] == offMeshConRef)
        {
            k = i;
            break;
        }
    dtPolyRef prevRef = 0;
    if (k != 0)
    {
        // A link that is absent, or is the last polygon with nothing to land on, is refused before
        // the path is changed.
        if (k < 0 || k == m_npath - 1)
            return false;
        // Read before the memmove overwrites it; the mesh uses the polygon of entry to tell which
        // end of the link is the start.
        prevRef = m_path[k - 1];
        m_npath -= k + 1;
        memmove(m_path, m_path + k + 1, sizeof(dtPolyRef) * (size_t)m_npath);
    }
    const dtNavMesh* nav = query->getAttachedNavMesh();
    if (nav == nullptr || dtStatusFailed(nav->getOffMeshConnectionPolyEndPoints(prevRef, offMeshConRef, startPos, endPos)))
        return false;
    dtVcopy(m_pos, endPos);
    return true;
}

// Checks the corridor from its start up to and including the lookahead polygon and marks it
// invalid at the first one the filter refuses. Polygons beyond that are left for later calls.
void dtPathCorridor::checkLookahead(dtPolyRef firstCornerPoly, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (!isValid() || m_npath <= 0)
        return;
    dtPolyRef lookahead = firstCornerPoly;
    // With no corner polygon given, the next polygon is used, or the current one if it is alone.
    if (lookahead == 0)
        lookahead = m_npath > 1 ? m_path[1] : m_path[0];
    if (lookahead == 0)
        return;
    for (int i = 0; i < m_npath; ++i)
    {
        const dtPolyRef ref = m_path[i];
        if (!query->passFilter(ref, filter))
        {
            setValid(false);
            return;
        }
        if (ref == lookahead)
        {
            // A run-time link entered from a polygon must still start there.
            if (i > 0 && m_mesh && m_mesh->getDynamicOffMeshLink(ref) && !m_mesh->getDynamicOffMeshLink(m_path[i - 1]) &&
                !m_mesh->isPolyConnectedToDynamicLink(m_path[i - 1], ref))
                setValid(false);
            return;
        }
    }
}

bool dtPathCorridor::isStale() const
{
    // The comparison is for equality, so any change to the mesh counts, even far from this path. A
    // stamp of 0 is stale whatever the counter says.
    return m_stamp == 0 || m_mesh == nullptr || m_stamp != (uint32_t)m_mesh->getChangeCounter();
}
