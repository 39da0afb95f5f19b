// What the default resources' primitive meshes share: their vertex arrays,
// the triangles between rows of vertices that run round the y axis, a
// triangle turned to face a side, and the mesh made from them through the
// mesh's own setters.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>
#include <vector>

class Mesh;

struct PrimitiveGeometry
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> triangles;
};

// Two triangles between each pair of neighbouring rows of segments + 1
// vertices (a seam column doubled), wound clockwise seen from outside for
// rows that go down and columns that go round from x to -z; the first and
// the last band, which meet the poles, keep one triangle a cell.
void AddPoleToPoleBands(PrimitiveGeometry& geometry, uint32_t rows, uint32_t segments);

// The triangle a, b, c wound to face outward (clockwise seen from that side),
// whichever order the corners were given in.
void AddTriangleFacing(PrimitiveGeometry& geometry, uint32_t a, uint32_t b, uint32_t c, const Vector3f& outward);

// A new registered mesh of that name holding the geometry.
Mesh* NewPrimitiveMesh(const char* name, const PrimitiveGeometry& geometry);
// What a mesh holds read back through its getters (its first sub-mesh's triangles).
PrimitiveGeometry ReadPrimitiveMesh(Mesh& mesh);
