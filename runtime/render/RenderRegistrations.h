// The render module's calls up, filled by their owners.
//
// The camera render driver: its lifetime hangs on the GraphicsSettings class
// set-up and clean-up, but the driver comes with the cameras. Its owner fills
// these slots when it joins the engine; an empty slot is skipped, so the class
// set-up runs on a player without cameras.
#pragma once

#include "runtime/core/utility/Registration.h"

class Camera;
class RenderTexture;
class Shader;
struct CameraCullOutput;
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

// What the camera asks of neighbours built elsewhere. Empty slots: one
// display, a camera render that draws nothing but its clear and sky, and no
// flares, GUI layer, canvases, image filters or one-frame camera renderers.
struct CameraSlots
{
    int (*DisplayCount)();
    // Draws the culled scene with the camera's render loop.
    void (*RenderScene)(Camera& camera, CameraCullOutput& output);
    // Draws the skybox material for the camera (clear flags 1).
    void (*RenderSkybox)(Camera& camera);
    // Draws the visible objects with a replacement shader (the depth textures).
    void (*RenderWithReplacement)(Camera& camera, CameraCullOutput& output, Shader* shader, int tag, bool hasTag);
    // The final image filters into the camera's target (null: back buffer).
    void (*RenderFinalImageFilters)(Camera& camera, RenderTexture* target);
    // Returns the temporary textures taken during the camera's frame.
    void (*ReleaseTempTextures)(Camera& camera);
    void (*RenderFlares)(Camera& camera);
    void (*RenderGUILayer)(Camera& camera);
    void (*ClearIntermediateRenderers)(Camera& camera);
    // Before an on-demand render: the canvases prepare for the camera.
    void (*PrepareCanvasesForCamera)(Camera& camera);
};

// Tests fill the slots with recorders and clear them after (assigning {}
// empties every slot).
