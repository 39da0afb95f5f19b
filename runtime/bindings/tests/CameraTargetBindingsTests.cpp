// A camera's explicit buffers from scripts' render buffers: taken from the
// render texture the buffer's ID names, so a buffer kept across Release
// reaches the texture's new surfaces, a display's buffer is the back buffer
// whatever its handle, and a buffer of a destroyed texture changes nothing.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/gfx/tests/RenderTargetTestDevice.h"
#include "runtime/render/Camera.h"
#include "runtime/scripting/ManagedWrappers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
struct CameraBuffer
{
    int renderTextureInstanceID;
    void* surface;
};

void* const kStaleHandle = reinterpret_cast<void*>(uintptr_t(0x10));

class CameraTargetBindingsTest : public BindingsTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassCamera; }),
                       standIns.end());
        RegisterClass_Camera();
        RegisterClass_RenderTexture();
    }
    void SetUp() override
    {
        BindingsTest::SetUp();
        GfxCaps& caps = GetGfxCaps();
        caps.hasRenderTextures = 1;
        caps.npotRenderTextureLevel = 1;
        caps.maxRenderBufferSize = 4096;
        caps.hasDepthStencilRenderTextures = 1;
        caps.supportsRenderTextureFormat[0] = 1;
        m_Device = QORTA_NEW(RenderTargetTestDevice, kMemGfxDevice)();
        // A 16 x 16 display, as large as the render textures.
        for (TestSurface* surface : {&m_Device->m_BackColor, &m_Device->m_BackDepth})
            surface->width = surface->height = 16;
        SetCurrentGfxDevice(m_Device);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* rt : m_Textures)
            DestroyObjectNoChecks(rt);
        BindingsTest::TearDown();
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
    }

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

    std::string SetTargets(Camera* camera, CameraBuffer color, CameraBuffer depth)
    {
        using Call = void (*)(MonoObject*, const CameraBuffer*, const CameraBuffer*);
        Call call = nullptr;
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            if (std::strcmp(row.name, "QortaEngine.Camera::SetTargetBuffersImpl") == 0)
                call = reinterpret_cast<Call>(const_cast<void*>(row.function));
        EXPECT_NE(call, nullptr);
        MonoObject* self = GetOrCreateManagedWrapper(camera);
        return Output([&] { call(self, &color, &depth); });
    }

    RenderTargetTestDevice* m_Device = nullptr;
    std::vector<RenderTexture*> m_Textures;
};
} // namespace

TEST_F(CameraTargetBindingsTest, BuffersComeFromTheTextureTheirIDNames)
{
    Camera* camera = Add<Camera>(NewObject("camera"), kClassCamera);
    ASSERT_NE(camera, nullptr);
    RenderTexture* rt = NewTarget();
    const CameraBuffer kept{rt->GetInstanceID(), kStaleHandle};
    EXPECT_EQ(SetTargets(camera, kept, kept), "");
    EXPECT_EQ(camera->GetColorSurface(0), rt->GetColorSurface());
    EXPECT_EQ(camera->GetDepthSurface(), rt->GetDepthSurface());

    // Released and made again on demand: the camera takes the new surfaces.
    rt->Release();
    EXPECT_EQ(SetTargets(camera, kept, kept), "");
    ASSERT_TRUE(rt->IsCreated());
    EXPECT_EQ(camera->GetColorSurface(0), rt->GetColorSurface());
    EXPECT_EQ(camera->GetDepthSurface(), rt->GetDepthSurface());

    // A display's buffer is the back buffer (null), never its handle.
    const CameraBuffer display{0, kStaleHandle};
    EXPECT_EQ(SetTargets(camera, display, display), "");
    EXPECT_EQ(camera->GetColorSurface(0), nullptr);
    EXPECT_EQ(camera->GetDepthSurface(), nullptr);

    // A buffer of a destroyed texture logs and leaves the targets as they were.
    EXPECT_EQ(SetTargets(camera, kept, kept), "");
    std::erase(m_Textures, rt);
    RenderTexture::SetActive(nullptr);
    DestroyObjectNoChecks(rt);
    RenderSurfaceBase* const before = camera->GetColorSurface(0);
    EXPECT_NE(SetTargets(camera, kept, kept).find("render texture does not exist"), std::string::npos);
    EXPECT_EQ(camera->GetColorSurface(0), before);
}
