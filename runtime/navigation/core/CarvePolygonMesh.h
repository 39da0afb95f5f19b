// The polygon editor that cuts obstacle shapes out of one navigation tile:
// convex polygons (at most 6 vertices) over welded vertices, relative to the
// tile's centre. Hulls are cut out, the remaining area is re-covered with
// triangles, those are merged back into convex polygons, and the result is
// renumbered and linked so that it can be written out as tile data. It lives
// for one carving pass on the main thread and uses temporary memory only.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>
#include <vector>

template<class T>
using CarveArray = std::vector<T, StlAllocator<T, kMemTempAlloc>>;

// Winding: every corner (p, q, r) has CarveCross2D(p, q, r) > 0.
struct CarvePolygon
{
    uint16_t neighbours[6];  // per edge: polygon across it + 1; 0 = none
    uint16_t vertices[6];    // slots past vertexCount hold 0
    uint8_t vertexCount;
    uint8_t carved;          // 1 = produced by carving
};
static_assert(sizeof(CarvePolygon) == 26, "packed record");

// A point p is inside a plane when nx*px + ny*py + nz*pz + d <= 0; normals point out of the hull.
struct CarvePlane
{
    float nx, ny, nz, d;
};
typedef CarveArray<CarvePlane> CarveHull;

// Positions of one polygon while it is being cut.
typedef CarveArray<Vector3f> CarvePositions;
// Per vertex, the edge that ends at it: below 0x80 a vertex of the unclipped
// polygon (edge from its previous vertex), 0x80 | p an edge on hull plane p.
typedef CarveArray<uint8_t> CarveTags;
const uint8_t kCarvePlaneTag = 0x80;

// A piece of re-covered area: a triangle, or several merged into a convex polygon.
struct CarvePiece
{
    Vector3f v[6];
    int count = 0;
};
typedef CarveArray<CarvePiece> CarvePieceList;

// Edge list record: vertex0 < vertex1; 0xFFFF in the second polygon and edge when only one polygon has the edge.
struct CarveEdge
{
    uint16_t vertex0, vertex1, polygon0, polygon1, edgeIndex0, edgeIndex1;
};
static_assert(sizeof(CarveEdge) == 12, "packed record");

const int kCarveMaxPolygonVertices = 6;
const int kCarveHashBuckets = 4096;
// Vertex indices are 16-bit with 0xFFFF as the end mark: at most 65535 vertices.
const int kCarveMaxVertices = 0xFFFF;

// (q.z - p.z)(r.x - p.x) - (q.x - p.x)(r.z - p.z)
float CarveCross2D(const Vector3f& p, const Vector3f& q, const Vector3f& r);

class CarvePolygonMesh
{
public:
    CarvePolygonMesh();

    // Empties the mesh; weld cell = 1 / trunc(1 / cellHint).
    void Init(float cellHint);
    void Reserve(int vertexCount, int polygonCount);

    Vector3f Snap(const Vector3f& position) const;
    // Always appends; null when the mesh already holds the most vertices it can.
    Vector3f* AddVertexNoSearch(const Vector3f& position);
    // Returns the vertex at the snapped position, appending one when there is none.
    // A full mesh returns 0xFFFF and marks the mesh overflowed.
    uint16_t AddWeldedVertex(const Vector3f& position);
    void AddPolygonByIndices(const uint16_t* indices, int32_t sourceIndex, int count);
    CarvePolygon MakePolygon(const Vector3f* positions, int count, uint8_t carved);
    void AddCarvedPolygon(const Vector3f* positions, int count, int32_t sourceIndex, uint8_t carved);
    void GetPolygonVertices(const CarvePolygon& polygon, CarvePositions& out) const;

    // True when at least one polygon was cut. Stops early on an overflowed mesh,
    // whose contents must then not be used.
    bool CarveByHulls(const CarveArray<CarveHull>& hulls);

    void BuildEdgeList(CarveArray<CarveEdge>& edges) const;
    void BuildNeighbours();
    void CompactVertices();
    // Compacts and links; the weld tables are stale afterwards, so no vertex is added after it.
    void Finalize();

    // More vertices were asked for than 16-bit indices hold: the carving of this tile must be given up.
    bool Overflowed() const { return overflowed; }
    float WeldCellSize() const { return cellSize; }

    CarveArray<CarvePolygon> polygons;
    CarveArray<Vector3f> vertices;
    CarveArray<int32_t> sourceIndices;

private:
    uint32_t Bucket(const Vector3f& snapped) const;
    void Link(uint16_t index, uint32_t bucket);

    CarveArray<uint16_t> buckets;
    CarveArray<uint16_t> chain;
    float cellSize = 1.0f;
    bool overflowed = false;
};

// -1: wholly inside (unchanged); 1: wholly outside; 0: clipped to the inner part.
int ClassifyAndClipByPlane(const CarvePolygonMesh& mesh, CarvePositions& polygon, const CarvePlane& plane, CarveTags& tags, int planeIndex);
void ClipPolygonToPlane(CarvePositions& polygon, const float* distances, CarveTags& tags, int planeIndex);
// polygon becomes polygon ∩ hull with its edge tags; empty when they do not meet.
void ClipPolygonByHull(const CarvePolygonMesh& mesh, CarvePositions& polygon, const CarveHull& hull, CarveTags& tags);
// Triangles covering original minus intersection (appended to out).
void SubtractHullFromPolygon(const CarvePolygonMesh& mesh, const CarvePositions& original, const CarvePositions& intersection,
                             const CarveTags& tags, const CarveHull& hull, CarvePieceList& out);
// On success a becomes the merged polygon.
bool TryMergePolygons(CarvePiece& a, const CarvePiece& b);
void MergePolygonList(CarvePieceList& list);
