// The application controller's life cycle over a Data folder that the data
// builder writes: launch, the engine's start on the turn after the first
// activation, resigning and becoming active again, termination, and the whole
// run of the application main. The engine starts once per process, so each
// run is a child process whose console lines and exit status are checked.
#include "Classes/DisplayManager.h"
#include "Classes/GlesHelper.h"
#include "Classes/MetalLayerSelection.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/QortaAppController.h"
#include "Classes/QortaView.h"
#include "Classes/ShellAnswers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "Classes/tests/PlayerFrame.h"
#include "Classes/tests/StandInGfxDevices.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/PngFrameWriter.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceMovieWriter.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/EnginePresentEntry.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// The parent tests put the bundle folder's path in this environment variable, and PrepareChild
// reads it in the child. It is the only way the child learns where the Data folder lies.
const char kLifecycleBundleVariable[] = "QORTA_TEST_BUNDLE";

// Both counters are bumped by the hooks that PrepareChild installs. Each child is a new process,
// so they start from zero and a test may compare totals as well as differences.
int s_Frames = 0;
int s_Presents = 0;

// The child side: what main does before the application main.
void PrepareChild()
{
    // The assertion macros used here return from the enclosing function on failure, which is why
    // this helper and StartController return void.
    const char* bundle = getenv(kLifecycleBundleVariable);
    ASSERT_NE(bundle, nullptr);
    DeviceContainer::SetBundlePath(bundle);
    // The command line keeps the array, and the audio start-up reads it later.
    static const char* argv[] = {"qorta-player", nullptr};
    ASSERT_EQ(EngineParseCommandLine(1, argv), 1);
    RegisterShellAnswers();
    RegisterApplicationController();
    // The lambdas capture nothing and keep their counts in file-level variables. A test that sets
    // the same hook later replaces this one, and s_Frames then moves only if the new hook
    // increments it.
    Registered<PlayerLoopHooks>().hooks[kHookAfterTimeUpdate] = [] { ++s_Frames; };
    // The null device presents nothing: on it each frame presents as a back end would.
    Registered<PlayerLoopHooks>().hooks[kHookAfterCameras] = [] {
        // Other devices present by themselves, so without the renderer test their frames would go
        // through the shell a second time.
        if (HasCurrentGfxDevice() && CurrentGfxDevice().GetRenderer() == kGfxRendererNull)
            PresentThroughShell();
    };
    // Counting takes the place of presenting here. Tests that need real output put the display
    // manager's present into this slot after PrepareChild.
    Registered<DisplayManagerSlots>().Present = [] { ++s_Presents; };
}

// Launched, activated and started on the following turn.
void StartController(QortaAppController& controller)
{
    // The host is given the controller's address, so the caller owns the controller and keeps it
    // alive while the host uses it. On return two frames have run and one has been presented,
    // which callers take as their baseline.
    PrepareChild();
    DeviceApplicationHost::SetDelegate(&controller);
    DeviceApplicationHost::Launch();
    DeviceRunLoop::RunOneTurn();
    // Activation only queues the start. The turn after it does the work, so leaving that turn out
    // would make the assertion below fail.
    DeviceApplicationHost::BecomeActive();
    DeviceRunLoop::RunOneTurn();
    ASSERT_TRUE(IsShellStarted());
}

size_t Find(const std::string& text, const std::string& part, size_t from = 0) { return text.find(part, from); }

// The parent side of the tests: it writes the data, runs one disabled test in a child process, and
// judges it by its output and exit status. Every test gets its own bundle and container folders.
class QortaAppControllerLifecycleTest : public testing::Test
{
protected:
    // Tests that do not call WriteData themselves run with an API limit of 2.
    void SetUp() override { WriteData(2); }
    // The bundle's Data folder with the player settings' rendering-API limit.
    void WriteData(int targetIOSGraphics)
    {
        // WriteData can run several times in one process, once from SetUp and again for each case
        // of a loop. The class registry is therefore emptied before the classes are registered
        // anew.
        CleanupAllClasses();
        Object::CleanupRegistry();
        RegisterClassesForDataBuilding();
        DataFolderOptions options;
        options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
        options.targetIOSGraphics = targetIOSGraphics;
        std::string error;
        EXPECT_TRUE(WriteDataFolder(m_Bundle.Path() + "/Data", options, error)) << error;
        // The manager slots are global to the process. Clearing them before the classes go keeps
        // one write's managers from being found by the next.
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        UnregisterClassesForDataBuilding();
    }
    ChildTestResult RunChild(const char* test)
    {
        // Google Test leaves out tests whose names start with DISABLED_ in an ordinary run, so the
        // child bodies run only when asked for. "TerminationWhilePausedCleansUp", for example,
        // becomes "QortaAppControllerChild.DISABLED_TerminationWhilePausedCleansUp".
        // LIBGL_ALWAYS_SOFTWARE makes Mesa render in software, so that no graphics hardware is
        // needed.
        return RunTestInChildProcess(std::string("QortaAppControllerChild.DISABLED_") + test,
                                     {{kLifecycleBundleVariable, m_Bundle.Path()},
                                      {DeviceContainer::kRootEnvironmentVariable, m_Root.Path()},
                                      {"LIBGL_ALWAYS_SOFTWARE", "1"}});
    }

    TemporaryFolder m_Bundle;
    TemporaryFolder m_Root;
};
} // namespace

TEST(QortaAppControllerChild, DISABLED_StartsOnTheTurnAfterTheFirstActivation)
{
    PrepareChild();
    QortaAppController controller;
    DeviceApplicationHost::SetDelegate(&controller);

    EXPECT_TRUE(DeviceApplicationHost::Launch());
    fflush(stdout);
    // The parent looks for this marker between the launch line and the activation line, so it has
    // to be printed before BecomeActive.
    printf("launched\n");
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_NE(controller.Window(), nullptr);
    EXPECT_NE(controller.QortaView(), nullptr);
    DeviceRunLoop::RunOneTurn();

    DeviceApplicationHost::BecomeActive();
    EXPECT_FALSE(IsEngineGraphicsInitialized()) << "not inside the activation";
    EXPECT_FALSE(IsShellStarted());
    EXPECT_EQ(controller.QortaDisplayLink(), nullptr);
    // The single call that runs in this turn is the start queued by the activation. Everything
    // checked as false above has to be true after it.
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 1u);

    EXPECT_TRUE(IsEngineGraphicsInitialized());
    EXPECT_TRUE(IsShellStarted());
    EXPECT_TRUE(IsShellGraphicsInitialized()) << "the engine called back into the shell";
    ASSERT_NE(controller.QortaDisplayLink(), nullptr);
    EXPECT_TRUE(controller.QortaDisplayLink()->IsAttached());
    // The link fires on every second refresh: 60 refreshes a second divided by 2 give the data's
    // 30 frames a second.
    EXPECT_EQ(controller.QortaDisplayLink()->FrameInterval(), 2);
    EXPECT_EQ(s_Frames, 2) << "the game view's first frame and the repaint after it";
    EXPECT_EQ(s_Presents, 1) << "the game view's first frame is not presented";
    for (int tick = 0; tick < 3; ++tick)
        DeviceDisplayLink::FireAll();
    // Each tick runs one frame and presents it: 2 + 3 = 5 frames and 1 + 3 = 4 presents.
    EXPECT_EQ(s_Frames, 5);
    EXPECT_EQ(s_Presents, 4);

    std::vector<std::string> assertions;
    // The handler records the assertion in place of the default handling, which would end the
    // process. It refers to a local vector, so it is taken out again right after the one call it
    // is meant for.
    SetDeviceAssertionHandler([&](const char* file, int line, const std::string& message) {
        assertions.push_back(std::string(file) + ":" + std::to_string(line) + " " + message);
    });
    controller.StartQorta();
    SetDeviceAssertionHandler(nullptr);
    // The whole vector is compared, so exactly one assertion may be raised, and its file, line and
    // text all count.
    EXPECT_EQ(assertions, (std::vector<std::string>{"Classes/QortaAppController:82 [QortaAppController startQorta:] "
                                                    "called after Qorta has been initialized"}));
    EXPECT_EQ(s_Frames, 5) << "a second start runs nothing";
    // The delegate is still set here so that the controller receives the termination. Only then is
    // its address withdrawn from the host, before the local controller is destroyed.
    DeviceApplicationHost::Terminate();
    DeviceApplicationHost::SetDelegate(nullptr);
}

TEST(QortaAppControllerChild, DISABLED_ResignRunsOneLastFrameAndActivationResumes)
{
    QortaAppController controller;
    StartController(controller);
    DeviceDisplayLink* link = controller.QortaDisplayLink();
    ASSERT_NE(link, nullptr);
    // The later checks are relative to these two values, so they do not depend on how many frames
    // the start runs.
    const int started = s_Frames;
    const int presented = s_Presents;
    // A tick that repaints also looks at the surface, paused or not.
    static int surfaceChecks = 0;
    // The counter is static because the lambda captures nothing. It tells a tick that returns at
    // once from one that looks at the surface but draws no frame, which s_Frames alone could not
    // show.
    Registered<EngineViewSlots>().RecreateGLESSurfaceIfNeeded = [] { ++surfaceChecks; };

    DeviceApplicationHost::ResignActive();
    EXPECT_TRUE(EngineIsPaused());
    EXPECT_TRUE(IsShellResigned());
    EXPECT_EQ(s_Frames, started + 1) << "one last frame, although paused";
    EXPECT_EQ(s_Presents, presented + 1) << "the paused state is shown";
    DeviceApplicationHost::EnterBackground();
    // Three ticks must leave all three counters where they were: the display link still exists,
    // but a resigned controller does not react to it.
    for (int tick = 0; tick < 3; ++tick)
        DeviceDisplayLink::FireAll();
    EXPECT_EQ(s_Frames, started + 1) << "no frame while resigned";
    EXPECT_EQ(surfaceChecks, 0) << "a resigned controller's ticks do nothing at all";
    EXPECT_EQ(s_Presents, presented + 1);

    DeviceApplicationHost::EnterForeground();
    DeviceApplicationHost::BecomeActive();
    EXPECT_FALSE(EngineIsPaused());
    EXPECT_FALSE(IsShellResigned());
    // With nothing pending, this second activation has not queued another start. The unchanged
    // link pointer below shows that the display link was kept too.
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 0u) << "started once only";
    EXPECT_EQ(controller.QortaDisplayLink(), link);
    // This is read after the activation, so that a surface check made while becoming active is not
    // counted as the tick's.
    const int checksBeforeTick = surfaceChecks;
    DeviceDisplayLink::FireAll();
    EXPECT_EQ(s_Frames, started + 2);
    EXPECT_EQ(surfaceChecks, checksBeforeTick + 1);

    // Only a resigned application is unpaused by becoming active.
    controller.SetPaused(true);
    // The controller is paused but not resigned at this point, so the activation has to leave the
    // pause alone. The tick that follows therefore adds no frame, and the total stays at started +
    // 2.
    DeviceApplicationHost::BecomeActive();
    EXPECT_TRUE(controller.Paused());
    DeviceDisplayLink::FireAll();
    EXPECT_EQ(s_Frames, started + 2);
    controller.SetPaused(false);
    DeviceApplicationHost::Terminate();
    DeviceApplicationHost::SetDelegate(nullptr);
}

TEST(QortaAppControllerChild, DISABLED_TerminationWhilePausedCleansUp)
{
    QortaAppController controller;
    StartController(controller);
    DeviceApplicationHost::ResignActive();
    ASSERT_TRUE(EngineIsPaused());
    // The engine is paused by the resignation here, and termination has to clean it up all the
    // same.
    DeviceApplicationHost::Terminate();
    EXPECT_FALSE(IsEngineGraphicsInitialized()) << "the engine was cleaned up";
    // A repeated termination and a late tick have to pass without harm once the engine is gone.
    // The marker below is printed only if both return.
    DeviceApplicationHost::Terminate();
    DeviceDisplayLink::FireAll();
    fflush(stdout);
    printf("terminated\n");
    DeviceApplicationHost::SetDelegate(nullptr);
}

TEST(QortaAppControllerChild, DISABLED_ApplicationMainRunsTheLifeCycle)
{
    PrepareChild();
    DeviceApplicationRun run;
    run.frames = 3;
    // The controller is made from its class name, which PrepareChild registered, so this test
    // neither creates one nor sets a delegate. The call covers launch, activation, three ticks and
    // termination, and has to return 0.
    EXPECT_EQ(DeviceApplicationMain(QortaAppController::kClassName, run), 0);
    EXPECT_EQ(s_Frames, 5) << "two at start, one per tick";
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    printf("main returned\n");
}

// A system alert at launch: active, resigned and active again before the
// start's turn. One start runs (a second would be the double-start assertion,
// which ends the process).
TEST(QortaAppControllerChild, DISABLED_ActivationsBeforeTheStartTurnStartOnce)
{
    PrepareChild();
    QortaAppController controller;
    DeviceApplicationHost::SetDelegate(&controller);
    DeviceApplicationHost::Launch();
    DeviceRunLoop::RunOneTurn();
    DeviceApplicationHost::BecomeActive();
    DeviceApplicationHost::ResignActive();
    DeviceApplicationHost::BecomeActive();
    // Two activations have passed, yet one start is queued. The resignation between them neither
    // cancels it nor lets the second activation add another.
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 1u);
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 1u);
    EXPECT_TRUE(IsShellStarted());
    // The early resignation must not leave a pause behind, or the engine would start without
    // drawing.
    EXPECT_FALSE(EngineIsPaused());
    DeviceApplicationHost::Terminate();
    printf("started once\n");
}

TEST(QortaAppControllerChild, DISABLED_AControllerReleasedBeforeItsTurnIsNotStarted)
{
    PrepareChild();
    {
        QortaAppController controller;
        DeviceApplicationHost::SetDelegate(&controller);
        DeviceApplicationHost::Launch();
        DeviceApplicationHost::BecomeActive();
        // No turn has run since the launch, so the one pending call comes from the activation, and
        // the launch itself queued nothing. The closing brace then destroys the controller while
        // that call is still waiting.
        ASSERT_EQ(DeviceRunLoop::PendingCount(), 1u);
    }
    // The queued call stays in the loop and is run, as the count of 1 shows, but it has to notice
    // that its controller is gone and start nothing.
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 1u);
    EXPECT_FALSE(IsShellStarted());
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    printf("released\n");
}

// With a frame folder: the displays present and write their frames, and the
// folder goes away in the tick of the quit, so that tick's frame is lost.
TEST(QortaAppControllerChild, DISABLED_AScriptQuitInATickEndsTheProcess)
{
    PrepareChild();
    // It is static because the hook below captures nothing. It stays empty when the parent sets no
    // frame folder, and then the hook removes nothing and presents are only counted.
    static std::string s_LostFolder;
    if (const char* folder = getenv("QORTA_TEST_FRAME_FOLDER"))
    {
        s_LostFolder = folder;
        Registered<DisplayManagerSlots>().Present = [] { DisplayManager::Instance()->present(); };
        ASSERT_TRUE(SetPresentedFrameFolder(s_LostFolder));
    }
    // Asked in the second display-link tick (two frames run at start).
    Registered<PlayerLoopHooks>().hooks[kHookAfterUpdateManager4] = [] {
        // The time-update hook has already counted the current frame. Two frames at start and one
        // in the first tick make 3, so 4 is the second tick. Testing for equality makes the
        // request happen once.
        if (s_Frames != 4)
            return;
        std::error_code ignored;
        // The overload taking an error code does not throw, so a failed removal cannot end the
        // process by an exception and be mistaken for the quit.
        if (!s_LostFolder.empty())
            std::filesystem::remove_all(s_LostFolder, ignored);
        InputManagerInstance()->SetShouldQuit(true);
        printf("quit asked\n");
    };
    DeviceApplicationRun run;
    // Ten ticks are far more than the two needed, so the process ends by the quit and not because
    // the run is used up.
    run.frames = 10;
    DeviceApplicationMain(QortaAppController::kClassName, run);
    // This line is reached only if the quit did not end the process, and the parents check that it
    // is absent.
    printf("main returned\n");
}

TEST(QortaAppControllerChild, DISABLED_FramesRenderThroughTheOpenGLESDevice)
{
    PrepareChild();
    // The displays present: the main display's surface carries the device's frames.
    Registered<DisplayManagerSlots>().Present = [] { DisplayManager::Instance()->present(); };
    const char* folder = getenv("QORTA_TEST_FRAME_FOLDER");
    ASSERT_NE(folder, nullptr);
    SetPresentedFrameFolder(folder);
    // The hook below reads the presented pixels back from the context, so they have to be kept
    // after the present.
    EAGLContext::SetKeepsPresentedPixels(true);
    // A system with OpenGL ES 3.0 (and without Metal): the data's API limit decides.
    DeviceSystem::SetSystemVersion("7.1");
    SetSystemVersionFlags();
    // Read at the start of each frame, about the frames before it.
    static int s_Renderer = -1, s_LeftOpen = 0, s_Presented = 0, s_Checked = 0, s_Black = 0;
    // This replaces the counting hook from PrepareChild, so s_Frames does not move in this test.
    // It runs at the start of a frame, when the frame before should already be closed: an open one
    // adds to s_LeftOpen.
    Registered<PlayerLoopHooks>().hooks[kHookAfterTimeUpdate] = [] {
        if (!HasCurrentGfxDevice())
            return;
        s_Renderer = CurrentGfxDevice().GetRenderer();
        s_LeftOpen += CurrentGfxDevice().HasOpenFrame() ? 1 : 0;
        // The shared context is not the one that presents to the display, so it is passed over. An
        // unchanged present count means no new picture since the last look, and so no present is
        // judged twice.
        EAGLContext* context = GetMainDisplayEAGLContext();
        if (context == nullptr || context == SharedEAGLContext() || context->PresentCount() == s_Presented)
            return;
        s_Presented = context->PresentCount();
        // The demo's main camera draws every frame: no frame is left black.
        const std::vector<uint8_t>& pixels = context->PresentedPixels();
        bool black = true;
        // Pixels are four bytes each, and the fourth is left out of the test. The loop stops at
        // the first pixel with any colour, so one lit pixel is enough; an empty buffer counts as
        // black.
        for (size_t i = 0; black && i + 3 < pixels.size(); i += 4)
            black = pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
        ++s_Checked;
        s_Black += black ? 1 : 0;
    };
    DeviceApplicationRun run;
    run.frames = 4;
    DeviceApplicationMain(QortaAppController::kClassName, run);
    const char* expected = getenv("QORTA_TEST_EXPECTED_RENDERER");
    ASSERT_NE(expected, nullptr);
    // The parent passes the renderer's number as text, and s_Renderer starts at -1, so a run in
    // which the hook saw no device fails here.
    EXPECT_EQ(atoi(expected), s_Renderer);
    EXPECT_EQ(0, s_LeftOpen);
    // Each look is about earlier frames, so the last frame's present is not seen by the hook. The
    // counts are therefore checked as lower bounds.
    EXPECT_GE(s_Presented, 3);
    EXPECT_GE(s_Checked, 2);
    EXPECT_EQ(0, s_Black) << "presented frames that no camera drew";
    printf("frames checked\n");
}

namespace
{
int s_Rebuilds = 0;
// It holds the slot's own function while the counting wrapper stands in its place. The wrapper
// captures nothing, so the pointer has to live outside the test body.
void (*s_Rebuild)(const RenderingSurfaceParams&) = nullptr;
} // namespace

// The engine view's rebuilds in a running game: the recreation's own frame is
// drawn but not shown, a rotation's following frame is shown, a paused game
// rebuilds without drawing, and a half turn rebuilds nothing.
// A script's full-screen movie request in the fourth frame, as its internal
// call makes it: red behind the movie, no controls, aspect fit. With
// QORTA_METAL=layer the system has Metal (our layer's device) and the data
// asks for it.
TEST(QortaAppControllerChild, DISABLED_AFullScreenMovieShowsInThePresentedFrames)
{
    PrepareChild();
    Registered<DisplayManagerSlots>().Present = [] { DisplayManager::Instance()->present(); };
    const char* folder = getenv("QORTA_TEST_FRAME_FOLDER");
    ASSERT_NE(folder, nullptr);
    SetPresentedFrameFolder(folder);
    SetStandInMetalDeviceAvailable(MetalLayerRequested());
    DeviceSystem::SetSystemVersion(MetalLayerRequested() ? "8.0" : "7.1");
    SetSystemVersionFlags();
    Registered<PlayerLoopHooks>().hooks[kHookAfterTimeUpdate] = [] {
        // This hook takes the place of the counting one, so it increments s_Frames itself. The
        // request goes out once, in the second tick after the two frames at start.
        if (++s_Frames != 4)
            return;
        static const uint8_t red[4] = {255, 0, 0, 255};
        static const char name[] = "intro.mp4";
        ASSERT_NE(Registered<ShellMovieSlots>().PlayFullScreenMovie, nullptr);
        // The name is passed with its length and without the terminating zero: sizeof gives 10 for
        // "intro.mp4", less 1 is 9.
        Registered<ShellMovieSlots>().PlayFullScreenMovie(name, sizeof(name) - 1, red, 3, 1);
    };
    DeviceApplicationRun run;
    // The parent needs at least 30 written frames, with the movie's nine ticks and some of the
    // game's frames on either side.
    run.frames = 40;
    // As the player does: the layer's thread writes every frame before the engine goes.
    run.beforeTerminate = StopMetalLayerIfRequested;
    DeviceApplicationMain(QortaAppController::kClassName, run);
    printf("ran %d game frames\n", s_Frames);
}

TEST(QortaAppControllerChild, DISABLED_RecreationFramesAreHiddenAndRotationFramesShown)
{
    QortaAppController controller;
    StartController(controller);
    QortaView* view = AppQortaView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(controller.QortaView(), view);
    // The original has to be saved before the slot is overwritten, or the wrapper would call
    // itself without end.
    s_Rebuild = Registered<QortaViewDisplaySlots>().RecreateMainDisplaySurface;
    ASSERT_NE(s_Rebuild, nullptr);
    Registered<QortaViewDisplaySlots>().RecreateMainDisplaySurface = [](const RenderingSurfaceParams& params) {
        ++s_Rebuilds;
        s_Rebuild(params);
    };
    // One change to the view and what it should add to each counter. The name appears only in
    // failure messages.
    struct Step
    {
        const char* name;
        void (*run)(QortaAppController& controller, QortaView& view);
        int rebuilds, frames, presents;
    };
    // The order matters, because each step starts from the view the one before it left. The half
    // turn finds it at 568 by 320, and the last step brings it back to 320 by 568.
    const Step steps[] = {
        {"resized, then a repaint",
         [](QortaAppController& c, QortaView& v) {
             // Half a point more in width is already a change of size, so the layout rebuilds the
             // surface and draws one hidden frame. The explicit repaint adds the second frame,
             // which is the one presented.
             v.SetFrame(0, 0, 320.5f, 568);
             v.LayoutSubviews();
             c.Repaint();
         },
         1, 2, 1},
        {"a quarter turn",
         [](QortaAppController&, QortaView& v) {
             // The size changes between the two rotation calls, as in a real turn. The layout's
             // rebuild draws a hidden frame, and the frame that follows the rotation is shown: 2
             // frames, 1 present.
             v.WillRotateTo(3);
             v.SetFrame(0, 0, 568, 320);
             v.LayoutSubviews();
             v.DidRotate();
         },
         1, 2, 1},
        {"a half turn",
         [](QortaAppController&, QortaView& v) {
             // The orientation changes but the frame does not, so the layout finds the surface
             // still fitting.
             v.WillRotateTo(4);
             v.LayoutSubviews();
             v.DidRotate();
         },
         0, 0, 0},
        {"a quarter turn while paused",
         [](QortaAppController& c, QortaView& v) {
             // The surface is rebuilt to the new size even while paused, so it fits when the game
             // resumes. The pause is lifted only after the rotation has ended, and lifting it
             // draws nothing by itself.
             c.SetPaused(true);
             v.WillRotateTo(1);
             v.SetFrame(0, 0, 320, 568);
             v.LayoutSubviews();
             v.DidRotate();
             c.SetPaused(false);
         },
         1, 0, 0},
    };
    for (const Step& step : steps)
    {
        // Differences are taken afresh for each step, so the frames of the start and of earlier
        // steps do not matter.
        const int rebuilds = s_Rebuilds, frames = s_Frames, presents = s_Presents;
        step.run(controller, *view);
        EXPECT_EQ(s_Rebuilds - rebuilds, step.rebuilds) << step.name;
        EXPECT_EQ(s_Frames - frames, step.frames) << step.name;
        EXPECT_EQ(s_Presents - presents, step.presents) << step.name;
        // A rebuild still pending would be carried out later and counted in the wrong step.
        EXPECT_FALSE(view->NeedsRecreation()) << step.name;
    }

    // A plug-in asking for 4 samples gets them where multisampling exists (OpenGL ES 3.0), none on 2.0.
    class FourSamples : public RenderPluginDelegate
    {
    public:
        // The delegate both lists the callback by its selector name and overrides the method. The
        // override changes the parameters in place, before the new surface is made from them.
        FourSamples() { Implements({"onBeforeMainDisplaySurfaceRecreate:"}); }
        void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override { params->sampleCount = 4; }
    };
    SetAppRenderDelegate(std::make_shared<FourSamples>());
    view->RecreateGLESSurface();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->surface(), nullptr);
    EXPECT_EQ(main->surface()->sampleCount, QortaSelectedRenderingAPI() == 3 ? 4 : 0) << "API " << QortaSelectedRenderingAPI();
    printf("API %d samples %d\n", QortaSelectedRenderingAPI(), main->surface()->sampleCount);
    // The delegate is taken away before termination, so the engine's shutdown does not run with
    // the test's plug-in attached.
    SetAppRenderDelegate(nullptr);
    printf("rebuilds checked\n");
    fflush(stdout);
    DeviceApplicationHost::Terminate();
    DeviceApplicationHost::SetDelegate(nullptr);
}

TEST_F(QortaAppControllerLifecycleTest, RecreationFramesAreHiddenAndRotationFramesShown)
{
    ChildTestResult child = RunChild("RecreationFramesAreHiddenAndRotationFramesShown");
    EXPECT_TRUE(child.Passed()) << child.output;
    // The marker shows that the child's body ran to its end, which its exit status alone does not
    // tell.
    EXPECT_NE(std::string::npos, child.output.find("rebuilds checked\n")) << child.output;
}

// The data's API limit picks the device: 2 draws on OpenGL ES 2.0, 3 on 3.0;
// both present the frames the demo's camera draws and write them.
TEST_F(QortaAppControllerLifecycleTest, TheOpenGLESDevicesRenderAndWriteEachPresentedFrame)
{
    struct Case
    {
        int targetIOSGraphics;
        int renderer;
    };
    const Case cases[] = {{2, kGfxRendererOpenGLES20}, {3, kGfxRendererOpenGLES30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.targetIOSGraphics);
        // This overwrites the data that SetUp wrote with this case's limit. The frame folder below
        // is new in each round, so pictures of one device cannot be taken for the other's.
        WriteData(c.targetIOSGraphics);
        TemporaryFolder frames;
        ChildTestResult child =
            RunTestInChildProcess("QortaAppControllerChild.DISABLED_FramesRenderThroughTheOpenGLESDevice",
                                  {{kLifecycleBundleVariable, m_Bundle.Path()},
                                   {DeviceContainer::kRootEnvironmentVariable, m_Root.Path()},
                                   {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                   {"QORTA_TEST_EXPECTED_RENDERER", std::to_string(c.renderer)},
                                   {"QORTA_TEST_FRAME_FOLDER", frames.Path()}});
        EXPECT_TRUE(child.Passed()) << child.output;
        EXPECT_NE(std::string::npos, child.output.find("frames checked\n")) << child.output;
        // The log line is checked as well as the renderer number, so the device has to be the one
        // that was actually created.
        const char* creation =
            c.renderer == kGfxRendererOpenGLES30 ? "Creating OpenGL ES 3.0 graphics device" : "Creating OpenGLES2.0";
        EXPECT_NE(std::string::npos, child.output.find(creation)) << child.output;
        for (const char* name : {"frame00000.png", "frame00002.png"})
        {
            FILE* file = fopen((frames.Path() + "/" + name).c_str(), "rb");
            ASSERT_NE(file, nullptr) << name;
            unsigned char signature[8] = {};
            EXPECT_EQ(8u, fread(signature, 1, 8, file));
            fclose(file);
            // Every PNG file starts with these eight bytes. They are compared as memory, since
            // they are a binary signature and not a string to be read up to a zero.
            EXPECT_EQ(0, memcmp(signature, "\x89PNG\r\n\x1a\n", 8)) << name;
        }
    }
}

// The movie's frames, decoded from the file the device's writer made, fill
// the presented frames while it plays: each frame's colour (within the
// codec's loss) for three display-link ticks (the data's 30 frames a second
// run the link every second refresh: 1/30 s a tick), letter-boxed over the
// red background; before and after it the game's frames present as they did.
// So on OpenGL ES 2.0 and 3.0, and on Metal through our layer.
TEST_F(QortaAppControllerLifecycleTest, AFullScreenMovieShowsInThePresentedFrames)
{
    // The movie's codec is lossy, so each channel may be off by this much either way: a stored 220
    // matches 214 to 226.
    const int kCodecTolerance = 6;
    const int kMetal = 4;
    // One solid colour for each movie frame. They lie much further apart than the tolerance, so a
    // decoded pixel can match only one of them, and none comes near the red background.
    const std::vector<DeviceMovieColour> colours = {{220, 200, 40}, {40, 180, 200}, {120, 40, 200}};
    for (int targetIOSGraphics : {2, 3, kMetal})
    {
        SCOPED_TRACE(targetIOSGraphics);
        WriteData(targetIOSGraphics);
        const std::string raw = m_Bundle.Path() + "/Data/Raw";
        // The folder may be left from the round before, and mkdir then fails without harm. If it
        // is really missing, writing the movie below fails and reports it.
        mkdir(raw.c_str(), 0755);
        std::string error;
        ASSERT_TRUE(WriteSolidDeviceMovie(raw + "/intro.mp4", DeviceMovieWriterSettings(), colours, error)) << error;
        TemporaryFolder frames;
        ChildTestResult child =
            RunTestInChildProcess("QortaAppControllerChild.DISABLED_AFullScreenMovieShowsInThePresentedFrames",
                                  {{kLifecycleBundleVariable, m_Bundle.Path()},
                                   {DeviceContainer::kRootEnvironmentVariable, m_Root.Path()},
                                   {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                   {"QORTA_METAL", targetIOSGraphics == kMetal ? "layer" : ""},
                                   {"QORTA_TEST_FRAME_FOLDER", frames.Path()}});
        ASSERT_TRUE(child.Passed()) << child.output;

        // Each presented frame: the movie colour at its centre (-1 when none)
        // and whether the rows above the letter-boxed movie are red.
        std::vector<int> shown;
        std::vector<PlayerFrame> presented;
        // The loop ends at the first number without a readable picture, so frames are expected to
        // be numbered from zero without gaps.
        for (int i = 0;; ++i)
        {
            char name[32];
            snprintf(name, sizeof(name), "/frame%05d.png", i);
            PlayerFrame frame;
            if (!ReadPlayerFrame(frames.Path() + name, frame))
                break;
            const uint8_t* centre = frame.At(frame.width / 2, frame.height / 2);
            // An eighth of the way down lies well above the movie. In a frame of 320 by 568, for
            // example, this is row 71, while the movie starts at row 204.
            const uint8_t* bar = frame.At(frame.width / 2, frame.height / 8);
            // The background does not pass through the codec, so its red has to be exact.
            const bool redBars = bar[0] == 255 && bar[1] == 0 && bar[2] == 0;
            int colour = -1;
            // The colour is looked for only when the bars are red, so a game frame whose centre
            // happens to resemble a movie colour stays at -1.
            for (int c = 0; c < 3 && redBars; ++c)
                if (std::abs(centre[0] - colours[c].r) <= kCodecTolerance &&
                    std::abs(centre[1] - colours[c].g) <= kCodecTolerance &&
                    std::abs(centre[2] - colours[c].b) <= kCodecTolerance)
                    colour = c;
            // Red bars around an unknown centre mean that the movie is up but shows a wrong
            // picture. Stored only as -1, that would look like a game frame.
            if (redBars && colour < 0)
                ADD_FAILURE() << "frame " << i << " has the movie's bars and centre " << int(centre[0]) << " "
                              << int(centre[1]) << " " << int(centre[2]);
            // Both vectors grow together, so an index found in one is valid in the other.
            shown.push_back(colour);
            presented.push_back(std::move(frame));
        }
        ASSERT_GE(shown.size(), 30u) << child.output;
        const auto first = std::find(shown.begin(), shown.end(), 0);
        ASSERT_NE(first, shown.end()) << "no movie frame was presented";
        const size_t start = size_t(first - shown.begin());
        // The first frame is not presented and the request is made in the fourth, so the second,
        // third and fourth should come before the movie.
        ASSERT_GE(start, 3u) << "the game's frames come first";
        const size_t kMovieTicks = 9;
        // The comparison is strict, so at least one frame follows the movie. It also keeps the
        // range copied below inside the vector.
        ASSERT_LT(start + kMovieTicks, shown.size());
        const std::vector<int> movieFrames(shown.begin() + long(start), shown.begin() + long(start + kMovieTicks));
        EXPECT_EQ(movieFrames, std::vector<int>({0, 0, 0, 1, 1, 1, 2, 2, 2}));
        // The movie is letter-boxed: aspect fit of 2:1 across the frame's width.
        const PlayerFrame& during = presented[start];
        // With a frame of 320 by 568 the movie is 160 high and starts at (568 - 160) / 2 = 204, so
        // it covers rows 204 to 363. The background is then probed at rows 202 and 365, and the
        // movie at 206 and 361. Staying two rows off the edges avoids rows where the two may
        // blend.
        const int movieHeight = during.width / 2;
        const int top = (during.height - movieHeight) / 2;
        for (int y : {top - 2, top + movieHeight + 1})
        {
            const uint8_t* p = during.At(during.width / 2, y);
            EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0) << "background at row " << y;
        }
        for (int y : {top + 2, top + movieHeight - 3})
        {
            const uint8_t* p = during.At(during.width / 2, y);
            // Red alone tells the movie from the background here: 220 against 255 is far more than
            // the tolerance.
            EXPECT_NEAR(p[0], colours[0].r, kCodecTolerance) << "movie at row " << y;
        }
        // The game presents again after the movie, as it did before it.
        for (size_t i = start + kMovieTicks; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], -1) << "frame " << i;
        // The last game frame before the movie is compared with the last frame of the run, at a
        // corner pixel. A difference would mean that the movie left something changed in how the
        // game is drawn or presented.
        const uint8_t* before = presented[start - 1].At(4, 4);
        const uint8_t* after = presented.back().At(4, 4);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(after[c], before[c], 2) << "the game's corner, channel " << c;
        if (targetIOSGraphics == kMetal)
        {
            // The pictures alone do not tell which device drew them, so the log has to show Metal
            // starting and no OpenGL device being created in its place.
            EXPECT_NE(child.output.find("Initializing Metal device caps\n"), std::string::npos) << child.output;
            EXPECT_EQ(child.output.find("Creating OpenGL"), std::string::npos) << child.output;
            EXPECT_EQ(child.output.find("Metal layer error"), std::string::npos) << child.output;
            EXPECT_EQ(child.output.find("no Metal pipeline"), std::string::npos) << child.output;
        }
        else
            EXPECT_NE(child.output.find("Creating OpenGL"), std::string::npos);
    }
}

TEST_F(QortaAppControllerLifecycleTest, LaunchStartsNoGraphicsAndActivationStartsOnTheNextTurn)
{
    ChildTestResult child = RunChild("StartsOnTheTurnAfterTheFirstActivation");
    EXPECT_TRUE(child.Passed()) << child.output;
    const std::string& out = child.output;
    const size_t launch = Find(out, "-> applicationDidFinishLaunching()\n");
    const size_t launched = Find(out, "launched\n");
    const size_t active = Find(out, "-> applicationDidBecomeActive()\n");
    const size_t graphics = Find(out, "Initialize engine version: ");
    ASSERT_NE(launch, std::string::npos) << out;
    ASSERT_NE(active, std::string::npos) << out;
    ASSERT_NE(graphics, std::string::npos) << out;
    // The launched marker needs no check of its own: if it were missing, its position would be
    // npos, the largest size_t, and the second comparison would fail.
    EXPECT_LT(launch, launched) << out;
    EXPECT_LT(launched, active) << out;
    EXPECT_LT(active, graphics) << out;
}

TEST_F(QortaAppControllerLifecycleTest, ResignAndActivationPauseAndResumeOnTheSameDisplayLink)
{
    ChildTestResult child = RunChild("ResignRunsOneLastFrameAndActivationResumes");
    EXPECT_TRUE(child.Passed()) << child.output;
    const std::string& out = child.output;
    // The activation line is listed twice. Searching on from the last hit makes the second entry
    // match only an activation logged after the return to the foreground.
    const std::vector<const char*> lines = {
        "-> applicationDidBecomeActive()\n", "-> applicationWillResignActive()\n", "-> applicationDidEnterBackground()\n",
        "-> applicationWillEnterForeground()\n", "-> applicationDidBecomeActive()\n",
    };
    size_t at = 0;
    for (const char* line : lines)
    {
        at = Find(out, line, at);
        ASSERT_NE(at, std::string::npos) << line << out;
        ++at;
    }
}

TEST_F(QortaAppControllerLifecycleTest, TerminationWhilePausedCleansUpAndExitsWithZero)
{
    ChildTestResult child = RunChild("TerminationWhilePausedCleansUp");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_EQ(child.exitStatus, 0);
    const size_t terminate = Find(child.output, "-> applicationWillTerminate()\n");
    ASSERT_NE(terminate, std::string::npos) << child.output;
    EXPECT_LT(terminate, Find(child.output, "terminated\n")) << child.output;
}

TEST_F(QortaAppControllerLifecycleTest, ApplicationMainRunsLaunchActivationFramesAndTermination)
{
    ChildTestResult child = RunChild("ApplicationMainRunsTheLifeCycle");
    EXPECT_TRUE(child.Passed()) << child.output;
    const std::vector<const char*> lines = {
        "-> applicationDidFinishLaunching()\n", "-> applicationDidBecomeActive()\n", "Initialize engine version: ",
        // The scripting manager stored in the first data file loads its assemblies.
        "Begin MonoManager ReloadAssembly\n", "- Completed reload, in ", "-> applicationWillTerminate()\n",
        "main returned\n",
    };
    size_t at = 0;
    for (const char* line : lines)
    {
        // The search goes on from the start of the last hit. Neighbouring entries differ, so one
        // line of output cannot satisfy two of them.
        at = Find(child.output, line, at);
        ASSERT_NE(at, std::string::npos) << line << child.output;
    }
}

TEST_F(QortaAppControllerLifecycleTest, ActivationsBeforeTheStartTurnStartTheEngineOnce)
{
    ChildTestResult child = RunChild("ActivationsBeforeTheStartTurnStartOnce");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(Find(child.output, "started once\n"), std::string::npos) << child.output;
}

// The frame of the quit's tick is lost: the run is no success, and says why.
TEST_F(QortaAppControllerLifecycleTest, AScriptQuitAfterALostFrameIsNotASuccess)
{
    // The child gets a subfolder, because it deletes the whole folder it is given. The temporary
    // folder around it stays in place for its own clean-up.
    TemporaryFolder frames;
    ChildTestResult child =
        RunTestInChildProcess("QortaAppControllerChild.DISABLED_AScriptQuitInATickEndsTheProcess",
                              {{kLifecycleBundleVariable, m_Bundle.Path()},
                               {DeviceContainer::kRootEnvironmentVariable, m_Root.Path()},
                               {"LIBGL_ALWAYS_SOFTWARE", "1"},
                               {"QORTA_TEST_FRAME_FOLDER", frames.Path() + "/frames"}});
    // The process ends inside the test body, so Google Test has no result to report. The exit
    // status is compared directly.
    EXPECT_EQ(child.exitStatus, 1) << child.output;
    EXPECT_NE(Find(child.output, "quit asked\n"), std::string::npos) << child.output;
    // The path is given only up to the first digit of the number, so the check does not depend on
    // which frame was lost.
    EXPECT_NE(Find(child.output, "cannot write frame " + frames.Path() + "/frames/frame0"), std::string::npos)
        << child.output;
    EXPECT_EQ(Find(child.output, "main returned\n"), std::string::npos) << child.output;
}

TEST_F(QortaAppControllerLifecycleTest, AControllerReleasedWithItsStartQueuedIsNotStarted)
{
    ChildTestResult child = RunChild("AControllerReleasedBeforeItsTurnIsNotStarted");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(Find(child.output, "released\n"), std::string::npos) << child.output;
}

TEST_F(QortaAppControllerLifecycleTest, AScriptQuitInATickEndsTheProcessWithZeroAfterThatFrame)
{
    // Without a frame folder the child only counts presents, so no frame can be lost and the same
    // quit ends with 0.
    ChildTestResult child = RunChild("AScriptQuitInATickEndsTheProcess");
    EXPECT_EQ(child.exitStatus, 0) << child.output;
    EXPECT_NE(Find(child.output, "quit asked\n"), std::string::npos) << child.output;
    // A quit asked by a script ends the process from within the tick and does not pass through the
    // application's termination callback.
    EXPECT_EQ(Find(child.output, "-> applicationWillTerminate()"), std::string::npos) << child.output;
    EXPECT_EQ(Find(child.output, "main returned\n"), std::string::npos) << child.output;
}
