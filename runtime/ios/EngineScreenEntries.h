// The shell's entry points for the screen: the resolution scripts asked for
// and the size the engine view reports, the main display's surfaces, the
// orientation, and the scripts' list of displays. Plain C functions over
// plain values, called on the main thread.
#pragma once

#include "runtime/gfx/GfxDeviceTypes.h"

extern "C"
{
    // Prints its console line on every call, also when the size is unchanged.
    void RequestMainDisplayResolution(int width, int height);
    // The requested size where one is set, else the current one.
    void GetRequestedRenderingSize(int* width, int* height);
    // The surface size the view last reported.
    void GetSystemSurfaceSize(int* width, int* height);
    void UpdateSystemSurfaceSize(int width, int height, int orientation);
    // The main display's recreated surfaces become the back buffer of the
    // device of the API the shell selected, asked again on every call; the
    // rendering size follows the colour surface.
    void SetMainDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // orientationBit: 1 portrait, 2 portrait upside down, 4 landscape left,
    // 8 landscape right.
    bool IsOrientationAllowed(int orientationBit);
    // 5 for automatic rotation; 0 before anything was asked for.
    int GetRequestedOrientation();
    // Hands the scripts the screens that have a display connection now.
    void UpdateDisplayList();
    // Before the shell releases a display's surfaces.
    void DetachCamerasFromDisplay(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    int ActivateDisplayEntry();
    // Null: cameras use the main display's rectangle.
    const void* GetDisplayRenderRect();
}
