// The scene's navigation questions on the mesh asset's query: polygon paths
// and their corners, rays, the nearest mesh point and wall, and the triangle
// export. Nothing here logs; every failure answers "nothing".
#include "runtime/navigation/NavMeshAsset.h"

#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/navigation/core/NavMeshQuery.h"

#include <cmath>

namespace
{
// Views a vector as the three-float array the query works on, which relies on x, y and z lying
// next to each other.
const float* Floats(const Vector3f& v) { return &v.x; }
float* Floats(Vector3f& v) { return &v.x; }

// The public queries test their points with this first, so NaN and infinity never reach the mesh
// search.
bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Distance(const Vector3f& a, const Vector3f& b) { return dtVdist(Floats(a), Floats(b)); }
} // namespace

// Finds the polygon nearest to a point within the box m_QueryExtents around it. The status is not
// looked at: ref starts at 0 and stays so if nothing is found, and then nearest must not be used.
// Callers check m_NavMeshQuery beforehand.
dtPolyRef NavMesh::NearestPolygon(const Vector3f& point, const dtQueryFilter& filter, Vector3f& nearest) const
{
    dtPolyRef ref = 0;
    m_NavMeshQuery->findNearestPoly(Floats(point), Floats(m_QueryExtents), &filter, &ref, Floats(nearest));
    return ref;
}

// Snaps both ends to the mesh, searches, and writes the outcome to path. The result is the polygon
// count, or 0 for no path. The early returns, for bad input or an end with no polygon nearby,
// leave path untouched.
int NavMesh::CalculatePolygonPath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                  const dtQueryFilter& filter)
{
    if (m_NavMeshQuery == nullptr || !IsFinite(source) || !IsFinite(target))
        return 0;
    Vector3f end, start;
    const dtPolyRef endRef = NearestPolygon(target, filter, end);
    if (endRef == 0)
        return 0;
    const dtPolyRef startRef = NearestPolygon(source, filter, start);
    if (startRef == 0)
        return 0;

    // The include mask is the caller's; the costs are the layers' (the
    // caller's own when no layer manager exists).
    dtQueryFilter search = filter;
    // The costs go into a copy, so the caller's filter is unchanged. Both ends were already found
    // with the caller's own filter.
    if (const NavMeshLayers* layers = NavMeshLayersInstance())
        for (int area = 0; area < NavMeshLayers::kLayerCount; ++area)
            search.setAreaCost(area, layers->Layer(area).cost);

    int count = 0;
    dtStatus status = m_NavMeshQuery->initSlicedFindPath(startRef, endRef, Floats(start), Floats(end), &search);
    if (!dtStatusFailed(status))
    {
        // The sliced search gets one large budget and is finalised straight away, so nothing
        // carries over to a later frame.
        status = m_NavMeshQuery->updateSlicedFindPath(65535, nullptr);
        if (!dtStatusFailed(status))
            status = m_NavMeshQuery->finalizeSlicedFindPath(path.polygons, &count, NavMeshPath::kMaxPolygons);
    }
    // Keeps the mesh's change counter at the time of the search, so that a later comparison can
    // show whether the mesh has changed since.
    path.timeStamp = (uint32_t)m_NavMesh->getChangeCounter();
    path.polygonCount = count;
    path.sourcePosition = start;
    path.targetPosition = end;
    if (count > 0 && !dtStatusFailed(status))
    {
        // A path longer than the record's polygons is cut after them: it ends
        // short of the goal as a partial one does, and says so.
        const bool cut = dtStatusDetail(status, DT_BUFFER_TOO_SMALL) && path.polygons[count - 1] != endRef;
        // A full buffer alone isn't a cut: if the last stored polygon is the goal's, the path is
        // still complete.
        if (!dtStatusDetail(status, DT_PARTIAL_RESULT) && !cut)
        {
            path.status = kPathComplete;
            return count;
        }
        Vector3f reached;
        if (!dtStatusFailed(m_NavMeshQuery->closestPointOnPoly(path.polygons[count - 1], Floats(end), Floats(reached))))
        {
            // A partial path gets a target it can reach, the point of its last polygon closest to
            // the wanted end, so CalculatePathCorners works on it without a special case. If that
            // point can't be found, the path ends up invalid.
            path.targetPosition = reached;
            path.status = kPathPartial;
            return count;
        }
    }
    path.status = kPathInvalid;
    return 0;
}

// Turns the polygon path into corner points between the stored source and target positions. The
// polygon count is first brought into 0 to kMaxPolygons, so a bad count can't make the query read
// past the array.
int NavMesh::CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const
{
    if (m_NavMeshQuery == nullptr || corners == nullptr)
        return 0;
    const int polygonCount = path.polygonCount < 0                       ? 0
                             : path.polygonCount > NavMeshPath::kMaxPolygons ? NavMeshPath::kMaxPolygons
                                                                             : path.polygonCount;
    int count = 0;
    const dtStatus status =
        m_NavMeshQuery->findStraightPath(Floats(path.sourcePosition), Floats(path.targetPosition), path.polygons, polygonCount,
                                         Floats(corners[0]), nullptr, nullptr, &count, maxCorners);
    // The status is compared whole, not with dtStatusFailed, so a success that carries a detail
    // bit also gives 0.
    return status == DT_SUCCESS ? count : 0;
}

// Exports every polygon as a fan of triangles. Vertices are not shared between polygons, indices
// come in threes, and layers has one entry per triangle. The three lists are cleared first, so
// without a query the result is empty.
void NavMesh::Triangulate(NavMeshTriangulation& triangulation) const
{
    triangulation.layers.clear();
    triangulation.indices.clear();
    triangulation.vertices.clear();
    if (m_NavMeshQuery == nullptr)
        return;
    for (int t = 0; t < m_NavMesh->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = m_NavMesh->getTile(t);
        // A tile slot without a header holds no data to export.
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const dtPolyRef base = m_NavMesh->getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are stored as polygons of two vertices, and those form no
            // triangle.
            if (poly.vertCount <= 2)
                continue;
            const int first = (int)triangulation.vertices.size();
            for (int k = 0; k < poly.vertCount; ++k)
            {
                const float* v = &tile->verts[poly.verts[k] * 3];
                Vector3f vertex(v[0], v[1], v[2]);
                float height = vertex.y;
                // The height is taken from the query where it can give one; otherwise the vertex
                // keeps its own. The polygon's reference is the tile's base with the polygon index
                // in the low bits.
                if (!dtStatusFailed(m_NavMeshQuery->getPolyHeight(base | (dtPolyRef)p, v, &height)))
                    vertex.y = height;
                triangulation.vertices.push_back(vertex);
            }
            // With five vertices and first at 10, the fan is (10, 11, 12), (10, 12, 13) and (10,
            // 13, 14): always two triangles fewer than vertices.
            for (int k = 2; k < poly.vertCount; ++k)
            {
                triangulation.indices.push_back(first);
                triangulation.indices.push_back(first + k - 1);
                triangulation.indices.push_back(first + k);
                triangulation.layers.push_back(poly.getArea());
            }
        }
    }
}

// True means something blocked the way, so false covers both a clear ray and a failure. A clear
// ray still fills position, distance and mask with hit at 0, while a failure leaves the record as
// Reset made it.
bool NavMesh::Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter) const
{
    hit.Reset();
    if (m_NavMeshQuery == nullptr || !IsFinite(source) || !IsFinite(target))
        return false;
    Vector3f start;
    const dtPolyRef startRef = NearestPolygon(source, filter, start);
    if (startRef == 0)
        return false;
    float t = 0.0f, height = 0.0f;
    Vector3f normal(0.0f, 0.0f, 0.0f);
    uint32_t mask = 0;
    if (dtStatusFailed(m_NavMeshQuery->raycastWithCost(startRef, Floats(start), Floats(target), &filter, &t, Floats(normal),
                                                       &mask, nullptr, &height)))
        return false;
    hit.mask = (int32_t)mask;
    // t is the fraction of the way travelled: from (0, 0, 0) towards (10, 0, 0), t = 0.25 stops at
    // x = 2.5. At 1 or more the target itself was reached.
    if (t < 1.0f)
    {
        hit.hit = 1;
        hit.position = start + (target - start) * t;
    }
    else
        hit.position = target;
    // The straight line between the points doesn't follow the ground, so y is replaced by the
    // height the raycast reported.
    hit.position.y = height;
    // Measured from the caller's point, not from the snapped start, so the gap between the two is
    // part of the distance.
    hit.distance = Distance(source, hit.position);
    hit.normal = normal;
    return hit.hit != 0;
}

bool NavMesh::SamplePosition(NavMeshHit& hit, const Vector3f& source, const dtQueryFilter& filter, float maxDistance) const
{
    hit.Reset();
    // Written as a negation so that a NaN distance is refused along with negative ones.
    if (m_NavMeshQuery == nullptr || !IsFinite(source) || !(maxDistance >= 0.0f))
        return false;
    const Vector3f extents(maxDistance, maxDistance, maxDistance);
    Vector3f nearest;
    dtPolyRef ref = 0;
    m_NavMeshQuery->findNearestPoly(Floats(source), Floats(extents), &filter, &ref, Floats(nearest));
    if (ref == 0)
        return false;
    const float distance = Distance(source, nearest);
    // The search volume is a box, whose corners lie further away than maxDistance. With a limit of
    // 1, a point offset by (0.9, 0, 0.9) is inside the box but about 1.27 away, and is refused
    // here.
    if (!(distance <= maxDistance))
        return false;
    hit.mask = (int32_t)m_NavMeshQuery->getPolyFlags(ref);
    hit.hit = 1;
    hit.position = nearest;
    hit.distance = distance;
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    return true;
}

// Snaps the point to the mesh and asks for the nearest wall from there.
bool NavMesh::FindClosestEdge(NavMeshHit& hit, const Vector3f& source, const dtQueryFilter& filter) const
{
    hit.Reset();
    if (m_NavMeshQuery == nullptr || !IsFinite(source))
        return false;
    Vector3f start;
    const dtPolyRef startRef = NearestPolygon(source, filter, start);
    if (startRef == 0)
        return false;
    uint32_t mask = 0;
    // The query writes into a local record, so if it fails the caller's hit stays in its reset
    // state.
    NavMeshHit found;
    if (dtStatusFailed(m_NavMeshQuery->findDistanceToWall(startRef, Floats(start), &filter, &mask, Floats(found.normal),
                                                          Floats(found.position))))
        return false;
    hit.position = found.position;
    hit.normal = found.normal;
    hit.mask = (int32_t)mask;
    hit.distance = Distance(source, hit.position);
    hit.hit = 1;
    return true;
}
