// The camera render driver: its lifetime hangs on the GraphicsSettings class
// set-up and clean-up, but the driver comes with the cameras. Its owner fills
// these slots when it joins the engine; an empty slot is skipped, so the class
// set-up runs on a player without cameras.
#pragma once

#include "runtime/core/utility/Registration.h"

struct RenderSurfaceBase;

struct CameraRenderDriverSlots
{
    // Makes the driver singleton that cameras, flares and halos look up.
    void (*CreateDriver)();
    void (*DestroyDriver)();
    // A frame's cameras: those that target a render texture, in depth order,
    // then those that render to the screen.
    void (*RenderTextureTargetCameras)();
    void (*RenderScreenCameras)();
    // Every camera that targets either surface (colour or depth) loses its
    // target texture: the surfaces are about to go.
    void (*DetachCamerasFromSurfaces)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
};

// Tests fill the slots with recorders and clear them after (assigning {}
// empties every slot).
