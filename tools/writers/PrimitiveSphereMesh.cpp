// The built-in sphere, built through the mesh's own setters.
#include "tools/writers/PrimitiveSphereMesh.h"

#include <cmath>

PrimitiveSphereGeometry MakePrimitiveSphereGeometry()
{
    using G = PrimitiveSphereGeometry;
    G g;
    const double pi = 3.14159265358979323846;
    for (int ring = 0; ring <= G::kRings; ++ring)
    {
        const double polar = pi * ring / G::kRings;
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
    AddPoleToPoleBands(g, G::kRings + 1, G::kSegments);
    return g;
}

Mesh* NewPrimitiveSphereMesh() { return NewPrimitiveMesh("New-Sphere", MakePrimitiveSphereGeometry()); }
