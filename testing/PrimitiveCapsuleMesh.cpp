// The built-in capsule, built through the mesh's own setters.
#include "testing/PrimitiveCapsuleMesh.h"

#include "runtime/mesh/Mesh.h"

#include <cmath>

// Builds the capsule as a grid of vertex rows from the top pole down to the bottom one, then joins
// neighbouring rows with triangles. The straight side has no rows of its own: each cap has a rim
// row, and the band between the two rims is the cylinder. The second function hands these arrays,
// which share one vertex order, to a new mesh.
PrimitiveCapsuleGeometry MakePrimitiveCapsuleGeometry()
{
    using G = PrimitiveCapsuleGeometry;
    G g;
    const double pi = 3.14159265358979323846;
    const double halfCylinder = G::kHeight * 0.5 - G::kRadius;
    for (int row = 0; row < G::kRows; ++row)
    {
        // The top cap's rows reach its rim at row kCapRings; the bottom cap
        // starts again at the rim one row later.
        const bool top = row <= G::kCapRings;
        // The rim is written twice, at rows kCapRings and kCapRings + 1, both with polar at a
        // quarter turn. The last row lands on the bottom pole only if kRows is 2 * kCapRings + 2.
        const double polar = pi * 0.5 * (top ? row : row - 1) / G::kCapRings;
        const double centre = top ? halfCylinder : -halfCylinder;
        for (int segment = 0; segment <= G::kSegments; ++segment)
        {
            // Around the other way from x to z, as the sphere turns.
            const double around = 2.0 * pi * (segment % G::kSegments) / G::kSegments;
            const Vector3f n(float(std::sin(polar) * std::cos(around)), float(std::cos(polar)),
                             float(-std::sin(polar) * std::sin(around)));
            const Vector3f p(n.x * G::kRadius, float(centre + n.y * G::kRadius), n.z * G::kRadius);
            g.normals.push_back(n);
            g.positions.push_back(p);
            g.uv.push_back(Vector2f(float(segment) / G::kSegments, p.y / G::kHeight + 0.5f));
        }
    }
    const uint32_t row = G::kSegments + 1;
    for (uint32_t band = 0; band + 1 < uint32_t(G::kRows); ++band)
        for (uint32_t segment = 0; segment < uint32_t(G::kSegments); ++segment)
        {
            // In band 0, a and b both lie on the top pole, and in the last band c and d lie on the
            // bottom one, so each of these leaves out the triangle that would have no area.
            const uint32_t a = band * row + segment, b = a + 1, c = a + row, d = c + 1;
            if (band != uint32_t(G::kRows) - 2)
                g.triangles.insert(g.triangles.end(), {a, c, d});
            if (band != 0)
                g.triangles.insert(g.triangles.end(), {a, d, b});
        }
    return g;
}

Mesh* NewPrimitiveCapsuleMesh()
{
    const PrimitiveCapsuleGeometry g = MakePrimitiveCapsuleGeometry();
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("New-Capsule");
    mesh->SetVertices(g.positions.data(), (int)g.positions.size());
    mesh->SetNormals(g.normals.data(), (int)g.normals.size());
    mesh->SetUV(0, g.uv.data(), (int)g.uv.size());
    mesh->SetTrianglesFromScript(g.triangles.data(), (int)g.triangles.size(), 0, kPrimitiveTriangles);
    return mesh;
}
