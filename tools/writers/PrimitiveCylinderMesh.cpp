// The built-in cylinder, built through the mesh's own setters.
#include "tools/writers/PrimitiveCylinderMesh.h"

#include <cmath>

// Makes two side rows of 49 vertices, then 49 for each cap, 196 in all. Positions go in before the
// triangles that use them, because AddTriangleFacing reads the corners to settle the winding.
PrimitiveCylinderGeometry MakePrimitiveCylinderGeometry()
{
    using G = PrimitiveCylinderGeometry;
    G g;
    const double pi = 3.14159265358979323846;
    const float half = G::kHeight * 0.5f;
    auto rimPoint = [&](int segment, float y) {
        // The remainder gives the seam column, segment 48, the angle of segment 0, so both get
        // identical positions and differ only in u (1 against 0).
        const double around = 2.0 * pi * (segment % G::kSegments) / G::kSegments;
        return Vector3f(float(std::cos(around)) * G::kRadius, y, float(-std::sin(around)) * G::kRadius);
    };
    // The side: the top rim's row, then the bottom rim's.
    for (float y : {half, -half})
        for (int segment = 0; segment <= G::kSegments; ++segment)
        {
            const Vector3f p = rimPoint(segment, y);
            g.positions.push_back(p);
            g.normals.push_back(Vector3f(p.x, 0.0f, p.z) / G::kRadius);
            g.uv.push_back(Vector2f(float(segment) / G::kSegments, y > 0.0f ? 1.0f : 0.0f));
        }
    const uint32_t row = G::kSegments + 1;
    for (uint32_t segment = 0; segment < uint32_t(G::kSegments); ++segment)
    {
        // For segment 0, a is 0 and b is 1 on the top rim, with c 49 and d 50 right below them.
        const uint32_t a = segment, b = a + 1, c = a + row, d = c + 1;
        const Vector3f out = g.normals[a] + g.normals[b];
        AddTriangleFacing(g, a, c, d, out);
        AddTriangleFacing(g, a, d, b, out);
    }
    // The caps: a centre, then a rim of their own (the side's normals differ).
    for (float y : {half, -half})
    {
        const Vector3f normal(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f);
        // 98 for the top cap and 147 for the bottom one.
        const uint32_t centre = uint32_t(g.positions.size());
        for (int segment = -1; segment < G::kSegments; ++segment)
        {
            const Vector3f p = segment < 0 ? Vector3f(0.0f, y, 0.0f) : rimPoint(segment, y);
            g.positions.push_back(p);
            g.normals.push_back(normal);
            g.uv.push_back(Vector2f(p.x + 0.5f, p.z + 0.5f));
        }
        // A cap's rim has no seam column, so the remainder closes the fan: segment 47 joins centre
        // + 48 to centre + 1.
        for (uint32_t segment = 0; segment < uint32_t(G::kSegments); ++segment)
            AddTriangleFacing(g, centre, centre + 1 + segment, centre + 1 + (segment + 1) % G::kSegments, normal);
    }
    return g;
}

Mesh* NewPrimitiveCylinderMesh() { return NewPrimitiveMesh("New-Cylinder", MakePrimitiveCylinderGeometry()); }
