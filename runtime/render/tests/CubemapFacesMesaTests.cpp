// A camera rendering into a cube render texture on the OpenGL ES 2.0 device
// on Mesa: six quads of distinct colours box the camera in, one across each
// axis at distance 1, filling the 90-degree view of the face that looks at
// it; with mask 63 every face, read back from the texture, shows the colour
// of the quad it faces, and a face left out of the mask keeps its clear.
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/render/tests/CameraFixture.h"

#include <memory>

namespace
{
// The GL fixture's device, held by the camera fixture.
struct CubeFaceGlesTarget : GfxDeviceGLES20Test
{
    void TestBody() override {}
    using GfxDeviceGLES20Test::DrawTriangles;
    using GfxDeviceGLES20Test::Raster;
    using GfxDeviceGLES20Test::ReadPixel;
    using GfxDeviceGLES20Test::SameColor;
    using GfxDeviceGLES20Test::SetUpDevice;
    using GfxDeviceGLES20Test::TearDownDevice;
    using GfxDeviceGLES20Test::m_Context;
    using GfxDeviceGLES20Test::m_Device;
};

constexpr int kFaceSize = 16;

// Face order +X, -X, +Y, -Y, +Z, -Z: the axis each face looks along and the
// colour of the quad across it.
struct FaceQuad
{
    Vector3f axis;
    float color[4];
};
const FaceQuad kFaceQuads[6] = {
    {Vector3f(1, 0, 0), {1, 0, 0, 1}},  {Vector3f(-1, 0, 0), {0, 1, 0, 1}}, {Vector3f(0, 1, 0), {0, 0, 1, 1}},
    {Vector3f(0, -1, 0), {1, 1, 0, 1}}, {Vector3f(0, 0, 1), {1, 0, 1, 1}}, {Vector3f(0, 0, -1), {0, 1, 1, 1}},
};

CubeFaceGlesTarget* gTarget = nullptr;

// Stands in for the scene: the six quads, in world space through the
// matrices the camera set for the face, both sides drawn.
void DrawFaceQuads(Camera&, CameraCullOutput&)
{
    gTarget->m_Device->ApplyRasterState(gTarget->Raster(kCullOff));
    for (const FaceQuad& quad : kFaceQuads)
    {
        // Two axes across the quad; its corners reach the face's frustum edges.
        const Vector3f& n = quad.axis;
        const Vector3f u = n.x != 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
        const Vector3f v = Cross(n, u);
        std::vector<float> positions;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            // A little wider than the frustum, so that its edges fill too.
            const Vector3f p = n + u * (corner[0] * 1.5f) + v * (corner[1] * 1.5f);
            positions.insert(positions.end(), {p.x, p.y, p.z});
        }
        const std::vector<float> colors =
            CubeFaceGlesTarget::SameColor(6, quad.color[0], quad.color[1], quad.color[2], quad.color[3]);
        gTarget->DrawTriangles(positions, colors.data());
    }
}

class CubemapFacesMesaTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Target = std::make_unique<CubeFaceGlesTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
        if (IsSkipped() || HasFatalFailure())
            return;
        gTarget = m_Target.get();
        CreateTempRenderTexturePool();
        GetCameraSlots().RenderScene = DrawFaceQuads;
    }
    void TearDown() override
    {
        GetCameraSlots().RenderScene = nullptr;
        if (m_Cube != nullptr)
        {
            RenderTexture::SetActive(nullptr);
            DestroyObjectNoChecks(m_Cube);
        }
        if (TempRenderTexturePoolInstance() != nullptr)
            DestroyTempRenderTexturePool();
        CameraTest::TearDown();
        m_Target->TearDownDevice();
        gTarget = nullptr;
        GetGfxCaps().ResetToDefaults();
    }
    RenderTexture* NewCube()
    {
        m_Cube = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        m_Cube->SetWidth(kFaceSize);
        m_Cube->SetHeight(kFaceSize);
        m_Cube->SetDimension(4);
        m_Cube->SetDepthFormat(kDepthFormat24);
        EXPECT_TRUE(m_Cube->Create());
        return m_Cube;
    }
    // Every pixel of the face, read from the texture.
    void ExpectFace(int face, const Pixel& expected, const char* what)
    {
        ASSERT_TRUE(RenderTexture::SetActive(m_Cube, 0, face));
        for (int y = 0; y < kFaceSize; ++y)
            for (int x = 0; x < kFaceSize; ++x)
                ASSERT_TRUE(PixelNear(CubeFaceGlesTarget::ReadPixel(x, y), expected, 1))
                    << what << " face " << face << " at " << x << "," << y;
    }

    std::unique_ptr<CubeFaceGlesTarget> m_Target;
    RenderTexture* m_Cube = nullptr;
};

Pixel ToPixel(const float color[4])
{
    return {int(color[0] * 255.0f), int(color[1] * 255.0f), int(color[2] * 255.0f), int(color[3] * 255.0f)};
}
} // namespace

TEST_F(CubemapFacesMesaTest, EachFaceShowsTheQuadItFaces)
{
    ASSERT_NE(GetGfxCaps().hasRenderToCubeMap, 0);
    RenderTexture* cube = NewCube();
    Camera* camera = NewCamera("probe", 0, Vector3f(0, 0, 0));
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));

    // Mask 62 leaves +X with the clear of a first pass drawn with mask 1 and
    // no quads.
    GetCameraSlots().RenderScene = [](Camera&, CameraCullOutput&) {};
    ASSERT_TRUE(camera->RenderToCubemapRT(cube, 1));
    GetCameraSlots().RenderScene = DrawFaceQuads;
    ASSERT_TRUE(camera->RenderToCubemapRT(cube, 62));
    ExpectFace(0, Pixel{0, 0, 0, 255}, "a face outside the mask");

    ASSERT_TRUE(camera->RenderToCubemapRT(cube, 63));
    for (int face = 0; face < 6; ++face)
        ExpectFace(face, ToPixel(kFaceQuads[face].color), "the quad across");
}
