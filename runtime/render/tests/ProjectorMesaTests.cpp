// A projector on the OpenGL ES 2.0 device on Mesa: a projector at the origin
// looking down +z with the camera's own frustum throws its texture space
// onto a quad that fills the view, so each pixel's colour is its own
// position across the image, (x + 0.5) / 16 and (y + 0.5) / 16.
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/Projector.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <cmath>

namespace
{
const char kProjectedShader[] = R"(Shader "Test/Projected" {
SubShader { Pass { ZWrite Off Cull Off
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Projector;
varying highp vec4 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _Projector * _glesVertex; }
#endif
#ifdef FRAGMENT
varying highp vec4 uv;
void main() { gl_FragColor = vec4(uv.x / uv.w, uv.y / uv.w, 0.0, 1.0); }
#endif
" } } }
} Fallback Off })";

// The quad's renderer: at depth 5, filling a 90-degree view; it counts the
// projected passes it is asked to draw (the test then draws the quad itself).
class QuadRenderer : public BaseRenderer
{
public:
    QuadRenderer() : BaseRenderer(1)
    {
        m_TransformInfo.worldAABB = AABB(Vector3f(0, 0, 5), Vector3f(5, 5, 0.01f));
        m_TransformInfoDirty = m_LocalBoundsDirty = false;
    }
    int ReadMaterialCount() const override { return 1; }
    void RenderSubsetWithChannels(int, const ChannelAssigns&) override { ++draws; }
    int draws = 0;
};

class ProjectorMesaTest : public ShaderObjectsMesaTest
{
protected:
    void SetUp() override
    {
        ShaderObjectsMesaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Through the callbacks, so that the derivation table is built: the
        // driver resolves its current camera by class.
        RegisterClass_Camera();
        RegisterClass_Projector();
        RegisterAllClasses();
        CreateCameraRenderDriver();
        m_Camera = static_cast<Camera*>(Object::CreateByClassID(kClassCamera, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->ResetToDefaults();
        m_Camera->SetAspect(1.0f);
        m_Camera->SetFieldOfView(90.0f);
        CameraRenderDriverInstance()->SetCurrentCamera(m_Camera);
        m_Projector = static_cast<Projector*>(Object::CreateByClassID(kClassProjector, 0, kMemBaseObject, kCreateObjectDefault));
        m_Projector->ResetToDefaults();
        m_Projector->m_FieldOfView = 90.0f;
        m_Material = Qorta::Material::CreateWithString(kProjectedShader, 0);
        m_Projector->m_Material = m_Material;
    }
    void TearDown() override
    {
        if (m_Material != nullptr)
        {
            Shader* shader = m_Material->GetShader();
            DestroyObjectNoChecks(m_Material);
            DestroyObjectNoChecks(shader);
        }
        for (Object* object : {(Object*)m_Projector, (Object*)m_Camera})
            if (object != nullptr)
                DestroyObjectNoChecks(object);
        if (CameraRenderDriverInstanceUnchecked() != nullptr)
            DestroyCameraRenderDriver();
        ShaderObjectsMesaTest::TearDown();
    }

    Camera* m_Camera = nullptr;
    Projector* m_Projector = nullptr;
    Qorta::Material* m_Material = nullptr;
};

TEST_F(ProjectorMesaTest, ProjectedTexelsLandWhereTheMatricesSay)
{
    ASSERT_TRUE(m_Material->GetShader()->IsSupported());
    ASSERT_EQ(CameraRenderDriverInstance()->GetCurrentCamera(), m_Camera);
    QuadRenderer renderer;
    CameraCullOutput output;
    CulledNode node;
    node.info.worldAABB = AABB(Vector3f(0, 0, 5), Vector3f(5, 5, 0.01f));
    node.renderer = &renderer;
    output.nodes.push_back(node);
    m_Projector->DrawForCamera(output);
    EXPECT_EQ(renderer.draws, 1);
    // A camera without the projector's layer, or a renderer on an ignored
    // layer, gets nothing.
    m_Camera->SetCullingMask(~1u);
    m_Projector->DrawForCamera(output);
    m_Camera->SetCullingMask(~0u);
    m_Projector->m_IgnoreLayers.m_Bits = 1u;
    m_Projector->DrawForCamera(output);
    m_Projector->m_IgnoreLayers.m_Bits = 0u;
    EXPECT_EQ(renderer.draws, 1);
    // The material's geometry queue 2000 is drawn at 2501.
    EXPECT_EQ(m_Material->GetRenderQueue(), 2000);
    EXPECT_EQ(m_Projector->RenderQueue(), 2501);
    m_Projector->DrawForCamera(output);

    // The device now holds "_Projector" for the quad: draw it with the camera's matrices.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
    Device().AssignProjectionMatrix(projection.GetPtr());
    Device().AssignViewMatrix(m_Camera->GetWorldToCameraMatrix().GetPtr());
    Device().AssignWorldMatrix(Matrix4x4f().GetPtr());
    Clear(0, 0, 1, 1);
    ASSERT_NE(nullptr, m_Material->SetPass(0, 0));
    Device().SetVertexColorsPresent(false);
    Device().PrepareDrawCall();
    const float positions[] = {-5, -5, 5, -5, 5, 5, 5, 5, 5, -5, -5, 5, 5, 5, 5, 5, -5, 5};
    GL().glEnableVertexAttribArray(0);
    GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
    GL().glDrawArrays(GL_TRIANGLES, 0, 6);
    GL().glDisableVertexAttribArray(0);
    // Camera and projector both flip only z: u runs with the pixel x.
    for (int x : {1, 8, 14})
        for (int y : {2, 9})
        {
            const Pixel p = ReadPixel(x, y);
            const int u = int(std::lround((x + 0.5f) / 16.0f * 255.0f));
            const int v = int(std::lround((y + 0.5f) / 16.0f * 255.0f));
            EXPECT_TRUE(PixelNear(p, {u, v, 0, 255}, 3)) << x << " " << y << ": " << p[0] << " " << p[1];
        }
}
} // namespace
