// The engine's capture-device prompt on the OpenGL ES 2.0 device on Mesa: on
// a 1024 x 768 screen a waiting request puts the prompt's window up at
// (320, 307, 385, 155) in GUI pixels (top left), drawn with the built-in
// window texture: a one-texel frame at half the fill around the fill, point
// sampled, so the window's outermost pixels are the frame colour and the
// pixels just inside them the fill.
#include "Classes/DisplayManager.h"
#include "Classes/ProcessEntry.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellAnswers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/tests/PlayerFrame.h"
#include "platform/gpu/PngFrameWriter.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/bindings/InstallEngineRegistrations.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const char kBundleVariable[] = "QORTA_TEST_BUNDLE";
const char kFramesVariable[] = "QORTA_TEST_FRAME_FOLDER";
const int kRequestFrame = 3, kLastFrame = 8;
// The prompt's window at 1024 x 768: (width / 2 - 192, height / 2 - 77, 385, 155).
const int kLeft = 320, kTop = 307, kWidth = 385, kHeight = 155;
// The built-in window texture's fill and its frame at half of it.
const ColorRGBAf kFill(0.2f, 0.4f, 0.6f, 1.0f), kFrame(0.1f, 0.2f, 0.3f, 1.0f);
} // namespace

TEST(AuthorizationPromptChild, DISABLED_AWaitingRequestDrawsThePrompt)
{
    const char* bundle = getenv(kBundleVariable);
    const char* folder = getenv(kFramesVariable);
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(folder, nullptr);
    DeviceContainer::SetBundlePath(bundle);
    // What main does before the application main.
    PrepareProcess();
    InstallEngineRegistrations();
    static const char* argv[] = {"qorta-player", nullptr};
    ASSERT_EQ(EngineParseCommandLine(1, argv), 1);
    RegisterModulesAndSymbols();
    DeviceScreen::Main().SetBounds(512.0f, 384.0f, 2.0f);
    RegisterShellAnswers();
    RegisterApplicationController();
    Registered<DisplayManagerSlots>().Present = [] { DisplayManager::Instance()->present(); };
    SetPresentedFrameFolder(folder);
    // A request waits on the user from the third frame on; nothing answers it.
    static int s_Frame = 0;
    Registered<PlayerLoopHooks>().hooks[kHookAfterTimeUpdate] = [] {
        if (++s_Frame == kRequestFrame)
            UserAuthorizationFlags().requested = kUserAuthorizationWebCam;
    };
    DeviceApplicationRun run;
    run.frames = kLastFrame;
    DeviceApplicationMain(QortaAppController::kClassName, run);
    printf("request mode %d\n", UserAuthorizationRequestMode());
}

TEST(AuthorizationPromptMesa, AWaitingRequestShowsTheWindowAtTheCentreOfA1024By768Screen)
{
    TemporaryFolder bundle, root, frames;
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
    // The engine's assembly loads beside the game's.
    options.gameAssemblies = {QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY};
    std::string error;
    ASSERT_TRUE(WriteDataFolder(bundle.Path() + "/Data", options, error)) << error;
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    UnregisterClassesForDataBuilding();

    ChildTestResult child = RunTestInChildProcess("AuthorizationPromptChild.DISABLED_AWaitingRequestDrawsThePrompt",
                                                  {{kBundleVariable, bundle.Path()},
                                                   {DeviceContainer::kRootEnvironmentVariable, root.Path()},
                                                   {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                                   {kFramesVariable, frames.Path()}});
    ASSERT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(child.output.find("request mode 1\n"), std::string::npos) << "still waiting\n" << child.output;
    PlayerFrame frame;
    char name[32];
    snprintf(name, sizeof(name), "/frame%05d.png", kLastFrame - 1);
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame)) << child.output;
    ASSERT_EQ(frame.width, 1024);
    ASSERT_EQ(frame.height, 768);
    const int right = kLeft + kWidth - 1, bottom = kTop + kHeight - 1;
    // Rows and columns clear of the title, the icon box and the buttons.
    const int midY = kTop + 12, midX = kLeft + 6;
    auto notFrame = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return std::abs(int(p[0]) - FrameChannel(kFrame.r)) > 2 || std::abs(int(p[1]) - FrameChannel(kFrame.g)) > 2 ||
               std::abs(int(p[2]) - FrameChannel(kFrame.b)) > 2;
    };
    ExpectFramePixel(frame, kLeft, midY, kFrame, "left edge");
    ExpectFramePixel(frame, right, midY, kFrame, "right edge");
    ExpectFramePixel(frame, midX, kTop, kFrame, "top edge");
    ExpectFramePixel(frame, midX, bottom, kFrame, "bottom edge");
    ExpectFramePixel(frame, kLeft + 1, midY, kFill, "inside the left edge");
    ExpectFramePixel(frame, right - 1, midY, kFill, "inside the right edge");
    ExpectFramePixel(frame, midX, kTop + 1, kFill, "below the top edge");
    ExpectFramePixel(frame, midX, bottom - 1, kFill, "above the bottom edge");
    EXPECT_TRUE(notFrame(kLeft - 1, midY)) << "the window starts at x " << kLeft;
    EXPECT_TRUE(notFrame(right + 1, midY)) << "the window ends at x " << right;
    EXPECT_TRUE(notFrame(midX, kTop - 1)) << "the window starts at y " << kTop;
    EXPECT_TRUE(notFrame(midX, bottom + 1)) << "the window ends at y " << bottom;
}
