// Halos on the OpenGL ES 2.0 device on Mesa: an orthographic camera of one
// world unit a pixel over a black image, one halo at a pixel centre. The
// glow is the halo's colour times the falloff texture's alpha, sampled
// linearly at u = 0.5 + 0.5 d / s along the x axis; past s nothing is drawn.
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/Halo.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/ScriptMapper.h"
#include "tools/writers/LightEffectShaderText.h"

#include <algorithm>
#include <cmath>

namespace
{

// FalloffTexel uses half of this, 32, as both centre and radius, so those numbers must change
// together with the size.
constexpr int kFalloffSize = 64;

// The built-in falloff: a disc of radius 32 around (32, 32), (1 - r^2) x 255
// rounded, 0 outside.
int FalloffTexel(int x, int y)
{
    // Clamping lets the filter ask for a neighbour one step outside, -1 or 64, and get the edge
    // texel, as the texture's clamp mode does.
    x = std::clamp(x, 0, kFalloffSize - 1);
    y = std::clamp(y, 0, kFalloffSize - 1);
    const double dx = (x - 32) / 32.0, dy = (y - 32) / 32.0;
    const double r2 = dx * dx + dy * dy;
    // Adding 0.5 before the floor rounds to nearest: texel (16, 32) has r2 = 0.25, so 191.25
    // becomes 191. Texel (0, 32) lies exactly on the circle and gives 0 as well.
    return r2 > 1.0 ? 0 : int(std::floor((1.0 - r2) * 255.0 + 0.5));
}

// Linear filtering with clamped edges, in 0..1.
double Falloff(double u, double v)
{
    // Texel centres lie at half steps, hence the 0.5: u = 0.5 gives tx = 31.5, halfway between
    // texels 31 and 32.
    const double tx = u * kFalloffSize - 0.5, ty = v * kFalloffSize - 0.5;
    // Floor, not a plain cast, because tx is negative near the left edge: u = 0 gives -0.5, which
    // must become texel -1 with weight 0.5.
    const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
    const double fx = tx - x0, fy = ty - y0;
    const double top = FalloffTexel(x0, y0) * (1 - fx) + FalloffTexel(x0 + 1, y0) * fx;
    const double bottom = FalloffTexel(x0, y0 + 1) * (1 - fx) + FalloffTexel(x0 + 1, y0 + 1) * fx;
    return (top * (1 - fy) + bottom * fy) / 255.0;
}

class HaloMesaTest : public ShaderObjectsMesaTest
{
protected:
    void SetUp() override
    {
        ShaderObjectsMesaTest::SetUp();
        // A fatal failure or a skip in the base SetUp does not stop this function by itself.
        // TearDown still runs after the early return, with the members below still null.
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterClass_Camera();
        RegisterClass_HaloManager();
        RegisterClass_ScriptMapper();
        Texture2D::RegisterClass();
        RegisterAllClasses();
        CreateCameraRenderDriver();
        m_Camera = static_cast<Camera*>(Object::CreateByClassID(kClassCamera, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->ResetToDefaults();
        CameraRenderDriverInstance()->SetCurrentCamera(m_Camera);
        m_Shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        m_Shader->ResetToDefaults();
        // The script is assigned before the awake call, so the shader wakes with its text in
        // place.
        m_Shader->AssignScript(EngineString(HaloShaderText().c_str()));
        m_Shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        m_Mapper->AddShader(m_Shader, "Hidden/Internal-Halo");
        // The mapper holds the shader by name and sits in its slot before the test body asks the
        // manager for its material.
        SetGlobalManagerSlot(kScriptMapperSlot, m_Mapper);
        m_Manager = static_cast<HaloManager*>(
            Object::CreateByClassID(kClassHaloManager, 0, kMemManager, kCreateObjectDefault));

        m_Falloff = static_cast<Texture2D*>(
            Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        // Must succeed before the loop below, which writes 64 x 64 texels of one byte each
        // straight into the image data.
        ASSERT_TRUE(m_Falloff->ResetFormatAndSize(kFalloffSize, kFalloffSize, kTexFormatAlpha8, 0, 1, 0));
        // Clamp and bilinear are the two settings the Falloff function models; with others the
        // expected pixels would not match.
        m_Falloff->AccessSettings().m_WrapMode = TextureSettings::kWrapClamp;
        m_Falloff->SetFilterMode(TextureSettings::kFilterBilinear);
        for (int y = 0; y < kFalloffSize; ++y)
            for (int x = 0; x < kFalloffSize; ++x)
                m_Falloff->GetRawImageData()[y * kFalloffSize + x] = uint8_t(FalloffTexel(x, y));
        m_Falloff->SendUnchanged();
        Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_HaloFalloff"), m_Falloff);
    }
    void TearDown() override
    {
        // The global property is unset before the falloff texture is destroyed, so it does not
        // keep a pointer to it. The sheet is checked because SetUp may have ended early.
        if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
            sheet->SetTextureProperty(FastPropertyName("_HaloFalloff"), nullptr);
        SetGlobalManagerSlot(kScriptMapperSlot, nullptr);
        // Fetched while the manager still exists, and destroyed separately because it is not in
        // the list of objects below.
        if (Qorta::Material* material = m_Manager != nullptr ? HaloManager::GetMaterial() : nullptr)
            DestroyObjectNoChecks(material);
        for (Object* object : {(Object*)m_Manager, (Object*)m_Mapper, (Object*)m_Shader, (Object*)m_Falloff,
                               (Object*)m_Camera})
            if (object != nullptr)
                DestroyObjectNoChecks(object);
        if (CameraRenderDriverInstanceUnchecked() != nullptr)
            DestroyCameraRenderDriver();
        ShaderObjectsMesaTest::TearDown();
    }

    Camera* m_Camera = nullptr;
    Shader* m_Shader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    HaloManager* m_Manager = nullptr;
    Texture2D* m_Falloff = nullptr;
};
} // namespace

TEST_F(HaloMesaTest, GlowIsColourTimesFalloffAndEndsAtItsSize)
{
    ASSERT_NE(HaloManager::GetMaterial(), nullptr);
    ASSERT_TRUE(m_Shader->IsSupported());
    const float s = 6.0f;
    // Three different channel values, so a swapped colour order would show.
    const int r = 200, g = 120, b = 40;
    // The camera looks along +z; pixel 8's centre is world 0.5.
    const int handle = m_Manager->AddHalo();
    m_Manager->UpdateHalo(handle, Vector3f(0.5f, 0.5f, 20.0f), ColorRGBA32(r, g, b, 255), s, 1u);
    Matrix4x4f projection;
    // Sixteen world units across sixteen pixels puts the centre of pixel p at p - 7.5, which is
    // why a halo at 0.5 is centred on pixel 8.
    projection.SetOrtho(-8.0f, 8.0f, -8.0f, 8.0f, 0.3f, 1000.0f);
    Device().AssignProjectionMatrix(projection.GetPtr());
    Clear(0, 0, 0, 1);
    CameraCullOutput output;
    m_Manager->Render(output);

    for (int d : {0, 1, 2, 3, 4, 5, -3})
    {
        // With d = 3 and s = 6, u is 0.75 and falls between texels 47 and 48, of 199 and 191.
        // Their mean of 195 gives a = 0.765 and an expected red of about 153.
        const double a = Falloff(0.5 + 0.5 * d / s, 0.5);
        const Pixel p = ReadPixel(8 + d, 8);
        EXPECT_NEAR(p[0], r * a, 2.0) << d;
        EXPECT_NEAR(p[1], g * a, 2.0) << d;
        EXPECT_NEAR(p[2], b * a, 2.0) << d;
    }
    // These pixels are 7 units from the centre, one more than the size of 6, and must keep the
    // clear colour exactly.
    for (const Pixel& p : {ReadPixel(15, 8), ReadPixel(8, 15), ReadPixel(1, 8)})
        EXPECT_EQ(p, (Pixel{0, 0, 0, 255})) << "past the halo's size";

    // Drawn with a replacement shader: nothing.
    Clear(0, 0, 0, 1);
    output.replacementShader = m_Shader;
    m_Manager->Render(output);
    EXPECT_EQ(ReadPixel(8, 8), (Pixel{0, 0, 0, 255}));
}
