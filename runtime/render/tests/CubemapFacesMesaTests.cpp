// A camera rendering into a cube render texture on the OpenGL ES 2.0 device
// on Mesa: six quads of distinct colours box the camera in, one across each
// axis at distance 1, filling the 90-degree view of the face that looks at
// it; with mask 63 every face, read back from the texture, shows the colour
// of the quad it faces, and a face left out of a later mask keeps it.
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/tests/CameraFixture.h"

#include <memory>

namespace
{
// The GL fixture's device, held by the camera fixture.
struct CubeFaceGlesTarget : GfxDeviceGLES20Test
{
    void TestBody() override {}
    using GfxDeviceGLES20Test::ReadPixel;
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

// A flat-colour program of the test's own, so that nothing the camera left in
// the device's fixed-function state colours the quads.
GLuint CompileFlatProgram()
{
    const char* vertex = "attribute vec4 position;\nuniform mat4 mvp;\n"
                         "void main() { gl_Position = mvp * position; }\n";
    const char* fragment = "uniform lowp vec4 color;\nvoid main() { gl_FragColor = color; }\n";
    GLuint program = GL().glCreateProgram();
    for (const auto& [kind, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}})
    {
        const GLuint shader = GL().glCreateShader(kind);
        GL().glShaderSource(shader, 1, &text, nullptr);
        GL().glCompileShader(shader);
        GL().glAttachShader(program, shader);
        GL().glDeleteShader(shader);
    }
    GL().glBindAttribLocation(program, 0, "position");
    GL().glLinkProgram(program);
    return program;
}

// Stands in for the scene: the six quads, in world space through the view
// and projection the camera set for the face, both sides drawn, depth
// ignored.
void DrawFaceQuads(Camera&, CameraCullOutput&)
{
    GfxDevice& device = *gTarget->m_Device;
    Matrix4x4f projection, view;
    device.ReadDeviceProjectionMatrix(projection.GetPtr());
    device.ReadViewMatrix(view.GetPtr());
    Matrix4x4f mvp = projection;
    mvp *= view;
    device.PrepareDrawCall(); // binds the face's framebuffer and viewport
    static GLuint program = 0;
    if (program == 0)
        program = CompileFlatProgram();
    GL().glUseProgram(program);
    GL().glUniformMatrix4fv(GL().glGetUniformLocation(program, "mvp"), 1, GL_FALSE, mvp.GetPtr());
    GL().glDisable(GL_CULL_FACE);
    GL().glDisable(GL_DEPTH_TEST);
    GL().glDisable(GL_BLEND);
    for (const FaceQuad& quad : kFaceQuads)
    {
        // Two axes across the quad; it fills the face's frustum exactly, so
        // that the quads never overlap in a face's view.
        const Vector3f& n = quad.axis;
        const Vector3f u = n.x != 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
        const Vector3f v = Cross(n, u);
        std::vector<float> positions;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            const Vector3f p = n + u * corner[0] + v * corner[1];
            positions.insert(positions.end(), {p.x, p.y, p.z});
        }
        GL().glUniform4fv(GL().glGetUniformLocation(program, "color"), 1, quad.color);
        GL().glEnableVertexAttribArray(0);
        GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
        GL().glDrawArrays(GL_TRIANGLES, 0, 6);
        GL().glDisableVertexAttribArray(0);
    }
    GL().glUseProgram(0);
    // The device's mirrors of the state changed here are stale now.
    device.InvalidateState();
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
        Registered<CameraSlots>().RenderScene = DrawFaceQuads;
    }
    void TearDown() override
    {
        Registered<CameraSlots>().RenderScene = nullptr;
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
        // False when only the face changes: the surfaces stay, the face is bound again.
        RenderTexture::SetActive(m_Cube, 0, face);
        // The device binds its framebuffer when it next draws.
        m_Target->m_Device->PrepareDrawCall();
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

    ASSERT_TRUE(camera->RenderToCubemapRT(cube, 63));
    for (int face = 0; face < 6; ++face)
        ExpectFace(face, ToPixel(kFaceQuads[face].color), "the quad across");

    // Mask 62 draws every face but +X, which keeps its quad.
    Registered<CameraSlots>().RenderScene = [](Camera&, CameraCullOutput&) {
        const float white[4] = {1, 1, 1, 1};
        gTarget->m_Device->ClearTargets(1, white, 1.0f, 0);
    };
    ASSERT_TRUE(camera->RenderToCubemapRT(cube, 62));
    ExpectFace(0, ToPixel(kFaceQuads[0].color), "a face outside the mask");
    for (int face = 1; face < 6; ++face)
        ExpectFace(face, Pixel{255, 255, 255, 255}, "a face cleared");
}
