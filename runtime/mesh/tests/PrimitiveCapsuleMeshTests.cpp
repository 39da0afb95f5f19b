// The built-in capsule of the default resources ("New-Capsule.fbx", which
// GameObject.CreatePrimitive draws): every vertex on the capsule of radius
// 0.5 about the axis from (0, -0.5, 0) to (0, 0.5, 0), with its normal
// pointing out from the axis, texture coordinates within the unit square and
// every triangle a real one facing outwards; and drawn on the OpenGL ES 2.0
// device on Mesa, its silhouette and its normals (carried as vertex colours)
// are the capsule's, computed from its shape.
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "tools/writers/PrimitiveCapsuleMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The point of the capsule's axis segment nearest to p.
Vector3f NearestAxisPoint(const Vector3f& p)
{
    const float half = PrimitiveCapsuleGeometry::kHeight * 0.5f - PrimitiveCapsuleGeometry::kRadius;
    return Vector3f(0.0f, std::clamp(p.y, -half, half), 0.0f);
}
} // namespace

class PrimitiveCapsuleMeshTest : public MeshSceneTest
{
};

TEST_F(PrimitiveCapsuleMeshTest, VerticesLieOnTheCapsuleAndFacesTurnOutwards)
{
    Mesh* mesh = NewPrimitiveCapsuleMesh();
    ASSERT_NE(mesh, nullptr);
    const PrimitiveGeometry read = ReadPrimitiveMesh(*mesh);
    const std::vector<Vector3f>& positions = read.positions;
    const std::vector<Vector3f>& normals = read.normals;
    const std::vector<Vector2f>& uv = read.uv;
    const std::vector<uint32_t>& triangles = read.triangles;
    using G = PrimitiveCapsuleGeometry;
    ASSERT_EQ(positions.size(), size_t(G::kRows * (G::kSegments + 1)));
    ASSERT_EQ(normals.size(), positions.size());
    ASSERT_EQ(uv.size(), positions.size());
    // Two triangles a cell, one in each band next to a pole.
    ASSERT_EQ(triangles.size(), size_t(3 * G::kSegments * (2 * (G::kRows - 1) - 2)));
    float lowest = 0.0f, highest = 0.0f;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const Vector3f out = positions[i] - NearestAxisPoint(positions[i]);
        EXPECT_NEAR(Magnitude(out), 0.5f, 1e-6f) << "vertex " << i;
        EXPECT_NEAR(Magnitude(normals[i] - out * 2.0f), 0.0f, 1e-5f) << "normal " << i;
        EXPECT_TRUE(uv[i].x >= 0.0f && uv[i].x <= 1.0f && uv[i].y >= 0.0f && uv[i].y <= 1.0f) << "uv " << i;
        EXPECT_NEAR(uv[i].y, positions[i].y / 2.0f + 0.5f, 1e-6f) << "v by height " << i;
        lowest = std::min(lowest, positions[i].y);
        highest = std::max(highest, positions[i].y);
    }
    EXPECT_FLOAT_EQ(lowest, -1.0f);
    EXPECT_FLOAT_EQ(highest, 1.0f);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = positions[triangles[t]];
        const Vector3f centroid = (a + positions[triangles[t + 1]] + positions[triangles[t + 2]]) / 3.0f;
        const Vector3f n = Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a);
        ASSERT_GT(Dot(n, centroid - NearestAxisPoint(centroid)), 1e-6f)
            << "triangle " << t / 3 << " faces inwards or has no area";
    }
    EXPECT_NEAR(Magnitude(mesh->GetLocalAABB().m_Extent - Vector3f(0.5f, 1.0f, 0.5f)), 0.0f, 1e-5f);
    DestroyObjectNoChecks(mesh);
}

class PrimitiveCapsuleMesaTest : public MeshMesaTest
{
};

TEST_F(PrimitiveCapsuleMesaTest, ItsSilhouetteAndNormalsAreTheCapsules)
{
    // The capsule, seen orthographically by a camera at the
    // origin looking along +z (a camera's view: z flipped), back faces
    // culled, its normals as colours (n + 1) / 2. A pixel whose centre
    // (x, y) lies inside the outline shows the normal of the near
    // surface there: (x, 0, -sqrt(r^2 - x^2)) / r on the cylinder, and on a
    // cap the same about the cap's centre; outside, the clear colour.
    const float r = 0.5f, half = 0.5f;
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    DrawNormalsAsColours("capsule", NewPrimitiveCapsuleMesh(), view);

    const int n = MeshGlesTarget::kSize;
    const float margin = 0.06f; // about the outline, where a pixel's centre may fall either way
    int inside = 0, outside = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float lx = (x + 0.5f) * 2.0f / n - 1.0f, ly = (y + 0.5f) * 2.0f / n - 1.0f;
            const float cy = std::clamp(ly, -half, half);
            const float d2 = lx * lx + (ly - cy) * (ly - cy);
            const float distance = std::sqrt(d2) - r;
            if (std::fabs(distance) < margin)
                continue;
            Pixel expected = { 0, 0, 0, 255 };
            if (distance < 0.0f)
            {
                expected = NormalColour(Vector3f(lx / r, (ly - cy) / r, -std::sqrt(r * r - d2) / r));
                ++inside;
            }
            else
                ++outside;
            EXPECT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected, 6)) << x << ", " << y;
        }
    EXPECT_GE(inside, 80);
    EXPECT_GE(outside, 100);
}
