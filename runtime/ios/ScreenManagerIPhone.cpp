/*
 * Connects the engine's screen interface to the shared IPhoneScreenState. Queries for size and
 * orientation read the current values there, while requests write only the requested ones, so a
 * new size is not visible in the getters at once. Size and orientation requests both pass through
 * OrientRequestedSize, which keeps the stored size in step with the orientation. Sleep timeout and
 * DPI come from outside that state.
 */
#include "runtime/ios/ScreenManagerIPhone.h"

#include "runtime/core/log/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/ios/IPhoneScreenState.h"

namespace
{
// What the system idle timer waits before it dims the screen, as scripts see it.
constexpr int kIdleTimerSleepTimeout = 15;
constexpr int kNeverSleep = -1;
constexpr int kDisplayRefreshRate = 60;
}

ScreenManagerIPhone::~ScreenManagerIPhone() = default;

void ScreenManagerIPhone::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    IPhoneScreenState& state = GetIPhoneScreenState();
    // Under auto-rotation there is no fixed orientation to follow, so the current one is used.
    const int reference = state.requestedOrientation == kAutoRotation ? state.orientation : state.requestedOrientation;
    // A size below 1 is stored as it is: it clears the request.
    OrientRequestedSize(reference, width, height);
    state.requestedWidth = width;
    state.requestedHeight = height;
}

bool ScreenManagerIPhone::SetResolutionImmediate(int, int, bool, int)
{
    // Reports success without changing any state.
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    const IPhoneScreenState& state = GetIPhoneScreenState();
    return Resolution{state.currentWidth, state.currentHeight, kDisplayRefreshRate};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return ScreenCanDarken() ? kIdleTimerSleepTimeout : kNeverSleep;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    // Only the choice between -1 and the rest is kept: a timeout of 30 reads back as 15.
    SetScreenCanDarken(timeout != kNeverSleep);
}

int ScreenManagerIPhone::GetWidth() const
{
    return GetIPhoneScreenState().currentWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return GetIPhoneScreenState().currentHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    ScreenSlots& slots = Registered<ScreenSlots>();
    // The DPI is 0 while the slot is empty, so callers must not divide by it unchecked.
    return slots.DeviceDPI ? slots.DeviceDPI() : 0.0f;
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    m_RequestedOrientation = orientation;
    IPhoneScreenState& state = GetIPhoneScreenState();
    state.requestedOrientation = orientation;
    // Turns the size already requested, in place.
    OrientRequestedSize(orientation, state.requestedWidth, state.requestedHeight);
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return GetIPhoneScreenState().orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}
