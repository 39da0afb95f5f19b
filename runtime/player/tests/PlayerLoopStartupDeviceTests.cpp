// The device that start-up makes for the shell's API is the one the player
// loop drives: every rendered frame opens, closes and presents on it.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/player/tests/PlayerLoopTestFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
LoopRecordingGfxDevice* gMadeDevice = nullptr;

GfxDevice* MakeStartupDevice()
{
    gMadeDevice = QORTA_NEW(LoopRecordingGfxDevice, kMemGfxDevice)();
    return gMadeDevice;
}

std::vector<std::string> DeviceFrameCalls(const std::vector<std::string>& log)
{
    std::vector<std::string> calls;
    std::copy_if(log.begin(), log.end(), std::back_inserter(calls), [](const std::string& line) {
        return line == "open frame" || line == "close frame" || line.rfind("present", 0) == 0;
    });
    return calls;
}

TEST_F(PlayerLoopTest, StartupDeviceOfKind8ReceivesEachFramesOpenClosePresent)
{
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, MakeStartupDevice);
    Registered<ShellInterfaceSlots>().SelectedRenderingApi = [] { return 2; };
    ASSERT_TRUE(CreateStartupGfxDevice());
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
    Registered<ShellInterfaceSlots>().SelectedRenderingApi = nullptr;
    ASSERT_EQ(gMadeDevice, &CurrentGfxDevice());
    m_Device = gMadeDevice; // the fixture's own device was replaced (and deleted)

    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_EQ((std::vector<std::string>{"open frame", "close frame", "present 0"}), DeviceFrameCalls(RunFrame()));
    }
    EXPECT_EQ(3, gMadeDevice->presented);
}
} // namespace
