// The shell's start-up registration: the engine's identity forwarders and the
// loading thread's generation query answer what the shell answers, and the
// shell reads the player setting targetResolution through the engine.
#include "Classes/DeviceIdentity.h"
#include "Classes/ShellAnswers.h"
#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceAdSupport.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

// Each child starts a fresh process: the shell has cached nothing yet.
TEST(ShellAnswers, RegistrationConnectsTheEngineToTheShellsIdentity)
{
    for (const char* child : {"ShellAnswersChild.DISABLED_RegistrationConnectsTheEngineToTheShellsIdentity",
                              "ShellAnswersChild.DISABLED_AnUnknownModelReportsNoScreenDensity"})
    {
        TemporaryFolder install;
        ChildTestResult result = RunTestInChildProcess(child, { { DeviceContainer::kRootEnvironmentVariable, install.Path() } });
        EXPECT_TRUE(result.Passed()) << child << "\n" << result.output;
    }
}

// A fresh process: the shell has cached nothing yet.
TEST(ShellAnswersChild, DISABLED_RegistrationConnectsTheEngineToTheShellsIdentity)
{
    DeviceSystem::SetMachineModel("iPhone3,1");
    DeviceSystem::SetName("Kim's phone");
    DeviceSystem::SetSystemName("iPhone OS");
    DeviceSystem::SetSystemVersion("7.1.2");
    DeviceAdSupport::SetPresent(true);
    DeviceAdSupport::SetAdvertising("AD-ID", true);
    EXPECT_EQ(DeviceGenerationQuery(), 0) << "before registration";

    RegisterShellAnswers();
    EXPECT_EQ(DeviceGenerationQuery(), 8) << "the loading thread's single-core check";
    EXPECT_STREQ(DeviceModelString(), "iPhone3,1");
    EXPECT_TRUE(IsIPhone());
    EXPECT_STREQ(DeviceNameEntry(), "Kim's phone");
    EXPECT_STREQ(OperatingSystemString(), "iPhone OS 7.1.2");
    EXPECT_TRUE(IsSystemVersionInRange("7.0", "8.0"));
    ASSERT_NE(VendorIdentifier(), nullptr);
    EXPECT_STREQ(DeviceIdentifierEntry(), DeviceIdentifier());
    EXPECT_STREQ(GetVendorIdentifierEntry(), VendorIdentifier());
    EXPECT_STREQ(GetAdvertisingIdentifierEntry(), "AD-ID");
    EXPECT_TRUE(GetAdvertisingTrackingEnabledEntry());

    // The screen's density as the model gives it.
    ASSERT_NE(Registered<ScreenSlots>().DeviceDPI, nullptr);
    EXPECT_EQ(Registered<ScreenSlots>().DeviceDPI(), 326.0f);

    // Before the player settings exist the engine answers targetResolution 0:
    // the render size is the screen's.
    EXPECT_EQ(Registered<PlayerSettingsSlots>().GetTargetResolution, &GetTargetResolution);
    EXPECT_EQ(Registered<PlayerSettingsSlots>().GetTargetResolution(), 0);
}

// A model the density table does not know: the screen reports no density (0),
// which the canvases take as their assumed one, never the table's -1.
TEST(ShellAnswersChild, DISABLED_AnUnknownModelReportsNoScreenDensity)
{
    DeviceSystem::SetMachineModel("Watch9,9");
    RegisterShellAnswers();
    ASSERT_NE(Registered<ScreenSlots>().DeviceDPI, nullptr);
    EXPECT_EQ(Registered<ScreenSlots>().DeviceDPI(), 0.0f);
}
