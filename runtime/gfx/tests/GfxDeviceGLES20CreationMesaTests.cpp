// Making the OpenGL ES 2.0 device for renderer kind 8 through the registered
// factory: on the shell's context it fills the capabilities and the GL table;
// without a shell context there is no device.
#include "platform/gpu/EAGLContext.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// The slot lambdas below capture nothing and read the context through this pointer. It does not
// own the context, which belongs to the fixture's m_Context.
EAGLContext* s_Context = nullptr;

class GfxDeviceGLES20CreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both variables must be in place before the context is created, because Mesa reads them
        // while it starts its driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        ResetGlesCapsState();
        DeviceContainer::SetRoot(m_DeviceRoot.Path());
        m_Context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
        // A fatal failure here skips the test body but still runs TearDown, so m_Context may be
        // null there.
        ASSERT_NE(nullptr, m_Context);
        s_Context = m_Context.get();
        RegisterGfxDeviceGLES20();
    }
    void TearDown() override
    {
        // The device is dropped first, then its factory, the GL table and the current context.
        // m_Context itself is destroyed only after TearDown, with the other members.
        SetCurrentGfxDevice(nullptr);
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
        SetActiveGLFunctions(nullptr);
        ResetGlesExtensionTables();
        ClearCurrentContext();
        ResetMainDisplayContextBridge();
        Registered<ScreenSlots>() = {};
        ResetShaderCacheFolder();
        ResetGlesCapsState();
        DeviceContainer::SetRoot("");
    }

    // Declared before the context and so destroyed after it.
    TemporaryFolder m_DeviceRoot;
    std::unique_ptr<EAGLContext> m_Context;
};
} // namespace

TEST_F(GfxDeviceGLES20CreationTest, KindEightMakesTheDeviceOnTheShellContext)
{
    ScreenSlots& slots = Registered<ScreenSlots>();
    // The slots must be filled before the factory runs, since it looks for the shell's context
    // there.
    slots.ShellMainContext = [] { return s_Context; };
    slots.MainDisplayContext = [] { return s_Context; };
    ConsoleCapture console;
    GfxDevice* device = CreateGfxDeviceOfKind(kGfxRendererOpenGLES20);
    const std::string printed = console.Finish();
    ASSERT_NE(nullptr, device);
    SetCurrentGfxDevice(device);
    EXPECT_EQ(kGfxRendererOpenGLES20, device->GetRenderer());
    EXPECT_TRUE(device->UsesOpenGLClipSpace());
    EXPECT_NE(std::string::npos, printed.find("Creating OpenGLES2.0 graphics device"));
    EXPECT_FALSE(GetGfxCaps().rendererName.empty());
    EXPECT_GT(GetGfxCaps().maxVertexAttributes, 0);
    ASSERT_NE(nullptr, gGLFunctions);
    EXPECT_NE(nullptr, GL().glDepthFunc);
}

TEST_F(GfxDeviceGLES20CreationTest, NoShellContextNoDevice)
{
    ConsoleCapture quiet;
    // SetUp registered the factory, so the null result comes from the empty context slot, not from
    // an unknown kind.
    EXPECT_EQ(nullptr, CreateGfxDeviceOfKind(kGfxRendererOpenGLES20));
}
