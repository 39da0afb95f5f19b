// RenderLoop: one camera's drawing of its culled scene. The visible renderers
// become render-object records split into an opaque and a transparent list;
// the opaque list draws through the camera's path (vertex-lit or forward; the
// deferred pre-pass hands everything to forward until it exists), then the
// skybox, the opaque image-filter stage, the transparent list and the depth
// textures' share of it.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/render/loops/RenderObjectLists.h"

#include <vector>

class Camera;
class GfxDevice;
class RenderTexture;
struct ActiveLights;
struct CameraCullOutput;
struct ShadowCullData;

enum RenderingPath
{
    kRenderingPathVertexLit = 0,
    kRenderingPathForward = 1,
    kRenderingPathPrePass = 2,
};

struct RenderLoopState
{
    Camera* camera = nullptr;
    CameraCullOutput* cullOutput = nullptr;
    ShadowCullData* shadowCullInfo = nullptr;
    Matrix4x4f worldToCamera;
    // The camera's rectangle in its current target, in pixels.
    Rectf viewportRect{0, 0, 0, 0};
    Vector3f cameraPosition;
    bool sortByViewDepth = false;
    bool suppressQueueCallbacks = false;
    bool hasReplacementShader = false;
    int queueRangeBegin = 0;
    int queueRangeEnd = 0;
    RenderLoopState* tempTextureOwner = nullptr;
    // [0] opaque, [1] transparent; buffers kept between frames.
    RenderObjectList lists[2]{RenderObjectList(kMemDynamicArray), RenderObjectList(kMemDynamicArray)};
    ImageFilters imageFilters;
    // Grows as needed: every texture taken during the camera is released at its end.
    std::vector<RenderTexture*> tempTextures;

    ImageFilters& ImageFilterLists() { return imageFilters; }
    void BeginCamera(bool suppressCallbacks, bool replacementShader);
    // False when a filter destroyed the camera (and this state with it).
    bool ApplyImageFilterStage(RenderTexture* finalTarget, bool afterOpaque);
    void AddTempTexture(RenderTexture* texture);
    void ReleaseTempTextures();
};

RenderLoopState* NewRenderLoopState(Camera& camera);
// Ignores null. Textures still listed (a camera destroyed during its own
// frame) go back to the pool.
void DeleteRenderLoopState(RenderLoopState* state);

// A caster's script, told that a shadow map made it visible, may destroy any
// light or the camera on the spot. The loops note them before their shadow
// maps and look again after each map.
class ShadowMapSurvivors
{
public:
    ShadowMapSurvivors(const ActiveLights& lights, const Camera* camera);
    // The same, noting the IDs in the caller's storage (kept between frames).
    ShadowMapSurvivors(const ActiveLights& lights, const Camera* camera, std::vector<int>& storage);
    ShadowMapSurvivors(const ShadowMapSurvivors&) = delete;
    ShadowMapSurvivors& operator=(const ShadowMapSurvivors&) = delete;
    // Each destroyed light's entry gets a null light, so that the rest of the
    // camera's frame passes it by. False when the camera is gone, and its
    // loop state with it: the caller leaves at once.
    bool Recheck(ActiveLights& lights) const;

private:
    std::vector<int> m_OwnLightIDs;
    std::vector<int>& m_LightIDs;
    const Camera* m_Camera = nullptr;
    int m_CameraID = 0;
};

// renderingPath as the camera resolved it: 0 vertex-lit, 1 forward, 2 deferred
// lighting. Returns at once, without touching the state, when a script
// destroyed the camera during the loop.
void RunRenderLoop(RenderLoopState& state, int renderingPath, CameraCullOutput& cullOutput,
                   bool suppressQueueCallbacks);

// Per draw: the device's scale, the "qorta_Scale" vector and "ENABLE_LOD_FADE"
// (off only at exactly 0.999).
void SetObjectScaleAndLODFade(GfxDevice& device, float lodFade, float scale);

// The render-queue callbacks of the camera render driver in [state's begin,
// upTo] not yet run in this phase; lastQueue tracks the highest queue reached.
void InvokeQueueCallbacksUpTo(RenderLoopState& state, int upTo, int& lastQueue);
// The phase's remaining callbacks, [lastQueue's next, queueRangeEnd).
void InvokeRemainingQueueCallbacks(RenderLoopState& state, int& lastQueue);
