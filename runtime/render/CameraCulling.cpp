// Camera culling: the validity test, the culling entry points with their
// guard and messages, the set-up the camera computes, and the glue from the
// scene's index lists to visible nodes, will-render calls and light lists.
#include "runtime/render/CameraCulling.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/render/LODManager.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <algorithm>
#include <cmath>

namespace
{
const char kRecursiveCulling[] = "Recursive culling with the same camera is not possible.";
// Index into a shader's renderPathSubShader table, where -1 marks a path that has no subshader.
const int kDeferredPrePassSubShader = 3;
const int kRendererTypeSprite = 9;

// Whether the camera with the ID is still this object, after scripts ran
// that may have destroyed it (the pointer is compared, never followed).
bool CameraStillExists(int instanceID, const Camera* camera)
{
    return Object::InstanceIDToObjectNoLock(instanceID) == static_cast<const Object*>(camera);
}

// A renderer that the deferred pre-pass cannot draw: one of its materials
// has a shader without a pre-pass subshader.
bool NeedsForwardInDeferred(const BaseRenderer& renderer)
{
    // One such material is enough to send the whole renderer to forward. Empty material slots and
    // shaders without a runtime form do not count against it.
    for (int m = 0; m < renderer.ReadMaterialCount(); ++m)
    {
        Qorta::Material* material = renderer.ReadMaterial(m);
        if (material == nullptr)
            continue;
        Shader* shader = material->GetShaderOrError();
        const Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (form != nullptr && form->renderPathSubShader[kDeferredPrePassSubShader] == -1)
            return true;
    }
    return false;
}

// Without lightmap settings the mode reads as 0, which the light culling below treats as not dual
// (it tests for 1).
int LightmapsMode()
{
    LightmapSettings* settings = LightmapSettingsInstance();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}
} // namespace

// --- the camera's side

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    // The rectangle must have an area and overlap the unit square. With x = -0.5, a width of 0.5
    // ends exactly at 0 and fails, while 0.75 reaches 0.25 and passes. The test is written as a
    // negated "all hold" so that a NaN, which fails each comparison, is rejected too.
    if (!(r.width > 0.00001f && r.height > 0.00001f && r.x < 1.0f && r.x + r.width > 0.0f && r.y < 1.0f &&
          r.y + r.height > 0.0f))
        return false;
    // Negated for the same reason: equal planes and NaN both fail.
    if (!(m_FarClip > m_NearClip))
        return false;
    // A stored camera is loaded without its consistency check: an infinite
    // value would make the culling planes NaN.
    if (!std::isfinite(m_NearClip) || !std::isfinite(m_FarClip) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return false;
    // The size may be negative but not near zero, which would leave the view without extent. An
    // orthographic camera returns here, so its near plane may be zero or negative; the perspective
    // case below needs it in front of the eye.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f && std::isfinite(m_OrthographicSize);
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f && std::isfinite(m_FieldOfView);
}

// Picks the path in two stages: the camera's own choice, or the player settings' when it is -1,
// then a step down to what the device and the camera can do. PrepareSceneCullingParameters bases
// its per-object light decision on the result.
int Camera::CalculateRenderingPath() const
{
    // Loading runs no consistency check: a stored value outside the range
    // would index the shaders' per-path tables.
    int path = std::clamp(m_RenderingPath, -1, 2);
    if (path == -1)
    {
        const PlayerSettings* player = PlayerSettingsPointer();
        // The player's value is clamped from 0, not -1: there is nothing further to defer to.
        // Without player settings the path is forward.
        path = std::clamp(player != nullptr ? player->GetRenderingPath() : int(kRenderPathForward), 0, 2);
    }
    const GfxCaps& caps = GetGfxCaps();
    // The order of the two tests matters, as the second looks at the outcome of the first. A
    // deferred orthographic camera becomes forward here, and below shader level 20 it then goes on
    // to vertex lit.
    if (path == kRenderPathDeferredLighting &&
        !(caps.supportsDeferredLighting && !m_Orthographic && RenderTexturesEnabled()))
        path = kRenderPathForward;
    if (path == kRenderPathForward && caps.graphicsShaderLevel < 20)
        path = kRenderPathVertexLit;
    return path;
}

// Fills the six planes and gives in outBase the far plane's distance term without the far
// distance, so that outBase + d is the term of a parallel plane d in front of the eye.
// CalculateCullingParameters builds the per-layer far planes from it.
void Camera::CalculateFarCullPlane(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance, float& outBase,
                                   bool forcePlanes)
{
    ExtractFrustumPlanesFromMatrix(worldToClip, planes);
    if (!m_ImplicitWorldToCamera && !forcePlanes)
    {
        // With an explicitly set view matrix the planes extracted from the matrix stand, and the
        // base is worked back from the far one: base + farDistance gives that plane's distance
        // again.
        outBase = planes[5].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f eye = cameraToWorld.GetPosition();
    Vector3f z = cameraToWorld.GetAxis(2);
    const float length = Magnitude(z);
    // A collapsed axis gives a zero normal instead of a division by zero.
    z = length > 0.00001f ? z / length : Vector3f(0, 0, 0);
    // The camera looks down its negative z axis, so the near plane's normal is -z and the far
    // plane's is z, both pointing into the view. With the eye at the origin, near 0.3 and far
    // 1000, a point 10 in front lies 9.7 inside the near plane and 990 inside the far one.
    planes[4] = Plane{z * -1.0f, Dot(z, eye) - m_NearClip};
    planes[5] = Plane{z, -Dot(z, eye) + farDistance};
    outBase = -Dot(z, eye);
}

void Camera::CalculateFrustumCullingParameters(SceneCullSetup& setup, const Plane* planes, int count)
{
    setup.position = GetPosition();
    setup.fieldOfView = m_FieldOfView;
    setup.orthographicSize = m_OrthographicSize;
    setup.viewportHeight = int(CalcViewportPixelRect(false).height);
    // The set-up's plane array has a fixed size: planes past kSceneCullMaxPlanes are dropped, and
    // a negative count becomes 0.
    count = std::clamp(count, 0, int(kSceneCullMaxPlanes));
    std::copy(planes, planes + count, setup.planes);
    setup.planeCount = count;
    // No per-layer distances by default. A caller that wants them has to set the mode after this
    // call, as CalculateCullingParameters does.
    setup.layerCullMode = kLayerCullNone;
    setup.orthographic = m_Orthographic;
    setup.cullingMask = m_CullingMask.m_Bits;
    setup.worldToClip = GetViewProjectionMatrix();
    setup.eyePosition = setup.position;
}

// Derives the planes and view values from the camera's present state, then adds the per-layer
// distances in one of two forms. The meaning of layerCullDistances depends on layerCullMode, so
// the two must be set together.
void Camera::CalculateCullingParameters(SceneCullSetup& setup)
{
    const Matrix4x4f worldToClip = GetViewProjectionMatrix();
    Plane planes[6];
    float base = 0.0f;
    CalculateFarCullPlane(planes, worldToClip, m_FarClip, base, false);
    CalculateFrustumCullingParameters(setup, planes, 6);
    if (m_LayerCullSpherical)
    {
        // Spherical mode stores the distances as they are, with no plane base added.
        std::copy(m_LayerCullDistances, m_LayerCullDistances + 32, setup.layerCullDistances);
        setup.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Planar mode stores plane distance terms that go with the far plane's normal. With a base
        // of -20 and a far clip of 1000, a layer distance of 50 is stored as 30, and a layer left
        // at 0 gets 980, the same as the camera's far plane.
        for (int i = 0; i < 32; ++i)
            setup.layerCullDistances[i] = base + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        setup.layerCullMode = kLayerCullPlanar;
    }
}

// Culls without the force flag, so CustomCull gives up when the camera is disabled or its game
// object inactive.
void Camera::Cull(CameraCullOutput& output)
{
    CullOptions options;
    options.camera = this;
    options.flags = kCullFlagNeedsShadowCasterCulling | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    CustomCull(options, output);
}

void Camera::CullWithOptions(Shader* replacementShader, const std::string& replacementTag, CameraCullOutput& output)
{
    CullOptions options;
    options.camera = this;
    // The force flag lets a disabled camera be culled on request.
    options.flags = kCullFlagForceEvenIfDisabled | kCullFlagNeedsShadowCasterCulling |
                    (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    if (replacementShader != nullptr)
    {
        options.replacementShader = replacementShader;
        options.replacementTag = ShaderTagIDForName(replacementTag.c_str());
        // An empty tag name counts as no tag, which is kept apart from the tag's id.
        options.hasTag = !replacementTag.empty();
    }
    CustomCull(options, output);
}

// Runs one whole culling: checks, the pre-cull message, the set-up, then the scene. The early
// returns do not touch output.valid, so with an output that came in empty, valid is true only when
// the culling ran to its end.
void Camera::CustomCull(const CullOptions& options, CameraCullOutput& output)
{
    // Reached for instance when a will-render script culls this same camera again. The inner call
    // returns before it touches its output, and the outer culling goes on.
    if (m_IsCulling)
    {
        LogString(kLogModeError, kRecursiveCulling, GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // Read while the object surely exists; after the scripts have run, the ID is what the pointer
    // is checked against.
    const int instanceID = GetInstanceID();
    if (GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        SendMessageToGameObject(kPreCull, data);
        // Must come before any member is read again, since the pre-cull scripts may have destroyed
        // this camera.
        if (!CameraStillExists(instanceID, this))
            return;
    }
    // Looked up after the message, so a script that disables the camera or deactivates its object
    // in pre-cull stops this culling.
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
    if (!active && (options.flags & kCullFlagForceEvenIfDisabled) == 0)
        return;
    RendererScene* scene = RendererSceneInstance();
    if (scene == nullptr)
        return;
    m_IsCulling = true;
    // Terrains cull themselves for the mask (and queue their patches).
    if (GetCullingMask() != 0)
        if (ITerrainManager* terrains = ITerrainManagerInstance())
            terrains->CullAllTerrains(GetCullingMask());
    // Pending bounds go in before the set-up takes pointers and counts from the scene's arrays.
    scene->ApplyPendingBounds();
    PrepareSceneCullingParameters(options, CalculateRenderingPath(), output);
    // A shader passed with the options wins over the camera's own replacement, and brings its own
    // tag along.
    if (options.replacementShader != nullptr)
    {
        output.replacementShader = options.replacementShader;
        output.replacementTag = options.replacementTag;
        output.replacementHasTag = options.hasTag;
    }
    else if (Shader* shader = m_ReplacementShader.Resolve())
    {
        output.replacementShader = shader;
        output.replacementTag = ShaderTagIDForName(m_ReplacementTag.c_str());
        output.replacementHasTag = !m_ReplacementTag.empty();
    }
    // Comes after the set-up and the replacement shader are final, because the shadow record is
    // built from both. CullSceneForCamera later finds the camera through this record.
    if (output.shadowCullingWanted)
    {
        output.shadowCullInfo = output.TakeShadowCullData();
        BuildShadowCullData(*this, GetPosition(), output.replacementShader, output.replacementTag,
                            output.replacementHasTag, &output.setup, *output.shadowCullInfo);
        // The record points back at the output that owns it, and only when there is an occlusion
        // result to consult.
        if (output.occlusionQuery != nullptr && output.setup.useOcclusionCulling)
            output.shadowCullInfo->cullResults = &output;
    }
    CullSceneForCamera(output.setup, output);
    // The calls made while culling may have destroyed the camera.
    if (!CameraStillExists(instanceID, this))
        return;
    output.valid = true;
    m_IsCulling = false;
}

namespace
{
// The culling works on a copy of a one-frame list: a script's draw queued
// meanwhile grows the list and would leave the set-up pointing at freed
// storage.
SceneEntryList CopyOneFrameList(IntermediateRenderers& list, CameraCullOutput& output, int slot)
{
    const int count = list.Count();
    // assign reuses the slot's storage from the last culling. The returned pointers hold until the
    // slot is filled or cleared again.
    output.oneFrameNodes[slot].assign(list.GetNodes(), list.GetNodes() + count);
    output.oneFrameBounds[slot].assign(list.GetBounds(), list.GetBounds() + count);
    return {output.oneFrameBounds[slot].data(), output.oneFrameNodes[slot].data(), count};
}
} // namespace

// Fills the set-up in an order that matters: the entry lists, then the visible lists sized from
// them, the occlusion query over the first of those, the camera's planes and position, and last
// the LOD masks, which need that position. Nothing is culled yet.
void Camera::PrepareSceneCullingParameters(const CullOptions& options, int renderingPath, CameraCullOutput& output)
{
    RendererScene* scene = RendererSceneInstance();
    SceneCullSetup& setup = output.setup;
    const OcclusionData* data = nullptr;
    if ((options.flags & kCullFlagOcclusionCull) != 0 && scene != nullptr)
        data = scene->GetOcclusionData();
    // The scene keeps the occlusion data's objects first; without data the
    // static range is empty. Visibility is reported against that split.
    const int staticCount = scene != nullptr ? scene->GetStaticCount() : 0;
    if (scene != nullptr)
    {
        // Lists 0 and 1 are two windows on the same arrays. With 1000 entries of which 300 are
        // static, list 0 covers 0 to 299 and list 1 the 700 from 300 on. Indices count from the
        // start of their window: index 5 in list 1 is scene entry 305.
        setup.lists[0] = {scene->GetBounds(), scene->GetEntries(), staticCount};
        setup.lists[1] = {scene->GetBounds() + staticCount, scene->GetEntries() + staticCount,
                          scene->GetEntryCount() - staticCount};
        setup.lists[2] = CopyOneFrameList(scene->GetIntermediateRenderers(), output, 0);
    }
    // List 3: the camera's own one-frame renderers; list 4 the full-mesh
    // trees of the terrains, when the terrain module is there.
    setup.lists[3] = CopyOneFrameList(m_IntermediateRenderers, output, 1);
    output.treeNodes.clear();
    output.treeBounds.clear();
    if (ITerrainManager* terrains = ITerrainManagerInstance())
        terrains->CollectTreeRenderers(output.treeBounds, output.treeNodes);
    // Taken after the terrains have filled the vectors, as growing them may move their storage.
    setup.lists[4] = {output.treeBounds.data(), output.treeNodes.data(), int(output.treeNodes.size())};
    // All five counts have to be final here, since they set the capacity of the visible lists.
    output.AllocateVisibleLists();
    if (data != nullptr)
        output.PrepareOcclusionQuery(staticCount);
    CalculateCullingParameters(setup);
    output.hasOcclusionData = data != nullptr;
    setup.useOcclusionCulling = output.hasOcclusionData;
    // The query may be null even with data present; CullSceneForCamera then falls back to frustum
    // culling.
    setup.occlusionQuery = scene != nullptr && data != nullptr ? scene->GetOcclusionQuery() : nullptr;
    setup.occlusionData = data;
    output.shadowCullingWanted = (options.flags & kCullFlagNeedsShadowCasterCulling) != 0;

    output.forwardWithoutDualLightmaps = false;
    if (renderingPath == kRenderPathForward)
    {
        LightmapSettings* lightmaps = LightmapSettingsInstance();
        output.forwardWithoutDualLightmaps = lightmaps == nullptr || !lightmaps->UsesDualLightmapsInForward();
        output.needsPerObjectLights = true;
    }
    else if (renderingPath == kRenderPathVertexLit)
        output.needsPerObjectLights = true;
    else
    {
        // Deferred needs per-object lights just for renderers it must draw forward. The visible
        // ones are not known yet, so every entry of every list is looked at.
        bool any = false;
        for (const SceneEntryList& list : setup.lists)
            for (int i = 0; i < list.count; ++i)
                if (BaseRenderer* renderer = list.nodes[i].renderer)
                {
                    const bool forward = NeedsForwardInDeferred(*renderer);
                    // Set for each renderer, also when false, so that a flag from an earlier
                    // culling does not linger. PrepareShadowCasterCulling reads it to decide who
                    // gets a light list.
                    renderer->SetForwardInDeferred(forward);
                    any = any || forward;
                }
        output.needsPerObjectLights = any;
    }
    output.renderingPath = renderingPath;

    LODManager* lod = LODManagerInstance();
    const int groups = lod != nullptr ? lod->GetRecordCount() : 1;
    // At least one zeroed entry is kept, so the arrays are never empty, even without a LOD manager
    // or groups.
    output.lodMasks.assign(size_t(std::max(groups, 1)), 0);
    output.lodFades.assign(size_t(std::max(groups, 1)), 0.0f);
    if (lod != nullptr)
    {
        LODCullParameters parameters;
        // The position was written by CalculateCullingParameters above, so the LODs cannot be
        // computed earlier.
        parameters.position = setup.position;
        parameters.fieldOfView = m_FieldOfView;
        parameters.orthographicSize = m_OrthographicSize;
        parameters.orthographic = m_Orthographic;
        lod->ComputeLODs(parameters, output.lodMasks.data(), output.lodFades.data());
    }
    // Taken after assign, which may move the storage. The masks must not be resized while the
    // set-up is in use.
    setup.lodMasks = output.lodMasks.data();
}

// --- from index lists to visible nodes

void SendWillRenderObject(const std::vector<const SceneNode*>& nodes)
{
    RendererScene* scene = RendererSceneInstance();
    // While changes are deferred, the nodes pointed to by the list stay in place even if a script
    // destroys their renderer. The deferral has to last for the whole loop.
    if (scene != nullptr)
        scene->SetDeferChanges(true);
    for (const SceneNode* node : nodes)
    {
        // A renderer destroyed by an earlier call has its removal waiting.
        if (node->renderer == nullptr || node->pendingRemoval)
            continue;
        if (Renderer* renderer = node->renderer->GetRendererComponent())
        {
            MessageData data;
            renderer->SendMessageToGameObject(kOnWillRenderObject, data);
        }
    }
    if (scene != nullptr)
        scene->SetDeferChanges(false);
}

// Reads each visible renderer's transform anew; the bounds written to the local are not needed.
// Every node must have a renderer. It runs after the will-render calls and again after the lights
// are found, so that later steps see where the objects are by then.
void RefreshVisibleTransformInfo(std::vector<CulledNode>& nodes)
{
    for (CulledNode& node : nodes)
    {
        AABB bounds;
        node.info = node.renderer->GetWorldAABB(bounds);
    }
}

// Turns the set-up into visible nodes: culls into index lists, lets scripts react, drops what they
// removed, then goes on to lights and shadows if wanted. The set-up's lists must stay valid
// throughout, because indices are resolved through them both before and after the scripts run.
void CullSceneForCamera(SceneCullSetup& setup, CameraCullOutput& output)
{
    if (setup.useOcclusionCulling && setup.occlusionQuery != nullptr)
        CullSceneOcclusion(setup, output.visible, output.occlusionVisibility);
    else
        CullSceneFrustum(setup, output.visible);

    RendererScene* scene = RendererSceneInstance();
    // The scripts called from here on may disable or destroy renderers: their
    // entries stay in place with their removal waiting, and are dropped from
    // the nodes once the calls are over (so the lights are found for what
    // will really be drawn, where the calls left it).
    std::vector<const SceneNode*>& willRender = output.willRender;
    // Gathered in full before any script is called, so the calls do not run in the middle of a
    // walk over the visible lists.
    willRender.clear();
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        const IndexList& list = output.visible[l];
        for (int i = 0; i < list.size; ++i)
        {
            const SceneNode& node = setup.lists[l].nodes[list.indices[i]];
            if (node.wantsWillRenderObject && node.renderer != nullptr)
                willRender.push_back(&node);
        }
    }
    // The became-visible and will-render calls may destroy the camera: its
    // culling ends there, with nothing left pointing at it.
    Camera* camera = output.shadowCullInfo != nullptr ? output.shadowCullInfo->camera : nullptr;
    const int cameraID = camera != nullptr ? camera->GetInstanceID() : 0;
    if (scene != nullptr)
        scene->NotifyVisible(output.visible[0], output.visible[1]);
    SendWillRenderObject(willRender);
    if (camera != nullptr && !CameraStillExists(cameraID, camera))
    {
        // Cleared so that the record does not keep a pointer to the destroyed camera.
        output.shadowCullInfo->camera = nullptr;
        return;
    }

    output.nodes.clear();
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        IndexList& list = output.visible[l];
        // Compacts each index list in place; kept never passes i, so no unread index is
        // overwritten. Indices 4, 7, 9 with entry 7 waiting for removal become 4, 9 with size 2.
        // output.nodes receives the survivors in the same order, list after list.
        int kept = 0;
        for (int i = 0; i < list.size; ++i)
        {
            const SceneNode& node = setup.lists[l].nodes[list.indices[i]];
            if (node.renderer == nullptr || node.pendingRemoval)
                continue;
            list.indices[kept++] = list.indices[i];
            CulledNode culled;
            culled.renderer = node.renderer;
            // A fade is taken only for a renderer with a LOD mask whose group lies inside the fade
            // array; otherwise it is 0.
            culled.lodFade = node.lodMask != 0 && size_t(node.lodGroup) < output.lodFades.size()
                                 ? output.lodFades[size_t(node.lodGroup)]
                                 : 0.0f;
            output.nodes.push_back(culled);
        }
        list.size = kept;
    }
    // When the occlusion result shares its index storage with list 0, the compaction above has
    // changed it too, and its count must follow.
    if (output.occlusionVisibility.staticIndices == output.visible[0].indices)
        output.occlusionVisibility.staticCount = output.visible[0].size;
    RefreshVisibleTransformInfo(output.nodes);
    if (output.shadowCullingWanted)
        PrepareShadowCasterCulling(setup, output);
}

// Finds the lights for what survived culling, builds the per-node light lists and picks the shadow
// casters. It needs output.nodes to be final, since the light offsets are laid out by node index.
void PrepareShadowCasterCulling(SceneCullSetup& setup, CameraCullOutput& output)
{
    Camera* camera = output.shadowCullInfo != nullptr ? output.shadowCullInfo->camera : nullptr;
    ActiveLightsCullParameters parameters;
    parameters.planes = setup.planes;
    parameters.planeCount = setup.planeCount;
    parameters.useOcclusionCulling = setup.useOcclusionCulling;
    // The occlusion result is passed on only when this culling used it.
    parameters.occlusion = setup.useOcclusionCulling ? &output.occlusionVisibility : nullptr;
    parameters.cullingMask = setup.cullingMask;
    if (camera != nullptr)
    {
        parameters.nearClip = camera->GetNear();
        parameters.farClip = camera->GetFar();
    }
    // Stands in when the output has no shadow record, since the light search takes one by
    // reference.
    ShadowCullData fallback;
    FindActiveLights(parameters, output.shadowCullInfo != nullptr ? *output.shadowCullInfo : fallback,
                     output.activeLights);
    RefreshVisibleTransformInfo(output.nodes);

    output.lightIndices.clear();
    output.lightOffsets.clear();
    if (output.needsPerObjectLights)
    {
        const int lightmapsMode = LightmapsMode();
        const bool dual = lightmapsMode == 1;
        const bool probes = GetCurrentLightProbes() != nullptr;
        // One offset more than there are nodes, so the last node's run has an end as well. Three
        // nodes reached by 2, 0 and 1 lights give the offsets 0, 2, 2, 3.
        output.lightOffsets.resize(output.nodes.size() + 1);
        output.lightIndices.reserve(output.nodes.size() * 3);
        for (size_t i = 0; i < output.nodes.size(); ++i)
        {
            const CulledNode& node = output.nodes[i];
            // Written before the skip below, so a node that deferred lighting draws gets an empty
            // run and not a stale offset.
            output.lightOffsets[i] = int(output.lightIndices.size());
            BaseRenderer& renderer = *node.renderer;
            if (output.renderingPath == kRenderPathDeferredLighting && !renderer.IsForwardInDeferred())
                continue;
            const Renderer* component = renderer.GetRendererComponent();
            LightCullRenderer r;
            r.worldBounds = node.info.worldAABB;
            r.localBounds = node.info.localAABB;
            r.localToWorld = node.info.worldMatrix;
            r.inverseScale = node.info.scale;
            r.rendererKind = renderer.GetRendererType();
            // Masking with 31 keeps the shift within the 32 bits: layer 8 gives 256.
            r.layerMask = 1u << (renderer.ReadLayer() & 31);
            // Lightmapped renderers count as baked. So do probe-lit ones, except sprites, and
            // except under lightmaps mode 1 or the vertex lit path.
            r.bakedLit = renderer.IsLightmapped() ||
                         (probes && renderer.GetRendererType() != kRendererTypeSprite && component != nullptr &&
                          component->GetUseLightProbes() && lightmapsMode != 1 &&
                          output.renderingPath != kRenderPathVertexLit);
            CullActiveLightsForRenderer(output.activeLights, r, dual, output.lightIndices);
        }
        // Closes the last node's run; with no visible nodes it writes the single offset 0.
        output.lightOffsets[output.nodes.size()] = int(output.lightIndices.size());
    }

    output.shadowCastingLights.clear();
    std::vector<ActiveLight>& lights = output.activeLights.lights;
    const QualitySettings* quality = QualitySettingsPointer();
    // Missing quality settings count as shadows off, which leaves the list of casters empty.
    const bool shadowsOn = quality != nullptr && quality->GetCurrent().shadows != 0;
    for (size_t i = 0; i < lights.size(); ++i)
        if (shadowsOn && lights[i].castsShadows && lights[i].light != nullptr && lights[i].light->GetShadowType() != 0)
            output.shadowCastingLights.push_back(int(i));
    // Cleared for all lights first, so that null marks a light that is not in the casters' list.
    for (ActiveLight& light : lights)
        light.shadowEntry = nullptr;
    // A separate pass after the list is complete: each light keeps the address of its entry, and a
    // push_back could still have moved the storage. The list must not grow while these pointers
    // are in use.
    for (int& index : output.shadowCastingLights)
        lights[size_t(index)].shadowEntry = &index;
}
