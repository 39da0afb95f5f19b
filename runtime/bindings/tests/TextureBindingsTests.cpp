// Render textures from scripts on a device that makes surfaces: buffers of a
// texture never created make its surfaces first, those of a destroyed one
// are zeros; the active target and the texel offset of a device with a
// half-texel offset.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/gfx/tests/RenderTargetTestDevice.h"
#include "runtime/scripting/ManagedWrappers.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace
{
// The registered buffer functions write straight into this struct, so the order and types of its
// fields must match what they write: the instance ID first, then the surface pointer.
struct ScriptBuffer
{
    int renderTextureInstanceID;
    void* surface;
};

// The surface-making device, with the half-texel offset some devices need.
class HalfTexelTestDevice : public RenderTargetTestDevice
{
public:
    // The flag belongs to the base device, and this setter lets a test switch it while the device
    // is in use.
    void SetUsesHalfTexelOffset(bool on) { m_UsesHalfTexelOffset = on; }
};

class TextureBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The render texture class is added before RegisterAllClasses, so that it is among the
        // classes handled there.
        RegisterClass_RenderTexture();
        RegisterAllClasses();
        // The capabilities are global. They are set to allow render textures up to 4096 a side
        // with a depth buffer, and TearDown puts the defaults back.
        GfxCaps& caps = GetGfxCaps();
        caps.hasRenderTextures = 1;
        caps.npotRenderTextureLevel = 1;
        caps.maxRenderBufferSize = 4096;
        caps.hasDepthStencilRenderTextures = 1;
        caps.supportsRenderTextureFormat[0] = 1;
        m_Device = QORTA_NEW(HalfTexelTestDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // The order matters: no texture may still be active when it is destroyed, and the textures
        // have to go while the device that made their surfaces is still current.
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* rt : m_Textures)
            DestroyObjectNoChecks(rt);
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        BindingsTest::TearDown();
    }

    RenderTexture* NewTexture(int width, int height)
    {
        // The texture gets only its size here and no surfaces. It also joins the list that
        // TearDown destroys, so a test that destroys one itself must take it out first.
        auto* rt = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        rt->SetWidth(width);
        rt->SetHeight(height);
        m_Textures.push_back(rt);
        return rt;
    }

    // The script's object of the texture (the class table of wrappers was
    // built before the class joined).
    MonoObject* Wrapper(RenderTexture* rt)
    {
        return AttachManagedWrapper(mono_object_new(mono_domain_get(), EngineClass("RenderTexture")), rt);
    }

    template<class F>
    F Row(const char* name)
    {
        // Looks the function up by its full script name. A missing row fails the test and yields
        // null. The caller picks F, and nothing checks it against the real signature.
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            if (std::strcmp(row.name, name) == 0)
                return reinterpret_cast<F>(const_cast<void*>(row.function));
        ADD_FAILURE() << name;
        return nullptr;
    }

    ScriptBuffer Buffer(MonoObject* rt, const char* row)
    {
        // The buffer starts with -1 and its own address, values no correct answer has, so a call
        // that writes nothing cannot pass for one that wrote zeros.
        ScriptBuffer buffer{-1, &buffer};
        Row<void (*)(MonoObject*, ScriptBuffer*)>(row)(rt, &buffer);
        return buffer;
    }

    HalfTexelTestDevice* m_Device = nullptr;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(TextureBindingsTest, BuffersMakeTheSurfacesOfATextureNeverCreated)
{
    RenderTexture* rt = NewTexture(16, 16);
    MonoObject* managed = Wrapper(rt);
    ASSERT_FALSE(rt->IsCreated());
    const ScriptBuffer color = Buffer(managed, "QortaEngine.RenderTexture::GetColorBuffer");
    ASSERT_TRUE(rt->IsCreated());
    EXPECT_EQ(color.renderTextureInstanceID, rt->GetInstanceID());
    EXPECT_EQ(color.surface, rt->GetColorSurface());
    const ScriptBuffer depth = Buffer(managed, "QortaEngine.RenderTexture::GetDepthBuffer");
    EXPECT_EQ(depth.renderTextureInstanceID, rt->GetInstanceID());
    EXPECT_EQ(depth.surface, rt->GetDepthSurface());
    // Without this check the comparison above would also hold if both surfaces were null.
    EXPECT_NE(depth.surface, nullptr);

    // Taken off the list first, or TearDown would destroy the texture a second time.
    std::erase(m_Textures, rt);
    DestroyObjectNoChecks(rt);
    // The managed object outlives its native texture, and asking it for a buffer must give zeros
    // just as a null reference does.
    const ScriptBuffer gone = Buffer(managed, "QortaEngine.RenderTexture::GetColorBuffer");
    EXPECT_EQ(gone.renderTextureInstanceID, 0);
    EXPECT_EQ(gone.surface, nullptr);
    const ScriptBuffer none = Buffer(nullptr, "QortaEngine.RenderTexture::GetDepthBuffer");
    EXPECT_EQ(none.renderTextureInstanceID, 0);
    EXPECT_EQ(none.surface, nullptr);
}

TEST_F(TextureBindingsTest, ActiveTargetFollowsScripts)
{
    RenderTexture* rt = NewTexture(16, 16);
    MonoObject* managed = Wrapper(rt);
    auto setActive = Row<void (*)(MonoObject*)>("QortaEngine.RenderTexture::set_active");
    auto getActive = Row<MonoObject* (*)()>("QortaEngine.RenderTexture::get_active");
    setActive(managed);
    EXPECT_EQ(ActiveRenderTexture(), rt);
    // The getter returns the very object that was set, not a second wrapper over the same texture.
    EXPECT_EQ(getActive(), managed);
    // The device itself must have switched to the texture's colour surface, beyond the engine's
    // record of what is active.
    EXPECT_EQ(m_Device->ReadActiveColorSurface(0), rt->GetColorSurface());
    setActive(nullptr);
    EXPECT_EQ(ActiveRenderTexture(), nullptr) << "the back buffer";
    EXPECT_EQ(getActive(), nullptr);
}

TEST_F(TextureBindingsTest, TexelOffsetIsHalfATexelWhereTheDeviceNeedsIt)
{
    RenderTexture* rt = NewTexture(64, 16);
    // This test makes no surfaces, so the texel size is brought up to date by hand after the size
    // was set.
    rt->UpdateTexelSize();
    MonoObject* managed = Wrapper(rt);
    auto offset = Row<void (*)(MonoObject*, Vector2f*)>("QortaEngine.RenderTexture::Internal_GetTexelOffset");
    for (bool half : {false, true})
    {
        m_Device->SetUsesHalfTexelOffset(half);
        // The -1 start shows whether the call wrote at all, since 0 is the right answer without
        // the offset. With it, x is 0.5 / 64 = 0.0078125.
        Vector2f value(-1.0f, -1.0f);
        offset(managed, &value);
        EXPECT_FLOAT_EQ(value.x, half ? 0.5f / 64.0f : 0.0f) << half;
        EXPECT_FLOAT_EQ(value.y, half ? 0.5f * rt->GetTexelSize()[1] : 0.0f) << half;
    }
}
} // namespace
