// The screen state the shell reports and the iOS screen manager that scripts
// query: orientation corrected to the surface's shape, requested sizes turned
// to follow the orientation, and the setters the shell keeps for itself.
#include "runtime/core/log/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/ios/IPhoneScreenState.h"
#include "runtime/ios/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// The screen state and the registered slots are global and outlive a test, so both are reset
// before and after each one. A test here can therefore count on starting with no request, no
// surface report and empty slots.
class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetIPhoneScreenState(); Registered<ScreenSlots>() = {}; }
    void TearDown() override
    {
        ResetIPhoneScreenState();
        Registered<ScreenSlots>() = {};
        // SetSleepTimeout(-1) switches this global flag off, so it is put back on for whatever
        // runs next.
        SetScreenCanDarken(true);
    }
    // Sets the state the way the shell and the scripts would have left it.
    static void Given(int requestedOrientation, int orientation, int requestedWidth, int requestedHeight)
    {
        // A reference to the shared state: the fields are written directly, so nothing is turned
        // or corrected on the way in, and the manager's own pending request is left as it was.
        IPhoneScreenState& state = GetIPhoneScreenState();
        state.requestedOrientation = requestedOrientation;
        state.orientation = orientation;
        state.requestedWidth = requestedWidth;
        state.requestedHeight = requestedHeight;
    }

    // Built anew for each test, but shared by the cases of one test, so what the manager itself
    // holds carries over from case to case.
    ScreenManagerIPhone m_Manager;
};

// A report whose orientation contradicts the surface's shape is replaced by one that fits it. The
// mapping is not its own inverse: 3 becomes 2 on a tall surface, yet 2 becomes 4 on a wide one.
TEST_F(ScreenManagerIPhoneTest, SurfaceReportCorrectsOrientationAndTurnsTheRequest)
{
    struct Case
    {
        int width, height, orientation;
        // The request in place before the report; -1 on both sides stands for no request.
        int requestedWidth, requestedHeight;
        // The current size takes each requested side that is positive and the surface's side
        // otherwise: a request of 0x768 on a 640x1136 surface gives 640x768.
        int expectOrientation, expectCurrentWidth, expectCurrentHeight;
    };
    // Correction has to come before the turn. With a 1136x640 surface, orientation 1 and a request
    // of 768x1024, the orientation first becomes 3 and the request then turns to 1024x768; judged
    // by the reported 1 it would have stayed tall.
    const Case cases[] = {
        {640, 1136, 3, -1, -1, 2, 640, 1136},   // landscape reported on a tall surface
        {640, 1136, 4, -1, -1, 1, 640, 1136},
        {1136, 640, 1, -1, -1, 3, 1136, 640},   // portrait reported on a wide surface
        {1136, 640, 2, -1, -1, 4, 1136, 640},
        {640, 1136, 1, -1, -1, 1, 640, 1136},   // shape agrees: kept
        {768, 768, 3, -1, -1, 3, 768, 768},     // square: either reading holds
        {640, 1136, 1, 1024, 768, 1, 768, 1024}, // the request follows the corrected orientation
        {1136, 640, 1, 768, 1024, 3, 1024, 768},
        {640, 1136, 1, 0, 768, 1, 640, 768},    // half a request: each side on its own
        {-1, 100, 1, -1, -1, 3, -1, 100},       // sizes compare unsigned: -1 is the wider side
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " o" << c.orientation << " req "
                                        << c.requestedWidth << "x" << c.requestedHeight);
        // Orientation starts at 0, so the expected value can only come from the report. The
        // request is set again for each case because a report may have turned the previous one.
        Given(0, 0, c.requestedWidth, c.requestedHeight);
        SetSurfaceSizeAndOrientation(c.width, c.height, c.orientation);
        const IPhoneScreenState& state = GetIPhoneScreenState();
        EXPECT_EQ(state.surfaceWidth, c.width);
        EXPECT_EQ(state.surfaceHeight, c.height);
        EXPECT_EQ(state.orientation, c.expectOrientation);
        // Read through the manager as well, since scripts ask it and it must agree with the shared
        // state.
        EXPECT_EQ(m_Manager.GetScreenOrientation(), c.expectOrientation);
        EXPECT_EQ(m_Manager.GetWidth(), c.expectCurrentWidth);
        EXPECT_EQ(m_Manager.GetHeight(), c.expectCurrentHeight);
    }
}

// A requested orientation of 1 to 4 decides the shape, and 5 defers to the device's orientation.
// With 4 requested and the device at 1, 768x1024 is stored as 1024x768.
TEST_F(ScreenManagerIPhoneTest, RequestedResolutionFollowsTheReferenceOrientation)
{
    struct Case
    {
        int requestedOrientation, orientation, width, height;
        int expectWidth, expectHeight;
    };
    // The last row guards the sign: compared unsigned, -5 would be the longer side and the
    // landscape reference would swap the pair, but 1024x-5 has to be stored as given.
    const Case cases[] = {
        {1, 3, 1024, 768, 768, 1024},  // the request, not the device, decides
        {5, 3, 1024, 768, 1024, 768},  // automatic: the device's orientation
        {5, 1, 1024, 768, 768, 1024},
        {4, 1, 768, 1024, 1024, 768},
        {0, 0, 768, 1024, 768, 1024},  // nothing asked for yet: kept
        {1, 3, 0, 0, 0, 0},            // a clearing request is stored unchanged
        {3, 3, 1024, -5, 1024, -5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "requested o" << c.requestedOrientation << " o" << c.orientation << " "
                                        << c.width << "x" << c.height);
        // Clears the size stored by the previous case, so the expected one must come from this
        // call.
        Given(c.requestedOrientation, c.orientation, -1, -1);
        m_Manager.RequestResolution(c.width, c.height, true, 30);
        const IPhoneScreenState& state = GetIPhoneScreenState();
        EXPECT_EQ(state.requestedWidth, c.expectWidth);
        EXPECT_EQ(state.requestedHeight, c.expectHeight);
        // The base keeps the pending request as asked; applying it changes nothing here.
        EXPECT_EQ(m_Manager.GetRequestedWidth(), c.width);
        EXPECT_EQ(m_Manager.GetRequestedHeight(), c.height);
        EXPECT_TRUE(m_Manager.ApplyPendingRequests());
        // The state is held by reference, so this rereads the live value after the apply. In the
        // first case it must still be 768, although the base holds 1024.
        EXPECT_EQ(state.requestedWidth, c.expectWidth);
    }
}

// A request, clearing or not, changes only the stored request; the current size is worked out
// again at the next surface report. That is why each request here is followed by a report before
// the new size is expected.
TEST_F(ScreenManagerIPhoneTest, ClearingRequestHandsTheSizeBackToTheSurface)
{
    // Both orientations are landscape, so 800x600 already fits and is stored without a turn.
    Given(3, 3, -1, -1);
    m_Manager.RequestResolution(800, 600, true, 0);
    SetSurfaceSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(m_Manager.GetCurrentResolution().width, 800);
    int width = 0, height = 0;
    GetRequestedRenderingSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    m_Manager.RequestResolution(0, 0, true, 0);
    EXPECT_EQ(m_Manager.GetWidth(), 800); // until the next report
    SetSurfaceSizeAndOrientation(1136, 640, 3);
    const Resolution current = m_Manager.GetCurrentResolution();
    EXPECT_EQ(current.width, 1136);
    EXPECT_EQ(current.height, 640);
    // The rate reads 60 although both requests passed 0 as their last argument.
    EXPECT_EQ(current.refreshRate, 60);
    GetRequestedRenderingSize(width, height); // no request: the current size
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);
}

// The stored size turns at the moment of the orientation request, without waiting for a surface
// report: 768x1024 becomes 1024x768 on a request for 4.
TEST_F(ScreenManagerIPhoneTest, OrientationRequestTurnsAnExistingRequestedSize)
{
    struct Case
    {
        int requestedWidth, requestedHeight, orientation;
        int expectWidth, expectHeight;
    };
    const Case cases[] = {
        {1024, 768, 1, 768, 1024},
        {1024, 768, 3, 1024, 768},
        {768, 1024, 4, 1024, 768},
        {768, 1024, 5, 768, 1024}, // automatic has no shape
        {-1, -1, 3, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.requestedWidth << "x" << c.requestedHeight << " o" << c.orientation);
        Given(0, 0, c.requestedWidth, c.requestedHeight);
        m_Manager.RequestOrientation(c.orientation);
        EXPECT_EQ(m_Manager.GetRequestedOrientation(), c.orientation);
        EXPECT_EQ(GetIPhoneScreenState().requestedOrientation, c.orientation);
        EXPECT_EQ(GetIPhoneScreenState().requestedWidth, c.expectWidth);
        EXPECT_EQ(GetIPhoneScreenState().requestedHeight, c.expectHeight);
    }
}

// Only -1 keeps the screen from darkening. The getter does not return other values as set: 300
// reads back as 15. The second -1 comes after the flag has been switched on, so both directions
// are exercised.
TEST_F(ScreenManagerIPhoneTest, SleepTimeoutDrivesTheIdleTimer)
{
    struct Case
    {
        int timeout;
        bool expectCanDarken;
        int expectTimeout;
    };
    const Case cases[] = {{-1, false, -1}, {-2, true, 15}, {0, true, 15}, {-1, false, -1}, {300, true, 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeout);
        m_Manager.SetSleepTimeout(c.timeout);
        EXPECT_EQ(ScreenCanDarken(), c.expectCanDarken);
        EXPECT_EQ(m_Manager.GetSleepTimeout(), c.expectTimeout);
    }
}

std::string s_Console;
// Appends the formatted text to s_Console, so a test must clear that first. vsnprintf cuts a line
// at 255 characters and still terminates it.
int RecordConsole(int, const char* format, va_list arguments)
{
    char line[256];
    vsnprintf(line, sizeof(line), format, arguments);
    s_Console += line;
    return 0;
}

TEST_F(ScreenManagerIPhoneTest, SetScreenOrientationIsRefusedWithAConsoleLine)
{
    // Orientation 1 agrees with the tall surface and is kept, which gives the refused call a known
    // value to leave alone.
    SetSurfaceSizeAndOrientation(640, 1136, 1);
    s_Console.clear();
    // The hook is in place for the one call only, so the exact comparison below covers just what
    // the setter prints.
    SetConsolePrintHook(RecordConsole);
    m_Manager.SetScreenOrientation(3);
    SetConsolePrintHook(nullptr);
    EXPECT_EQ(s_Console, "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(m_Manager.GetScreenOrientation(), 1);
    EXPECT_EQ(GetIPhoneScreenState().orientation, 1);
}

// Global because the lambda put in the camera slot captures nothing and needs somewhere to leave
// its arguments.
int s_WindowRect[4];
TEST_F(ScreenManagerIPhoneTest, RenderingSurfaceSizeReachesScriptsDPIAndCameras)
{
    EXPECT_EQ(m_Manager.GetDPI(), 0.0f); // no shell: a neutral answer
    SetRenderingSurfaceSize(750, 1334);   // no camera driver: only the state
    EXPECT_EQ(m_Manager.GetWidth(), 750);

    Registered<ScreenSlots>().DeviceDPI = [] { return 326.0f; };
    Registered<ScreenSlots>().SetCameraWindowRect = [](int x, int y, int w, int h) {
        s_WindowRect[0] = x, s_WindowRect[1] = y, s_WindowRect[2] = w, s_WindowRect[3] = h;
    };
    // A size different from the first one, so the checks below cannot be met by the values left
    // from 750x1334.
    SetRenderingSurfaceSize(1242, 2208);
    EXPECT_EQ(m_Manager.GetDPI(), 326.0f);
    EXPECT_EQ(m_Manager.GetWidth(), 1242);
    EXPECT_EQ(m_Manager.GetHeight(), 2208);
    EXPECT_EQ(s_WindowRect[0], 0);
    EXPECT_EQ(s_WindowRect[1], 0);
    EXPECT_EQ(s_WindowRect[2], 1242);
    EXPECT_EQ(s_WindowRect[3], 2208);
}

// The choice depends on its two arguments alone, so no fixture is needed. The fixed controller
// takes both a major version of at least 8 and an orientation other than 5: {7, 1} and {8, 5} each
// miss one condition.
TEST(RootViewControllerChoice, FixedOrientationIsForcedFromIOS8On)
{
    struct Case
    {
        int systemMajorVersion, requestedOrientation;
        RootViewControllerKind expect;
    };
    const Case cases[] = {
        {7, 1, kAutorotatingViewController},
        {7, 3, kAutorotatingViewController},
        {8, 1, kFixedOrientationViewController},
        {8, 4, kFixedOrientationViewController},
        {8, 5, kAutorotatingViewController},
        {12, 5, kAutorotatingViewController},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "iOS " << c.systemMajorVersion << " o" << c.requestedOrientation);
        EXPECT_EQ(ChooseRootViewController(c.systemMajorVersion, c.requestedOrientation), c.expect);
    }
}
}
