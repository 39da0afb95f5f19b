// Mesh renderers drawing on the OpenGL ES 2.0 device on Mesa with
// fixed-function vertex colours into the 16 x 16 target: quads fill exactly
// the pixels whose centres their positions cover, also after the main-memory
// copy was dropped and under a (1, 2, 1) scale; the stored demo cube, plain
// and quantised, shows each visible face's colour at its projected centre.
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "tools/writers/DemoCubeMesh.h"

#include <cmath>

struct ColoredRect
{
    float x0, y0, x1, y1; // clip space
    ColorBytes color;
};

class MeshRendererMesaTest : public MeshMesaTest
{
protected:
    static Mesh* NewRectMesh(const std::vector<ColoredRect>& rects)
    {
        std::vector<Vector3f> positions;
        std::vector<ColorBytes> colors;
        std::vector<uint32_t> triangles;
        for (const ColoredRect& r : rects)
        {
            const uint32_t first = (uint32_t)positions.size();
            positions.insert(positions.end(), { { r.x0, r.y0, 0 }, { r.x1, r.y0, 0 }, { r.x1, r.y1, 0 }, { r.x0, r.y1, 0 } });
            colors.insert(colors.end(), 4, r.color);
            triangles.insert(triangles.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
        }
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(positions.data(), (int)positions.size());
        mesh->SetColors32(colors.data(), (int)colors.size());
        mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
        return mesh;
    }

    void Draw(MeshRenderer& renderer)
    {
        m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
        m_Target->Clear(0, 0, 0, 1);
        m_Target->Device().SetVertexColorsPresent(true);
        renderer.RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
    }

    // Every pixel: the colour of the last rectangle covering its centre, else black.
    void ExpectRects(const std::vector<ColoredRect>& rects, float yScale)
    {
        const int n = MeshGlesTarget::kSize;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float cx = (x + 0.5f) * 2.0f / n - 1.0f, cy = (y + 0.5f) * 2.0f / n - 1.0f;
                Pixel expected = { 0, 0, 0, 255 };
                for (const ColoredRect& r : rects)
                    if (cx > r.x0 && cx < r.x1 && cy > r.y0 * yScale && cy < r.y1 * yScale)
                        expected = { r.color.r, r.color.g, r.color.b, r.color.a };
                ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << x << ", " << y;
            }
    }

};

namespace
{
const std::vector<ColoredRect> kRects = {
    { -1.0f, -1.0f, 0.0f, 1.0f, { 255, 0, 0, 255 } },
    { 0.0f, -0.5f, 0.5f, 0.5f, { 0, 255, 0, 255 } },
    { 0.5f, -0.25f, 1.0f, 0.0f, { 0, 0, 255, 255 } },
};
} // namespace

TEST_F(MeshRendererMesaTest, QuadsFillThePixelsTheirPositionsGive)
{
    MeshRenderer* renderer = NewMeshObject("quads", NewRectMesh(kRects));
    Draw(*renderer);
    ExpectRects(kRects, 1.0f);
}

TEST_F(MeshRendererMesaTest, AnUnreadableMeshDrawsFromTheDevice)
{
    Mesh* mesh = NewRectMesh(kRects);
    mesh->UploadMeshData(true);
    EXPECT_FALSE(mesh->HasVertexData());
    EXPECT_EQ(mesh->GetTotalIndexCount(), 0u);
    MeshRenderer* renderer = NewMeshObject("quads", mesh);
    Draw(*renderer);
    ExpectRects(kRects, 1.0f);
}

TEST_F(MeshRendererMesaTest, NonUniformScaleStretchesTheCopy)
{
    const std::vector<ColoredRect> small = { { -0.5f, -0.25f, 0.5f, 0.25f, { 255, 255, 0, 255 } } };
    MeshRenderer* renderer = NewMeshObject("stretched", NewRectMesh(small));
    TransformOf(&renderer->GetGameObject())->SetLocalScale(Vector3f(1, 2, 1));
    Draw(*renderer);
    ExpectRects(small, 2.0f);
}

TEST_F(MeshRendererMesaTest, TheStoredCubeShowsItsFaceColours)
{
    // Seen from (1, 1, 1): an orthographic view whose camera looks down -z,
    // built as cameras build theirs (right = back x up: the view mirrors).
    const Vector3f back = Normalize(Vector3f(1, 1, 1));
    const Vector3f right = Normalize(Cross(back, Vector3f(0, 1, 0)));
    const Vector3f up = Cross(right, back);
    Matrix4x4f view;
    for (int c = 0; c < 3; ++c)
    {
        view.Get(0, c) = (&right.x)[c];
        view.Get(1, c) = (&up.x)[c];
        view.Get(2, c) = (&back.x)[c];
    }
    Matrix4x4f projection;
    projection.Get(2, 2) = -0.5f;
    for (int level : { 0, 1 })
    {
        SCOPED_TRACE(level);
        Mesh* source = NewDemoCubeMesh();
        source->SetMeshCompression(level);
        Mesh* stored = Mesh::CreateForScript();
        ReadObjectBytes(*stored, WriteObjectBytes(*source));
        stored->AwakeAfterLoad(kDidLoadFromDisk);
        MeshRenderer* renderer = NewMeshObject("cube", stored);

        m_Target->Device().AssignViewMatrix(view.GetPtr());
        m_Target->Device().AssignProjectionMatrix(projection.GetPtr());
        // Back faces are culled: the faces turned towards the camera show.
        m_Target->Device().ApplyRasterState(m_Target->Raster(kCullBack));
        m_Target->Clear(0, 0, 0, 1);
        m_Target->Device().SetVertexColorsPresent(true);
        renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);

        int visible = 0;
        for (const DemoCubeFace& face : kDemoCubeFaces)
        {
            const Vector3f center = face.normal * 0.5f;
            if (Dot(face.normal, back) <= 0.0f)
                continue;
            ++visible;
            const int x = (int)std::floor((Dot(center, right) + 1.0f) * 0.5f * MeshGlesTarget::kSize);
            const int y = (int)std::floor((Dot(center, up) + 1.0f) * 0.5f * MeshGlesTarget::kSize);
            const Pixel expected = { face.color[0], face.color[1], face.color[2], face.color[3] };
            EXPECT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << face.normal.x << face.normal.y << face.normal.z;
        }
        EXPECT_EQ(visible, 3);
        EXPECT_TRUE(PixelNear(m_Target->ReadPixel(0, 15), Pixel{ 0, 0, 0, 255 }));
    }
}

TEST_F(MeshRendererMesaTest, ACubeInFrontOfACameraShowsItsNearFace)
{
    // A camera at the origin looking along +z, its world-to-camera matrix
    // built as cameras build it (z flipped, so the view looks down -z), with a
    // 60 degree perspective; the cube stands at (0, 0, 3). Back faces are
    // culled: the near face (normal -z) fills the middle, not the far one.
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    Matrix4x4f world;
    world.Get(2, 3) = 3.0f;
    MeshRenderer* renderer = NewMeshObject("cube", NewDemoCubeMesh());
    m_Target->Device().AssignViewMatrix(view.GetPtr());
    m_Target->Device().AssignProjectionMatrix(projection.GetPtr());
    m_Target->Device().AssignWorldMatrix(world.GetPtr());
    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullBack));
    m_Target->Clear(0, 0, 0, 1);
    m_Target->Device().SetVertexColorsPresent(true);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);

    const DemoCubeFace& nearFace = kDemoCubeFaces[5];
    ASSERT_EQ(nearFace.normal.z, -1.0f);
    const Pixel expected = { nearFace.color[0], nearFace.color[1], nearFace.color[2], nearFace.color[3] };
    const int half = MeshGlesTarget::kSize / 2;
    for (int x : { half - 1, half })
        for (int y : { half - 1, half })
            EXPECT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << x << ", " << y;
    EXPECT_TRUE(PixelNear(m_Target->ReadPixel(0, 0), Pixel{ 0, 0, 0, 255 })) << "the corner shows the clear colour";
}
