// The shell's screen entries over the iOS screen state and screen manager: the
// resolution request and its console line, the sizes the shell reads back, the
// main display's surfaces going to the selected API's device, the orientation,
// and the order of the display teardown.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/IPhoneScreenState.h"
#include "runtime/ios/ScreenManagerIPhone.h"
#include "runtime/ios/tests/ScriptDeliveryTestSupport.h"
#include "runtime/render/RenderRegistrations.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Made-up addresses that serve as identities: the recorders below only compare these pointers, so
// nothing on the path to them may dereference one.
RenderSurfaceBase* const kColor = reinterpret_cast<RenderSurfaceBase*>(0x10);
RenderSurfaceBase* const kDepth = reinterpret_cast<RenderSurfaceBase*>(0x20);

std::string gScreenLog;
// Read through the SelectedRenderingApi slot. SetUp does not reset it, so a test whose result
// depends on the API sets it first.
int gSelectedApi = 0;

// Each back end's record notes its name, so a test sees which device got the call.
template<SurfaceBackEnd backEnd>
void RecordBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Indexed by the enumerator's value, so the names have to stay in the enum's order and a new
    // back end needs an entry here.
    static const char* const names[] = {"gles2", "gles3", "metal"};
    gScreenLog += std::string(names[backEnd]) + (color == kColor && depth == kDepth ? " pair;" : " other pair;");
}

bool ColorSurfaceSize(const RenderSurfaceBase* surface, int& width, int& height)
{
    // Only the colour surface has a plausible size; a caller that measured the depth surface
    // instead would end up with 1x1, not 1024x768.
    width = surface == kColor ? 1024 : 1;
    height = surface == kColor ? 768 : 1;
    return true;
}

class FinishRecordingDevice : public GfxDeviceNull
{
public:
    void WaitForGpuIdle() override { gScreenLog += "finish;"; }
};

// The slots a back end records through: its back buffer and the surfaces' size.
template <SurfaceBackEnd BackEnd> DisplaySurfaceSlots RecordingSlots()
{
    DisplaySurfaceSlots slots{};
    slots.SetBackBuffer = RecordBackBuffer<BackEnd>;
    slots.GetSurfaceSize = ColorSurfaceSize;
    return slots;
}
class ScreenEntriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetIPhoneScreenState();
        m_Screen = &CreateScreenManager<ScreenManagerIPhone>();
        gScreenLog.clear();
        // The lambda reads the global at call time, so a test switches the API by assigning
        // gSelectedApi, with no new registration.
        Registered<ShellInterfaceSlots>().SelectedRenderingApi = [] { return gSelectedApi; };
        GetDisplaySurfaceSlots(kSurfaceBackEndGLES2) = RecordingSlots<kSurfaceBackEndGLES2>();
        GetDisplaySurfaceSlots(kSurfaceBackEndGLES3) = RecordingSlots<kSurfaceBackEndGLES3>();
        GetDisplaySurfaceSlots(kSurfaceBackEndMetal) = RecordingSlots<kSurfaceBackEndMetal>();
    }
    void TearDown() override
    {
        // Destroys whichever manager is current rather than m_Screen, since a test may have
        // replaced it. It also runs after a test that destroyed its manager, so it has to accept
        // there being none.
        DestroyScreenManager();
        ResetIPhoneScreenState();
        Registered<ShellInterfaceSlots>() = {};
        for (int backEnd = 0; backEnd < kSurfaceBackEndCount; ++backEnd)
            GetDisplaySurfaceSlots(SurfaceBackEnd(backEnd)) = {};
        Registered<CameraRenderDriverSlots>() = {};
        SetCurrentGfxDevice(nullptr);
    }

    // Borrowed: the create and destroy functions control the manager's lifetime, so this dangles
    // once a test makes another manager.
    ScreenManagerIPhone* m_Screen = nullptr;
};

TEST_F(ScreenEntriesTest, ResolutionRequestPrintsEveryTimeAndIsTurnedToTheOrientation)
{
    struct Case
    {
        int requestedOrientation, orientation, width, height;
        int expectWidth, expectHeight;
        const char* line;
    };
    // Orientation 1 turns 1024x768 into 768x1024 although the current orientation is 0, and 3
    // turns 640x1136 into 1136x640. With 5 requested, the expected result fits the current
    // orientation, 3, so 1024x768 stays. The -1 width is stored as it is but printed as an
    // unsigned 32-bit number, 4294967295.
    const Case cases[] = {
        {1, 0, 1024, 768, 768, 1024, "Requesting Resolution: 1024x768\n"},
        {5, 3, 1024, 768, 1024, 768, "Requesting Resolution: 1024x768\n"},
        {3, 3, 640, 1136, 1136, 640, "Requesting Resolution: 640x1136\n"},
        {1, 1, 0, 0, 0, 0, "Requesting Resolution: 0x0\n"}, // a clearing request
        {1, 1, -1, 480, -1, 480, "Requesting Resolution: 4294967295x480\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        IPhoneScreenState& state = GetIPhoneScreenState();
        state.requestedOrientation = c.requestedOrientation;
        state.orientation = c.orientation;
        ConsoleLineRecorder console;
        RequestMainDisplayResolution(c.width, c.height);
        // The same size again still prints: the shell logs every request.
        RequestMainDisplayResolution(c.width, c.height);
        EXPECT_EQ(console.Text(), std::string(c.line) + c.line);
        EXPECT_EQ(state.requestedWidth, c.expectWidth);
        EXPECT_EQ(state.requestedHeight, c.expectHeight);
        // The manager keeps the size as asked while the screen state holds the turned one: in the
        // first row 1024 here against 768 there. Fullscreen 1 and refresh rate -1 come from the
        // entry itself, as its caller passes only a size.
        EXPECT_EQ(m_Screen->GetRequestedWidth(), c.width);
        EXPECT_EQ(m_Screen->GetRequestedFullscreen(), 1);
        EXPECT_EQ(m_Screen->GetRequestedRefreshRate(), -1);
    }
}

TEST_F(ScreenEntriesTest, ShellReadsTheRequestedSizeElseTheCurrentOne)
{
    struct Case
    {
        int requestedWidth, requestedHeight, currentWidth, currentHeight;
        int expectWidth, expectHeight;
    };
    // Both requested sides must be above zero for the request to count, and the answer is taken as
    // a pair: 0x1024 gives 640x1136, not a mix such as 640x1024.
    const Case cases[] = {
        {-1, -1, 640, 1136, 640, 1136}, // nothing requested
        {768, 1024, 640, 1136, 768, 1024},
        {0, 1024, 640, 1136, 640, 1136}, // half a request is none
        {768, -1, 640, 1136, 640, 1136},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.requestedWidth << "x" << c.requestedHeight);
        IPhoneScreenState& state = GetIPhoneScreenState();
        state.requestedWidth = c.requestedWidth;
        state.requestedHeight = c.requestedHeight;
        state.currentWidth = c.currentWidth;
        state.currentHeight = c.currentHeight;
        int width = 0, height = 0;
        GetRequestedRenderingSize(&width, &height);
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
    }
}

// The shell may want one side only: a null out-argument is skipped, the other
// still answered.
TEST_F(ScreenEntriesTest, SizeReadersSkipANullOutArgument)
{
    // One report serves both readers: with no request since SetUp, the requested size falls back
    // to the current size, which the report also sets.
    UpdateSystemSurfaceSize(640, 1136, 1);
    struct Case
    {
        const char* name;
        void (*read)(int*, int*);
        int width, height;
    };
    const Case cases[] = {
        {"requested size", GetRequestedRenderingSize, 640, 1136},
        {"surface size", GetSystemSurfaceSize, 640, 1136},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        c.read(&width, nullptr);
        c.read(nullptr, &height);
        c.read(nullptr, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(ScreenEntriesTest, SurfaceReportIsReadBackAndCorrectsTheOrientation)
{
    // The size is wider than tall while the last argument is 1, so the two disagree. The manager
    // is expected to answer 3, the orientation under which the resolution test stores the wide
    // side first.
    UpdateSystemSurfaceSize(1136, 640, 1);
    int width = 0, height = 0;
    GetSystemSurfaceSize(&width, &height);
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);
    EXPECT_EQ(m_Screen->GetScreenOrientation(), 3);
    EXPECT_EQ(m_Screen->GetWidth(), 1136);
}

TEST_F(ScreenEntriesTest, MainDisplaySurfacesGoToTheSelectedApisDeviceOnEveryCall)
{
    struct Case
    {
        int api;
        const char* expected;
    };
    // One run through the table with the slots filled once: a choice kept
    // from an earlier call would send a later pair to the wrong device.
    const Case cases[] = {
        {2, "gles2 pair;"}, {3, "gles3 pair;"}, {1, "gles2 pair;"}, {4, "metal pair;"},
        {0, "gles3 pair;"}, {7, "gles3 pair;"}, {2, "gles2 pair;"},
    };
    // 1 shares the GLES2 device with 2, while 0 and 7 fall to GLES3. The final 2 follows such a
    // fallback, to show that it does not stick.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "api " << c.api);
        gSelectedApi = c.api;
        gScreenLog.clear();
        // Zeroed for each row, so the 1024x768 below can only come from this call and not from the
        // row before.
        GetIPhoneScreenState().currentWidth = GetIPhoneScreenState().currentHeight = 0;
        SetMainDisplaySurfaces(kColor, kDepth);
        EXPECT_EQ(gScreenLog, c.expected);
        EXPECT_EQ(m_Screen->GetWidth(), 1024) << "the rendering size follows the colour surface";
        EXPECT_EQ(m_Screen->GetHeight(), 768);
    }
}

TEST_F(ScreenEntriesTest, MainDisplaySurfacesWithoutADeviceKeepTheRenderingSize)
{
    GetIPhoneScreenState().currentWidth = 640;
    GetIPhoneScreenState().currentHeight = 1136;
    gSelectedApi = 3;
    // Only the selected back end loses its slots; the other two still record, so the empty log
    // also shows that the pair is not handed to another device.
    GetDisplaySurfaceSlots(kSurfaceBackEndGLES3) = {};
    SetMainDisplaySurfaces(kColor, kDepth);
    EXPECT_EQ(gScreenLog, "");
    EXPECT_EQ(m_Screen->GetWidth(), 640);
    EXPECT_EQ(m_Screen->GetHeight(), 1136);
}

TEST_F(ScreenEntriesTest, OrientationQueriesFollowTheScreenManager)
{
    m_Screen->SetAllowedOrientation(kAutorotateToPortrait, true);
    m_Screen->SetAllowedOrientation(kAutorotateToLandscapeRight, true);
    // The query takes a mask bit: the two orientations allowed above make up 1 and 8, so 2 and 4
    // are refused.
    const struct
    {
        int bit;
        bool allowed;
    } bits[] = {{1, true}, {2, false}, {4, false}, {8, true}};
    for (const auto& b : bits)
        EXPECT_EQ(IsOrientationAllowed(b.bit), b.allowed) << "bit " << b.bit;

    EXPECT_EQ(GetRequestedOrientation(), 0) << "nothing asked for yet";
    for (int orientation : {kAutoRotation, kLandscapeLeft, kPortrait})
    {
        m_Screen->RequestOrientation(orientation);
        EXPECT_EQ(GetRequestedOrientation(), orientation);
    }

    DestroyScreenManager();
    EXPECT_FALSE(IsOrientationAllowed(1)) << "no screen manager, nothing allowed";
}

// A second engine start in the process registers the platform's manager again
// and makes a new one, deleting the first: the entries reach the new one.
TEST_F(ScreenEntriesTest, AfterASecondStartTheEntriesReachTheNewManager)
{
    for (int start = 0; start < 2; ++start)
        RegisterPlatformScreenManager([]() -> ScreenManager& { return CreateScreenManager<ScreenManagerIPhone>(); });
    // This deletes the manager from SetUp, and the next create deletes this one, so the first
    // reference must not be used once the second exists.
    ScreenManager& first = CreatePlatformScreenManager();
    first.SetAllowedOrientation(kAutorotateToPortrait, true);
    ScreenManager& second = CreatePlatformScreenManager();
    // TearDown does not clear this registration, so it is dropped here; the second manager stays
    // current and TearDown destroys it.
    RegisterPlatformScreenManager(nullptr);
    m_Screen = nullptr;

    ASSERT_EQ(ScreenManagerPointer(), &second);
    EXPECT_FALSE(IsOrientationAllowed(kAutorotateToPortrait)) << "the first manager's mask went with it";
    second.SetAllowedOrientation(kAutorotateToLandscapeLeft, true);
    EXPECT_TRUE(IsOrientationAllowed(kAutorotateToLandscapeLeft));
    ConsoleLineRecorder console;
    RequestMainDisplayResolution(800, 600);
    EXPECT_EQ(second.GetRequestedWidth(), 800);
}

TEST_F(ScreenEntriesTest, DisplayTeardownFinishesGLWorkBeforeDetachingCameras)
{
    DetachCamerasFromDisplay(kColor, kDepth); // neither a device nor cameras: nothing to do
    EXPECT_EQ(gScreenLog, "");

    SetCurrentGfxDevice(QORTA_NEW(FinishRecordingDevice, kMemGfxDevice)());
    // Both recorders write to the same log, so its text shows the order: the wait for the GPU must
    // come first, or cameras would let go of surfaces that queued work may still use.
    Registered<CameraRenderDriverSlots>().DetachCamerasFromSurfaces = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        gScreenLog += color == kColor && depth == kDepth ? "detach pair;" : "detach other;";
    };
    DetachCamerasFromDisplay(kColor, kDepth);
    EXPECT_EQ(gScreenLog, "finish;detach pair;");
}
} // namespace
