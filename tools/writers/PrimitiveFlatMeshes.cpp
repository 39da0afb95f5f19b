// The built-in cube, plane and quad, each face a grid of squares built
// through the mesh's own setters.
#include "tools/writers/PrimitiveFlatMeshes.h"

namespace
{
// A face of size x size about centre, facing normal, with u to its right and
// v up seen from the front, cut into cells x cells squares.
void AddGridFace(PrimitiveGeometry& g, const Vector3f& centre, const Vector3f& normal, const Vector3f& right,
                 const Vector3f& up, float size, int cells)
{
    const uint32_t first = uint32_t(g.positions.size()), row = uint32_t(cells) + 1;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
        {
            const float u = float(i) / float(cells), v = float(j) / float(cells);
            g.positions.push_back(centre + right * ((u - 0.5f) * size) + up * ((v - 0.5f) * size));
            g.normals.push_back(normal);
            g.uv.push_back(Vector2f(u, v));
        }
    for (uint32_t j = 0; j < uint32_t(cells); ++j)
        for (uint32_t i = 0; i < uint32_t(cells); ++i)
        {
            const uint32_t a = first + j * row + i, b = a + 1, c = a + row, d = c + 1;
            AddTriangleFacing(g, a, d, b, normal);
            AddTriangleFacing(g, a, c, d, normal);
        }
}
} // namespace

PrimitiveGeometry MakePrimitiveCubeGeometry()
{
    const float half = PrimitiveFlatGeometry::kCubeSize * 0.5f;
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Normal, right, up: the sides stand upright, the top is seen with +z up.
    const Vector3f faces[6][3] = {{x, z, y}, {-x, -z, y}, {z, -x, y}, {-z, x, y}, {y, x, z}, {-y, x, -z}};
    PrimitiveGeometry g;
    for (const auto& face : faces)
        AddGridFace(g, face[0] * half, face[0], face[1], face[2], PrimitiveFlatGeometry::kCubeSize, 1);
    return g;
}

PrimitiveGeometry MakePrimitivePlaneGeometry()
{
    PrimitiveGeometry g;
    AddGridFace(g, Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1),
                PrimitiveFlatGeometry::kPlaneSize, PrimitiveFlatGeometry::kPlaneCells);
    return g;
}

PrimitiveGeometry MakePrimitiveQuadGeometry()
{
    PrimitiveGeometry g;
    AddGridFace(g, Vector3f(0, 0, 0), Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                PrimitiveFlatGeometry::kQuadSize, 1);
    return g;
}

Mesh* NewPrimitiveCubeMesh() { return NewPrimitiveMesh("Cube", MakePrimitiveCubeGeometry()); }
Mesh* NewPrimitivePlaneMesh() { return NewPrimitiveMesh("New-Plane", MakePrimitivePlaneGeometry()); }
Mesh* NewPrimitiveQuadMesh() { return NewPrimitiveMesh("Quad", MakePrimitiveQuadGeometry()); }
