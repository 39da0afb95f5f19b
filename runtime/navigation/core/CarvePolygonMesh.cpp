/*
 * Cuts hulls out of a polygon mesh and rebuilds what is left as pieces with welded vertices and
 * neighbour links. Init empties the mesh and sets the weld grid; polygons are then added and
 * CarveByHulls runs. It clips a copy of a polygon to the hull's planes, covers the rest of the
 * polygon with triangles, merges those and stores them under the same source index. The tags
 * written by the clipper tell the subtraction which edges are cuts. Finalize comes last, since it
 * renumbers vertices and records polygon positions.
 */
#include "runtime/navigation/core/CarvePolygonMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// Marks an empty bucket, the end of a chain and an edge side without a polygon, so no real index
// may reach 65535.
const uint16_t kNone = 0xFFFF;

// The second modulo brings negative indices back into range: Wrap(-1, 5) is (-1 + 5) % 5 = 4. n
// must be positive.
int Wrap(int i, int n)
{
    return ((i % n) + n) % n;
}

// Positive outside the hull, negative inside. It is a true length only for a normal of unit
// length.
float PlaneDistance(const CarvePlane& plane, const Vector3f& p)
{
    return ((plane.nx * p.x + plane.ny * p.y) + plane.nz * p.z) + plane.d;
}
}

// Twice the signed area of the triangle on the xz plane; height is ignored. From (0,0) to (0,1) to
// (1,0) in x and z it gives 1, so that turn is the positive one the merge accepts as convex.
float CarveCross2D(const Vector3f& p, const Vector3f& q, const Vector3f& r)
{
    return (q.z - p.z) * (r.x - p.x) - (q.x - p.x) * (r.z - p.z);
}

CarvePolygonMesh::CarvePolygonMesh()
{
    Init(1.0f);
}

void CarvePolygonMesh::Init(float cellHint)
{
    polygons.clear();
    vertices.clear();
    sourceIndices.clear();
    buckets.assign(kCarveHashBuckets, kNone);
    chain.assign(kCarveMaxVertices + 1, kNone);
    // A cell hint that is not a positive fraction would make a zero or endless cell: weld on a unit grid then.
    const float inverse = cellHint > 0.0f ? std::trunc(1.0f / cellHint) : 0.0f;
    // The cell is made one over a whole number, so that grid lines fall on whole units: a hint of
    // 0.3 gives 3.33, cut to 3, and a cell of 1/3.
    cellSize = inverse >= 1.0f && std::isfinite(inverse) ? 1.0f / inverse : 1.0f;
    overflowed = false;
}

void CarvePolygonMesh::Reserve(int vertexCount, int polygonCount)
{
    vertices.reserve(std::min(std::max(vertexCount, 0), kCarveMaxVertices));
    polygons.reserve(std::max(polygonCount, 0));
    sourceIndices.reserve(std::max(polygonCount, 0));
}

// Rounds to the nearest grid point, halves upward. With a cell of 0.25, 0.3 becomes floor(1.2 +
// 0.5) = 1 cell, which is 0.25.
Vector3f CarvePolygonMesh::Snap(const Vector3f& p) const
{
    return Vector3f(std::floor(p.x / cellSize + 0.5f) * cellSize, std::floor(p.y / cellSize + 0.5f) * cellSize,
                    std::floor(p.z / cellSize + 0.5f) * cellSize);
}

uint32_t CarvePolygonMesh::Bucket(const Vector3f& snapped) const
{
    // The grid coordinates as 32-bit integers; unsigned arithmetic wraps mod 2^32.
    const uint32_t qx = (uint32_t)(int32_t)std::floor(snapped.x / cellSize + 0.5f);
    const uint32_t qy = (uint32_t)(int32_t)std::floor(snapped.y / cellSize + 0.5f);
    const uint32_t qz = (uint32_t)(int32_t)std::floor(snapped.z / cellSize + 0.5f);
    // The mask keeps the result inside the table and reaches all buckets only if their number is a
    // power of two.
    return (qx * 0x8da6b343u + qy * 0xd8163841u + qz * 0xcb1ab31fu) & (kCarveHashBuckets - 1);
}

// Puts the vertex at the head of its bucket's chain, so a search meets the newest vertex first.
void CarvePolygonMesh::Link(uint16_t index, uint32_t bucket)
{
    chain[index] = buckets[bucket];
    buckets[bucket] = index;
}

// Adds a vertex without looking for an equal one, so duplicates are possible. The returned pointer
// holds only until the vertex array next grows.
Vector3f* CarvePolygonMesh::AddVertexNoSearch(const Vector3f& position)
{
    if ((int)vertices.size() >= kCarveMaxVertices)
    {
        overflowed = true;
        return nullptr;
    }
    const Vector3f snapped = Snap(position);
    const uint16_t index = (uint16_t)vertices.size();
    vertices.push_back(snapped);
    Link(index, Bucket(snapped));
    return &vertices.back();
}

uint16_t CarvePolygonMesh::AddWeldedVertex(const Vector3f& position)
{
    const Vector3f snapped = Snap(position);
    const uint32_t bucket = Bucket(snapped);
    // Different grid points can share a bucket, so the positions are compared as well.
    for (uint16_t i = buckets[bucket]; i != kNone; i = chain[i])
        if (vertices[i] == snapped)
            return i;
    // Checked after the search: a full mesh can still return a vertex it already has, and only a
    // new one overflows.
    if ((int)vertices.size() >= kCarveMaxVertices)
    {
        overflowed = true;
        return kNone;
    }
    const uint16_t index = (uint16_t)vertices.size();
    vertices.push_back(snapped);
    Link(index, bucket);
    return index;
}

// Takes the indices as given, without welding, and drops those past the polygon limit. The two
// pushes keep polygons and sourceIndices in step.
void CarvePolygonMesh::AddPolygonByIndices(const uint16_t* indices, int32_t sourceIndex, int count)
{
    CarvePolygon polygon = {};
    polygon.vertexCount = (uint8_t)std::min(count, kCarveMaxPolygonVertices);
    for (int i = 0; i < polygon.vertexCount; ++i)
        polygon.vertices[i] = indices[i];
    polygons.push_back(polygon);
    sourceIndices.push_back(sourceIndex);
}

CarvePolygon CarvePolygonMesh::MakePolygon(const Vector3f* positions, int count, uint8_t carved)
{
    CarvePolygon polygon = {};
    polygon.vertexCount = (uint8_t)std::min(count, kCarveMaxPolygonVertices);
    polygon.carved = carved;
    // A vertex that does not fit leaves kNone in the polygon, so the result must not be stored
    // before overflowed has been tested.
    for (int i = 0; i < polygon.vertexCount; ++i)
        polygon.vertices[i] = AddWeldedVertex(positions[i]);
    return polygon;
}

void CarvePolygonMesh::AddCarvedPolygon(const Vector3f* positions, int count, int32_t sourceIndex, uint8_t carved)
{
    const CarvePolygon polygon = MakePolygon(positions, count, carved);
    // The flag stays set until Init, so after one overflow no further carved polygon is stored,
    // even one whose vertices would fit.
    if (overflowed)
        return;
    polygons.push_back(polygon);
    sourceIndices.push_back(sourceIndex);
}

void CarvePolygonMesh::GetPolygonVertices(const CarvePolygon& polygon, CarvePositions& out) const
{
    out.clear();
    for (int i = 0; i < polygon.vertexCount; ++i)
        out.push_back(vertices[polygon.vertices[i]]);
}

// Keeps the part of the polygon at or below zero distance. A point's tag names the edge that ends
// at it: an original edge by its end vertex, or a cut by its plane with kCarvePlaneTag set. The
// distances must belong to the polygon as passed in.
void ClipPolygonToPlane(CarvePositions& polygon, const float* distances, CarveTags& tags, int planeIndex)
{
    const int n = (int)polygon.size();
    const uint8_t planeTag = (uint8_t)(kCarvePlaneTag | planeIndex);
    CarvePositions out;
    CarveTags outTags;
    out.reserve(n + 1);
    outTags.reserve(n + 1);
    for (int cur = 0, prev = n - 1; cur < n; prev = cur++)
    {
        const float dp = distances[prev], dc = distances[cur];
        const Vector3f& p = polygon[prev];
        const Vector3f& c = polygon[cur];
        if (dc < 0.0f && dp > 0.0f)
        {
            // With distances 3 and -1, t is 1/4, and 3 * 0.25 - 1 * 0.75 = 0 lies on the plane.
            // Both crossing cases weight the outside point by t, so two polygons that walk a
            // shared edge in opposite directions compute the same cut point.
            const float t = -dc / (dp - dc);
            out.push_back(p * t + c * (1.0f - t));
            outTags.push_back(planeTag);
        }
        else if (dc > 0.0f && dp < 0.0f)
        {
            const float t = -dp / (dc - dp);
            out.push_back(c * t + p * (1.0f - t));
            // Leaving the inside, the point still ends the original edge, so it inherits that
            // edge's tag.
            outTags.push_back(tags[cur]);
        }
        if (dc <= 0.0f)
        {
            out.push_back(c);
            // A vertex on the plane reached from outside now ends the cut edge, so it takes the
            // plane's tag in place of its own.
            outTags.push_back(dp > 0.0f && dc == 0.0f ? planeTag : tags[cur]);
        }
    }
    polygon.swap(out);
    tags.swap(outTags);
}

// Returns 1 when the polygon lies wholly outside or is empty, -1 when it needs no clipping, and 0
// after clipping it.
int ClassifyAndClipByPlane(const CarvePolygonMesh& mesh, CarvePositions& polygon, const CarvePlane& plane, CarveTags& tags, int planeIndex)
{
    const int n = (int)polygon.size();
    if (n == 0)
        return 1;
    CarveArray<float> distances(n);
    float lowest = 0.0f, highest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float d = PlaneDistance(plane, polygon[i]);
        // Points closer than one weld cell count as on the plane; otherwise the cut would leave
        // strips too thin for the grid to hold.
        if (std::fabs(d) < mesh.WeldCellSize())
            d = 0.0f;
        distances[i] = d;
        lowest = i == 0 ? d : std::min(lowest, d);
        highest = i == 0 ? d : std::max(highest, d);
    }
    if (highest < 0.0f)
        return -1;
    if (lowest > 0.0f)
        return 1;
    // A single point on the plane needs no clipping.
    if (n == 1)
        return -1;
    ClipPolygonToPlane(polygon, distances.data(), tags, planeIndex);
    return 0;
}

void ClipPolygonByHull(const CarvePolygonMesh& mesh, CarvePositions& polygon, const CarveHull& hull, CarveTags& tags)
{
    // Before any cut, point i ends original edge i, so the tags start as the vertex numbers.
    tags.resize(polygon.size());
    for (size_t i = 0; i < tags.size(); ++i)
        tags[i] = (uint8_t)i;
    for (size_t p = 0; p < hull.size(); ++p)
    {
        if (ClassifyAndClipByPlane(mesh, polygon, hull[p], tags, (int)(p & 0x7F)) == 1)
        {
            // One plane with the whole polygon outside is enough to prove that the hull misses it;
            // the empty result tells the caller so.
            polygon.clear();
            tags.clear();
            return;
        }
    }
}

namespace
{
// Emits a triangle unless it has no area, before or after its intersection
// vertices are snapped to the weld grid (thin slivers then vanish too).
bool EmitTriangle(const CarvePolygonMesh& mesh, Vector3f a, Vector3f b, Vector3f c, bool aCut, bool bCut, bool cCut, CarvePieceList& out)
{
    if (Magnitude(Cross(b - a, c - a)) == 0.0f)
        return false;
    // Only cut points need snapping here, as the original corners were snapped when they were
    // added to the mesh.
    if (aCut)
        a = mesh.Snap(a);
    if (bCut)
        b = mesh.Snap(b);
    if (cCut)
        c = mesh.Snap(c);
    if (Magnitude(Cross(b - a, c - a)) == 0.0f)
        return false;
    CarvePiece piece;
    piece.v[0] = a;
    piece.v[1] = b;
    piece.v[2] = c;
    piece.count = 3;
    out.push_back(piece);
    return true;
}
}

// Covers the part of the original outside the intersection. A cut edge first gets a triangle to
// the original vertex farthest beyond its plane, its anchor. Fans from the intersection's points
// then fill the gaps between anchors and surviving edges. A square with vertices 2 and 3 cut off
// by one plane gives two triangles: the cut edge with 2, then the entry point with 2 and 3.
void SubtractHullFromPolygon(const CarvePolygonMesh& mesh, const CarvePositions& original, const CarvePositions& intersection,
                             const CarveTags& tags, const CarveHull& hull, CarvePieceList& out)
{
    const int n = (int)original.size();
    const int m = (int)intersection.size();
    if (n < 3 || m == 0)
        return;
    // used[j] stands for the original edge ending at vertex j. It is set when part of that edge
    // survives in the intersection or a fan has covered it.
    CarveArray<uint8_t> used(n, 0);
    for (int i = 0; i < m; ++i)
        if (tags[i] < kCarvePlaneTag && tags[i] < n)
            used[tags[i]] = 1;

    if (m == 1)
    {
        for (int k = 0; k < n; ++k)
            if (!used[k])
                EmitTriangle(mesh, intersection[0], original[k], original[Wrap(k + 1, n)], true, false, false, out);
        return;
    }

    // For an intersection point, anchorA belongs to the cut edge ending there and anchorB to the
    // one starting there; -1 means that edge is not a cut.
    CarveArray<int> anchorA(m, -1), anchorB(m, -1);
    for (int i = 0; i < m; ++i)
    {
        if (!(tags[i] & kCarvePlaneTag))
            continue;
        const int plane = tags[i] & 0x7F;
        if (plane >= (int)hull.size())
            continue;
        int best = -1;
        float bestDistance = 0.0f;
        for (int j = 0; j < n; ++j)
        {
            const float d = PlaneDistance(hull[plane], original[j]);
            // Starting from zero, the strict test picks only vertices beyond the plane, and the
            // first of equals. With none beyond it, the edge gets no triangle.
            if (d > bestDistance)
            {
                bestDistance = d;
                best = j;
            }
        }
        if (best < 0)
            continue;
        const int before = Wrap(i - 1, m);
        anchorA[i] = best;
        anchorB[before] = best;
        // The cut edge is passed in reverse, which gives the outer triangle the same winding as
        // the original.
        EmitTriangle(mesh, intersection[i], intersection[before], original[best], true, true, false, out);
    }

    for (int j = 0; j < m; ++j)
    {
        const int a = anchorA[j], b = anchorB[j];
        // Equal anchors leave no gap, since both triangles already share the side from this point
        // to that vertex.
        if (a != -1 && a != b)
        {
            int k = a;
            do
            {
                // Walks forward from the anchor of the incoming cut. When b is -1 the walk ends at
                // a used edge or at a triangle with no area.
                const int next = Wrap(k + 1, n);
                if (used[next])
                    break;
                if (!EmitTriangle(mesh, intersection[j], original[k], original[next], true, false, false, out))
                    break;
                used[next] = 1;
                k = next;
            } while (k != b);
        }
        // The same walk backward, from the anchor of the outgoing cut; edges the forward walk
        // filled are already marked and stop it.
        if (b != -1 && b != a)
        {
            int k = b;
            do
            {
                if (used[k])
                    break;
                const int before = Wrap(k - 1, n);
                if (!EmitTriangle(mesh, intersection[j], original[before], original[k], true, false, false, out))
                    break;
                used[k] = 1;
                k = before;
            } while (k != a);
        }
    }
}

// Joins b into a when they share an edge and the result stays convex. On failure a is unchanged.
bool TryMergePolygons(CarvePiece& a, const CarvePiece& b)
{
    const int na = a.count, nb = b.count;
    // The two shared vertices are counted once, so two triangles make 3 + 3 - 2 = 4 vertices.
    if (na < 3 || nb < 3 || na + nb - 2 > kCarveMaxPolygonVertices)
        return false;
    int ea = -1, eb = -1;
    for (int i = 0; i < na && ea < 0; ++i)
        for (int j = 1; j <= nb; ++j)
            if (a.v[i] == b.v[Wrap(j, nb)] && a.v[Wrap(i + 1, na)] == b.v[j - 1])
            {
                ea = i;
                eb = Wrap(j, nb);
                break;
            }
    if (ea < 0)
        return false;
    auto A = [&](int i) -> const Vector3f& { return a.v[Wrap(i, na)]; };
    auto B = [&](int j) -> const Vector3f& { return b.v[Wrap(j, nb)]; };
    // Tests the two corners where the outlines join, before the merged piece is built. Written as
    // a negated greater-than, it also refuses a NaN.
    if (!(CarveCross2D(A(ea - 1), A(ea), B(eb + 1)) > 0.0f) || !(CarveCross2D(A(ea + 1), A(ea + 2), B(eb - 2)) > 0.0f))
        return false;
    CarvePiece merged;
    // Takes a from the far end of the shared edge round to the vertex before it, then b from the
    // near end on, so neither shared vertex appears twice.
    for (int k = 1; k < na; ++k)
        merged.v[merged.count++] = A(ea + k);
    for (int k = 0; k < nb - 1; ++k)
        merged.v[merged.count++] = B(eb + k);
    for (int k = 0; k < merged.count; ++k)
    {
        const Vector3f& prev = merged.v[Wrap(k - 1, merged.count)];
        const Vector3f& next = merged.v[Wrap(k + 1, merged.count)];
        // The cross product grows with the sides, so this refuses small corners as well as nearly
        // straight ones: a right angle with sides of 0.05 gives 0.0025.
        if (!(CarveCross2D(prev, merged.v[k], next) > 0.01f))
            return false;
    }
    a = merged;
    return true;
}

void MergePolygonList(CarvePieceList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = list.size() - 1; j > i; --j)
            if (TryMergePolygons(list[i], list[j]))
                list.erase(list.begin() + (ptrdiff_t)j);
}

bool CarvePolygonMesh::CarveByHulls(const CarveArray<CarveHull>& hulls)
{
    bool anyCut = false;
    CarvePositions own, cut;
    CarveTags tags;
    CarvePieceList pieces;
    for (const CarveHull& hull : hulls)
    {
        // The count is taken before any pieces are appended, so a hull does not cut the pieces it
        // has just produced.
        const size_t n = polygons.size();
        size_t removed = 0;
        for (size_t b = 0; b < n; ++b)
        {
            GetPolygonVertices(polygons[b], own);
            cut = own;
            ClipPolygonByHull(*this, cut, hull, tags);
            if (cut.empty())
                continue;
            pieces.clear();
            SubtractHullFromPolygon(*this, own, cut, tags, hull, pieces);
            MergePolygonList(pieces);
            const int32_t source = sourceIndices[b];
            for (const CarvePiece& piece : pieces)
                AddCarvedPolygon(piece.v, piece.count, source, 1);
            if (overflowed)
                return anyCut;
            // Slots below removed are dead. The first live polygon moves into the slot of the
            // carved one and its old slot becomes dead: with four polygons and 1 and 3 carved,
            // slots 2 and 3 end up with the old 2 and 0, and the first two are erased.
            polygons[b] = polygons[removed];
            sourceIndices[b] = sourceIndices[removed];
            ++removed;
            anyCut = true;
        }
        polygons.erase(polygons.begin(), polygons.begin() + (ptrdiff_t)removed);
        sourceIndices.erase(sourceIndices.begin(), sourceIndices.begin() + (ptrdiff_t)removed);
    }
    return anyCut;
}

// Pairs polygon sides through their shared vertices. The first pass records sides running from a
// lower to a higher vertex, chained by the lower one; the second looks up the opposite direction.
// Neighbours must therefore have the same winding.
void CarvePolygonMesh::BuildEdgeList(CarveArray<CarveEdge>& edges) const
{
    edges.clear();
    CarveArray<uint16_t> first(vertices.size(), kNone);
    CarveArray<uint16_t> next;
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        const CarvePolygon& polygon = polygons[p];
        for (int cur = 0, prev = polygon.vertexCount - 1; cur < polygon.vertexCount; prev = cur++)
        {
            const uint16_t v0 = polygon.vertices[prev], v1 = polygon.vertices[cur];
            if (v0 < v1)
            {
                // Side i runs from vertex i to the next one, so prev is the side's number.
                edges.push_back(CarveEdge{v0, v1, (uint16_t)p, kNone, (uint16_t)prev, kNone});
                next.push_back(first[v0]);
                first[v0] = (uint16_t)(edges.size() - 1);
            }
        }
    }
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        const CarvePolygon& polygon = polygons[p];
        for (int cur = 0, prev = polygon.vertexCount - 1; cur < polygon.vertexCount; prev = cur++)
        {
            const uint16_t v0 = polygon.vertices[prev], v1 = polygon.vertices[cur];
            if (v1 >= v0)
                continue;
            for (uint16_t e = first[v1]; e != kNone; e = next[e])
                if (edges[e].vertex1 == v0 && edges[e].polygon1 == kNone)
                {
                    edges[e].polygon1 = (uint16_t)p;
                    edges[e].edgeIndex1 = (uint16_t)prev;
                    break;
                }
        }
    }
}

void CarvePolygonMesh::BuildNeighbours()
{
    for (CarvePolygon& polygon : polygons)
        std::memset(polygon.neighbours, 0, sizeof(polygon.neighbours));
    CarveArray<CarveEdge> edges;
    BuildEdgeList(edges);
    for (const CarveEdge& edge : edges)
    {
        if (edge.polygon1 == kNone)
            continue;
        // Stored plus one, so that the zero written above means no neighbour and polygon 0 appears
        // as 1.
        polygons[edge.polygon0].neighbours[edge.edgeIndex0] = (uint16_t)(edge.polygon1 + 1);
        polygons[edge.polygon1].neighbours[edge.edgeIndex1] = (uint16_t)(edge.polygon0 + 1);
    }
}

// Drops unused vertices and numbers the rest in the order the polygons first use them. The buckets
// and chains keep the old numbers, so no vertex may be welded afterwards until Init has run.
void CarvePolygonMesh::CompactVertices()
{
    CarveArray<uint16_t> remap(vertices.size(), kNone);
    CarveArray<Vector3f> used;
    used.reserve(vertices.size());
    for (CarvePolygon& polygon : polygons)
        for (int i = 0; i < polygon.vertexCount; ++i)
        {
            uint16_t& index = polygon.vertices[i];
            if (remap[index] == kNone)
            {
                remap[index] = (uint16_t)used.size();
                used.push_back(vertices[index]);
            }
            index = remap[index];
        }
    vertices.swap(used);
}

// Call after all carving: the neighbours are polygon positions, which CarveByHulls shifts.
void CarvePolygonMesh::Finalize()
{
    CompactVertices();
    BuildNeighbours();
}
