// The built-in capsule, built through the mesh's own setters.
#include "tools/writers/PrimitiveCapsuleMesh.h"

#include <cmath>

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
    AddPoleToPoleBands(g, G::kRows, G::kSegments);
    return g;
}

Mesh* NewPrimitiveCapsuleMesh() { return NewPrimitiveMesh("New-Capsule", MakePrimitiveCapsuleGeometry()); }
