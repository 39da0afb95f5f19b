// The screen state that the shell and the engine's screen manager share: the
// engine view's pixel size and orientation as the shell last reported them,
// the size scripts render at, and the size and orientation scripts asked for.
// Main thread only.
#pragma once

struct IPhoneScreenState
{
    int surfaceWidth;
    int surfaceHeight;
    int currentWidth;
    int currentHeight;
    // 0 or less: no size asked for, the rendering size follows the surface.
    int requestedWidth;
    int requestedHeight;
    int orientation;
    // 5 (automatic) defers to the orientation the device is in.
    int requestedOrientation;
};

IPhoneScreenState& GetIPhoneScreenState();
// Back to the launch values; for tests.
void ResetIPhoneScreenState();

inline bool IsPortraitOrientation(int orientation) { return orientation == 1 || orientation == 2; }
inline bool IsLandscapeOrientation(int orientation) { return orientation == 3 || orientation == 4; }

// Turns (width, height) so that the longer side follows the orientation; sizes
// below 1 are left alone, they ask for nothing.
void OrientRequestedSize(int orientation, int& width, int& height);

// The engine view reported its size: the orientation is corrected to the
// surface's shape (the view may report before the interface turned), and the
// requested size, if any, is turned to match it.
void SetSurfaceSizeAndOrientation(int width, int height, int orientation);
// The main display's surface was recreated at this size.
void SetRenderingSurfaceSize(int width, int height);
// What the shell should recreate the surface at: the requested size when one
// is set, else the current one.
void GetRequestedRenderingSize(int& width, int& height);

// Which root view controller the shell builds for an orientation request.
// Before iOS 8 a fixed orientation cannot be forced at start, so the
// autorotating controller takes it and turns when the engine asks.
enum RootViewControllerKind
{
    kAutorotatingViewController,
    kFixedOrientationViewController,
};
RootViewControllerKind ChooseRootViewController(int systemMajorVersion, int requestedOrientation);
