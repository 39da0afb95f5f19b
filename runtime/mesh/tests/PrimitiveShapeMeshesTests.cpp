// The built-in cube, cylinder, plane and quad of the default resources
// ("Cube.fbx", "New-Cylinder.fbx", "New-Plane.fbx", "Quad.fbx", which
// GameObject.CreatePrimitive draws), each checked against its shape: every
// vertex on the surface with the surface's normal there and texture
// coordinates as the face lays them out, every triangle a real one facing
// outwards, together covering the shape's whole area, and the bounds the
// shape's; and drawn on the OpenGL ES 2.0 device on Mesa with back faces
// culled, the front each shows is where the shape puts it, with its normals.
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "tools/writers/PrimitiveCylinderMesh.h"
#include "tools/writers/PrimitiveFlatMeshes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
const float kPi = 3.14159265f;

// Which way a point of the surface faces, and the texture coordinates the
// shape gives it there (the face seen from the front: u to the right, v up).
struct ShapePoint
{
    bool onSurface;
    Vector3f outward;
    Vector2f uv;
    bool seam = false; // u is 0 or 1: the seam column is doubled
};

// Right seen from the front of a face whose normal is n with up as its up.
Vector3f RightOf(const Vector3f& n, const Vector3f& up) { return Cross(n, up); }

ShapePoint OnFlatFace(const Vector3f& p, const Vector3f& n, const Vector3f& up, const Vector3f& centre, float size)
{
    const Vector3f d = p - centre;
    const float u = Dot(d, RightOf(n, up)) / size + 0.5f, v = Dot(d, up) / size + 0.5f;
    const bool inside = std::fabs(Dot(d, n)) < 1e-6f && u > -1e-6f && u < 1 + 1e-6f && v > -1e-6f && v < 1 + 1e-6f;
    return ShapePoint{inside, n, Vector2f(u, v)};
}

// The cube's face with normal n, its up +y on the sides, +z on top, -z below.
ShapePoint OnCube(const Vector3f& p, const Vector3f& n)
{
    const Vector3f up = n.y > 0.5f ? Vector3f(0, 0, 1) : n.y < -0.5f ? Vector3f(0, 0, -1) : Vector3f(0, 1, 0);
    return OnFlatFace(p, n, up, n * 0.5f, 1.0f);
}

// The cube's face a point lies on: its largest coordinate's axis (for a
// triangle's centroid, inside the face).
Vector3f CubeFaceOf(const Vector3f& p)
{
    const float ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
    if (ax >= ay && ax >= az)
        return Vector3f(p.x > 0 ? 1.0f : -1.0f, 0, 0);
    if (ay >= az)
        return Vector3f(0, p.y > 0 ? 1.0f : -1.0f, 0);
    return Vector3f(0, 0, p.z > 0 ? 1.0f : -1.0f);
}

// The cylinder: on a cap (|y| = 1) or on the side (radius 0.5); u around from
// +x towards -z on the side, the cap laid flat.
ShapePoint OnCylinder(const Vector3f& p, const Vector3f& n)
{
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (std::fabs(n.y) > 0.5f)
        return ShapePoint{std::fabs(std::fabs(p.y) - 1.0f) < 1e-6f && r < 0.5f + 1e-6f, Vector3f(0, n.y, 0),
                          Vector2f(p.x + 0.5f, p.z + 0.5f)};
    float around = std::atan2(-p.z, p.x) / (2.0f * kPi);
    if (around < 0.0f)
        around += 1.0f;
    return ShapePoint{std::fabs(r - 0.5f) < 1e-6f && std::fabs(p.y) < 1.0f + 1e-6f, Vector3f(p.x, 0, p.z) / r,
                      Vector2f(around, p.y * 0.5f + 0.5f), std::fabs(around) < 1e-6f};
}

struct ShapeCase
{
    const char* name;
    Mesh* (*make)();
    size_t vertices, triangles;
    // The shape at a vertex, given the normal the mesh stores there (which
    // of the faces meeting at an edge the vertex belongs to).
    std::function<ShapePoint(const Vector3f&, const Vector3f&)> at;
    // Outward at a triangle's centroid.
    std::function<Vector3f(const Vector3f&)> outwardAt;
    Vector3f extent;
    float area;
};

// A regular n-gon of circumradius r: its perimeter and area.
float PolygonPerimeter(int n, float r) { return float(n) * 2.0f * r * std::sin(kPi / float(n)); }
float PolygonArea(int n, float r) { return 0.5f * float(n) * r * r * std::sin(2.0f * kPi / float(n)); }
} // namespace

class PrimitiveShapeMeshesTest : public MeshSceneTest
{
};

TEST_F(PrimitiveShapeMeshesTest, EachMeshIsItsShapeWithOutwardFaces)
{
    const int n = PrimitiveCylinderGeometry::kSegments;
    const ShapeCase cases[] = {
        {"cube", NewPrimitiveCubeMesh, 24, 12, OnCube, CubeFaceOf, Vector3f(0.5f, 0.5f, 0.5f), 6.0f},
        {"cylinder", NewPrimitiveCylinderMesh, size_t(4 * (n + 1)), size_t(4 * n), OnCylinder,
         [](const Vector3f& c) {
             return std::fabs(std::fabs(c.y) - 1.0f) < 1e-5f ? Vector3f(0, c.y, 0) : Vector3f(c.x, 0, c.z);
         },
         Vector3f(0.5f, 1.0f, 0.5f), PolygonPerimeter(n, 0.5f) * 2.0f + 2.0f * PolygonArea(n, 0.5f)},
        {"plane", NewPrimitivePlaneMesh, 121, 200,
         [](const Vector3f& p, const Vector3f&) { return OnFlatFace(p, Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0), 10.0f); },
         [](const Vector3f&) { return Vector3f(0, 1, 0); }, Vector3f(5.0f, 0.0f, 5.0f), 100.0f},
        {"quad", NewPrimitiveQuadMesh, 4, 2,
         [](const Vector3f& p, const Vector3f&) { return OnFlatFace(p, Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(0, 0, 0), 1.0f); },
         [](const Vector3f&) { return Vector3f(0, 0, -1); }, Vector3f(0.5f, 0.5f, 0.0f), 1.0f},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = c.make();
        ASSERT_NE(mesh, nullptr);
        const PrimitiveGeometry read = ReadPrimitiveMesh(*mesh);
        ASSERT_EQ(read.positions.size(), c.vertices);
        ASSERT_EQ(read.normals.size(), c.vertices);
        ASSERT_EQ(read.uv.size(), c.vertices);
        ASSERT_EQ(read.triangles.size(), 3 * c.triangles);
        for (size_t i = 0; i < c.vertices; ++i)
        {
            const Vector3f& p = read.positions[i];
            const ShapePoint shape = c.at(p, read.normals[i]);
            EXPECT_TRUE(shape.onSurface) << "vertex " << i << " at " << p.x << ", " << p.y << ", " << p.z;
            EXPECT_NEAR(Magnitude(read.normals[i] - shape.outward), 0.0f, 1e-5f) << "normal " << i;
            if (!(shape.seam && std::fabs(read.uv[i].x - 1.0f) < 1e-5f))
            {
                EXPECT_NEAR(read.uv[i].x, shape.uv.x, 1e-5f) << "u " << i;
            }
            EXPECT_NEAR(read.uv[i].y, shape.uv.y, 1e-5f) << "v " << i;
        }
        float area = 0.0f;
        for (size_t t = 0; t < read.triangles.size(); t += 3)
        {
            const Vector3f& a = read.positions[read.triangles[t]];
            const Vector3f& b = read.positions[read.triangles[t + 1]];
            const Vector3f& d = read.positions[read.triangles[t + 2]];
            const Vector3f cross = Cross(b - a, d - a);
            area += Magnitude(cross) * 0.5f;
            ASSERT_GT(Dot(cross, c.outwardAt((a + b + d) / 3.0f)), 1e-6f)
                << "triangle " << t / 3 << " faces inwards or has no area";
        }
        EXPECT_NEAR(area, c.area, c.area * 1e-5f);
        EXPECT_NEAR(Magnitude(mesh->GetLocalAABB().m_Extent - c.extent), 0.0f, 1e-5f);
        DestroyObjectNoChecks(mesh);
    }
}

class PrimitiveShapeMeshesMesaTest : public MeshMesaTest
{
};

TEST_F(PrimitiveShapeMeshesMesaTest, TheirFrontsShowWhereTheShapesAre)
{
    // Seen orthographically, back faces culled, normals as colours
    // (n + 1) / 2: along +z (x right, y up; a camera's view flips z) the
    // cube's and the quad's -z face fills |x|, |y| < 0.5 and the cylinder's
    // side |x| < 0.5 with the normal (x, 0, -sqrt(r^2 - x^2)) / r; from above
    // (x right, z up) the plane's +y face fills the view.
    struct Case
    {
        const char* name;
        Mesh* (*make)();
        bool fromAbove;
        // The normal shown at (x, y) of the view, or false where the clear colour shows.
        bool (*shown)(float x, float y, Vector3f& normal);
    };
    const Case cases[] = {
        {"cube", NewPrimitiveCubeMesh, false,
         [](float x, float y, Vector3f& n) { n = Vector3f(0, 0, -1); return std::fabs(x) < 0.5f && std::fabs(y) < 0.5f; }},
        {"quad", NewPrimitiveQuadMesh, false,
         [](float x, float y, Vector3f& n) { n = Vector3f(0, 0, -1); return std::fabs(x) < 0.5f && std::fabs(y) < 0.5f; }},
        {"cylinder", NewPrimitiveCylinderMesh, false,
         [](float x, float, Vector3f& n) {
             n = Vector3f(x / 0.5f, 0, -std::sqrt(std::max(0.0f, 0.25f - x * x)) / 0.5f);
             return std::fabs(x) < 0.5f;
         }},
        {"plane", NewPrimitivePlaneMesh, true, [](float, float, Vector3f& n) { n = Vector3f(0, 1, 0); return true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f view;
        if (c.fromAbove)
        {
            // View x = x, y = z, z = y: the camera looks down -y.
            view.Get(1, 1) = 0.0f;
            view.Get(2, 2) = 0.0f;
            view.Get(1, 2) = 1.0f;
            view.Get(2, 1) = 1.0f;
        }
        else
            view.SetScale(Vector3f(1, 1, -1));
        DrawNormalsAsColours(c.name, c.make(), view);

        const int n = MeshGlesTarget::kSize;
        int inside = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float lx = (x + 0.5f) * 2.0f / n - 1.0f, ly = (y + 0.5f) * 2.0f / n - 1.0f;
                Vector3f normal;
                Pixel expected = {0, 0, 0, 255};
                if (c.shown(lx, ly, normal))
                {
                    expected = NormalColour(normal);
                    ++inside;
                }
                EXPECT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected, 6)) << x << ", " << y;
            }
        EXPECT_GE(inside, 64);
    }
}
