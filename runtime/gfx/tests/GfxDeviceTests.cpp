// The current device: the null device that start-up makes on this host, the
// ownership hand-over, the settings' device query, the frame-open byte and
// the plug-in event forwarding.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderPluginSlots.h"
#include "runtime/player/SettingsSlots.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gCalls;

class CountingDevice : public GfxDevice
{
public:
    CountingDevice() : GfxDevice(kGfxRendererOpenGLES20) {}
    ~CountingDevice() override { gCalls.push_back("destroyed"); }
    bool IsDeviceUsable() override { return true; }
    bool CanRenderFrame() override { return true; }
    void PresentFrameFromLoop(bool) override {}
    void WaitForGpuIdle() override {}
    void InvalidateState() override { gCalls.push_back("invalidate"); }
};

class GfxDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { gCalls.clear(); }
    void TearDown() override
    {
        SetCurrentGfxDevice(nullptr);
        GetRenderPluginSlots() = {};
    }
};

TEST_F(GfxDeviceTest, StartupMakesTheNullDeviceForEveryApi)
{
    for (int api : {2, 3, 4, 0})
    {
        SCOPED_TRACE("api " + std::to_string(api));
        ASSERT_TRUE(InitializeGfxDevice(api));
        ASSERT_TRUE(HasCurrentGfxDevice());
        GfxDevice& device = CurrentGfxDevice();
        EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
        EXPECT_TRUE(device.IsDeviceUsable());
        EXPECT_TRUE(device.RecoverInvalidState());
        EXPECT_TRUE(device.CanRenderFrame());
        ASSERT_NE(nullptr, GetGfxDeviceSlots().HasCurrentGfxDevice);
        EXPECT_TRUE(GetGfxDeviceSlots().HasCurrentGfxDevice());
    }
}

TEST_F(GfxDeviceTest, ReplacingOrClearingDeletesTheOldDeviceAndEmptiesTheSlot)
{
    SetCurrentGfxDevice(QORTA_NEW(CountingDevice, kMemGfxDevice)());
    EXPECT_EQ(kGfxRendererOpenGLES20, CurrentGfxDevice().GetRenderer());
    SetCurrentGfxDevice(CreateNullGfxDevice());
    EXPECT_EQ(std::vector<std::string>{"destroyed"}, gCalls);
    EXPECT_EQ(kGfxRendererNull, CurrentGfxDevice().GetRenderer());

    SetCurrentGfxDevice(nullptr);
    EXPECT_FALSE(HasCurrentGfxDevice());
    EXPECT_EQ(nullptr, GetGfxDeviceSlots().HasCurrentGfxDevice);
    SetCurrentGfxDevice(nullptr); // nothing left to delete
}

TEST_F(GfxDeviceTest, FrameOpenByteFollowsOpenAndClose)
{
    SetCurrentGfxDevice(CreateNullGfxDevice());
    GfxDevice& device = CurrentGfxDevice();
    EXPECT_FALSE(device.HasOpenFrame());
    device.CloseFrame();
    EXPECT_FALSE(device.HasOpenFrame());
    device.OpenFrame();
    EXPECT_TRUE(device.HasOpenFrame());
    device.OpenFrame();
    device.CloseFrame();
    EXPECT_FALSE(device.HasOpenFrame());
}

TEST_F(GfxDeviceTest, PluginEventsReachTheRegistryBetweenStateInvalidations)
{
    SetCurrentGfxDevice(QORTA_NEW(CountingDevice, kMemGfxDevice)());
    CurrentGfxDevice().DispatchPluginEvent(7); // empty slot: skipped
    EXPECT_TRUE(gCalls.empty());

    GetRenderPluginSlots().InvokeRenderPluginEvents = [](int id) { gCalls.push_back("event " + std::to_string(id)); };
    CurrentGfxDevice().DispatchPluginEvent(7);
    EXPECT_EQ((std::vector<std::string>{"invalidate", "event 7", "invalidate"}), gCalls);
}

TEST_F(GfxDeviceTest, FrameStatsClearAndTimerStart)
{
    SetCurrentGfxDevice(CreateNullGfxDevice());
    GfxDevice& device = CurrentGfxDevice();
    device.StartFrameStatsTimer();
    EXPECT_GE(device.GetFrameStatsTimerStart(), 0.0);
    device.ClearFrameStats();
    EXPECT_EQ(0, device.GetFrameStats().drawCalls);
    EXPECT_EQ(0, device.GetFrameStats().presents);
}
} // namespace
