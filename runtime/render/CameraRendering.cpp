// Camera rendering: the order of one camera's frame (depth textures, device
// set-up, "OnPreRender", the render loop, "OnPostRender", OnRenderObject, the
// GUI layer), the camera's built-in shader values, on-demand rendering with
// its saved device state, and the two eyes of a stereo camera.
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/CachedShaderNames.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/SceneCulling.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/loops/ReplacementRenderLoop.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

#include <cmath>
#include <vector>

namespace
{
// Render draws one culled camera: depth textures, then SetupRender for target, matrices and shader
// values, DoRender for script messages and the loop, then flares, image filters and the GUI layer.
// It needs a CameraCullOutput filled beforehand, which carries nodes and their lights from cull to
// draw. RenderImmediately adds culling, saved state and a device frame around it; RenderStereo
// culls both eyes, then renders each. Scripts can destroy the camera midway, so the instance ID is
// read early and checked before members are touched again. m_CurrentTarget and m_IsRendering carry
// state between the steps.
const char kAlreadyRendering[] = "Attempting to render from a camera that is currently rendering. Create a copy of "
                                 "the camera (Camear.CopyFrom) if you wish to do this.";
const char kHDRWithMSAA[] = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This "
                            "camera will render without HDR buffers. Disable Antialiasing in the Quality settings if "
                            "you want to use HDR.";
const char kHDRUnsupported[] =
    "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.";
CachedShaderKeyword gSoftParticlesKeyword("SOFTPARTICLES_ON");
const char kDepthTextureShader[] = "Hidden/Camera-DepthTexture";
const char kDepthNormalsTextureShader[] = "Hidden/Camera-DepthNormalTexture";
const int kClassGUILayer = 92;

bool CameraIsStillThere(int instanceID, const Camera* camera)
{
    // The pointer is compared, not followed, so the test works after the camera is gone. The ID
    // has to be read beforehand, while the camera still exists.
    return Object::InstanceIDToObjectNoLock(instanceID) == static_cast<const Object*>(camera);
}

// A camera message sent while its culled nodes are still to be drawn runs
// with the scene's changes deferred, as the will-render step does: a renderer
// a script destroys keeps its scene entry (its removal waits, flagged) until
// the camera is done, so no entry moves under the cull's index lists.
void SendRenderMessage(Camera& camera, const MessageIdentifier& message)
{
    RendererScene* scene = RendererSceneInstance();
    if (scene != nullptr)
        scene->SetDeferChanges(true);
    MessageData data;
    camera.SendMessageToGameObject(message, data);
    // Uses the scene pointer alone, since the camera may no longer exist once the message returns.
    if (scene != nullptr)
        scene->SetDeferChanges(false);
}

// Drops from the cull's visible lists and nodes the scene renderers whose
// removal waits (destroyed by a script since culling), keeping each kept
// node's light run. Nothing to do (and nothing allocated) unless a removal
// waits, which only a script's destroy since culling leaves.
void DropRemovedRenderers(CameraCullOutput& output)
{
    RendererScene* scene = RendererSceneInstance();
    if (scene == nullptr || scene->DeferredRemovalList().empty())
        return;
    // The nodes are the visible lists laid end to end, so node runs on across lists while i starts
    // again in each. keptNodes never passes node, which is why compacting in place overwrites no
    // unread entry.
    size_t node = 0, keptNodes = 0;
    // Node n's lights are the run from lightOffsets[n] up to lightOffsets[n + 1], hence one offset
    // more than there are nodes. With any other size there are no runs to keep.
    const bool lights = output.lightOffsets.size() == output.nodes.size() + 1;
    std::vector<int> keptLights;
    if (lights)
        keptLights.reserve(output.lightIndices.size());
    bool dropped = false;
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        IndexList& list = output.visible[l];
        const SceneEntryList& entries = output.setup.lists[l];
        int kept = 0;
        for (int i = 0; i < list.size && node < output.nodes.size(); ++i, ++node)
        {
            const SceneNode& entry = entries.nodes[list.indices[i]];
            if (entry.renderer == nullptr || entry.pendingRemoval)
            {
                dropped = true;
                continue;
            }
            list.indices[kept++] = list.indices[i];
            if (lights)
            {
                // Both ends are read before the kept slot is written. With offsets 0, 2, 3, 5 and
                // the middle node dropped, the kept runs are 0 to 2 and 3 to 5, and the offsets
                // become 0, 2 and, with the closing one added below, 4.
                const int begin = output.lightOffsets[node], end = output.lightOffsets[node + 1];
                output.lightOffsets[keptNodes] = int(keptLights.size());
                keptLights.insert(keptLights.end(), output.lightIndices.begin() + begin, output.lightIndices.begin() + end);
            }
            output.nodes[keptNodes++] = output.nodes[node];
        }
        list.size = kept;
    }
    if (!dropped)
        return;
    output.nodes.resize(keptNodes);
    if (lights)
    {
        output.lightOffsets.resize(keptNodes + 1);
        output.lightOffsets[keptNodes] = int(keptLights.size());
        output.lightIndices.swap(keptLights);
    }
    // The occlusion data can share the first list's index array; its count must then shrink with
    // the list, or it would reach past the kept indices.
    if (output.occlusionVisibility.staticIndices == output.visible[0].indices)
        output.occlusionVisibility.staticCount = output.visible[0].size;
}

const QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = QualitySettingsPointer();
    // Null when there are no quality settings; callers then fall back to no anti-aliasing and no
    // soft particles.
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

int QualityAntiAliasing()
{
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr ? quality->antiAliasing : 0;
}

bool HDRFormatSupported()
{
    if (!HasCurrentGfxDevice())
        return false;
    const int format = CurrentGfxDevice().DefaultHDRRenderTextureFormat();
    // The range test comes first, so a negative or too large format counts as unsupported instead
    // of indexing outside the table.
    return format >= 0 && format < kGfxCapsRenderTextureFormatCount && GetGfxCaps().supportsRenderTextureFormat[format];
}

// A delta time for the shaders: tiny ones raised, long ones capped.
float ShaderDeltaTime(float dt) { return dt < 0.005f ? 0.005f : std::min(dt, 0.2f); }

Shader* FindSupportedShader(const char* name)
{
    ScriptMapper* mapper = ScriptMapperInstance();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void ReturnToPool(RenderTexture*& texture)
{
    // The slot is passed by reference and ends up null, so releasing it a second time does
    // nothing.
    if (texture == nullptr)
        return;
    if (TempRenderTexturePool* pool = TempRenderTexturePoolInstance())
        pool->Release(texture);
    texture = nullptr;
}

// Keeps the driver's current camera around an on-demand render.
void MakeCurrent(Camera* camera)
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->SetCurrentCamera(camera);
}
} // namespace

// --- decisions

bool Camera::GetHdr() const
{
    if (!m_HDR || !HDRFormatSupported())
        return false;
    // With anti-aliasing on, only the deferred lighting path keeps HDR.
    return QualityAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathDeferredLighting;
}

void Camera::WarnIfHDRUnsupported() const
{
    if (!m_HDR)
        return;
    // The two tests are independent, so one call can log both messages.
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        LogString(kLogModeWarning, kHDRWithMSAA, GetInstanceID());
    if (!HDRFormatSupported())
        LogString(kLogModeWarning, kHDRUnsupported, GetInstanceID());
}

bool Camera::NeedsOpaqueIntermediate() const
{
    if (CalculateRenderingPath() == kRenderPathDeferredLighting)
        return true;
    // Multisampled rendering outside the deferred path goes without the intermediate, even when
    // filters wait after the opaque queue.
    if (GetGfxCaps().hasMultisampling && QualityAntiAliasing() > 1)
        return false;
    return !m_RenderLoop->ImageFilterLists().afterOpaqueFilters.empty();
}

bool Camera::RendersDirectToBackBuffer(bool needsOpaqueIntermediate) const
{
    if (needsOpaqueIntermediate || GetTargetTexture() != nullptr)
        return false;
    // No colour surface set (or one gone with its texture) stands for the
    // back buffer's.
    if (LiveExplicitColorSurface() != nullptr)
        return false;
    // A multisampling camera goes straight to the back buffer whatever it clears. Otherwise only a
    // camera that clears neither to the skybox nor to a colour does, since it draws over what is
    // already there.
    if (GetGfxCaps().hasMultisampling && QualityAntiAliasing() > 1)
        return true;
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

int Camera::TargetAntiAliasing() const
{
    RenderTexture* target = ResolveRenderTexture(m_TargetTexture.GetInstanceID());
    // The target's own sample count applies only to a target that still resolves, on a
    // multisampling device and outside the deferred path; all other cases give 1.
    if (target != nullptr && GetGfxCaps().hasMultisampling && CalculateRenderingPath() != kRenderPathDeferredLighting)
        return target->GetAntiAliasing();
    return 1;
}

Rectf Camera::GetRenderTargetRect() const
{
    RenderTexture* current = GetCurrentTarget();
    // An intermediate target is covered in full from its origin, so one of 640 by 360 gives (0, 0,
    // 640, 360). The camera's own target and the back buffer use the camera's viewport instead.
    if (current != nullptr && current != GetTargetTexture())
        return Rectf(0, 0, float(current->GetWidth()), float(current->GetHeight()));
    return CalcViewportPixelRect(false);
}

// --- set-up

void Camera::SetupRender(int renderFlags)
{
    m_UsingHDR = GetHdr();
    const bool needsIntermediate = NeedsOpaqueIntermediate();
    RenderTexture* target = SelectCurrentTarget(renderFlags, needsIntermediate);
    // The target and the pixel rectangle are recorded even without a device; binding, matrices and
    // shader values need one.
    m_CurrentTarget = PPtr<RenderTexture>(target);
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    const RectInt pixelRect = RoundRectToPixels(CalcViewportPixelRect(false));
    if (driver != nullptr)
        driver->WindowPixelRect() = pixelRect;
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Without this flag the bound target and the viewport stay untouched. RenderDepthTexture
    // relies on that to keep its own texture active, and SavedCameraRenderState::Restore to put
    // back the target itself.
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        target = RenderTexturesEnabled() ? RenderTexture::EnsureCreated(target) : nullptr;
        // Written again because creation may have failed or render textures may be disabled, and
        // the record must match what is really bound.
        m_CurrentTarget = PPtr<RenderTexture>(target);
        ActivateTargets(target);
        // A null target is not enough to mean the back buffer, because the camera may have an
        // explicit colour surface that is still alive.
        const bool toBackBuffer = target == nullptr && LiveExplicitColorSurface() == nullptr;
        if (m_TargetDisplay == 0)
        {
            RectInt viewport = toBackBuffer ? pixelRect : RoundRectToPixels(GetRenderTargetRect());
            FlipRectYForBackBuffer(device, viewport);
            device.AssignViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        }
    }
    device.AssignProjectionMatrix(GetProjectionMatrix().GetPtr());
    device.AssignViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

void Camera::SetupCurrent()
{
    MakeCurrent(this);
    SetupRender(kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

void Camera::SetCameraShaderProps()
{
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    const Vector3f position = GetPosition();
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));
    Matrix4x4f cameraToWorld, worldToCamera;
    if (transform != nullptr)
    {
        // Taken from the transform rather than from GetWorldToCameraMatrix, so a view matrix set
        // by hand, such as an eye's in RenderStereo, does not change these two values.
        cameraToWorld = transform->LocalToWorldMatrixNoScale();
        worldToCamera = transform->WorldToLocalMatrixNoScale();
    }
    values.SetMatrixParam(kShaderMatWorldToCamera, worldToCamera);
    values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);
    Matrix4x4f reflection = cameraToWorld;
    // Negating the second column mirrors the camera's y axis: the result maps (x, y, z) to where
    // cameraToWorld would map (x, -y, z).
    for (int r = 0; r < 4; ++r)
        reflection.Get(r, 1) = -reflection.Get(r, 1);
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
    {
        static const CachedPropertyName kReflection("_Reflection");
        sheet->SetFloatArray(kReflection.Get(), 16, reflection.GetPtr());
    }
    UpdateCameraWorldClipPlanes(device);

    const TimeManager* time = TimeManagerInstance();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    // At t = 20 this gives 1, 20, 40 and 60.
    values.SetVectorParam(kShaderVecTime, Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t));
    static const CachedPropertyName kSinTime("_SinTime"), kCosTime("_CosTime"), kPiTime("_PiTime"),
        kDeltaTime("qorta_DeltaTime"), kColorSpaceGrey("qorta_ColorSpaceGrey");
    SetBuiltinVectorByName(values, kSinTime,
                     Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetBuiltinVectorByName(values, kCosTime,
                     Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    const float pi = 3.14159265358979f;
    // Each multiple of the time is wrapped to stay below pi: at t = 4 the first value is about
    // 0.858 and the second, from 8, about 1.717.
    SetBuiltinVectorByName(values, kPiTime,
                     Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    // The lower bound also keeps the reciprocals finite: a delta of 0 becomes 0.005 with
    // reciprocal 200, and a delta of 1 becomes 0.2 with reciprocal 5.
    const float dt = ShaderDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0f);
    const float sdt = ShaderDeltaTime(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f);
    SetBuiltinVectorByName(values, kDeltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    // The first component is the sign a shader needs to follow the device's vertical projection
    // flip.
    values.SetVectorParam(kShaderVecProjectionParams,
                          Vector4f(device.ReadProjectionYFlip() ? -1.0f : 1.0f, nearPlane, farPlane, 1.0f / farPlane));
    const Rectf pixels = CalcViewportPixelRect(true);
    // The last two are one plus the size of a pixel: 800 by 600 gives 1.00125 and about 1.00167.
    values.SetVectorParam(kShaderVecScreenParams, Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width,
                                                           1.0f + 1.0f / pixels.height));
    // With near 1 and far 100 the vector is (-99, 100, -0.99, 1). A shader's 1 / (x * depth + y)
    // then yields 0.01 at depth 0 and 1 at depth 1, the distance as a fraction of the far plane.
    const double ratio = double(farPlane) / double(nearPlane);
    values.SetVectorParam(kShaderVecZBufferParams, Vector4f(float(1.0 - ratio), float(ratio),
                                                            float((1.0 - ratio) / double(farPlane)),
                                                            float(ratio / double(farPlane))));
    const float grey = ActiveColorSpaceOrNone() == 1 ? 0.21404114f : 0.5f;
    SetBuiltinVectorByName(values, kColorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}

// --- depth textures

void Camera::RenderDepthTextures(CameraCullOutput& output)
{
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    const int softKeyword = gSoftParticlesKeyword.Get();
    // The keyword is global, so it starts off for each camera; otherwise the previous camera's
    // choice would carry over.
    keywords.Disable(softKeyword);
    const QualitySetting* quality = CurrentQuality();
    const bool soft = quality != nullptr && quality->softParticles;
    int mode = m_DepthTextureMode;
    const int path = CalculateRenderingPath();
    const GfxCaps& caps = GetGfxCaps();
    if (soft && path == kRenderPathDeferredLighting)
        keywords.Enable(softKeyword);
    if (path == kRenderPathDeferredLighting)
    {
        // The lighting pre-pass makes the depth texture (when the device can
        // sample its depth buffer) and the normals.
        mode = caps.hasDepthTextures ? (mode & ~1) : (mode | 1);
        // If both bits were asked for (3), a device with depth textures ends at 0 and draws
        // neither below. One without ends at 1 and still draws the depth texture here.
        mode &= ~2;
    }
    // Returning here leaves the keyword as set so far: on for the deferred path with soft
    // particles, off otherwise.
    if (mode == 0 || !RenderTexturesEnabled() || caps.graphicsShaderLevel < 20 ||
        !caps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // Soft particles read the depth texture, so outside the deferred path they are enabled only
    // when that texture is asked for and the device supports it.
    if ((mode & 1) != 0 && soft)
        keywords.Enable(softKeyword);
    if (!IsValidToRender())
        return;
    if ((mode & 1) != 0)
        RenderDepthTexture(output, m_DepthTexture, kRTFormatDepth, FindSupportedShader(kDepthTextureShader),
                           ColorRGBAf(1, 1, 1, 1), "_CameraDepthTexture");
    if ((mode & 2) != 0)
        RenderDepthTexture(output, m_DepthNormalsTexture, kRTFormatARGB32,
                           FindSupportedShader(kDepthNormalsTextureShader), ColorRGBAf(0.5f, 0.5f, 1, 1),
                           "_CameraDepthNormalsTexture");
    // Back to the camera's own target (its render texture or the back buffer).
    RenderTexture::SetActive(GetCurrentTarget());
}

void Camera::RenderDepthTexture(CameraCullOutput& output, RenderTexture*& slot, int format, Shader* shader,
                                const ColorRGBAf& clearColor, const char* name)
{
    // FindSupportedShader gives null for a shader that is absent or unsupported; the camera then
    // goes without this texture.
    if (shader == nullptr || !HasCurrentGfxDevice())
        return;
    // A texture still held from before goes back first, since overwriting the slot would lose the
    // only reference to it here.
    ReturnToPool(slot);
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (pool == nullptr)
        return;
    slot = pool->Acquire(-1, -1, kDepthFormat16, format, 0, kTempRTReadWriteLinear, 1);
    if (slot == nullptr)
        return;
    slot->SetFilterMode(0);
    RenderTexture::SetActive(slot);
    const float color[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    GfxDevice& device = CurrentGfxDevice();
    device.ClearTargets(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, color, 1.0f, 0);
    // Flags of 0 load the camera's matrices and shader values while the texture made active above
    // stays bound. m_CurrentTarget is still set, and RenderDepthTextures goes back to it at the
    // end.
    SetupRender(0);
    if (Registered<CameraSlots>().RenderWithReplacement != nullptr)
        Registered<CameraSlots>().RenderWithReplacement(*this, output, shader, ShaderTagIDForName(kDepthTextureReplacementTag),
                                               true);
    else
        RenderNodesWithReplacement(output.nodes.data(), output.nodes.size(), *shader, kDepthTextureReplacementTag);
    // The draws may have changed normalization and winding, so both are set to a known state for
    // what follows.
    device.AssignNormalizationAndWinding(0, false);
    // Published globally under its shader name, so whatever the camera draws afterwards can sample
    // it.
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetTextureProperty(FastPropertyName(name), slot);
}

void Camera::ReleaseDepthTextures()
{
    ReturnToPool(m_DepthTexture);
    ReturnToPool(m_DepthNormalsTexture);
}

// --- what the render loops' depth textures ask of the camera

void InstallCameraDepthTextureSlots()
{
    // Only empty slots are filled: a function registered earlier stays, and calling this again
    // changes nothing.
    DepthTextureCameraSlots& slots = GetDepthTextureCameraSlots();
    if (slots.DepthTextureMode == nullptr)
        slots.DepthTextureMode = [](Camera& camera) { return camera.GetDepthTextureMode(); };
    if (slots.DepthTextureShader == nullptr)
        slots.DepthTextureShader = [](Camera&) { return FindSupportedShader(kDepthTextureShader); };
    if (slots.DepthNormalsTextureShader == nullptr)
        slots.DepthNormalsTextureShader = [](Camera&) { return FindSupportedShader(kDepthNormalsTextureShader); };
    if (slots.BindDepthTarget == nullptr)
        slots.BindDepthTarget = [](Camera&, RenderTexture* texture, bool) { RenderTexture::SetActive(texture); };
    if (slots.SetupRender == nullptr)
        slots.SetupRender = [](Camera& camera, int flags) { camera.SetupRender(flags); };
}

// --- the frame

void Camera::DoRender(CameraCullOutput& output, RenderCallback callback, int renderFlags)
{
    const int instanceID = GetInstanceID();
    // A render with an explicit replacement shader sends neither OnPreRender nor OnPostRender.
    const bool messages = (renderFlags & kRenderFlagExplicitShaderReplace) == 0;
    if (messages)
    {
        SendRenderMessage(*this, kPreRender);
        if (!CameraIsStillThere(instanceID, this))
            return;
        // Has to come between the message and the drawing, because the loops read scene entries
        // through these lists.
        DropRemovedRenderers(output);
    }
    // The first choice available draws the scene: the caller's callback, the registered function,
    // then the built-in loop. Render itself passes no callback.
    if (callback != nullptr)
        callback(*this, output);
    else if (Registered<CameraSlots>().RenderScene != nullptr)
        Registered<CameraSlots>().RenderScene(*this, output);
    else if (HasCurrentGfxDevice())
        RunRenderLoop(*m_RenderLoop, output.renderingPath, output, false);
    else
    {
        // Without a render loop the frame is the clear and the sky.
        Clear();
        if (m_ClearFlags == kCameraClearSkybox)
            RenderSkybox();
    }
    // Checked again because the scene drawing above can also end in the camera's destruction.
    if (messages && CameraIsStillThere(instanceID, this))
        SendRenderMessage(*this, kPostRender);
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().AssignNormalizationAndWinding(0, false);
    FallbackShadersWithMissingPrograms();
}

void Camera::RenderSkybox()
{
    if (Registered<CameraSlots>().RenderSkybox != nullptr)
        Registered<CameraSlots>().RenderSkybox(*this);
}

void Camera::RenderFlaresAndRenderObjects()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && Registered<CameraSlots>().RenderFlares != nullptr)
    {
        Behaviour* flares = dynamic_cast<Behaviour*>(gameObject->FindComponentExactClass(kClassFlareLayer));
        // The cast gives null when the game object has no such component, so flares need a layer
        // that is both present and enabled.
        if (flares != nullptr && flares->GetEnabled())
            Registered<CameraSlots>().RenderFlares(*this);
    }
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
    {
        // Deferred like the camera's own messages.
        RendererScene* scene = RendererSceneInstance();
        if (scene != nullptr)
            scene->SetDeferChanges(true);
        driver->InvokeOnRenderObject();
        if (scene != nullptr)
            scene->SetDeferChanges(false);
    }
}

void Camera::RenderGUILayer()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || Registered<CameraSlots>().RenderGUILayer == nullptr)
        return;
    Behaviour* layer = dynamic_cast<Behaviour*>(gameObject->FindComponentExactClass(kClassGUILayer));
    if (layer != nullptr && layer->GetEnabled())
        Registered<CameraSlots>().RenderGUILayer(*this);
}

void Camera::MeasureVelocity()
{
    const Vector3f position = GetPosition();
    const TimeManager* time = TimeManagerInstance();
    // A move of 0.5 units with an inverse delta time of 50 gives 25 units per second. Without a
    // time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;
}

void Camera::Render(CameraCullOutput& output, int renderFlags)
{
    // An output whose cull did not complete as valid is never drawn.
    if (!IsValidToRender() || !output.valid)
        return;
    // A script called during this camera's frame may ask it to render again. The nested call is
    // refused, because both would share the camera's target and temporary textures.
    if (m_IsRendering)
    {
        LogString(kLogModeWarning, kAlreadyRendering, GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const int instanceID = GetInstanceID();
    MeasureVelocity();
    MakeCurrent(this);
    // Comes before SetupRender because it binds targets of its own and loads state for them;
    // SetupRender then sets the camera's target again.
    RenderDepthTextures(output);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(output, nullptr, renderFlags);
    // OnPreRender or OnPostRender may have destroyed the camera.
    if (!CameraIsStillThere(instanceID, this))
        return;
    // A script may have disabled the camera during the frame, and then the extras are left out. An
    // on-demand render draws them even for a disabled camera.
    const bool drawsExtras = (renderFlags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (drawsExtras)
    {
        // With a replacement shader in the cull output, flares and OnRenderObject are skipped, but
        // the image filters still run.
        if (output.replacementShader == nullptr)
            RenderFlaresAndRenderObjects();
        if (!CameraIsStillThere(instanceID, this))
            return;
        if (Registered<CameraSlots>().RenderFinalImageFilters != nullptr)
            Registered<CameraSlots>().RenderFinalImageFilters(*this, GetTargetTexture());
        else if (HasCurrentGfxDevice())
            m_RenderLoop->ApplyImageFilterStage(GetTargetTexture(), false);
        // A filter may have destroyed the camera.
        if (!CameraIsStillThere(instanceID, this))
            return;
    }
    // The filters have brought the picture to the camera's own target, so an intermediate one no
    // longer counts as current when the GUI layer draws.
    m_CurrentTarget = m_TargetTexture;
    // Cleared only after a check that the camera still exists, since this writes to a member. From
    // here on a new Render of this camera is accepted.
    m_IsRendering = false;
    if ((renderFlags & kRenderFlagExplicitShaderReplace) == 0 && drawsExtras)
        RenderGUILayer();
    if (!CameraIsStillThere(instanceID, this))
        return;
    // RenderStereo sets the flag for its first eye only, so the second eye still finds the
    // intermediate renderers and its call clears them.
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
    {
        m_IntermediateRenderers.Clear(0);
        if (Registered<CameraSlots>().ClearIntermediateRenderers)
            Registered<CameraSlots>().ClearIntermediateRenderers(*this);
    }
    if (Registered<CameraSlots>().ReleaseTempTextures != nullptr)
        Registered<CameraSlots>().ReleaseTempTextures(*this);
    else
        m_RenderLoop->ReleaseTempTextures();
    // Left to the end because shaders can sample these textures through the global properties
    // until now, and a pooled texture may be handed to another user.
    ReleaseDepthTextures();
}

// --- on demand

void SavedCameraRenderState::Capture()
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    // The camera and the texture are kept as IDs, since either may be destroyed before Restore
    // runs.
    currentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    device.ReadViewport(viewport);
    RenderTexture* active = device.GetActiveRenderTexture();
    activeRenderTexture = active != nullptr ? active->GetInstanceID() : 0;
    device.ReadViewMatrix(viewMatrix.GetPtr());
    device.ReadWorldMatrix(worldMatrix.GetPtr());
    device.ReadProjectionMatrix(projectionMatrix.GetPtr());
}

void SavedCameraRenderState::Restore()
{
    Camera* camera = AsCamera(Object::InstanceIDToObjectNoLock(currentCamera));
    MakeCurrent(camera);
    // Brings back that camera's shader values without binding a target. It also loads the camera's
    // matrices, so it must precede the saved ones below, which may differ from them.
    if (camera != nullptr)
        camera->SetupRender(0);
    if (!HasCurrentGfxDevice())
        return;
    RenderTexture* texture = dynamic_cast<RenderTexture*>(Object::InstanceIDToObjectNoLock(activeRenderTexture));
    // If no texture was active, or it has since been destroyed, this selects the back buffer.
    RenderTexture::SetActive(texture);
    GfxDevice& device = CurrentGfxDevice();
    device.AssignViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    device.AssignProjectionMatrix(projectionMatrix.GetPtr());
    device.AssignViewMatrix(viewMatrix.GetPtr());
    device.AssignWorldMatrix(worldMatrix.GetPtr());
    // Works from the device alone, so the matrices have to be back in place first.
    UpdateCameraWorldClipPlanes(device);
}

void Camera::RenderImmediately(int renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    // Renderers still waiting to register join the scene here, in time for the cull below.
    PrepareSceneForRendering();
    const int instanceID = GetInstanceID();
    // The canvases' preparation runs scripts, which may destroy this camera.
    if (Registered<CameraSlots>().PrepareCanvasesForCamera != nullptr)
    {
        Registered<CameraSlots>().PrepareCanvasesForCamera(*this);
        if (!CameraIsStillThere(instanceID, this))
            return;
    }
    const bool restore = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    SavedCameraRenderState saved;
    if (restore)
        saved.Capture();
    MakeCurrent(this);
    ResetAspectIfImplicit();
    // A local output keeps the driver's scratch untouched, so a script may call this while a pass
    // is rendering.
    CameraCullOutput output;
    CullWithOptions(replacementShader, replacementTag, output);
    if (!CameraIsStillThere(instanceID, this))
        return;
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Only the call that opened the device's frame closes it; inside a frame already open, such as
    // a pass, it stays open for the owner.
    const bool opened = !device.HasOpenFrame();
    if (opened)
        device.OpenFrame();
    if (!device.IsDeviceUsable())
    {
        if (opened)
            device.CloseFrame();
        return;
    }
    // Standalone lets a disabled camera draw its extras, and a replacement shader turns off the
    // script messages and the GUI layer.
    Render(output, renderFlags | kRenderFlagStandalone |
                       (replacementShader != nullptr ? int(kRenderFlagExplicitShaderReplace) : 0));
    // The saved state is a local that uses nothing of this camera, so it can be restored even if
    // the camera was destroyed while rendering.
    if (restore)
        saved.Restore();
    if (opened && HasCurrentGfxDevice())
        CurrentGfxDevice().CloseFrame();
}

// --- stereo

void Camera::RenderStereo(int renderFlags)
{
    // Copied before the loop, because the setters below replace the camera's matrices and each eye
    // must start from the originals.
    const Matrix4x4f view = GetWorldToCameraMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    const bool implicitView = m_ImplicitWorldToCamera;
    const bool implicitProjection = m_ImplicitProjection;
    const float s = m_StereoSeparation;
    // Shifts each eye's projection sideways so that both views meet at the convergence distance.
    // With separation 0.06, convergence 10, a 90 degree field of view and aspect 1.5 it is -(0.03
    // / 10) / (1 * 1.5) = -0.002.
    const float k = -(s * 0.5f / m_StereoConvergence) /
                    (std::tan(m_FieldOfView * 0.5f / 360.0f * 2.0f * 3.14159265358979f) * m_Aspect);
    Matrix4x4f eyeViews[2], eyeProjections[2];
    CameraCullOutput outputs[2];
    const int instanceID = GetInstanceID();
    for (int i = 0; i < 2; ++i)
    {
        // Gives -1 for eye 0 and +1 for eye 1. With the numbers above, eye 0 shifts the view by
        // -0.03 and the projection by +0.002, and eye 1 does the reverse.
        const float e = float(2 * i - 1);
        eyeViews[i] = view;
        eyeViews[i].Get(0, 3) += e * 0.5f * s;
        eyeProjections[i] = projection;
        eyeProjections[i].Get(0, 2) += e * k;
        SetWorldToCameraMatrix(eyeViews[i]);
        SetProjectionMatrix(eyeProjections[i]);
        Cull(outputs[i]);
        // Culling runs scripts, and the next step would write matrices into a destroyed camera.
        if (!CameraIsStillThere(instanceID, this))
            return;
    }
    // A script run by either cull may have disabled the camera; the matrices below are restored in
    // that case too.
    if (GetEnabled())
    {
        for (int j = 0; j < 2; ++j)
        {
            if (HasCurrentGfxDevice())
                CurrentGfxDevice().SelectStereoEye(j);
            SetWorldToCameraMatrix(eyeViews[j]);
            SetProjectionMatrix(eyeProjections[j]);
            Render(outputs[j], renderFlags | (j == 0 ? int(kRenderFlagKeepIntermediateRenderers) : 0));
            if (!CameraIsStillThere(instanceID, this))
                return;
        }
        // Eye 0 is selected again so that whatever draws next does not go to the second eye.
        if (HasCurrentGfxDevice())
            CurrentGfxDevice().SelectStereoEye(0);
    }
    // Back to the camera's own matrices and whether they follow its settings.
    m_WorldToCamera = view;
    m_Projection = projection;
    // The setters used for the eyes change these flags, so the fields are written directly; a
    // matrix that followed the transform or the lens settings then goes on doing so.
    m_ImplicitWorldToCamera = implicitView;
    m_ImplicitProjection = implicitProjection;
    // The direct writes bypass the setters, so the cached world-to-clip matrix, still that of the
    // last eye, has to be marked stale by hand.
    m_DirtyWorldToClip = true;
}
