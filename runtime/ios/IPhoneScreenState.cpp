#include "runtime/ios/IPhoneScreenState.h"

#include "runtime/device/DeviceRegistrations.h"

#include <utility>

namespace
{
constexpr IPhoneScreenState kLaunchState = {0, 0, 0, 0, -1, -1, 0, 0};
IPhoneScreenState s_ScreenState = kLaunchState;

bool HasRequestedSize(int width, int height) { return width >= 1 && height >= 1; }
}

IPhoneScreenState& GetIPhoneScreenState()
{
    return s_ScreenState;
}

void ResetIPhoneScreenState()
{
    s_ScreenState = kLaunchState;
}

void OrientRequestedSize(int orientation, int& width, int& height)
{
    if (!HasRequestedSize(width, height))
        return;
    if ((IsPortraitOrientation(orientation) && height < width) || (IsLandscapeOrientation(orientation) && width < height))
        std::swap(width, height);
}

void SetSurfaceSizeAndOrientation(int width, int height, int orientation)
{
    IPhoneScreenState& state = s_ScreenState;
    state.surfaceWidth = width;
    state.surfaceHeight = height;

    // The shell hands sizes over as unsigned pixel counts; compare them so.
    const unsigned w = unsigned(width), h = unsigned(height);
    if (IsPortraitOrientation(orientation) && h < w)
        orientation = orientation == 1 ? 3 : 4;
    else if (IsLandscapeOrientation(orientation) && w < h)
        orientation = orientation == 3 ? 2 : 1;
    state.orientation = orientation;

    OrientRequestedSize(orientation, state.requestedWidth, state.requestedHeight);
    state.currentWidth = state.requestedWidth > 0 ? state.requestedWidth : width;
    state.currentHeight = state.requestedHeight > 0 ? state.requestedHeight : height;
}

void SetRenderingSurfaceSize(int width, int height)
{
    s_ScreenState.currentWidth = width;
    s_ScreenState.currentHeight = height;
    if (ScreenSlots& slots = Registered<ScreenSlots>(); slots.SetCameraWindowRect)
        slots.SetCameraWindowRect(0, 0, width, height);
}

void GetRequestedRenderingSize(int& width, int& height)
{
    const IPhoneScreenState& state = s_ScreenState;
    const bool requested = HasRequestedSize(state.requestedWidth, state.requestedHeight);
    width = requested ? state.requestedWidth : state.currentWidth;
    height = requested ? state.requestedHeight : state.currentHeight;
}

RootViewControllerKind ChooseRootViewController(int systemMajorVersion, int requestedOrientation)
{
    if (systemMajorVersion < 8 || requestedOrientation == 5)
        return kAutorotatingViewController;
    return kFixedOrientationViewController;
}
