// The sky on the OpenGL ES 2.0 device on Mesa: a camera at the origin looking
// down +z sees the middle of the cube's +z face. A six-pass material of six
// flat colours shows pass 0's colour there; a one-pass material draws the
// cube-map form, whose texture coordinate is the direction (0, 0, 1).
#include "runtime/render/Camera.h"
#include "runtime/render/Skybox.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <cmath>
#include <string>

namespace
{
const float kFaceColors[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

std::string PassText(const std::string& fragment)
{
    return R"(Pass { ZWrite Off Cull Off
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying highp vec4 tc;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tc = _glesMultiTexCoord0; }
#endif
#ifdef FRAGMENT
varying highp vec4 tc;
void main() { gl_FragColor = )" +
           fragment + R"(; }
#endif
" } } }
)";
}

std::string SixSidedText()
{
    std::string text = "Shader \"Test/SixSided\" { SubShader {\n";
    for (const auto& c : kFaceColors)
        text += PassText("vec4(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", 1.0)");
    return text + "} Fallback Off }";
}

std::string CubeText()
{
    return "Shader \"Test/Cube\" { SubShader {\n" + PassText("vec4(tc.xyz * 0.5 + 0.5, 1.0)") + "} Fallback Off }";
}

class SkyboxMesaTest : public ShaderObjectsMesaTest
{
protected:
    void SetUp() override
    {
        ShaderObjectsMesaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Camera::RegisterClass();
        m_Camera = static_cast<Camera*>(Object::CreateByClassID(kClassCamera, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->ResetToDefaults();
        m_Camera->SetAspect(1.0f);
    }
    void TearDown() override
    {
        for (Qorta::Material* material : m_Materials)
        {
            Shader* shader = material->GetShader();
            DestroyObjectNoChecks(material);
            DestroyObjectNoChecks(shader);
        }
        if (m_Camera != nullptr)
            DestroyObjectNoChecks(m_Camera);
        ShaderObjectsMesaTest::TearDown();
    }
    Qorta::Material* NewMaterial(const std::string& text)
    {
        Qorta::Material* material = Qorta::Material::CreateWithString(text.c_str(), 0);
        m_Materials.push_back(material);
        return material;
    }
    void DrawSky(Qorta::Material* material)
    {
        Clear(0, 0, 0, 1);
        Device().AssignViewMatrix(m_Camera->GetWorldToCameraMatrix().GetPtr());
        Skybox::RenderSkybox(material, *m_Camera);
    }
    static int Byte(float value) { return int(std::lround(value * 255.0f)); }

    Camera* m_Camera = nullptr;
    std::vector<Qorta::Material*> m_Materials;
};

TEST_F(SkyboxMesaTest, SixSidedSkyShowsTheForwardFaceColour)
{
    Qorta::Material* material = NewMaterial(SixSidedText());
    ASSERT_TRUE(material->GetShader()->IsSupported());
    DrawSky(material);
    for (int x : {2, 8, 13})
        EXPECT_TRUE(PixelNear(ReadPixel(x, 8), {255, 0, 0, 255}, 1)) << x;
}

TEST_F(SkyboxMesaTest, OnePassDrawsTheCubeMapForm)
{
    Qorta::Material* material = NewMaterial(CubeText());
    ASSERT_TRUE(material->GetShader()->IsSupported());
    DrawSky(material);
    // The pixel at (8, 8) looks half a pixel off the axis: at a 60 degree
    // field of view the direction on the face z = 1 is (tan 30° / 16) per
    // half pixel, far below a byte's step after the 0.5 scale.
    const float offset = std::tan(30.0f * 3.14159265f / 180.0f) / 16.0f;
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {Byte(0.5f + 0.5f * offset), Byte(0.5f + 0.5f * offset), 255, 255}, 2));
}
} // namespace
