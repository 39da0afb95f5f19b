// A lens flare on the OpenGL ES 2.0 device on Mesa: one element of layout 2
// from a uniform texture, after the flare has faded in, over a black image
// through an orthographic camera of one world unit a pixel. Inside its
// corners the pixel is texture × colour; one pixel beyond them, black.
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/ScriptMapper.h"
#include "tools/writers/LightEffectShaderText.h"

#include <cmath>
#include <vector>

namespace
{

// Sets up by hand what a flare needs to be drawn: a current camera, the flare shader reachable by
// name, a texture and a flare asset with one element. The fixture holds these objects as raw
// pointers and destroys them itself in TearDown.
class LensFlareMesaTest : public ShaderObjectsMesaTest
{
protected:
    void SetUp() override
    {
        ShaderObjectsMesaTest::SetUp();
        // The base set-up may fail or skip the test, and the rest must not run without a device.
        // TearDown still runs afterwards, which is why the pointers start as null and are checked
        // there.
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterClass_Camera();
        RegisterClass_Flare();
        RegisterClass_ScriptMapper();
        Texture2D::RegisterClass();
        RegisterAllClasses();
        CreateCameraRenderDriver();
        m_Camera = static_cast<Camera*>(Object::CreateByClassID(kClassCamera, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->ResetToDefaults();
        m_Camera->SetOrthographic(true);
        // Size 8 at aspect 1 shows 16 units in each direction. The test sets its projection to the
        // same -8 to 8.
        m_Camera->SetOrthographicSize(8.0f);
        m_Camera->SetAspect(1.0f);
        CameraRenderDriverInstance()->SetCurrentCamera(m_Camera);
        m_Shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        m_Shader->ResetToDefaults();
        m_Shader->AssignScript(EngineString(FlareShaderText().c_str()));
        m_Shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        m_Mapper->AddShader(m_Shader, "Hidden/Internal-Flare");
        // The mapper goes into the global slot with the shader already listed under its name.
        // TearDown empties the slot before it destroys the mapper, so the slot does not keep a
        // dead pointer.
        SetGlobalManagerSlot(kScriptMapperSlot, m_Mapper);

        m_Texture = static_cast<Texture2D*>(
            Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(m_Texture->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 1, 0));
        // One colour in every texel makes the sampled value independent of filtering and of the
        // exact texture coordinates.
        for (int i = 0; i < 16; ++i)
            m_Texture->SetPixel(0, i % 4, i / 4, ColorRGBAf(0.8f, 0.4f, 1.0f, 1.0f));
        m_Texture->Apply(false, false);
        m_Flare = static_cast<Flare*>(Object::CreateByClassID(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault));
        m_Flare->ResetToDefaults();
        m_Flare->m_FlareTexture = PPtr<Texture>(m_Texture);
        m_Flare->m_TextureLayout = 2;
        m_Flare->m_UseFog = false;
        FlareElement& e = m_Flare->m_Elements[0];
        e.m_Size = 20.0f;
        e.m_Zoom = false;
        // Without the light's colour the element's own colour is not tinted, so the expected pixel
        // depends on m_Color and the texture alone.
        e.m_UseLightColor = false;
        e.m_Color = ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f);
    }
    void TearDown() override
    {
        // The manager goes first, while the flare and the camera it was given still exist.
        FlareManager::Destroy();
        SetGlobalManagerSlot(kScriptMapperSlot, nullptr);
        std::vector<int> materials;
        // The fixture holds no pointer to these materials, so they are looked up by class. The ids
        // are gathered before the first one is destroyed.
        Object::FindAllDerivedObjects(Qorta::Material::kClassID, &materials, 0);
        for (int id : materials)
            DestroyObjectNoChecks(Object::InstanceIDToObjectNoLock(id));
        for (Object* object : {(Object*)m_Flare, (Object*)m_Texture, (Object*)m_Mapper, (Object*)m_Shader,
                               (Object*)m_Camera})
            if (object != nullptr)
                DestroyObjectNoChecks(object);
        // The driver exists only if SetUp got past its early return.
        if (CameraRenderDriverInstanceUnchecked() != nullptr)
            DestroyCameraRenderDriver();
        ShaderObjectsMesaTest::TearDown();
    }

    Camera* m_Camera = nullptr;
    Shader* m_Shader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Texture2D* m_Texture = nullptr;
    Flare* m_Flare = nullptr;
};
} // namespace

TEST_F(LensFlareMesaTest, ElementIsTextureTimesColourInsideItsCorners)
{
    FlareManager& manager = FlareManager::Get();
    manager.AddCamera(*m_Camera);
    // The camera looks along its forward axis, whichever sign it has.
    const float forward = m_Camera->WorldToViewportPoint(Vector3f(0, 0, 10)).z > 0.0f ? 10.0f : -10.0f;
    const int handle = manager.AddFlare();
    // At world (0.5, 0.5): on the centre of pixel 8 (view depth -10).
    manager.UpdateFlare(handle, m_Flare, Vector3f(0.5f, 0.5f, forward), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u,
                        6u);
    // Speed 3 adds 3 / 60 = 0.05 a frame, so 20 frames bring the fade from 0 to 1. A lower fade
    // would darken the pixels compared below.
    for (int frame = 0; frame < 20; ++frame)
        manager.UpdateFades(*m_Camera, 1.0f / 60.0f);
    ASSERT_NEAR(manager.GetFade(*m_Camera, handle), 1.0f, 1e-5f);

    Matrix4x4f projection;
    // The projection is handed to the device directly, and its depth range of 0.3 to 1000 takes in
    // the flare at depth 10.
    projection.SetOrtho(-8.0f, 8.0f, -8.0f, 8.0f, 0.3f, 1000.0f);
    Device().AssignProjectionMatrix(projection.GetPtr());
    Clear(0, 0, 0, 1);
    manager.RenderFlares();

    // h = 20 × -10 × 0.01 = -2: corners 2 units around the centre (pixels 6..9);
    // the element's colour bytes are truncated before the multiply.
    const double texture[3] = {0.8, 0.4, 1.0};
    // 0.5 × 255 = 127.5 becomes 127 and 0.25 × 255 = 63.75 becomes 63. For red the expected pixel
    // is 204 × 127 / 255 = 101.6.
    const int bytes[3] = {127, 255, 63};
    for (int x : {6, 8, 9})
        for (int y : {6, 9})
        {
            const Pixel p = ReadPixel(x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], std::round(texture[c] * 255.0) * bytes[c] / 255.0, 2.0) << x << "," << y;
        }
    // The quad spans -1.5 to 2.5 and pixel p has its centre at p - 7.5, so the centres of pixels 6
    // and 10 lie exactly on opposite edges. Only pixel 6 is expected to be filled; pixel 10 keeps
    // the clear colour, alpha 255 included.
    for (const Pixel& p : {ReadPixel(5, 8), ReadPixel(10, 8), ReadPixel(8, 5), ReadPixel(8, 10)})
        EXPECT_EQ(p, (Pixel{0, 0, 0, 255})) << "one pixel beyond the corners";
}
