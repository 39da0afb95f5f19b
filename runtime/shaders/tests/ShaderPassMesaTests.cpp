// Shaders built from text drawing on the OpenGL ES 2.0 device on Mesa: a
// blended GLSL pass, keyword variants switched by the global keywords, and a
// fixed-function lit pass; each pixel against the formula computed here.
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/tintwork/BuildShader.h"
#include "testing/ShaderTextCorpus.h"

#include <cmath>

namespace
{
using namespace Tintwork;

class ShaderPassMesaTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(m_Context && m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
        if (HasFatalFailure() || IsSkipped())
            return;
        InitializeModule();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        GlobalShaderKeywords().mask = 0;
    }
    void TearDown() override
    {
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        if (m_Shader != nullptr)
            QORTA_DELETE(m_Shader, kMemShader);
        GlobalShaderKeywords().mask = 0;
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        GfxDeviceGLES20Test::TearDown();
        CleanupModule();
    }

    ShaderPass& BuildPass(const char* corpusName)
    {
        const char* text = FindShaderText(corpusName).text;
        ShaderErrors errors;
        ShaderDependencyList dependencies(kMemShader);
        ParserShader* tree = nullptr;
        SetCurrentLoadingShaderName(corpusName);
        m_Shader = BuildShaderFromText(text, std::strlen(text), dependencies, kShaderLookupByName, &tree, errors,
                                       kGfxRendererOpenGLES20, nullptr);
        delete tree;
        for (const ShaderError& e : errors)
            ADD_FAILURE() << corpusName << ": " << e.message.c_str();
        EXPECT_NE(nullptr, m_Shader) << corpusName;
        m_Sheet = m_Shader->MakePropertySheet();
        return *m_Shader->GetActiveSubShader().passes[0];
    }

    // Applies the pass and draws a quad over the whole target with the given
    // per-vertex normal (the position is in clip space).
    void ApplyAndDraw(ShaderPass& pass, const float normal[3] = nullptr)
    {
        pass.Apply(0, m_Sheet, nullptr);
        Device().SetVertexColorsPresent(false);
        Device().PrepareDrawCall();
        // Clockwise: the device's front faces (back faces are culled by default).
        const std::vector<float> positions = {-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
        std::vector<float> normals;
        for (int i = 0; i < 6 && normal != nullptr; ++i)
            normals.insert(normals.end(), {normal[0], normal[1], normal[2]});
        GL().glEnableVertexAttribArray(0);
        GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
        if (normal != nullptr)
        {
            GL().glEnableVertexAttribArray(2);
            GL().glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, normals.data());
        }
        GL().glDrawArrays(GL_TRIANGLES, 0, 6);
        GL().glDisableVertexAttribArray(0);
        GL().glDisableVertexAttribArray(2);
    }

    static int Byte(float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

    RuntimeShader* m_Shader = nullptr;
    PropertySheet* m_Sheet = nullptr;
};

TEST_F(ShaderPassMesaTest, BlendedColourFromTheSheet)
{
    ShaderPass& pass = BuildPass("BlendedColorGLSL");
    const float source[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    const float target[4] = {0.8f, 0.2f, 0.4f, 1.0f};
    m_Sheet->SetVectorProperty(FastPropertyName("_Color"), source);
    Clear(target[0], target[1], target[2], target[3]);
    ApplyAndDraw(pass);
    // Src Alpha, One Minus Src Alpha on every channel.
    Pixel expected;
    for (int c = 0; c < 4; ++c)
        expected[size_t(c)] = Byte(source[c] * source[3] + target[c] * (1.0f - source[3]));
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), expected, 1));
}

TEST_F(ShaderPassMesaTest, GlobalKeywordsSwitchTheVariant)
{
    ShaderPass& pass = BuildPass("KeywordVariantsGLSL");
    Clear(0, 0, 0, 1);
    ApplyAndDraw(pass);
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {255, 0, 0, 255}));
    GlobalShaderKeywords().Enable(ShaderKeywordIndex("A"));
    ApplyAndDraw(pass);
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {0, 0, 255, 255}));
    GlobalShaderKeywords().Disable(ShaderKeywordIndex("A"));
    ApplyAndDraw(pass);
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {255, 0, 0, 255}));
}

TEST_F(ShaderPassMesaTest, FixedFunctionLightingOfOneDirectionalLight)
{
    ShaderPass& pass = BuildPass("LitFixedFunction");
    const float ambient[3] = {0.2f, 0.2f, 0.2f};
    const float lightColor[3] = {1.0f, 0.5f, 1.0f};
    const float diffuse[4] = {0.8f, 0.4f, 0.2f, 1.0f};
    const float materialAmbient[3] = {1.0f, 1.0f, 1.0f};
    // The light shines along -z: towards the light is +z. The surface normal
    // leans away from it.
    const float normal[3] = {0.0f, 0.6f, 0.8f};
    const float toLight[3] = {0.0f, 0.0f, 1.0f};
    Device().AssignAmbient(ColorRGBAf(ambient[0], ambient[1], ambient[2], 1.0f));
    GfxVertexLight light;
    light.type = kGfxLightDirectional;
    light.position = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
    light.color = ColorRGBAf(lightColor[0], lightColor[1], lightColor[2], 1.0f);
    Device().AssignLight(0, light);
    Device().SwitchOffLightsFrom(1);
    Clear(0, 0, 0, 0);
    ApplyAndDraw(pass, normal);

    // Emission (black) + material ambient x scene ambient + the light's
    // clamped N.L x diffuse x light colour; alpha is the diffuse alpha.
    const float nDotL = std::max(normal[0] * toLight[0] + normal[1] * toLight[1] + normal[2] * toLight[2], 0.0f);
    Pixel expected;
    for (int c = 0; c < 3; ++c)
        expected[size_t(c)] =
            Byte(materialAmbient[c] * ambient[c] + std::clamp(nDotL * diffuse[c] * lightColor[c], 0.0f, 1.0f));
    expected[3] = Byte(diffuse[3]);
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), expected, 1));
}
} // namespace
