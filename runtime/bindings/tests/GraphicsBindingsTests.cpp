// Render targets from scripts' render buffers: the count check, mixing
// texture and screen buffers, and buffers resolved through the render
// texture their ID names (never the surface pointer the script hands back).
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/gfx/tests/RenderTargetTestDevice.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <string>

namespace
{
// Calls the render-target bindings through the raw pointers in the generated row table, against a
// test device installed as the current one. SetUp registers the classes, fills in the caps and
// then installs the device; NewTarget makes 16 x 16 textures that TearDown destroys. SetBuffer and
// SetBuffers return the output captured during the call, so a test judges a call by that text and
// by the texture active afterwards. The record below crosses to those calls by address, so its
// field order and types must match what they read and write.
struct Buffer
{
    int renderTextureInstanceID;
    void* surface;
};

// Any pointer the engine must not follow.
void* const kStalePointer = reinterpret_cast<void*>(uintptr_t(0x10));

class GraphicsBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        RegisterClass_RenderTexture();
        RegisterAllClasses();
        // A failure here ends SetUp before the caps and the device are in place; googletest then
        // skips the test body but still runs TearDown.
        ASSERT_NE(Object::FindClassRecord(kClassRenderTexture), nullptr);
        // The caps are shared state reached through a reference, so these values would reach later
        // tests if TearDown did not reset them.
        GfxCaps& caps = GetGfxCaps();
        caps.hasRenderTextures = 1;
        caps.npotRenderTextureLevel = 1;
        caps.maxRenderBufferSize = 4096;
        caps.hasDepthStencilRenderTextures = 1;
        caps.supportsRenderTextureFormat[0] = 1;
        m_Device = QORTA_NEW(RenderTargetTestDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // No texture is destroyed while it is the active target, and the device stays current
        // until the last one is gone.
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* rt : m_Textures)
            DestroyObjectNoChecks(rt);
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        BindingsTest::TearDown();
    }

    // The texture also goes into m_Textures for TearDown to destroy. A test that destroys one
    // itself must take it off that list first, or it would be destroyed twice.
    RenderTexture* NewTarget()
    {
        auto* rt = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        rt->SetWidth(16);
        rt->SetHeight(16);
        EXPECT_TRUE(rt->Create());
        m_Textures.push_back(rt);
        return rt;
    }

    // Finds the row by its exact name and returns its direct function, not the mainThreadOnly
    // entry. F is not checked against the native signature, so callers must spell it to match.
    template<class F>
    F Call(const char* name)
    {
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            if (std::strcmp(row.name, name) == 0)
                return reinterpret_cast<F>(const_cast<void*>(row.function));
        ADD_FAILURE() << name;
        return nullptr;
    }
    std::string SetBuffer(Buffer color, Buffer depth)
    {
        auto call = Call<void (*)(const Buffer*, const Buffer*)>("QortaEngine.Graphics::Internal_SetRTBuffer");
        return Output([&] { call(&color, &depth); });
    }
    std::string SetBuffers(int count, Buffer color, Buffer depth)
    {
        // Every slot gets the same colour buffer, and a count of 0 gives an empty array, not a
        // null one. mono_array_set steps by the size of Buffer, which therefore has to equal the
        // element size of the managed RenderBuffer.
        MonoArray* colors = mono_array_new(mono_domain_get(), EngineClass("RenderBuffer"), (uintptr_t)count);
        for (int i = 0; i < count; ++i)
            mono_array_set(colors, Buffer, (uintptr_t)i, color);
        auto call = Call<void (*)(MonoArray*, const Buffer*)>("QortaEngine.Graphics::Internal_SetRTBuffers");
        return Output([&] { call(colors, &depth); });
    }
    Buffer ActiveColor()
    {
        // Starts with values that no test expects back, so a call that wrote nothing could not
        // pass for the back buffer's 0 and null.
        Buffer buffer{-1, kStalePointer};
        Call<void (*)(Buffer*)>("QortaEngine.Graphics::GetActiveColorBuffer")(&buffer);
        return buffer;
    }

    RenderTargetTestDevice* m_Device = nullptr;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(GraphicsBindingsTest, ColourBufferCountsAndMixes)
{
    RenderTexture* a = NewTarget();
    RenderTexture* b = NewTarget();
    RenderTexture::SetActive(b);
    const Buffer ofA{a->GetInstanceID(), kStalePointer};
    const Buffer screen{0, kStalePointer};
    const struct
    {
        int count;
        Buffer color, depth;
        const char* logged; // null: accepted
        RenderTexture* active;
    } cases[] = {
        {0, ofA, ofA, "Invalid color buffer count for SetRenderTarget", b},
        {5, ofA, ofA, "Invalid color buffer count for SetRenderTarget", b},
        {1, ofA, screen, "You're trying to set depth buffer from the screen.", b},
        {1, screen, ofA, "You're trying to set color buffer from the screen.", b},
        {4, ofA, ofA, nullptr, a},
        {1, screen, screen, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        // Set again for each case because an accepted one changes it. A rejected call is
        // recognised by b staying active, an accepted one by the move to a or, for the screen, to
        // null.
        RenderTexture::SetActive(b);
        const std::string log = SetBuffers(c.count, c.color, c.depth);
        if (c.logged != nullptr)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.count << ": " << log;
        else
            EXPECT_EQ(log, "") << c.count;
        EXPECT_EQ(ActiveRenderTexture(), c.active) << c.count << " " << (c.logged ? c.logged : "");
    }
}

TEST_F(GraphicsBindingsTest, ABufferKeptAcrossReleaseTargetsTheNewSurfaces)
{
    RenderTexture* rt = NewTarget();
    RenderTexture::SetActive(rt);
    const Buffer kept = ActiveColor();
    ASSERT_EQ(kept.renderTextureInstanceID, rt->GetInstanceID());
    EXPECT_EQ(kept.surface, rt->GetColorSurface());
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(ActiveColor().renderTextureInstanceID, 0) << "the back buffer";
    EXPECT_EQ(ActiveColor().surface, nullptr);

    rt->Release();
    ASSERT_FALSE(rt->IsCreated());
    EXPECT_EQ(SetBuffer(kept, kept), "");
    ASSERT_TRUE(rt->IsCreated()) << "made again on demand";
    EXPECT_NE(rt->GetColorSurface(), nullptr);
    EXPECT_EQ(ActiveRenderTexture(), rt);
    // Compared with the surfaces the texture holds now; kept.surface was read before the release.
    EXPECT_EQ(m_Device->ReadActiveColorSurface(0), rt->GetColorSurface());
    EXPECT_EQ(m_Device->ReadActiveDepthSurface(), rt->GetDepthSurface());

    // A buffer of a texture that is gone changes nothing.
    const Buffer stale{rt->GetInstanceID(), kStalePointer};
    // Off the list and inactive before it is destroyed. Its ID was copied into stale while the
    // texture still existed.
    std::erase(m_Textures, rt);
    RenderTexture::SetActive(nullptr);
    DestroyObjectNoChecks(rt);
    EXPECT_NE(SetBuffer(stale, stale).find("render texture does not exist"), std::string::npos);
    EXPECT_EQ(ActiveRenderTexture(), nullptr);
}
} // namespace
