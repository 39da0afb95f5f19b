// The deferred lighting pre-pass's drawing: the base pass into a normals
// texture (marking each pixel's lighting class in the stencil buffer), the
// lights into a light buffer, and the final pass reading it. Objects whose
// shader has no pre-pass subshader come back as leftovers for the forward loop.
#pragma once

#include "runtime/render/loops/RenderObjectLists.h"

class Mesh;
class RenderTexture;
struct ActiveLights;
struct RenderLoopState;

struct PrePassResult
{
    // The camera depth texture: the separate one on OpenGL ES, else the normals texture.
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    RenderTexture* mainShadowTexture = nullptr;
    RenderTexture* normalsTexture = nullptr;
    RenderTexture* lightBuffer = nullptr;
    bool separateDepthTexture = false;
};

// The light-volume meshes come from the built-in resources above this module.
// Empty: every light is drawn as a screen quad over its rectangle.
struct PrePassSlots
{
    Mesh* (*FindLightVolumeMesh)(const char* name);
};
PrePassSlots& GetPrePassSlots();

// Whether the pre-pass can run for the camera: the device supports deferred
// lighting and the light shader exists.
bool PrePassAvailable();

// The leftovers that join the depth texture: every one when the camera asked
// for a depth texture; else (only the main light's screen-space shadow reads
// it) those whose renderer receives shadows and whose shader draws forward.
void SelectLeftoversForDepth(const RenderObjectList& leftovers, bool cameraWantsDepth, RenderObjectList& selected);

// Draws the opaque records through the pre-pass (sorting them in place);
// those it cannot draw are appended to leftovers. Every temporary texture
// is registered with the state for release after the camera. A light that a
// caster's script destroys during its shadow map draws no more (its entry
// keeps a null light); false when such a script destroyed the camera: the
// pre-pass stopped without touching the state again.
bool RenderLightPrePass(RenderLoopState& state, RenderObjectList& opaque, RenderObjectList& leftovers,
                        ActiveLights& activeLights, bool linear, PrePassResult& result);
