// The display manager over the headless device's screens: connections for
// screens present at launch and connected later, their lazily built surfaces,
// disconnection, the engine's display queries and the manager's assertions.
#include "Classes/DisplayManager.h"
#include "Classes/GlesHelper.h"
#include "Classes/MetalHelper.h"
#include "Classes/ProcessEntry.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/tests/StandInGfxDevices.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSystem.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/tests/GlesSurfaceTestSupport.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <malloc.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Builds the process-wide state the display manager works on: the player settings, the graphics
// devices, the app controller as delegate, the main screen and the registered slots. Assertions
// are collected instead of ending the run. The OpenGL ES tests go on from here with Launch, while
// the Metal test selects its own rendering API.
class DisplayManagerTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        // The class has to be registered before the settings object can be created by its class ID
        // on the next lines.
        SetUpRegistry({PlayerSettings::RegisterClass});
        m_Player = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_Player->m_Use32BitDisplayBuffer = true;
        m_Player->m_Use24BitDepthBuffer = true;
        // With this setting Launch expects the rendering API 2 to be selected. The Metal test
        // overwrites it before selecting.
        m_Player->m_TargetIOSGraphics = 2;
        // The settings go into their slot before any test selects a rendering API.
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_Player);
        ResetShellStateForTests();
        RegisterStandInGfxDevices();
        // The handler returns after recording, so the code that raised the assertion carries on.
        // It captures this fixture, so TearDown must put the previous handler back before the
        // fixture goes.
        m_PreviousHandler = SetDeviceAssertionHandler([this](const char* file, int line, const std::string& message) {
            m_Assertions.push_back(std::string(file) + ":" + std::to_string(line) + " " + message);
        });
        DeviceApplicationHost::SetDelegate(&m_Controller);
        // 32 by 24 points at scale 2 make a main screen of 64 by 48 pixels.
        DeviceScreen::Main().SetBounds(32.0f, 24.0f, 2.0f);
        // Built here and not with the fixture, after the shell state has been reset; TearDown
        // likewise chooses when it ends.
        m_Surfaces.emplace();
        RegisterDisplaySurfacesGLES20();
        RegisterDisplayManager();
        Registered<ShellInterfaceSlots>().SelectedRenderingApi = &QortaSelectedRenderingAPI;
        GetGlesCapabilities() = {true, false, true};
    }
    void TearDown() override
    {
        // The displays go first, while the surface fixture and its context still exist, since
        // their surfaces own GL objects that are deleted with them.
        DisplayManager::ResetForTests();
        m_Surfaces.reset();
        ResetGlesHelperForTests();
        DeviceApplicationHost::SetDelegate(nullptr);
        SetDeviceAssertionHandler(m_PreviousHandler);
        ResetShellStateForTests();
        DeviceScreen::Reset();
        DeviceNotificationCenter::Reset();
        // Empties the surface slots of every back end, whichever one the test used.
        for (int backEnd = 0; backEnd < kSurfaceBackEndCount; ++backEnd)
            GetDisplaySurfaceSlots(SurfaceBackEnd(backEnd)) = {};
        Registered<DisplayManagerSlots>() = {};
        Registered<EngineViewSlots>() = {};
        Registered<DisplayViewSlots>() = {};
        Registered<ScreenSlots>() = {};
        Registered<ShellInterfaceSlots>() = {};
        Registered<DisplayListSlots>() = {};
        Registered<CameraRenderDriverSlots>() = {};
        // The slot is cleared before the object is destroyed, so it does not keep a dangling
        // pointer, and the registry goes only after the object.
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Player);
        TearDownRegistry();
        UnregisterGfxDevices();
    }

    // The shell's launch steps as far as the displays take part.
    bool Launch()
    {
        // A false result makes the tests skip, or fail where GL is required, instead of running on
        // without a context.
        if (!m_Surfaces->context.IsOpen())
            return false;
        m_Controller.SelectRenderingAPI();
        if (QortaSelectedRenderingAPI() != 2)
            return false;
        // Called through the slot, as the engine does it, so the registration is tested as well.
        Registered<DisplayManagerSlots>().Initialize();
        return true;
    }

    // Created in SetUp and destroyed by hand in TearDown; the pointer itself owns nothing.
    PlayerSettings* m_Player = nullptr;
    QortaAppController m_Controller;
    // One entry for each assertion, in order, written as "file:line message".
    std::vector<std::string> m_Assertions;
    DeviceAssertionHandler m_PreviousHandler;
    // Optional, so that its life can begin and end at fixed points of SetUp and TearDown.
    std::optional<GlesSurfaceFixture> m_Surfaces;
};

// Follows the main display from launch to the start of rendering. The view exists at once but is
// in no window, and the surface comes only with InitMainDisplayRendering.
TEST_F(DisplayManagerTest, LaunchGivesTheMainScreenAHiddenEngineViewAndItsContextToTheBridge)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    DisplayManager* manager = DisplayManager::Instance();
    EXPECT_EQ(1, GetDisplayCount());
    DisplayConnection* main = manager->mainDisplay();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, manager->display(&DeviceScreen::Main()));
    EXPECT_EQ(main->view(), Registered<DisplayManagerSlots>().MainDisplayView());
    EXPECT_EQ(main->view(), QortaViewOfApp()) << "the engine view is the controller's";
    EXPECT_EQ(nullptr, main->view()->Superview()) << "not shown yet";
    EXPECT_FALSE(main->window()->IsKeyAndVisible());
    EXPECT_EQ(2.0f, main->view()->ContentScaleFactor());
    // 32 points times the scale of 2; the height is 24 times 2 in the same way.
    EXPECT_EQ(64.0f, main->screenWidth());
    EXPECT_EQ(48.0f, main->screenHeight());
    EXPECT_EQ(nullptr, main->surface()) << "no surface before rendering starts";

    Registered<DisplayManagerSlots>().InitMainDisplayRendering();
    ASSERT_NE(main->surface(), nullptr);
    EAGLContext* context = main->surfaceGLES()->context;
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context, SharedEAGLContext()) << "the display has a context of its own";
    // Contexts of one sharegroup see each other's renderbuffers and textures. The disconnection
    // tests below rely on this when they ask the shared context about a display's objects.
    EXPECT_EQ(SharedEAGLContext()->GetSharegroup(), context->GetSharegroup());
    ASSERT_NE(Registered<ScreenSlots>().MainDisplayContext, nullptr);
    EXPECT_EQ(context, Registered<ScreenSlots>().MainDisplayContext());
    EXPECT_TRUE(m_Assertions.empty());
}

// Connecting a screen gives it only a connection. The view, window and surface are built by the
// first size query.
TEST_F(DisplayManagerTest, AScreenConnectedLaterGetsAConnectionAndASurfaceOnFirstQuery)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    ASSERT_NE(Registered<CameraSlots>().DisplayCount, nullptr);
    EXPECT_EQ(1, Registered<CameraSlots>().DisplayCount()) << "what the cameras are told";
    static int s_ListUpdates = 0;
    // Being static, the counter keeps its value when the test is repeated in one process, so it is
    // set back.
    s_ListUpdates = 0;
    // The display list reads the screens through its slots when it is handed over.
    DisplayListSlots& list = Registered<DisplayListSlots>();
    static int (*s_Count)() = nullptr;
    // The replacement below calls the saved function, so the list still receives the real number
    // of screens.
    s_Count = list.ScreenCount;
    list.ScreenCount = [] { return ++s_ListUpdates, s_Count(); };

    DeviceNotificationCenter::AddObserver("UIScreenDidConnectNotification", [](const DeviceNotification&) {});
    // The connection is there as soon as this returns, because the manager observes the screen
    // notifications.
    DeviceScreen* external = DeviceScreen::Connect(640.0f, 360.0f, 1.0f);
    external->SetNativeScale(false, 0.0f);
    DisplayConnection* connection = DisplayManager::Instance()->display(external);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(2, GetDisplayCount());
    EXPECT_EQ(2, Registered<CameraSlots>().DisplayCount()) << "a camera on display 1 stays on";
    EXPECT_TRUE(IsDisplayAvailable(external));
    EXPECT_EQ(2, list.ScreenCount() - 0) << "both screens are listed";
    EXPECT_EQ(2, external->OverscanCompensation());
    EXPECT_EQ(nullptr, connection->view()) << "built on the first query";

    int width = 0, height = 0, renderWidth = 0, renderHeight = 0;
    // Asking for the size is what builds the view and the surface, so the checks on them must come
    // after this call.
    GetDisplaySystemSize(external, &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(360, height);
    ASSERT_NE(connection->view(), nullptr);
    EXPECT_TRUE(connection->window()->IsKeyAndVisible());
    ASSERT_NE(connection->surface(), nullptr);
    renderWidth = int(connection->surface()->renderWidth);
    renderHeight = int(connection->surface()->renderHeight);
    EXPECT_EQ(width, renderWidth) << "an external display renders at its system extent";
    EXPECT_EQ(height, renderHeight);
    void* color = nullptr;
    void* depth = nullptr;
    GetDisplayRenderingBuffers(external, &color, &depth);
    EXPECT_NE(color, nullptr);
    EXPECT_NE(depth, nullptr);
    EXPECT_EQ(color, connection->surface()->engineColorBuffer);

    // The manager's frame steps only visit displays with a surface.
    int visited = 0;
    // Two displays are connected, but the main one has no surface, as its rendering was not
    // started in this test. Only the external display is visited.
    DisplayManager::Instance()->enumerateDisplaysWithBlock([&](DisplayConnection*) { ++visited; });
    EXPECT_EQ(1, visited);
    EXPECT_TRUE(m_Assertions.empty());
}

// What one call to detach the cameras saw: the two buffers it was given, and whether the display's
// renderbuffer still existed at that moment. The last field is how the tests prove the order of
// detaching and deleting.
struct Detached
{
    void* color;
    void* depth;
    bool namesAlive;
};
// Kept outside the tests so that lambdas without a capture can add to it. It is shared, so each
// test that uses it clears it first.
std::vector<Detached> s_Detached;

// Asks the context that is current, so the caller must first make one of the display's sharegroup
// current. The entry point is looked up on the first call and kept.
bool IsRenderbuffer(GLuint name)
{
    static auto isRenderbuffer = reinterpret_cast<PFNGLISRENDERBUFFERPROC>(LookupGLEntryPoint("glIsRenderbuffer"));
    return isRenderbuffer(name) == GL_TRUE;
}
// The GL name of the display's drawable renderbuffer, copied before the screen goes, because the
// surface that holds it cannot be read afterwards.
GLuint s_DrawableRenderbuffer = 0;

// The cameras must let go of the surface's buffers while these still exist; only then may the GL
// objects be deleted. The detach slot records the state in between.
TEST_F(DisplayManagerTest, ADisconnectedScreenLosesItsCamerasThenItsGLObjects)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    s_Detached.clear();
    DeviceScreen* external = DeviceScreen::Connect(320.0f, 240.0f, 1.0f);
    int width = 0, height = 0;
    // Called for its side effect: without this query the connection would have no surface to lose.
    GetDisplaySystemSize(external, &width, &height);
    DisplayConnection* connection = DisplayManager::Instance()->display(external);
    ASSERT_NE(connection, nullptr);
    QortaDisplaySurfaceGLES* surface = connection->surfaceGLES();
    s_DrawableRenderbuffer = surface->drawableRenderbuffer;
    // The addresses are copied now, since the surface is released together with its connection.
    const Detached expected{surface->engineColorBuffer, surface->engineDepthBuffer, true};
    // Renderbuffers are shared with the shell's context, where they can be asked about.
    Registered<CameraRenderDriverSlots>().DetachCamerasFromSurfaces = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        EAGLContextScope scope(SharedEAGLContext());
        s_Detached.push_back({color, depth, IsRenderbuffer(s_DrawableRenderbuffer)});
    };

    // The work is done before this returns, so the checks can follow without waiting for a frame.
    DeviceScreen::Disconnect(external);
    ASSERT_EQ(1u, s_Detached.size());
    EXPECT_EQ(expected.color, s_Detached[0].color);
    EXPECT_EQ(expected.depth, s_Detached[0].depth);
    EXPECT_TRUE(s_Detached[0].namesAlive) << "the cameras are detached first";
    {
        // The same question as in the detach slot, now with the opposite answer: the name was
        // alive there and is gone here.
        EAGLContextScope scope(SharedEAGLContext());
        EXPECT_FALSE(IsRenderbuffer(s_DrawableRenderbuffer)) << "gone at once";
    }
    EXPECT_EQ(1, GetDisplayCount());
    EXPECT_FALSE(IsDisplayAvailable(external));
    EXPECT_NE(nullptr, DisplayManager::Instance()->mainDisplay());

    // A screen that has no connection changes nothing.
    DeviceNotification stray;
    stray.name = "UIScreenDidDisconnectNotification";
    // An address that belongs to no connected screen, so the manager finds no connection for it.
    stray.object = &stray;
    DeviceNotificationCenter::Post(stray);
    EXPECT_EQ(1u, s_Detached.size());
    EXPECT_EQ(1, GetDisplayCount());
}

// A second connect notification for the same screen replaces its connection. The old surface has
// to be given up in the same order as on a disconnect, cameras first.
TEST_F(DisplayManagerTest, AScreenConnectedTwiceLosesItsCamerasBeforeItsOldConnection)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    s_Detached.clear();
    DeviceScreen* external = DeviceScreen::Connect(320.0f, 240.0f, 1.0f);
    int width = 0, height = 0;
    // Gives the first connection a surface, so that there is something to detach when it is
    // replaced.
    GetDisplaySystemSize(external, &width, &height);
    QortaDisplaySurfaceGLES* surface = DisplayManager::Instance()->display(external)->surfaceGLES();
    s_DrawableRenderbuffer = surface->drawableRenderbuffer;
    const Detached expected{surface->engineColorBuffer, surface->engineDepthBuffer, true};
    Registered<CameraRenderDriverSlots>().DetachCamerasFromSurfaces = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        EAGLContextScope scope(SharedEAGLContext());
        s_Detached.push_back({color, depth, IsRenderbuffer(s_DrawableRenderbuffer)});
    };

    DeviceNotification again;
    again.name = "UIScreenDidConnectNotification";
    again.object = external;
    // Posted by hand, because the screen is already connected and only the notification is to be
    // repeated.
    DeviceNotificationCenter::Post(again);
    ASSERT_EQ(1u, s_Detached.size());
    EXPECT_EQ(expected.color, s_Detached[0].color);
    EXPECT_EQ(expected.depth, s_Detached[0].depth);
    EXPECT_TRUE(s_Detached[0].namesAlive);
    // Still the main and the external display: the new connection took the old one's place and was
    // not added beside it.
    EXPECT_EQ(2, GetDisplayCount());
    // The replacement starts out like a newly connected screen and gets its surface on the next
    // query.
    EXPECT_EQ(nullptr, DisplayManager::Instance()->display(external)->surface());
}

// The screen to unplug during the present. It is cleared when used, so the screen is disconnected
// only once even if the delegate is called several times.
DeviceScreen* s_GoingScreen = nullptr;

// The disconnect arrives while the display's own present is still running. Its surface must last
// until that step is over, and then be released without another frame.
TEST_F(DisplayManagerTest, AScreenThatGoesWhileItsFrameIsPresentedIsReleasedAfterThePresent)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    s_Detached.clear();
    s_GoingScreen = DeviceScreen::Connect(320.0f, 240.0f, 1.0f);
    int width = 0, height = 0;
    GetDisplaySystemSize(s_GoingScreen, &width, &height);
    // The name has to be kept here, as neither the connection nor its surface is left after the
    // present.
    s_DrawableRenderbuffer = DisplayManager::Instance()->display(s_GoingScreen)->surfaceGLES()->drawableRenderbuffer;
    Registered<CameraRenderDriverSlots>().DetachCamerasFromSurfaces = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        // The order is not checked in this test, so the last field is simply true; only the number
        // of calls counts.
        s_Detached.push_back({color, depth, true});
    };
    // A render delegate that unplugs the screen from inside the frame's present.
    const ShellServiceSlots previous = Registered<ShellServiceSlots>();
    Registered<ShellServiceSlots>().PerformRenderDelegateSelector = [](const char*, const void*) {
        // Takes the screen and leaves null behind before disconnecting, so a nested or later call
        // finds nothing to do.
        if (DeviceScreen* going = std::exchange(s_GoingScreen, nullptr))
            DeviceScreen::Disconnect(going);
        return true;
    };

    DisplayManager::Instance()->present();
    // Put back straight after the present, so no later step calls the delegate of this test.
    Registered<ShellServiceSlots>() = previous;
    EXPECT_EQ(1u, s_Detached.size());
    EXPECT_EQ(1, GetDisplayCount());
    EAGLContextScope scope(SharedEAGLContext());
    EXPECT_FALSE(IsRenderbuffer(s_DrawableRenderbuffer)) << "released once the present is over";
}

// With Metal selected a display's record is the whole Metal record: the
// Metal steps write the fields past the common part.
TEST_F(DisplayManagerTest, AMetalDisplaysSurfaceIsAWholeZeroFilledMetalRecord)
{
    // Restores the Metal and system version settings from a destructor, so it also happens when an
    // ASSERT leaves the test early.
    struct RestoreSystem
    {
        ~RestoreSystem()
        {
            SetStandInMetalDeviceAvailable(false);
            DeviceFrameworks::Reset();
            DeviceSystem::SetSystemVersion("");
            // The flags are worked out from the version, so they are set again after each change
            // of it, here as well as below.
            SetSystemVersionFlags();
        }
    } restore;
    DeviceFrameworks::SetPresent("Metal", true);
    DeviceSystem::SetSystemVersion("8.1");
    SetSystemVersionFlags();
    SetStandInMetalDeviceAvailable(true);
    // Replaces the fixture's setting, which asks for API 2. Launch is not used in this test,
    // because it accepts only that API.
    m_Player->m_TargetIOSGraphics = -1;
    m_Controller.SelectRenderingAPI();
    ASSERT_EQ(apiMetal, QortaSelectedRenderingAPI());

    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    ASSERT_NE(nullptr, main);
    main->createView(true, false);
    main->initRendering();
    ASSERT_NE(nullptr, main->surface());
    QortaDisplaySurfaceMTL* surface = main->surfaceMTL();
    // The usable size of a heap block is at least the size asked for and may be larger, so this is
    // a lower bound. A block meant for the common part alone would normally fall short of it.
    EXPECT_GE(malloc_usable_size(surface), sizeof(QortaDisplaySurfaceMTL));
    EXPECT_EQ(apiMetal, surface->api);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(SharedMetalDevice()), surface->device);
    EXPECT_NE(0u, surface->device);
    // The record makes its layer and queue; the main display's queue is the engine's.
    EXPECT_NE(0u, surface->layer);
    EXPECT_NE(0u, surface->commandQueue);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(MainDisplayCommandQueue()), surface->commandQueue);
    // Nothing has been drawn yet, so these handles still hold what the allocation left in them.
    // Zero in each shows that the record was cleared; leftover bytes would look like live objects.
    for (uintptr_t field : {surface->drawable, surface->drawableTexture, surface->renderTexture, surface->msaaTexture,
                            surface->depthTexture, surface->stencilTexture})
        EXPECT_EQ(0u, field);
    EXPECT_EQ(0u, surface->colorFormat);
    EXPECT_EQ(0u, surface->depthFormat);
    // Presenting before a drawable exists must pass without an assertion.
    DisplayManager::Instance()->present();
    EXPECT_TRUE(m_Assertions.empty());
}

TEST_F(DisplayManagerTest, UnknownScreensAnswerNothingAndChangeNothing)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    // The address of an int serves as an unknown screen. The queries may only compare it with the
    // screens they know, not read through it.
    int unknown = 0;
    // The sizes and pointers start with values that are not the expected ones, so the zeros and
    // nulls below prove that the outputs are cleared.
    int width = 7, height = 7;
    void* color = &width;
    void* depth = &width;
    GetDisplaySystemSize(&unknown, &width, &height);
    GetDisplayRenderingBuffers(&unknown, &color, &depth);
    SetDisplayRenderingResolution(&unknown, 10, 10);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    EXPECT_EQ(nullptr, color);
    EXPECT_EQ(nullptr, depth);
    EXPECT_FALSE(IsDisplayAvailable(&unknown));
    EXPECT_EQ(1, GetDisplayCount());
}

// A new resolution is only noted when it is requested, and the surface is rebuilt at the end of a
// present. Until then the frame goes on with the buffers it started with.
TEST_F(DisplayManagerTest, ARequestedResolutionIsAppliedAfterTheNextPresent)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    DeviceScreen* external = DeviceScreen::Connect(320.0f, 240.0f, 1.0f);
    int width = 0, height = 0;
    GetDisplaySystemSize(external, &width, &height);
    DisplayConnection* connection = DisplayManager::Instance()->display(external);
    // The fractions are dropped, so 100.7 by 60.2 becomes 100 by 60, both in the stored request
    // and in the surface.
    connection->requestRenderingResolution(100.7f, 60.2f);
    EXPECT_EQ(320u, connection->surface()->renderWidth) << "nothing before the present";
    // The output printed while the surface is rebuilt is captured and dropped.
    testing::internal::CaptureStdout();
    connection->present();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(100u, connection->surface()->renderWidth);
    EXPECT_EQ(60u, connection->surface()->renderHeight);
    EXPECT_EQ(100.0f, connection->requestedRenderingWidth());
    EXPECT_EQ(60.0f, connection->requestedRenderingHeight());
    EXPECT_FALSE(connection->needRecreateSurface());
    // The render size now differs from the drawable's, so the frame is drawn into a texture of its
    // own; the drawable keeps its width of 320.
    EXPECT_NE(0u, connection->surfaceGLES()->renderTexture);
    EXPECT_EQ(320u, connection->surface()->drawableWidth);

    // The engine's request for an external display waits for the present the same way.
    SetDisplayRenderingResolution(external, 80, 50);
    EXPECT_TRUE(connection->needRecreateSurface());
    EXPECT_EQ(80.0f, connection->requestedRenderingWidth());
    // The request for 80 is stored and marked, but the surface keeps the 100 of the last present.
    EXPECT_EQ(100u, connection->surface()->renderWidth);
}

// Both mistakes raise an assertion. The recording handler returns, so the test can go on from the
// first to the second and check them in order.
TEST_F(DisplayManagerTest, AnEngineViewOfAnotherClassAndASecondInitializeAreProgrammingErrors)
{
    QORTA_REQUIRE_GL_OR_SKIP(m_Surfaces->context.IsOpen(), "no OpenGL ES 2.0 context");
    m_Controller.SelectRenderingAPI();
    // Makes the controller's view count as one of another class, which the next Initialize must
    // report.
    Registered<DisplayViewSlots>().IsQortaView = [](DeviceView*) { return false; };
    Registered<DisplayManagerSlots>().Initialize();
    ASSERT_EQ(1u, m_Assertions.size());
    // The file label and the line number are part of the expected text, so they have to match
    // exactly and not only the message.
    EXPECT_EQ("Classes/Qorta/DisplayManager:92 You MUST use QortaView subclass as qorta view", m_Assertions[0]);
    DisplayManager::Initialize();
    ASSERT_EQ(2u, m_Assertions.size());
    EXPECT_EQ("Classes/Qorta/DisplayManager:388 [DisplayManager Initialize] called after creating handler",
              m_Assertions[1]);
}

TEST(DisplayManagerDeathTest, ASecondInitializeEndsInTheUncaughtExceptionHandler)
{
    // In this style the child process starts the test program anew and runs only this test,
    // instead of going on from a fork of the current process.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // With no handler set the assertion is thrown as an exception. Instance creates the manager
    // first, which makes the Initialize call the second one. The exception cannot leave the
    // noexcept lambda, so the program terminates, the installed handler prints the message and the
    // process ends with SIGABRT.
    EXPECT_EXIT(
        {
            SetDeviceAssertionHandler(nullptr);
            InstallUncaughtExceptionHandler();
            DisplayManager::Instance();
            // Nothing catches it on the way out, as on the main thread of a device.
            []() noexcept { DisplayManager::Initialize(); }();
        },
        testing::KilledBySignal(SIGABRT), "Uncaught exception:.*called after creating handler");
}

// Hiding the window takes it off its screen and showing it puts it back, so the screen pointer
// tells whether it is shown.
TEST_F(DisplayManagerTest, AShownWindowIsOnItsScreenAHiddenOneOnNone)
{
    QORTA_REQUIRE_GL_OR_SKIP(Launch(), "no OpenGL ES 2.0 context");
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    main->shouldShowWindow(false);
    EXPECT_TRUE(main->window()->IsHidden());
    EXPECT_EQ(nullptr, main->window()->ScreenPointer());
    main->shouldShowWindow(true);
    EXPECT_FALSE(main->window()->IsHidden());
    EXPECT_EQ(&DeviceScreen::Main(), main->window()->ScreenPointer());
}
} // namespace
