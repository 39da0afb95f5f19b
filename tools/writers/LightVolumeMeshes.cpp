// Light-volume meshes built through the mesh's own setters.
#include "tools/writers/LightVolumeMeshes.h"

#include "runtime/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace
{
// Builds three closed convex shapes as plain position and index lists and turns them into meshes.
// The spheres start from an icosahedron, are optionally subdivided, and are then scaled until
// their flat faces clear the unit sphere. The pyramid is listed directly and keeps its size.
// MakeMesh finishes each shape: it fixes the winding, derives the normals and hands the arrays to
// a new mesh. Both the winding and the normals depend on a point strictly inside the shape.
struct VolumeGeometry
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> triangles;
};

// Turns every triangle so that its normal (b - a) x (c - a) points away from
// the inside point.
void WindOutwards(VolumeGeometry& geometry, const Vector3f& inside)
{
    for (size_t t = 0; t + 2 < geometry.triangles.size(); t += 3)
    {
        const Vector3f& a = geometry.positions[geometry.triangles[t]];
        const Vector3f& b = geometry.positions[geometry.triangles[t + 1]];
        const Vector3f& c = geometry.positions[geometry.triangles[t + 2]];
        const Vector3f centre = (a + b + c) * (1.0f / 3.0f);
        // Swapping two corners reverses the normal. The test holds for convex shapes only, and a
        // face whose plane contains the inside point gives about zero and cannot be judged.
        if (Dot(Cross(b - a, c - a), centre - inside) < 0.0f)
            std::swap(geometry.triangles[t + 1], geometry.triangles[t + 2]);
    }
}

// Scales a closed convex shape around the origin until its nearest face plane
// is at distance 1.
void EncloseUnitSphere(VolumeGeometry& geometry)
{
    float nearest = std::numeric_limits<float>::infinity();
    for (size_t t = 0; t + 2 < geometry.triangles.size(); t += 3)
    {
        const Vector3f& a = geometry.positions[geometry.triangles[t]];
        const Vector3f& b = geometry.positions[geometry.triangles[t + 1]];
        const Vector3f& c = geometry.positions[geometry.triangles[t + 2]];
        const Vector3f n = Normalize(Cross(b - a, c - a));
        // With a unit normal, the dot product with any corner is the plane's distance from the
        // origin. The absolute value makes the result independent of winding.
        nearest = std::min(nearest, std::fabs(Dot(n, a)));
    }
    // A hair over 1, so that rounding never lets the sphere poke through.
    const float scale = 1.0001f / nearest;
    for (Vector3f& p : geometry.positions)
        p = p * scale;
}

VolumeGeometry Icosahedron()
{
    // The golden ratio makes all edges equal. These corners lie about 1.902 from the origin, hence
    // the normalising below.
    const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
    VolumeGeometry g;
    g.positions = {{-1, phi, 0}, {1, phi, 0}, {-1, -phi, 0}, {1, -phi, 0}, {0, -1, phi}, {0, 1, phi},
                   {0, -1, -phi}, {0, 1, -phi}, {phi, 0, -1}, {phi, 0, 1}, {-phi, 0, -1}, {-phi, 0, 1}};
    for (Vector3f& p : g.positions)
        p = Normalize(p);
    g.triangles = {0, 11, 5, 0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2, 10, 7, 6, 7, 1, 8,
                   3, 9,  4, 3, 4,  2, 3, 2, 6, 3, 6,  8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
    return g;
}

// Splits every triangle into four, the new corners pushed out onto the unit sphere.
void Subdivide(VolumeGeometry& g)
{
    // Neighbouring triangles share an edge, so each midpoint is remembered and reused. Without
    // this, every inner edge would get two coincident vertices.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    auto middle = [&](uint32_t a, uint32_t b) {
        // The two triangles may name the edge in opposite directions, so the key puts the smaller
        // index first.
        const std::pair<uint32_t, uint32_t> key(std::min(a, b), std::max(a, b));
        auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        g.positions.push_back(Normalize((g.positions[a] + g.positions[b]) * 0.5f));
        const uint32_t index = uint32_t(g.positions.size() - 1);
        middles.emplace(key, index);
        return index;
    };
    std::vector<uint32_t> triangles;
    for (size_t t = 0; t + 2 < g.triangles.size(); t += 3)
    {
        const uint32_t a = g.triangles[t], b = g.triangles[t + 1], c = g.triangles[t + 2];
        const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        // Three corner triangles and the central one, each keeping the winding of its parent.
        triangles.insert(triangles.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    g.triangles.swap(triangles);
}

// Normals run from the inside point through each shared vertex, so they are smooth across edges
// and not the face normals.
Mesh* MakeMesh(const char* name, VolumeGeometry& g, const Vector3f& inside)
{
    WindOutwards(g, inside);
    std::vector<Vector3f> normals;
    normals.reserve(g.positions.size());
    for (const Vector3f& p : g.positions)
        normals.push_back(Normalize(p - inside));
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName(name);
    mesh->SetVertices(g.positions.data(), (int)g.positions.size());
    mesh->SetNormals(normals.data(), (int)normals.size());
    mesh->SetTrianglesFromScript(g.triangles.data(), (int)g.triangles.size(), 0, kPrimitiveTriangles);
    return mesh;
}
} // namespace

Mesh* NewIcosahedronMesh()
{
    VolumeGeometry g = Icosahedron();
    WindOutwards(g, Vector3f(0, 0, 0));
    EncloseUnitSphere(g);
    return MakeMesh("icosahedron", g, Vector3f(0, 0, 0));
}

Mesh* NewIcosphereMesh()
{
    VolumeGeometry g = Icosahedron();
    Subdivide(g);
    // The second pass takes 80 triangles to 320 and 42 vertices to 162.
    Subdivide(g);
    WindOutwards(g, Vector3f(0, 0, 0));
    EncloseUnitSphere(g);
    return MakeMesh("icosphere", g, Vector3f(0, 0, 0));
}

Mesh* NewPyramidMesh()
{
    VolumeGeometry g;
    g.positions = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    g.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 2, 3, 1, 3, 4};
    // The inside point is the pyramid's centroid, three quarters of the way from apex to base. The
    // origin would not do: it is the apex and lies in all four side planes, so their winding could
    // not be judged.
    return MakeMesh("pyramid", g, Vector3f(0, 0, 0.75f));
}
