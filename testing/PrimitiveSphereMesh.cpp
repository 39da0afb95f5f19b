// The built-in sphere, built through the mesh's own setters.
#include "testing/PrimitiveSphereMesh.h"

#include "runtime/mesh/Mesh.h"

#include <cmath>

// Lays out rings of vertices from the top pole to the bottom one and joins them into triangles
// whose corners are indices into that grid. Normals, positions and uv are pushed together, so one
// index fits all three when the second function fills a mesh from them.
PrimitiveSphereGeometry MakePrimitiveSphereGeometry()
{
    using G = PrimitiveSphereGeometry;
    G g;
    const double pi = 3.14159265358979323846;
    for (int ring = 0; ring <= G::kRings; ++ring)
    {
        const double polar = pi * ring / G::kRings;
        // One column more than there are segments: the last repeats the first one's position with
        // u = 1 instead of 0, so the texture does not run backwards across the seam. The modulo
        // below makes the two positions exactly equal.
        for (int segment = 0; segment <= G::kSegments; ++segment)
        {
            // Around the other way from x to z: with this turn, rows that go
            // down and columns that go round wind clockwise seen from outside.
            const double around = 2.0 * pi * (segment % G::kSegments) / G::kSegments;
            const Vector3f n(float(std::sin(polar) * std::cos(around)), float(std::cos(polar)),
                             float(-std::sin(polar) * std::sin(around)));
            g.normals.push_back(n);
            g.positions.push_back(n * G::kRadius);
            g.uv.push_back(Vector2f(float(segment) / G::kSegments, 1.0f - float(ring) / G::kRings));
        }
    }
    const uint32_t row = G::kSegments + 1;
    for (uint32_t ring = 0; ring < uint32_t(G::kRings); ++ring)
        for (uint32_t segment = 0; segment < uint32_t(G::kSegments); ++segment)
        {
            // With 4 segments a row is 5 vertices long, so ring 1, segment 2 gives a = 7, b = 8, c
            // = 12 and d = 13. At the poles one of the two triangles would have no area and is
            // left out.
            const uint32_t a = ring * row + segment, b = a + 1, c = a + row, d = c + 1;
            if (ring != uint32_t(G::kRings) - 1)
                g.triangles.insert(g.triangles.end(), {a, c, d});
            if (ring != 0)
                g.triangles.insert(g.triangles.end(), {a, d, b});
        }
    return g;
}

Mesh* NewPrimitiveSphereMesh()
{
    const PrimitiveSphereGeometry g = MakePrimitiveSphereGeometry();
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("New-Sphere");
    mesh->SetVertices(g.positions.data(), (int)g.positions.size());
    mesh->SetNormals(g.normals.data(), (int)g.normals.size());
    mesh->SetUV(0, g.uv.data(), (int)g.uv.size());
    mesh->SetTrianglesFromScript(g.triangles.data(), (int)g.triangles.size(), 0, kPrimitiveTriangles);
    return mesh;
}
