// The screen manager base: its first state and base answers, pending
// resolution and full-screen requests applied once a frame, screen size
// rounding, the allowed-orientation bits and the start-up orientation
// requests, the cursor flags and the process-wide instance.
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Records the calls that the base makes through its virtual operations, as
// the platform's manager would receive them.
class RecordingScreenManager : public ScreenManager
{
public:
    // The count is static because the object is gone by the time a test reads it. Deleting through
    // a ScreenManager pointer counts as well, since the base destructor is virtual.
    ~RecordingScreenManager() override { ++destroyed; }

    // Reports success but leaves the size and full-screen state alone, so the current state in a
    // test stays what SetState gave it.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        calls.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height) + " full=" +
                        std::to_string(fullscreen) + " rate=" + std::to_string(refreshRate));
        return true;
    }
    // The two cursor operations are recorded and not passed on, so the base's own answer for the
    // cursor's visibility does not change in these tests.
    void SetLockCursor(bool lock) override { calls.push_back("lock " + std::to_string(lock)); }
    void SetShowCursor(bool show) override { calls.push_back("show " + std::to_string(show)); }
    void RequestOrientation(int orientation) override
    {
        calls.push_back("orientation " + std::to_string(orientation));
        // Passed on so that the base still stores the request, which GetRequestedOrientation reads
        // back.
        ScreenManager::RequestOrientation(orientation);
    }
    void SetAllowedOrientation(int bit, bool enabled) override
    {
        calls.push_back("allow " + std::to_string(bit) + "=" + std::to_string(enabled));
        // Passed on because the base holds the mask and asks the shell to rotate; without it only
        // the record would change.
        ScreenManager::SetAllowedOrientation(bit, enabled);
    }

    // Writes the base's fields directly, so a test gets its starting state without making requests
    // or recorded calls.
    void SetState(int width, int height, bool fullscreen)
    {
        m_Width = width;
        m_Height = height;
        m_IsFullscreen = fullscreen;
    }
    // Skips SetAllowedOrientation on purpose: preparing a mask must neither be recorded nor count
    // as a rotation attempt.
    void SetAllowedMask(int mask) { m_AutorotationMask = mask; }

    std::vector<std::string> calls;
    static int destroyed;
};
int RecordingScreenManager::destroyed = 0;

int gRotationAttempts = 0;
// A plain function has no object to count in, hence the global, which is zeroed before each test
// and again before each row that uses it.
void CountRotationAttempt() { ++gRotationAttempts; }

class ScreenManagerTest : public testing::Test
{
protected:
    void SetUp() override { gRotationAttempts = 0; }
    // The registered slots outlive a test; emptying them keeps one test's shell from being asked
    // to rotate by the next.
    void TearDown() override { Registered<ViewControllerSlots>() = {}; }
};
} // namespace

TEST_F(ScreenManagerTest, StartsWithNothingPendingAndAnswersAsTheBase)
{
    ScreenManager screen;
    // -1 means that nothing is pending, for the full-screen request too, where 0 and 1 are real
    // requests. For the orientation the value for nothing asked is 0.
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), -1);
    EXPECT_EQ(screen.GetRequestedOrientation(), 0);
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    EXPECT_EQ(screen.GetAllowedOrientations(), 0);
    EXPECT_EQ(screen.GetWidth(), 0);
    EXPECT_EQ(screen.GetHeight(), 0);
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_FALSE(screen.ReadCursorStateFlag());

    EXPECT_FALSE(screen.SetResolutionImmediate(640, 480, true, 60));
    EXPECT_EQ(screen.GetWidth(), 0) << "the base cannot change the display";
    // The list starts with an entry, so finding it empty shows that the base clears what it is
    // given and does not merely add nothing.
    ScreenManager::Resolutions resolutions = {Resolution{1, 2, 3}};
    screen.GetResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty());
    // The current resolution follows the screen size; its refresh rate stays 0, as the base has
    // none to report.
    screen.SetScreenSize(800, 600);
    Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 800);
    EXPECT_EQ(current.height, 600);
    EXPECT_EQ(current.refreshRate, 0);
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    EXPECT_FALSE(screen.GetStereoEnabled());
    screen.SetScreenOrientation(kLandscapeRight);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeRight);
}

TEST_F(ScreenManagerTest, PendingRequestsApplyOnceAFrame)
{
    // One request of either kind: with resolution set the four fields after it are used, otherwise
    // fullscreenAlone decides between full screen and windowed.
    struct Request
    {
        bool resolution;
        int width, height;
        bool fullscreen;
        int refreshRate;
        int fullscreenAlone; // -1: none
    };
    struct Case
    {
        const char* name;
        bool currentlyFullscreen;
        std::vector<Request> requests;
        // Tells whether anything was pending, not whether the display changed: a full-screen
        // request equal to the current state returns true and makes no call.
        bool applied;
        std::vector<std::string> calls;
        int widthAfter, heightAfter, fullscreenAfter, refreshRateAfter;
    };
    // A full-screen request replaces only that part of a pending resolution, so the two merge into
    // one change. Alone it takes the current 800 x 600 with rate 0. The width decides whether a
    // resolution is pending: with width -1 only the full-screen part is applied and cleared, and
    // the height 480 and rate 75 stay behind.
    const Case cases[] = {
        {"nothing pending", false, {}, false, {}, -1, -1, -1, -1},
        {"a resolution", false, {{true, 1024, 768, false, 60, -1}}, true, {"resolution 1024x768 full=0 rate=60"}, -1, -1, -1, -1},
        {"the later resolution wins", false, {{true, 1024, 768, true, 60, -1}, {true, 320, 240, false, 30, -1}}, true,
         {"resolution 320x240 full=0 rate=30"}, -1, -1, -1, -1},
        {"resolution then full screen: one change", false, {{true, 1024, 768, false, 60, -1}, {false, 0, 0, false, 0, 1}},
         true, {"resolution 1024x768 full=1 rate=60"}, -1, -1, -1, -1},
        {"full screen alone, differing", false, {{false, 0, 0, false, 0, 1}}, true, {"resolution 800x600 full=1 rate=0"},
         -1, -1, -1, -1},
        {"full screen alone, equal: cleared, no change", true, {{false, 0, 0, false, 0, 1}}, true, {}, -1, -1, -1, -1},
        {"windowed alone, differing", true, {{false, 0, 0, false, 0, 0}}, true, {"resolution 800x600 full=0 rate=0"},
         -1, -1, -1, -1},
        {"height without width: the full-screen part alone", false, {{true, -1, 480, true, 75, -1}}, true,
         {"resolution 800x600 full=1 rate=0"}, -1, 480, -1, 75},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RecordingScreenManager screen;
        screen.SetState(800, 600, test.currentlyFullscreen);
        for (const Request& request : test.requests)
        {
            if (request.resolution)
                screen.RequestResolution(request.width, request.height, request.fullscreen, request.refreshRate);
            else
                screen.RequestFullscreen(request.fullscreenAlone == 1);
        }
        EXPECT_EQ(screen.ApplyPendingRequests(), test.applied);
        EXPECT_EQ(screen.calls, test.calls);
        EXPECT_EQ(screen.GetRequestedWidth(), test.widthAfter);
        EXPECT_EQ(screen.GetRequestedHeight(), test.heightAfter);
        EXPECT_EQ(screen.GetRequestedFullscreen(), test.fullscreenAfter);
        EXPECT_EQ(screen.GetRequestedRefreshRate(), test.refreshRateAfter);
        screen.calls.clear();
        // Holds for the last row too: its leftover height and rate do not count as a request by
        // themselves.
        EXPECT_FALSE(screen.ApplyPendingRequests()) << "the next frame finds nothing left";
        EXPECT_TRUE(screen.calls.empty());
    }
}

TEST_F(ScreenManagerTest, RequestsAreReadBackUntilApplied)
{
    ScreenManager screen;
    screen.RequestResolution(1136, 640, true, 60);
    EXPECT_EQ(screen.GetRequestedWidth(), 1136);
    EXPECT_EQ(screen.GetRequestedHeight(), 640);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 60);
    // Overwrites the full-screen value that came with the resolution, from 1 to 0, and must not
    // touch the three other parts.
    screen.RequestFullscreen(false);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 0);
    EXPECT_EQ(screen.GetRequestedWidth(), 1136) << "a full-screen request leaves the size pending";
}

TEST_F(ScreenManagerTest, ScreenSizeRoundsToTheNearestPixel)
{
    struct Case
    {
        float width, height;
        int roundedWidth, roundedHeight;
    };
    // The results match adding 0.5 and cutting off the fraction: 0.49 gives 0, and -1.6 gives -1.1
    // and so -1. Converting a float outside the int range is undefined, so such values are limited
    // first: 1e10 gives INT_MAX and NaN gives 0. 2147483520 is the largest float below 2^31 and
    // must pass unchanged.
    for (const Case& test : {Case{1023.6f, 767.4f, 1024, 767}, Case{0.5f, 0.49f, 1, 0}, Case{640, 1136, 640, 1136},
                             Case{2047.5f, 1535.5f, 2048, 1536}, Case{-0.7f, -1.6f, 0, -1},
                             Case{1e10f, -1e10f, INT_MAX, INT_MIN},
                             Case{2147483520.0f, -2147483648.0f, 2147483520, INT_MIN},
                             Case{std::numeric_limits<float>::infinity(), std::nanf(""), INT_MAX, 0}})
    {
        SCOPED_TRACE(testing::Message() << test.width << " x " << test.height);
        ScreenManager screen;
        screen.SetScreenSize(test.width, test.height);
        EXPECT_EQ(screen.GetWidth(), test.roundedWidth);
        EXPECT_EQ(screen.GetHeight(), test.roundedHeight);
    }
}

TEST_F(ScreenManagerTest, AllowedOrientationBitsChangeOneAtATimeAndAskTheShellToRotate)
{
    struct Case
    {
        const char* name;
        bool shell;
        int maskBefore;
        int bit;
        bool enabled;
        int maskAfter;
        int rotationAttempts;
    };
    // Only the named bit may change: 15 without the landscape-left bit 4 is 11. The shell is asked
    // once even if the mask stays the same, as with 8 and its own bit; without a registered shell
    // the change is still made and the asking is left out.
    const Case cases[] = {
        {"landscape left off keeps the others", true, 15, kAutorotateToLandscapeLeft, false, 11, 1},
        {"portrait on", true, 0, kAutorotateToPortrait, true, 1, 1},
        {"already on: still asks", true, 8, kAutorotateToLandscapeRight, true, 8, 1},
        {"already off", true, 6, kAutorotateToPortrait, false, 6, 1},
        {"no shell yet: skipped", false, 0, kAutorotateToPortraitUpsideDown, true, 2, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        gRotationAttempts = 0;
        // Emptied for every row, or the row without a shell would still find the one registered by
        // the row before it.
        Registered<ViewControllerSlots>() = {};
        if (test.shell)
            Registered<ViewControllerSlots>().AttemptRotationToDeviceOrientation = CountRotationAttempt;
        RecordingScreenManager screen;
        screen.SetAllowedMask(test.maskBefore);
        screen.SetAllowedOrientation(test.bit, test.enabled);
        EXPECT_EQ(screen.GetAllowedOrientations(), test.maskAfter);
        EXPECT_EQ(screen.IsOrientationAllowed(test.bit), test.enabled);
        EXPECT_EQ(gRotationAttempts, test.rotationAttempts);
    }
}

// The switches are the player settings' portrait, portrait upside down,
// landscape right and landscape left, in that order.
TEST_F(ScreenManagerTest, StartUpOrientationRequestsFollowThePlayerSettings)
{
    struct Case
    {
        bool switches[4];
        int mask;
        std::vector<std::string> calls;
    };
    // The third switch is bit 8 and the fourth bit 4, so the calls do not run in numeric order:
    // the third switch alone gives mask 8. A switch that is off still makes its call, since it has
    // to clear a bit that may be set.
    const Case cases[] = {
        {{true, true, true, true}, 15, {"allow 1=1", "allow 2=1", "allow 8=1", "allow 4=1"}},
        {{false, false, false, false}, 0, {"allow 1=0", "allow 2=0", "allow 8=0", "allow 4=0"}},
        {{false, false, true, false}, 8, {"allow 1=0", "allow 2=0", "allow 8=1", "allow 4=0"}},
        {{false, false, false, true}, 4, {"allow 1=0", "allow 2=0", "allow 8=0", "allow 4=1"}},
        {{true, false, false, false}, 1, {"allow 1=1", "allow 2=0", "allow 8=0", "allow 4=0"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mask);
        RecordingScreenManager screen;
        // For mask 8 this starts at 7, so a call left out for any of the four switches would show
        // in the final mask.
        screen.SetAllowedMask(15 & ~test.mask); // every bit starts the other way
        screen.InitOrientationRequests(test.switches);
        EXPECT_EQ(screen.GetAllowedOrientations(), test.mask);
        EXPECT_EQ(screen.calls, test.calls);
    }
}

// Indexes 0 to 3 each map to one orientation. Anything else, such as 4 or -1, must ask for nothing
// and not fall back to a default.
TEST_F(ScreenManagerTest, DefaultOrientationIndexesAskForTheirOrientation)
{
    struct Case
    {
        int index;
        int requested; // 0: nothing asked
    };
    for (const Case& test : {Case{0, kPortrait}, Case{1, kPortraitUpsideDown}, Case{2, kLandscapeRight},
                             Case{3, kLandscapeLeft}, Case{4, 0}, Case{-1, 0}})
    {
        SCOPED_TRACE(test.index);
        RecordingScreenManager screen;
        screen.ApplyDefaultOrientationSetting(test.index);
        EXPECT_EQ(screen.GetRequestedOrientation(), test.requested);
        // The recorded call shows that the request went through the virtual operation, which a
        // platform overrides, and was not just stored in the base.
        EXPECT_EQ(screen.calls.size(), test.requested != 0 ? 1u : 0u) << "through the platform's request";
    }
}

TEST_F(ScreenManagerTest, CursorFlagsReachTheCursorThroughThePlatform)
{
    RecordingScreenManager screen;
    screen.SetAllowCursorLock(true);
    // Allowing the lock does not lock anything; only withdrawing the permission has to reach the
    // cursor.
    EXPECT_TRUE(screen.calls.empty());
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"lock 0"})) << "a withdrawn lock unlocks the cursor";

    screen.calls.clear();
    screen.SetCursorStateFlag(true);
    EXPECT_TRUE(screen.ReadCursorStateFlag());
    screen.SetCursorStateFlag(false);
    EXPECT_FALSE(screen.ReadCursorStateFlag());
    // What is passed on is the current visibility, still true, and not the flag: both changes
    // therefore record "show 1", even the one that sets the flag to false.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"show 1", "show 1"})) << "the visibility is given again each time";
}

TEST_F(ScreenManagerTest, TheInstanceLivesFromCreationToDestruction)
{
    // Holds only if every earlier test has destroyed the manager it created, which is why each
    // test here ends with DestroyScreenManager.
    EXPECT_EQ(ScreenManagerPointer(), nullptr);
    // Recorders that other tests kept on the stack were counted as well, so the count starts again
    // here.
    RecordingScreenManager::destroyed = 0;
    RecordingScreenManager& first = CreateScreenManager<RecordingScreenManager>();
    EXPECT_EQ(ScreenManagerPointer(), &first);
    EXPECT_EQ(&ScreenManagerInstance(), &first);

    // From here on the first reference refers to a deleted object and may not be used.
    RecordingScreenManager& second = CreateScreenManager<RecordingScreenManager>();
    EXPECT_EQ(RecordingScreenManager::destroyed, 1) << "a second creation deletes the first";
    EXPECT_EQ(ScreenManagerPointer(), &second);

    DestroyScreenManager();
    EXPECT_EQ(RecordingScreenManager::destroyed, 2) << "deleted through the base";
    EXPECT_EQ(ScreenManagerPointer(), nullptr);
    // Destroying with no manager alive does nothing, so shut-down paths may call it more than
    // once.
    DestroyScreenManager();

    // Without a type argument the base itself is created.
    ScreenManager& base = CreateScreenManager();
    EXPECT_EQ(ScreenManagerPointer(), &base);
    DestroyScreenManager();
}

TEST_F(ScreenManagerTest, StartupMakesThePlatformsManagerOrElseTheBase)
{
    ScreenManager& base = CreatePlatformScreenManager();
    EXPECT_EQ(ScreenManagerPointer(), &base);
    EXPECT_EQ(dynamic_cast<RecordingScreenManager*>(&base), nullptr);

    // Registering makes no manager by itself; the next CreatePlatformScreenManager calls this
    // function, and its manager replaces the base made above.
    RegisterPlatformScreenManager([]() -> ScreenManager& { return CreateScreenManager<RecordingScreenManager>(); });
    ScreenManager& platform = CreatePlatformScreenManager();
    EXPECT_EQ(ScreenManagerPointer(), &platform);
    EXPECT_NE(dynamic_cast<RecordingScreenManager*>(&platform), nullptr);

    // Registering null brings the base back, and also keeps this test's recorder from being the
    // platform's manager in later tests.
    RegisterPlatformScreenManager(nullptr);
    EXPECT_EQ(dynamic_cast<RecordingScreenManager*>(&CreatePlatformScreenManager()), nullptr);
    DestroyScreenManager();
}

TEST_F(ScreenManagerTest, TheQualitySettingsReRequestTheScreenThroughALiveManager)
{
    ReapplyScreenResolution(); // no manager: nothing to reach

    RecordingScreenManager& manager = CreateScreenManager<RecordingScreenManager>();
    manager.SetState(1024, 768, true);
    // Only the width and the windowed mode are given. The missing height and rate must come from
    // the current state, 768 and the current refresh rate, while the pending 640 wins over the
    // current 1024.
    manager.RequestResolution(640, -1, false, -1);
    ReapplyScreenResolution();
    manager.ApplyPendingRequests();
    ASSERT_FALSE(manager.calls.empty());
    EXPECT_EQ(manager.calls.back(), "resolution 640x768 full=0 rate=" +
                                        std::to_string(manager.GetCurrentResolution().refreshRate));

    DestroyScreenManager();
    // The slots are how other code reaches the manager, so they may not keep functions that lead
    // to one already deleted.
    EXPECT_EQ(Registered<ScreenManagerSlots>().RequestResolution, nullptr) << "the slots empty with the manager";
}

namespace
{
// A platform whose display change runs a callback, as a window system's
// resize notification would.
class CallbackScreenManager : public ScreenManager
{
public:
    ~CallbackScreenManager() override
    {
        // Runs at the very start of the deletion, while this object's members still exist, so it
        // can observe which manager counts as the instance at that moment.
        if (onDestroy)
            onDestroy();
    }
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int) override
    {
        changes.push_back(std::to_string(width) + "x" + std::to_string(height) + " full=" + std::to_string(fullscreen));
        // The callback may replace the manager and with that delete this object, so no member is
        // read after it returns.
        if (onChange)
            onChange(*this);
        return true;
    }
    std::vector<std::string> changes;
    std::function<void(CallbackScreenManager&)> onChange;
    std::function<void()> onDestroy;
};
} // namespace

// What the display change asks for goes to the next frame; a display change
// that replaces the manager leaves the replacement untouched.
TEST_F(ScreenManagerTest, RequestsMadeWhileTheDisplayChangesWaitForTheNextFrame)
{
    struct Case
    {
        const char* name;
        bool fullscreenAlone;
        std::function<void(CallbackScreenManager&)> onChange;
        int widthAfter, heightAfter, fullscreenAfter, refreshRateAfter;
    };
    // Each request made in the callback must still be pending after the call. That works only if
    // the old request is cleared before the display changes; clearing it afterwards would wipe out
    // the new one.
    const Case cases[] = {
        {"nothing asked", false, nullptr, -1, -1, -1, -1},
        {"a settled size asked for", false,
         [](CallbackScreenManager& screen) { screen.RequestResolution(1280, 720, false, 60); }, 1280, 720, 0, 60},
        {"full screen asked for", false, [](CallbackScreenManager& screen) { screen.RequestFullscreen(true); }, -1, -1,
         1, -1},
        {"a size asked for during a full-screen change", true,
         [](CallbackScreenManager& screen) { screen.RequestResolution(640, 480, true, 0); }, 640, 480, 1, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CallbackScreenManager screen;
        screen.onChange = test.onChange;
        if (test.fullscreenAlone)
            screen.RequestFullscreen(true);
        else
            screen.RequestResolution(1024, 768, false, 30);
        EXPECT_TRUE(screen.ApplyPendingRequests());
        // One change only: the request made in the callback must not be applied within the same
        // call.
        ASSERT_EQ(screen.changes.size(), 1u);
        EXPECT_EQ(screen.GetRequestedWidth(), test.widthAfter);
        EXPECT_EQ(screen.GetRequestedHeight(), test.heightAfter);
        EXPECT_EQ(screen.GetRequestedFullscreen(), test.fullscreenAfter);
        EXPECT_EQ(screen.GetRequestedRefreshRate(), test.refreshRateAfter);
    }

    CallbackScreenManager& first = CreateScreenManager<CallbackScreenManager>();
    // Creating a manager deletes the current one, so first is gone before ApplyPendingRequests
    // returns. Clearing the request after that point would write into a deleted object.
    first.onChange = [](CallbackScreenManager&) { CreateScreenManager<ScreenManager>(); };
    first.RequestResolution(1024, 768, true, 60);
    EXPECT_TRUE(first.ApplyPendingRequests());
    // Fetched anew through the instance, since first no longer exists; its -1 values show that
    // nothing of the old request was carried over.
    ScreenManager& replacement = ScreenManagerInstance();
    EXPECT_EQ(replacement.GetRequestedWidth(), -1);
    EXPECT_EQ(replacement.GetRequestedFullscreen(), -1);
    DestroyScreenManager();
}

// A manager's destructor that looks for the instance (or ends it, as a
// platform's shut-down path might) finds its replacement, never itself.
TEST_F(ScreenManagerTest, AReplacedManagerIsNoLongerTheInstanceWhileItIsDeleted)
{
    struct Case
    {
        const char* name;
        bool replace; // else destroy
        bool endsTheInstance;
    };
    const Case cases[] = {
        {"replaced", true, false},
        {"destroyed", false, false},
        {"destroyed, the destructor ends the instance again", false, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A marker that is neither null nor a real manager: if the destructor's callback never
        // ran, the comparison with null would still fail.
        ScreenManager* seenWhileDeleted = reinterpret_cast<ScreenManager*>(1);
        bool endsTheInstance = test.endsTheInstance;
        CallbackScreenManager& first = CreateScreenManager<CallbackScreenManager>();
        first.onDestroy = [&seenWhileDeleted, endsTheInstance] {
            seenWhileDeleted = ScreenManagerPointer();
            // By now the instance must already read as null, or this nested call would delete the
            // same object a second time.
            if (endsTheInstance)
                DestroyScreenManager();
        };
        // The new manager has to be installed before the old one is deleted; only then does the
        // callback see the replacement.
        ScreenManager* replacement = test.replace ? &CreateScreenManager() : nullptr;
        if (!test.replace)
            DestroyScreenManager();
        EXPECT_EQ(seenWhileDeleted, replacement);
        EXPECT_EQ(ScreenManagerPointer(), replacement);
        // With a replacement the slots must lead to the new manager, so deleting the old one may
        // not empty them; after a plain destroy they are empty.
        EXPECT_EQ(Registered<ScreenManagerSlots>().RequestResolution != nullptr, test.replace);
        DestroyScreenManager();
    }
}

// The shell's rotation check reads the allowed orientations: it sees each
// change already made, and may change them again from inside (a phone that
// never turns upside down withdraws that bit whenever it is asked).
TEST_F(ScreenManagerTest, TheRotationCheckSeesTheChangeAndMayReEnter)
{
    static std::vector<int> seenMasks;
    // The list is static so that the lambda can use it without a capture, and so it has to be
    // cleared in case the test runs more than once.
    seenMasks.clear();
    Registered<ViewControllerSlots>().AttemptRotationToDeviceOrientation = [] {
        ScreenManager& screen = ScreenManagerInstance();
        seenMasks.push_back(screen.GetAllowedOrientations());
        // This condition ends the recursion: withdrawing the bit asks the shell again, and that
        // inner call finds the bit clear.
        if (screen.IsOrientationAllowed(kAutorotateToPortraitUpsideDown))
            screen.SetAllowedOrientation(kAutorotateToPortraitUpsideDown, false);
    };
    // Created as the instance and not on the stack, because the callback looks the manager up
    // through ScreenManagerInstance.
    ScreenManager& screen = CreateScreenManager();
    const bool allFour[4] = {true, true, true, true};
    screen.InitOrientationRequests(allFour);
    EXPECT_EQ(screen.GetAllowedOrientations(), 1 | 4 | 8);
    // Portrait gives 1. Upside down gives 3, and withdrawing it from inside gives 1 again.
    // Landscape right then adds 8 for 9 and landscape left 4 for 13. A change made only after
    // asking the shell would show each mask one step late.
    EXPECT_EQ(seenMasks, (std::vector<int>{1, 3, 1, 9, 13}));
    DestroyScreenManager();
}
