// The built-in sphere of the default resources ("New-Sphere.fbx", which
// GameObject.CreatePrimitive draws): every vertex on the sphere of radius 0.5
// with its normal pointing out from the centre, texture coordinates within the
// unit square, and every triangle a real one facing outwards, so that
// back-face culling keeps the half turned to the camera.
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "tools/writers/PrimitiveSphereMesh.h"

#include <cmath>
#include <vector>

class PrimitiveSphereMeshTest : public MeshSceneTest
{
};

TEST_F(PrimitiveSphereMeshTest, VerticesLieOnTheSphereAndFacesTurnOutwards)
{
    Mesh* mesh = NewPrimitiveSphereMesh();
    ASSERT_NE(mesh, nullptr);
    const PrimitiveGeometry read = ReadPrimitiveMesh(*mesh);
    const std::vector<Vector3f>& positions = read.positions;
    const std::vector<Vector3f>& normals = read.normals;
    const std::vector<Vector2f>& uv = read.uv;
    const std::vector<uint32_t>& triangles = read.triangles;
    using G = PrimitiveSphereGeometry;
    ASSERT_EQ(positions.size(), size_t((G::kRings + 1) * (G::kSegments + 1)));
    ASSERT_EQ(normals.size(), positions.size());
    ASSERT_EQ(uv.size(), positions.size());
    // Two triangles a cell, one in each band next to a pole.
    ASSERT_EQ(triangles.size(), size_t(3 * G::kSegments * (2 * G::kRings - 2)));
    for (size_t i = 0; i < positions.size(); ++i)
    {
        EXPECT_NEAR(Magnitude(positions[i]), 0.5f, 1e-6f) << "vertex " << i;
        EXPECT_NEAR(Magnitude(normals[i] - positions[i] * 2.0f), 0.0f, 1e-6f) << "normal " << i;
        EXPECT_TRUE(uv[i].x >= 0.0f && uv[i].x <= 1.0f && uv[i].y >= 0.0f && uv[i].y <= 1.0f) << "uv " << i;
    }
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = positions[triangles[t]];
        const Vector3f n = Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a);
        // The slimmest triangles, at the poles, give about 1.5e-4 here.
        ASSERT_GT(Dot(n, a), 1e-5f) << "triangle " << t / 3 << " faces inwards or has no area";
    }
    DestroyObjectNoChecks(mesh);
}
