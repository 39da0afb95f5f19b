// Device creation: the shell's API chooses the renderer kind, the factory
// registered for it makes the device directly, and a kind without one gives
// no device.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// The tests pick a rendering API by setting this variable, which the shell slot installed by the
// fixture returns, and then call CreateStartupGfxDevice or one of the narrower creation functions.
// They check the result, the current device, the threading state and the captured log. Factories,
// slots and the current device are process-wide, so TearDown has to undo what SetUp and a test
// body put there.
int gSelectedApi = 0;

// A factory takes no arguments, so the kind is a template argument: each instantiation is a
// separate function that hands its own kind to the device.
template<GfxDeviceRenderer Kind>
GfxDevice* MakeRecordingDevice()
{
    return QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)(Kind);
}

class GfxDeviceSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, MakeRecordingDevice<kGfxRendererOpenGLES20>);
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES30, MakeRecordingDevice<kGfxRendererOpenGLES30>);
        RegisterGfxDeviceFactory(kGfxRendererMetal, MakeRecordingDevice<kGfxRendererMetal>);
        // The lambda reads the variable when it is called, so a test may change it after SetUp.
        Registered<ShellInterfaceSlots>().SelectedRenderingApi = [] { return gSelectedApi; };
        SetGfxThreadingMode(kGfxNotThreaded);
    }
    void TearDown() override
    {
        // Registering null takes a factory away again.
        for (int kind : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES30, kGfxRendererMetal})
            RegisterGfxDeviceFactory(kind, nullptr);
        Registered<ShellInterfaceSlots>().SelectedRenderingApi = nullptr;
        SetCurrentGfxDevice(nullptr);
        SetGfxThreadingRequest(3);
    }
};

TEST_F(GfxDeviceSetup, ShellApiChoosesTheKindMadeDirectly)
{
    struct Case
    {
        int api;
        int kind; // 0: no device
    };
    // Rows run without clearing the device between them: after {4, 16} leaves one current, {0, 0}
    // must end with none, so a failed start-up also drops the earlier device.
    for (const Case& c : {Case{2, 8}, Case{3, 11}, Case{4, 16}, Case{0, 0}, Case{7, 0}})
    {
        SCOPED_TRACE(c.api);
        gSelectedApi = c.api;
        SetGfxThreadingRequest(1); // a request for the render thread is dropped: start-up is direct
        LogCapture capture;
        EXPECT_EQ(c.kind != 0, CreateStartupGfxDevice());
        EXPECT_EQ(0, GetGfxThreadingRequest());
        EXPECT_EQ(kGfxNotThreaded, GetGfxThreadingMode());
        EXPECT_TRUE(capture.Messages().empty());
        // An ASSERT, because CurrentGfxDevice is used right after it.
        ASSERT_EQ(c.kind != 0, HasCurrentGfxDevice());
        if (c.kind != 0)
        {
            EXPECT_EQ(c.kind, CurrentGfxDevice().GetRenderer());
        }
    }
    EXPECT_EQ(kGfxRendererNull, RendererKindForGraphicsApi(5));
}

TEST_F(GfxDeviceSetup, UnlinkedKindGivesNoDevice)
{
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
    gSelectedApi = 2;
    EXPECT_FALSE(CreateStartupGfxDevice());
    EXPECT_FALSE(HasCurrentGfxDevice());
    EXPECT_EQ(nullptr, CreateGfxDeviceOfKind(kGfxRendererNull));
    // The null kind refuses even a working factory.
    EXPECT_FALSE(RegisterGfxDeviceFactory(kGfxRendererNull, MakeRecordingDevice<kGfxRendererNull>));
}

TEST_F(GfxDeviceSetup, TheDirectFlagMakesTheBackEndSilently)
{
    LogCapture capture;
    // With both flags set, direct wins over threaded.
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES30, kGfxCreateThreaded | kGfxCreateDirect);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(kGfxRendererOpenGLES30, device->GetRenderer());
    // The test owns this device and frees it under the label MakeRecordingDevice allocated it
    // with.
    QORTA_DELETE(device, kMemGfxDevice);
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(kGfxNotThreaded, GetGfxThreadingMode());
}

TEST_F(GfxDeviceSetup, WithoutAShellAnswerOpenGLES20IsChosen)
{
    Registered<ShellInterfaceSlots>().SelectedRenderingApi = nullptr;
    EXPECT_EQ(2, SelectedGraphicsApi());
    ASSERT_TRUE(CreateStartupGfxDevice());
    EXPECT_EQ(kGfxRendererOpenGLES20, CurrentGfxDevice().GetRenderer());
}
TEST_F(GfxDeviceSetup, CapabilitiesRefreshOnceTheDeviceIsCurrent)
{
    // Static, so that the captureless lambda can reach it; it is cleared below because it outlives
    // a repeated run.
    static std::vector<bool> refreshes; // whether a device was current at each refresh
    Registered<GfxCapsSlots>().UpdateDeferredLightingSupport = [] { refreshes.push_back(HasCurrentGfxDevice()); };
    refreshes.clear();
    gSelectedApi = 3;
    EXPECT_TRUE(CreateStartupGfxDevice());
    EXPECT_EQ(std::vector<bool>{true}, refreshes);
    gSelectedApi = 9; // no back end: the record still refreshes, for no device
    EXPECT_FALSE(CreateStartupGfxDevice());
    EXPECT_EQ((std::vector<bool>{true, false}), refreshes);
    // TearDown does not reset these slots, so the test does.
    Registered<GfxCapsSlots>() = {};
}
} // namespace
