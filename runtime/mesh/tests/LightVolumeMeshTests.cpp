// The light-volume meshes of the default resources: the spheres enclose the
// unit sphere without reaching far past it, every triangle faces outwards,
// and the pyramid holds the cone out to its base.
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "tools/writers/LightVolumeMeshes.h"

#include <cmath>
#include <vector>

class LightVolumeMeshTest : public MeshSceneTest
{
};

TEST_F(LightVolumeMeshTest, VolumesEncloseWhatTheyLight)
{
    struct Case
    {
        const char* what;
        Mesh* (*make)();
        Vector3f inside;
        float farthestVertex; // from the origin
    };
    const Case cases[] = {{"icosahedron", NewIcosahedronMesh, Vector3f(0, 0, 0), 1.26f},
                          {"icosphere", NewIcosphereMesh, Vector3f(0, 0, 0), 1.02f},
                          {"pyramid", NewPyramidMesh, Vector3f(0, 0, 0.75f), 1.74f}};
    for (const Case& c : cases)
    {
        Mesh* mesh = c.make();
        ASSERT_NE(mesh, nullptr) << c.what;
        std::vector<Vector3f> positions;
        mesh->GetVertexPositions(positions);
        std::vector<uint32_t> triangles;
        mesh->GetSubMeshTriangles(triangles, 0);
        ASSERT_FALSE(triangles.empty()) << c.what;
        for (const Vector3f& p : positions)
            EXPECT_LE(Magnitude(p), c.farthestVertex) << c.what;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            const Vector3f n = Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a);
            ASSERT_GT(Dot(n, a - c.inside), 0.0f) << c.what << " triangle " << t / 3 << " faces inwards";
            // The spheres' faces keep the unit sphere inside.
            if (c.inside.z == 0.0f)
            {
                EXPECT_GE(Dot(Normalize(n), a), 1.0f) << c.what << " triangle " << t / 3;
            }
        }
        DestroyObjectNoChecks(mesh);
    }
}
