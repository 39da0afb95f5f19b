// The primitives' shared triangles and mesh making.
#include "tools/writers/PrimitiveMesh.h"

#include "runtime/mesh/Mesh.h"

#include <utility>

// Indices count from vertex 0, so the rows must be the geometry's first vertices. The sphere's 33
// rows of 48 segments give 32 * 96 - 96 = 2976 triangles.
void AddPoleToPoleBands(PrimitiveGeometry& geometry, uint32_t rows, uint32_t segments)
{
    const uint32_t row = segments + 1;
    for (uint32_t band = 0; band + 1 < rows; ++band)
        for (uint32_t segment = 0; segment < segments; ++segment)
        {
            const uint32_t a = band * row + segment, b = a + 1, c = a + row, d = c + 1;
            // In the last band c and d meet at the bottom pole, which makes a, c, d a sliver; in
            // the first band a and b meet at the top pole.
            if (band != rows - 2)
                geometry.triangles.insert(geometry.triangles.end(), {a, c, d});
            if (band != 0)
                geometry.triangles.insert(geometry.triangles.end(), {a, d, b});
        }
}

// Only the sign of the product counts, so outward need not be of unit length. The swap keeps a
// first, and a product of zero leaves the order as given.
void AddTriangleFacing(PrimitiveGeometry& geometry, uint32_t a, uint32_t b, uint32_t c, const Vector3f& outward)
{
    const std::vector<Vector3f>& p = geometry.positions;
    // The front winding makes (b - a) x (c - a) point out, as the bands do.
    if (Dot(Cross(p[b] - p[a], p[c] - p[a]), outward) < 0.0f)
        std::swap(b, c);
    geometry.triangles.insert(geometry.triangles.end(), {a, b, c});
}

Mesh* NewPrimitiveMesh(const char* name, const PrimitiveGeometry& g)
{
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName(name);
    mesh->SetVertices(g.positions.data(), (int)g.positions.size());
    mesh->SetNormals(g.normals.data(), (int)g.normals.size());
    mesh->SetUV(0, g.uv.data(), (int)g.uv.size());
    // Set last, when the vertices these indices refer to have been handed over.
    mesh->SetTrianglesFromScript(g.triangles.data(), (int)g.triangles.size(), 0, kPrimitiveTriangles);
    return mesh;
}

PrimitiveGeometry ReadPrimitiveMesh(Mesh& mesh)
{
    PrimitiveGeometry g;
    mesh.GetVertexPositions(g.positions);
    mesh.GetNormals(g.normals);
    mesh.GetUV(0, g.uv);
    mesh.GetSubMeshTriangles(g.triangles, 0);
    return g;
}
