// Mesh combining: the channels each instance contributes, the transforms of
// normals, second texture coordinates and triangles, skins, sub-meshes, the
// input checks and the refusal of more vertices than 16-bit indices address.
#include "runtime/mesh/MeshCombiner.h"
#include "runtime/mesh/tests/MeshTestSupport.h"

#include <cmath>

namespace
{
// Adds builders for small sources and combine entries to the mesh fixture. Sources have three
// vertices unless a test needs more, so the second source's vertices start at 3 in the combined
// mesh.
class MeshCombineTest : public MeshTest
{
protected:
    // One triangle (0, 1, 2) over three vertices at x = 0, 1, 2.
    Mesh* Triangle(const char* name)
    {
        // The three points lie on one line, which does no harm because the tests compare stored
        // values and indices, not areas. The vertices are set before the triangle, as indices past
        // the vertex count are refused.
        Mesh* mesh = NewMesh(name);
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetVertices(positions, 3);
        mesh->SetTrianglesFromScript(triangle, 3, 0, kPrimitiveTriangles);
        return mesh;
    }
    static CombineInstance Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f())
    {
        // The sub-mesh index and the lightmap tiling keep their defaults. Tests that need other
        // values set them on the returned entry.
        CombineInstance instance;
        instance.mesh = mesh;
        instance.transform = transform;
        return instance;
    }
    static Matrix4x4f Scale(float x, float y, float z)
    {
        // Only the diagonal is written. The rest relies on a default matrix being the identity, as
        // does the default transform of Instance.
        Matrix4x4f m;
        m.Get(0, 0) = x, m.Get(1, 1) = y, m.Get(2, 2) = z;
        return m;
    }
    static void ExpectNear(const Vector3f& a, const Vector3f& b, const char* what)
    {
        // The tolerance is absolute and applies to each component, which suits the small values
        // used here. The text names the failing case.
        EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    }
};
} // namespace

TEST_F(MeshCombineTest, MissingChannelsAreFilledWithDefaults)
{
    Mesh* lit = Triangle("lit");
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const ColorBytes colors[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    lit->SetNormals(normals, 3);
    lit->SetColors32(colors, 3);
    Mesh* bare = Triangle("bare");
    Mesh* destination = NewMesh("combined");
    // The two flags ask for a single merged sub-mesh and for the transforms to be applied. The
    // second source is moved up by 5, so that its vertices can be told from the first's.
    Mesh::CombineMeshes({Instance(lit), Instance(bare, Matrix4x4f::FromTranslation(Vector3f(0, 5, 0)))}, *destination,
                        true, true);

    ASSERT_EQ(destination->GetVertexCount(), 6u);
    std::vector<Vector3f> positions, combinedNormals;
    std::vector<ColorBytes> combinedColors;
    destination->GetVertexPositions(positions);
    destination->GetNormals(combinedNormals);
    destination->GetColors32(combinedColors);
    // Vertex 4 is the second source's vertex 1: (1, 0, 0) moved by (0, 5, 0).
    EXPECT_EQ(positions[4], Vector3f(1, 5, 0));
    EXPECT_EQ(combinedNormals[1], Vector3f(0, 0, 1));
    // One source with normals is enough to give the result the channel, and vertices from a source
    // without them point up the y axis.
    EXPECT_EQ(combinedNormals[3], Vector3f(0, 1, 0)) << "a source without normals";
    EXPECT_EQ(combinedColors[2], (ColorBytes{9, 10, 11, 12}));
    EXPECT_EQ(combinedColors[5], (ColorBytes{255, 255, 255, 255})) << "a source without colours";
    std::vector<uint32_t> triangles;
    destination->GetSubMeshTriangles(triangles, 0);
    // The second triangle's indices are raised by the 3 vertices placed before it.
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // The box is given as centre and extent. Here x runs from 0 to 2 and y from 0 to 5, hence 1
    // and 2.5 for both.
    EXPECT_EQ(destination->GetLocalAABB(), AABB(Vector3f(1, 2.5f, 0), Vector3f(1, 2.5f, 0)));
}

TEST_F(MeshCombineTest, NormalsAndWindingFollowTheTransform)
{
    struct Case
    {
        const char* name;
        Matrix4x4f transform;
        bool useMatrices;
        Vector3f normal;
        std::vector<uint32_t> triangle;
    };
    // For the non-uniform case: the inverse transpose of Scale(2, 1, 1) turns (1, 1, 0) into (0.5,
    // 1, 0), of length sqrt(1.25). Dividing by that gives (r, 2r, 0).
    const float r = 1.0f / std::sqrt(5.0f);
    // The source normal (1, 1, 0) / sqrt 2 ... of length 1, and (2, 0, 0) to show what is not renormalised.
    const Case cases[] = {
        {"mirrored: the plain 3x3, no renormalisation, reversed", Scale(-1, 1, 1), true, Vector3f(-2, 0, 0), {2, 1, 0}},
        {"non-uniform: inverse transpose, renormalised", Scale(2, 1, 1), true, Vector3f(r, 2 * r, 0), {0, 1, 2}},
        {"uniform scale 3: divided by the scale", Scale(3, 3, 3), true, Vector3f(2, 0, 0), {0, 1, 2}},
        {"matrices off still reverses a mirroring transform", Scale(-1, 1, 1), false, Vector3f(2, 0, 0), {2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Mesh* source = Triangle("source");
        // The value 2 picks out the non-uniform case. It needs a normal off the axes, because one
        // along x would keep its direction under this scale. The others use length 2, so that any
        // renormalising would show as length 1.
        const Vector3f n = c.transform.Get(0, 0) == 2 ? Vector3f(1, 1, 0) : Vector3f(2, 0, 0);
        const Vector3f normals[3] = {n, n, n};
        source->SetNormals(normals, 3);
        Mesh* destination = NewMesh("combined");
        // With matrices off the normal passes through unchanged, yet the sign of the transform
        // still decides the winding.
        Mesh::CombineMeshes({Instance(source, c.transform)}, *destination, true, c.useMatrices);
        std::vector<Vector3f> combined;
        destination->GetNormals(combined);
        ASSERT_EQ(combined.size(), 3u) << c.name;
        // All three source normals are equal, so checking the first is enough.
        ExpectNear(combined[0], c.normal, c.name);
        std::vector<uint32_t> triangle;
        destination->GetSubMeshTriangles(triangle, 0);
        EXPECT_EQ(triangle, c.triangle) << c.name;
    }
}

TEST_F(MeshCombineTest, SecondCoordinatesTakeTheLightmapTilingOffset)
{
    Mesh* withUV2 = Triangle("uv2");
    // Set 1 holds the second coordinates and set 0 the first. Each source has just one of them, so
    // both fallbacks are exercised in one combine.
    const Vector2f ones[3] = {{1, 1}, {1, 1}, {1, 1}};
    withUV2->SetUV(1, ones, 3);
    Mesh* firstOnly = Triangle("uv");
    const Vector2f halves[3] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    firstOnly->SetUV(0, halves, 3);
    CombineInstance tiled = Instance(withUV2);
    // The first two components scale and the last two shift: 1 * 0.5 + 0.25 = 0.75 for x and 1 *
    // 0.5 + 0 = 0.5 for y.
    tiled.lightmapTilingOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    Mesh* destination = NewMesh("combined");
    Mesh::CombineMeshes({tiled, Instance(firstOnly)}, *destination, true, true);
    std::vector<Vector2f> uv2, uv;
    destination->GetUV(1, uv2);
    destination->GetUV(0, uv);
    ASSERT_EQ(uv2.size(), 6u);
    EXPECT_EQ(uv2[0], Vector2f(0.75f, 0.5f));
    // Vertex 3 is the first one of the second source. Its default tiling leaves the 0.5 as it was.
    EXPECT_EQ(uv2[3], Vector2f(0.5f, 0.5f)) << "a mesh without second coordinates gives its first";
    EXPECT_EQ(uv[0], Vector2f(0, 0)) << "a mesh without first coordinates gives zeros";
}

TEST_F(MeshCombineTest, SkinsJoinWithMovedBoneIndices)
{
    Mesh* first = Triangle("first");
    Mesh* second = Triangle("second");
    // The pose counts differ on purpose: the second skin must move by the 3 poses of the first
    // mesh, not by its own 2.
    std::vector<Matrix4x4f> threePoses(3), twoPoses(2);
    twoPoses[1] = Matrix4x4f::FromTranslation(Vector3f(7, 0, 0));
    first->SetBindposes(threePoses.data(), 3);
    second->SetBindposes(twoPoses.data(), 2);
    BoneInfluence influence;
    influence.weight[0] = 1;
    influence.boneIndex[0] = 1;
    const BoneInfluence skin[3] = {influence, influence, influence};
    ASSERT_TRUE(first->SetBoneWeights(skin, 3));
    ASSERT_TRUE(second->SetBoneWeights(skin, 3));
    Mesh* destination = NewMesh("combined");
    Mesh::CombineMeshes({Instance(first), Instance(second)}, *destination, true, true);
    ASSERT_EQ(destination->GetBindposes().size(), 5u);
    // The second mesh's pose 1 lands at 3 + 1 = 4, and entry (0, 3) holds its x translation.
    EXPECT_EQ(destination->GetBindposes()[4].Get(0, 3), 7.0f);
    ASSERT_EQ(destination->GetSkin().size(), 6u);
    EXPECT_EQ(destination->GetSkin()[0].boneIndex[0], 1);
    // Bone 1 of the second mesh becomes 1 + 3 = 4, matching the place of its pose, while the first
    // mesh's indices and all weights stay as they were. If poses and indices moved differently,
    // vertices would follow the wrong bone.
    EXPECT_EQ(destination->GetSkin()[3].boneIndex[0], 4);
    EXPECT_EQ(destination->GetSkin()[3].weight[0], 1.0f);
}

TEST_F(MeshCombineTest, EachEntryKeepsItsSubMeshWhenNotMerged)
{
    Mesh* a = Triangle("a");
    Mesh* c = Triangle("c");
    Mesh* destination = NewMesh("combined");
    {
        LogCapture log;
        // Without merging, every entry takes a sub-mesh, even the null one, so that positions in
        // the input still match sub-mesh numbers. The null entry is reported but does not stop the
        // others.
        Mesh::CombineMeshes({Instance(a), Instance(nullptr), Instance(c)}, *destination, false, true);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("Combine mesh instance 1 is null."), std::string::npos);
    }
    ASSERT_EQ(destination->GetSubMeshCount(), 3);
    std::vector<uint32_t> triangles;
    destination->GetSubMeshTriangles(triangles, 1);
    EXPECT_TRUE(triangles.empty());
    destination->GetSubMeshTriangles(triangles, 2);
    // The null entry adds no vertices, so the third entry's indices start at 3 and not at 6.
    EXPECT_EQ(triangles, (std::vector<uint32_t>{3, 4, 5}));
}

TEST_F(MeshCombineTest, RefusalsLeaveTheDestinationAsItWas)
{
    struct Case
    {
        const char* name;
        std::string message;
        bool combined;
    };
    Mesh* locked = Triangle("locked");
    locked->SetIsReadable(false);
    Mesh* source = Triangle("source");
    // Only the counts matter here, so all positions are left at their default and one triangle per
    // mesh is enough.
    std::vector<Vector3f> many(60000);
    Mesh* big = NewMesh("big");
    big->SetVertices(many.data(), 60000);
    const uint32_t oneTriangle[3] = {0, 1, 2};
    big->SetTrianglesFromScript(oneTriangle, 3, 0, kPrimitiveTriangles);
    Mesh* small = NewMesh("small");
    // 60000 + 5537 = 65537 vertices, one more than 16-bit indices can tell apart.
    small->SetVertices(many.data(), 5537);
    small->SetTrianglesFromScript(oneTriangle, 3, 0, kPrimitiveTriangles);
    Mesh* smaller = NewMesh("smaller");
    // 60000 + 5536 = 65536 vertices, the largest total that fits, with 65535 as the last index.
    smaller->SetVertices(many.data(), 5536);
    smaller->SetTrianglesFromScript(oneTriangle, 3, 0, kPrimitiveTriangles);

    for (int k = 0; k < 6; ++k)
    {
        // Each round gets a fresh destination of 3 vertices, so nothing carries over from the
        // round before and a refusal shows as an unchanged count.
        Mesh* destination = Triangle("destination");
        std::vector<CombineInstance> instances;
        // Left empty, the message means that nothing may be logged.
        std::string message;
        bool combines = false;
        switch (k)
        {
        case 0:
            destination->SetIsReadable(false);
            instances = {Instance(source)};
            message = "Cannot combine into mesh that does not allow access: destination";
            break;
        case 1:
            instances = {Instance(source), Instance(locked)};
            message = "Cannot combine mesh that does not allow access: locked";
            break;
        case 2:
            instances = {Instance(source), Instance(destination)};
            message = "Cannot combine into a mesh that is also in the CombineInstances input: destination";
            break;
        case 3:
        {
            // The braces around this case are needed, since C++ does not let a switch jump past an
            // initialised local into a later case. The bad index costs only its own entry: the
            // other source still combines, giving 3 vertices and not 6.
            CombineInstance wrong = Instance(source);
            wrong.subMeshIndex = 4;
            instances = {wrong, Instance(source)};
            message = "Submesh index 4 is invalid for mesh source.";
            combines = true;
            break;
        }
        case 4:
            instances = {Instance(big), Instance(small)};
            message = "Cannot combine into mesh destination: 65537 vertices";
            break;
        case 5:
            instances = {Instance(big), Instance(smaller)};
            combines = true;
            break;
        }
        LogCapture log;
        Mesh::CombineMeshes(instances, *destination, true, true);
        if (message.empty())
            EXPECT_TRUE(log.Messages().empty()) << k;
        else
        {
            // Exactly one message is required, so a refusal must stop at the first problem and not
            // report others after it.
            ASSERT_EQ(log.Messages().size(), 1u) << k;
            EXPECT_NE(log.Messages()[0].find(message), std::string::npos) << log.Messages()[0];
        }
        const uint32_t expected = k == 3 ? 3u : k == 5 ? 65536u : 3u;
        EXPECT_EQ(destination->GetVertexCount(), combines ? expected : 3u) << k;
    }
}
