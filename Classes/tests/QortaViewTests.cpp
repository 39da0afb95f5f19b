// The engine view: the size it reports, its layer per rendering API, when it
// rebuilds the main display's surface and with what, rotation, touches, the
// main view's observers and the capture-authorization queries.
#include "Classes/DisplayManager.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/QortaAppController.h"
#include "Classes/QortaView.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/ios/DeviceCaptureDevice.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/IPhoneScreenState.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Stands for the main display's current surface, which the view compares with what the engine
// wants. SetUp does not reset it: it keeps its contents from test to test until
// MatchSurfaceToEngine overwrites it.
QortaDisplaySurfaceBase s_Surface;
// One entry for each rebuild the view asks for, holding a copy of the parameters. Its size is the
// number of rebuilds since it was last cleared.
std::vector<RenderingSurfaceParams> s_Rebuilt;
bool s_Multisampling = false;

// Puts three small functions in place of the display manager, so a rebuild request is only noted
// and no surface is made. Tests change s_Surface or the view and then look at s_Rebuilt.
class QortaViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetIPhoneScreenState();
        ResetShellStateForTests();
        DeviceNotificationCenter::Reset();
        QortaRenderingView::ResetLayerClassForTests();
        s_Rebuilt.clear();
        s_Multisampling = false;
        // Filled by position: the current surface, the rebuild, and whether multisampling is on.
        // The functions capture nothing, which is why their data lives in statics of this file.
        Registered<QortaViewDisplaySlots>() = {
            [] { return &s_Surface; },
            [](const RenderingSurfaceParams& params) { s_Rebuilt.push_back(params); },
            [] { return s_Multisampling; },
        };
    }
    void TearDown() override
    {
        Registered<QortaViewDisplaySlots>() = {};
        // The application's delegate is held globally and would otherwise get the next test's
        // events.
        SetAppRenderDelegate(nullptr);
        DeviceNotificationCenter::Reset();
        DeviceFrameworks::Reset();
        ResetShellStateForTests();
    }

    // A surface matching what the engine asks for now: nothing to rebuild.
    static void MatchSurfaceToEngine()
    {
        int requested[2], system[2];
        GetRequestedRenderingSize(&requested[0], &requested[1]);
        GetSystemSurfaceSize(&system[0], &system[1]);
        // Cleared before the sizes are filled in. Colour, depth and sample count are then 0, which
        // is what the engine asks for here, so a test can change a single field and know it is the
        // only difference.
        s_Surface = {};
        s_Surface.renderWidth = requested[0];
        s_Surface.renderHeight = requested[1];
        s_Surface.drawableWidth = system[0];
        s_Surface.drawableHeight = system[1];
    }
};
} // namespace

TEST_F(QortaViewTest, TheSurfaceSizeIsThePointSizeTimesTheScaleTruncated)
{
    // Creating the view is enough to report its size, with no layout pass needed: 320.5 x 2 is
    // 641, and 240.25 x 2 is 480.5, cut to 480.
    QortaView view(0, 0, 320.5f, 240.25f, 2.0f);
    int width = 0, height = 0;
    GetSystemSurfaceSize(&width, &height);
    EXPECT_EQ(width, 641);
    EXPECT_EQ(height, 480);
    EXPECT_TRUE(view.IsMultipleTouchEnabled());
    EXPECT_TRUE(view.IsExclusiveTouch());
    EXPECT_EQ(view.ContentScaleFactor(), 2.0f);

    // Sizes whose pixel count leaves the int range or is no number at all.
    const struct
    {
        float width, height, scale;
        // No number becomes 0, and a product outside the int range stops at the nearer limit:
        // 3.0e9 x 2 is 6.0e9, above 2147483647, so INT_MAX. C++ leaves such a float-to-int
        // conversion undefined, so the range has to be checked before converting. Each dimension
        // is treated on its own.
        int pixelWidth, pixelHeight;
    } cases[] = {
        {0.0f, 0.0f, 2.0f, 0, 0},
        {NAN, 10.0f, 2.0f, 0, 20},
        {3.0e9f, 1.5e9f, 2.0f, INT_MAX, INT_MAX},
        {-3.0e9f, INFINITY, 1.0f, INT_MIN, INT_MAX},
        {1.0f, 1.0f, NAN, 0, 0},
    };
    for (const auto& c : cases)
    {
        QortaView sized(0, 0, c.width, c.height, c.scale);
        GetSystemSurfaceSize(&width, &height);
        EXPECT_EQ(width, c.pixelWidth) << c.width << " x " << c.scale;
        EXPECT_EQ(height, c.pixelHeight) << c.height << " x " << c.scale;
    }
}

TEST_F(QortaViewTest, TheMainScreensViewTakesItsNativeScaleWhereItHasOne)
{
    struct Case
    {
        // Whether the screen knows about a native scale at all. The value 2.608 is set in both
        // rows, but the second may not use it and falls back to the ordinary scale of 3.
        bool answersNativeScale;
        float expectedScale;
        // 414 x 2.608 is 1079.7, cut to 1079; 414 x 3 is 1242.
        int expectedWidth;
    };
    const Case cases[] = {{true, 2.608f, 1079}, {false, 3.0f, 1242}};
    for (const Case& c : cases)
    {
        DeviceScreen::Reset();
        DeviceScreen::Main().SetBounds(414, 736, 3.0f);
        DeviceScreen::Main().SetNativeScale(c.answersNativeScale, 2.608f);
        std::unique_ptr<QortaView> view = QortaView::CreateFromMainScreen();
        EXPECT_EQ(view->ContentScaleFactor(), c.expectedScale);
        int width = 0;
        // Either pointer may be null when only one dimension is wanted.
        GetSystemSurfaceSize(&width, nullptr);
        EXPECT_EQ(width, c.expectedWidth) << "414 points at " << c.expectedScale;
    }
    // The fixture's TearDown does not reset the screen, so its bounds and native scale are undone
    // here.
    DeviceScreen::Reset();
}

TEST_F(QortaViewTest, TheLayerClassFollowsTheRenderingApi)
{
    struct Case
    {
        int api;
        // Matters for api 4 only, which gets CAMetalLayer when QuartzCore is there and not
        // otherwise. The rows for 2 and 3 get their CAEAGLLayer without it.
        bool quartzCore;
        const char* layerClass;
    };
    const Case cases[] = {
        {2, false, "CAEAGLLayer"}, {3, false, "CAEAGLLayer"}, {4, true, "CAMetalLayer"},
        {4, false, ""},            {1, true, ""},             {7, true, ""},
    };
    for (const Case& c : cases)
    {
        DeviceFrameworks::SetPresent("QuartzCore", c.quartzCore);
        // The layer class belongs to the view class and not to one view, so it has to be chosen
        // before the view below is constructed with it.
        QortaRenderingView::InitializeForAPI(c.api);
        EXPECT_EQ(QortaRenderingView::LayerClass(), c.layerClass) << "api " << c.api;
        QortaView view(0, 0, 100, 50, 2.0f);
        EXPECT_EQ(view.GLESLayer() != nullptr, std::string(c.layerClass) == "CAEAGLLayer") << "api " << c.api;
        if (EAGLLayer* layer = view.GLESLayer())
        {
            // 160 x 90 points at scale 2 give a drawable of 320 x 180. The height is read through
            // the pointer taken before the resize, so that same layer has to follow the frame.
            view.SetFrame(0, 0, 160, 90);
            EXPECT_EQ(view.GLESLayer()->DrawableWidth(), 320);
            EXPECT_EQ(layer->DrawableHeight(), 180);
        }
    }
}

TEST_F(QortaViewTest, EachConditionAloneRebuildsTheSurfaceAndNoneDoesNot)
{
    // Until graphics are initialised a recreation clears the flag and builds nothing, so without
    // this the rows that expect a rebuild would fail.
    SetShellGraphicsInitializedForTests(true);
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; they change the static surface
        // or the view they are given.
        void (*change)(QortaView& view);
        // Sample counts are compared only while this is on. A surface with 4 samples against the 0
        // asked for is rebuilt with it and left alone without it. The first row has it on as well,
        // to show that equal counts cause nothing.
        bool multisampling;
        bool rebuilds;
    };
    const Case cases[] = {
        {"none", [](QortaView&) {}, true, false},
        {"32-bit colour", [](QortaView&) { s_Surface.use32BitColor = 1; }, false, true},
        {"24-bit depth", [](QortaView&) { s_Surface.use24BitDepth = 1; }, false, true},
        {"render width", [](QortaView&) { s_Surface.renderWidth += 1; }, false, true},
        {"render height", [](QortaView&) { s_Surface.renderHeight -= 1; }, false, true},
        {"drawable width", [](QortaView&) { s_Surface.drawableWidth += 2; }, false, true},
        {"drawable height", [](QortaView&) { s_Surface.drawableHeight += 2; }, false, true},
        {"samples with multisampling", [](QortaView&) { s_Surface.sampleCount = 4; }, true, true},
        {"samples without multisampling", [](QortaView&) { s_Surface.sampleCount = 4; }, false, false},
        {"view resized", [](QortaView& view) { view.SetFrame(0, 0, 300, 200); view.LayoutSubviews(); }, false, true},
    };
    for (const Case& c : cases)
    {
        // The view comes first because constructing it reports the system size that
        // MatchSurfaceToEngine then copies. The other way round, the surface would match the
        // previous round's view.
        QortaView view(0, 0, 320, 200, 2.0f);
        MatchSurfaceToEngine();
        s_Multisampling = c.multisampling;
        s_Rebuilt.clear();
        c.change(view);
        if (std::string(c.name) == "view resized")
            MatchSurfaceToEngine(); // only the view's own flag differs
        view.RecreateGLESSurfaceIfNeeded();
        EXPECT_EQ(s_Rebuilt.size(), c.rebuilds ? 1u : 0u) << c.name;
        // The flag is down afterwards in each row, whether or not a rebuild took place.
        EXPECT_FALSE(view.NeedsRecreation()) << c.name;
    }
}

// The view notices a resize by its size in points. 320.5 points at scale 1 are still 320 pixels,
// so a comparison of pixels would miss the change.
TEST_F(QortaViewTest, HalfAPointThatKeepsThePixelsStillRebuilds)
{
    SetShellGraphicsInitializedForTests(true);
    QortaView view(0, 0, 320, 200, 1.0f);
    view.SetFrame(0, 0, 320.5f, 200);
    view.LayoutSubviews();
    int width = 0;
    GetSystemSurfaceSize(&width, nullptr);
    EXPECT_EQ(width, 320);
    // Makes the surface agree with the engine again, so the view's own flag is the only reason
    // left for the rebuild.
    MatchSurfaceToEngine();
    EXPECT_TRUE(view.NeedsRecreation());
    view.RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(s_Rebuilt.size(), 1u);
}

TEST_F(QortaViewTest, BeforeGraphicsARecreationOnlyClearsTheFlag)
{
    QortaView view(0, 0, 320, 200, 1.0f);
    view.SetFrame(0, 0, 100, 100);
    view.LayoutSubviews();
    ASSERT_TRUE(view.NeedsRecreation());
    // The unconditional call, which skips the comparison with the surface. The flag goes down even
    // though nothing is built, so this resize does not cause a rebuild later on.
    view.RecreateGLESSurface();
    EXPECT_FALSE(view.NeedsRecreation());
    EXPECT_TRUE(s_Rebuilt.empty());
}

// The delegate sees the record first and what it leaves there is built.
class SampleSettingDelegate : public RenderPluginDelegate
{
public:
    // Only events named here are sent to the delegate; overriding the method alone is not enough.
    SampleSettingDelegate() { Implements({"onBeforeMainDisplaySurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate"}); }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        // Logged before the change, so the entry shows the value the view had put in the record.
        log.push_back("before " + std::to_string(params->sampleCount));
        params->sampleCount = 4;
    }
    // The number of rebuilds so far tells whether the surface was already built when this event
    // came: "after 1" means it was.
    void OnAfterMainDisplaySurfaceRecreate() override { log.push_back("after " + std::to_string(s_Rebuilt.size())); }
    std::vector<std::string> log;
};

TEST_F(QortaViewTest, TheRenderDelegateMayChangeTheRecreationsRecord)
{
    SetShellGraphicsInitializedForTests(true);
    // The test keeps its own reference so that it can read the delegate's log at the end.
    auto delegate = std::make_shared<SampleSettingDelegate>();
    SetAppRenderDelegate(delegate);
    QortaView view(0, 0, 320, 200, 2.0f);
    view.RecreateGLESSurface();
    ASSERT_EQ(s_Rebuilt.size(), 1u);
    EXPECT_EQ(s_Rebuilt[0].sampleCount, 4);
    EXPECT_EQ(s_Rebuilt[0].useTextureCache, 0);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"before 0", "after 1"}));
}

TEST_F(QortaViewTest, RotationRebuildsOnlyWhenTheSizeChangedAndAlwaysPostsBoth)
{
    SetShellGraphicsInitializedForTests(true);
    std::vector<std::string> posted;
    DeviceNotificationCenter::AddObserver("", [&](const DeviceNotification& n) { posted.push_back(n.name); });
    struct Case
    {
        float width, height;
        size_t rebuilt;
    };
    // The view starts at 320 x 200 in both rows. The first keeps that size and needs no rebuild;
    // the second swaps the sides and needs one.
    const Case cases[] = {{320, 200, 0}, {200, 320, 1}};
    for (const Case& c : cases)
    {
        QortaView view(0, 0, 320, 200, 2.0f);
        s_Rebuilt.clear();
        posted.clear();
        view.WillRotateTo(c.width == 320 ? 2 : 3);
        view.SetFrame(0, 0, c.width, c.height);
        view.LayoutSubviews();
        // Layout has only marked the view by now; the rebuild itself happens in this call, ahead
        // of its notification.
        view.DidRotate();
        EXPECT_EQ(s_Rebuilt.size(), c.rebuilt) << c.width;
        EXPECT_EQ(posted, (std::vector<std::string>{"kQortaViewWillRotate", "kQortaViewDidRotate"}));
        EXPECT_EQ(view.ContentOrientation(), c.width == 320 ? 2 : 3);
    }
}

TEST_F(QortaViewTest, ATouchReachesTheTouchTable)
{
    QortaView view(0, 0, 320, 200, 2.0f);
    // Static so that the slot function can return it without a capture. It points at a local view,
    // so the slots have to be emptied before the test ends.
    static DeviceView* s_Main;
    s_Main = &view;
    Registered<TouchInputSlots>() = {};
    Registered<TouchInputSlots>().MainView = [] { return s_Main; };
    ResetInputState();
    DeviceTouch touch(&view);
    touch.Update(kDeviceTouchBegan, 10, 20, 1.0);
    DeviceTouchEvent event{{&touch}};
    view.TouchesBegan({&touch}, event);
    // Touches are handed over frame by frame, so the count is read only after the frame has
    // advanced.
    AdvanceTouchFrame();
    EXPECT_EQ(GetTouchCount(), 1);
    // The fixture's TearDown leaves the touch state and its slots alone. Left filled, MainView
    // would return a view that no longer exists.
    ResetInputState();
    Registered<TouchInputSlots>() = {};
}

namespace
{
// Answers two of the four appearance events, so the test can tell an event that is filtered out
// from one that is delivered.
class AppearanceObserver : public MainViewObserver
{
public:
    bool Answers(const std::string& selector) const override { return selector == "viewDidAppear:" || selector == "viewWillDisappear:"; }
    void ViewDidAppear(const void*) override { log.push_back("did appear"); }
    void ViewWillDisappear(const void*) override { log.push_back("will disappear"); }
    std::vector<std::string> log;
};
} // namespace

TEST_F(QortaViewTest, MainViewObserversGetTheEventsTheyAnswerUntilUnregistered)
{
    AppearanceObserver observer;
    RegisterMainViewObserver(&observer);
    QortaViewControllerBase controller;
    controller.ViewWillAppear(false);
    controller.ViewDidAppear(false);
    controller.ViewWillDisappear(false);
    controller.ViewDidDisappear(false);
    EXPECT_EQ(observer.log, (std::vector<std::string>{"did appear", "will disappear"}));
    // Needed for the check that follows, and also because the observer is a local registered by
    // address.
    UnregisterMainViewObserver(&observer);
    controller.ViewDidAppear(false);
    EXPECT_EQ(observer.log.size(), 2u);
}

TEST(CaptureAuthorization, QueriesMapTheSystemsStatus)
{
    struct Case
    {
        int kind;
        int status;
        bool answers;
        bool typePresent;
        // For kinds 1 and 2, status 0 gives 0, status 3 gives 1, and 1 and 2 both give 2. Kind 3,
        // or a media type that is not present, gives 2 even with status 3. A system that does not
        // answer such queries gives 1 even with status 2.
        int expected;
    };
    const Case cases[] = {
        {1, 0, true, true, 0}, {1, 3, true, true, 1}, {2, 1, true, true, 2}, {2, 2, true, true, 2},
        {3, 3, true, true, 2}, {1, 3, true, false, 2}, {2, 2, false, true, 1},
    };
    for (const Case& c : cases)
    {
        DeviceCaptureDevice::Reset();
        const char* type = c.kind == 1 ? kDeviceMediaTypeVideo : kDeviceMediaTypeAudio;
        DeviceCaptureDevice::SetAuthorizationStatus(type, c.status);
        DeviceCaptureDevice::SetAnswersAuthorizationQueries(c.answers);
        DeviceCaptureDevice::SetMediaTypePresent(type, c.typePresent);
        EXPECT_EQ(QueryCaptureAuthorization(c.kind), c.expected) << "kind " << c.kind << " status " << c.status;
    }
    DeviceCaptureDevice::Reset();
}

TEST(CaptureAuthorizationConcurrency, ARequestsAnswerArrivesFromAnotherThread)
{
    DeviceCaptureDevice::Reset();
    // Atomic because the answer comes on another thread while this one polls.
    static std::atomic<int> s_Answers{0};
    static std::thread::id s_AnswerThread;
    s_Answers = 0;
    Registered<ShellServiceSlots>().CaptureAccessAnswered = [] {
        // Stored before the counter goes up. The atomic increment publishes the id, so once the
        // waiting loop sees 1 it may read the id without a lock. Swapping the two statements would
        // be a data race.
        s_AnswerThread = std::this_thread::get_id();
        ++s_Answers;
    };
    // The user's answer will be a refusal, which the query at the end of the test sees as 2.
    DeviceCaptureDevice::SetRequestAnswer(false);
    RequestCaptureAuthorization(1);
    RequestCaptureAuthorization(3);
    DeviceCaptureDevice::SetAnswersAuthorizationQueries(false);
    RequestCaptureAuthorization(2);
    DeviceCaptureDevice::SetAnswersAuthorizationQueries(true);
    EXPECT_EQ(DeviceCaptureDevice::RequestCount(), 1) << "an unknown kind or an old system asks nothing";
    while (s_Answers == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Three requests were made, but only the first, for kind 1, led to a question and so to an
    // answer.
    EXPECT_EQ(s_Answers, 1);
    EXPECT_NE(s_AnswerThread, std::this_thread::get_id());
    EXPECT_EQ(QueryCaptureAuthorization(1), 2);
    DeviceCaptureDevice::Reset();
    // This test has no fixture to empty the slot. It is cleared only after the single answer has
    // arrived, so no call through it is still outstanding.
    Registered<ShellServiceSlots>().CaptureAccessAnswered = nullptr;
}

namespace
{
// Written by the delegate, the notification observer and the rebuild function alike, so that one
// comparison covers the order of all three.
std::vector<std::string> s_Order;

class OrientationDelegate : public RenderPluginDelegate
{
public:
    OrientationDelegate() { Implements({"onOrientationChange:"}); }
    void OnOrientationChange(int orientation) override { s_Order.push_back("delegate " + std::to_string(orientation)); }
};
} // namespace

TEST_F(QortaViewTest, ARotationTellsTheDelegateThenPostsAndRebuildsBeforeItsLastPost)
{
    SetShellGraphicsInitializedForTests(true);
    SetAppRenderDelegate(std::make_shared<OrientationDelegate>());
    s_Order.clear();
    DeviceNotificationCenter::AddObserver("", [](const DeviceNotification& n) { s_Order.push_back(n.name); });
    // Replaces only the rebuild function from SetUp; the other two slots stay, and s_Rebuilt is
    // not written in this test.
    Registered<QortaViewDisplaySlots>().RecreateMainDisplaySurface = [](const RenderingSurfaceParams&) { s_Order.push_back("rebuild"); };
    // Starts with the sides the other way round, so the rotation really changes the size and a
    // rebuild is due.
    QortaView view(0, 0, 200, 320, 2.0f);
    view.WillRotateTo(4);
    EXPECT_EQ(view.ContentOrientation(), 4);
    view.SetFrame(0, 0, 320, 200);
    view.LayoutSubviews();
    view.DidRotate();
    EXPECT_EQ(s_Order, (std::vector<std::string>{"delegate 4", "kQortaViewWillRotate", "rebuild", "kQortaViewDidRotate"}));
    int width = 0, height = 0;
    GetSystemSurfaceSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(GetIPhoneScreenState().orientation, 4) << "the surface size is reported with the view's orientation";
}
