// Camera targets: the target texture or explicit script buffers (checked for
// mixed owners and sizes), the re-sort in the camera loop when they change,
// rendering the six faces of a cubemap from the camera's position, copying
// another camera's settings, and the camera's image filters.
#include "runtime/core/log/Log.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <algorithm>
#include <vector>

namespace
{
const char kMixedColorBuffers[] = "You're trying to mix color buffers from RenderTexture and from screen.";
const char kMixedColorAndDepth[] = "You're trying to mix color and depth buffers from RenderTexture and from screen.";
const char kBuffersNotSameSize[] = "Camera.SetTargetBuffers can only accept RenderBuffers with same size.";
const char kNotACubemapTexture[] = "Render texture must be a cubemap";
const char kCubemapIsNull[] = "Cubemap is null";
const char kUnsupportedCubemapFormat[] = "Unsupported cubemap format - needs to be ARGB32 or RGB24";
const char kNoTemporaryForCubemap[] = "Error while rendering to cubemap - failed to get temporary render texture";
const int kCubeDimension = 4;
const int kCubeFaceCount = 6;

// ID 0 means no render texture, and the dynamic_cast also turns an object of another type into
// null. Callers can therefore treat a non-null result as proof that the buffer belongs to a live
// render texture.
RenderTexture* RenderTextureByID(int instanceID)
{
    return instanceID != 0 ? dynamic_cast<RenderTexture*>(Object::InstanceIDToObjectNoLock(instanceID)) : nullptr;
}

RenderSurfaceBase* BackBufferColorSurface()
{
    return HasCurrentGfxDevice() ? CurrentGfxDevice().ReadBackBufferColor() : nullptr;
}

RenderSurfaceBase* BackBufferDepthSurface()
{
    return HasCurrentGfxDevice() ? CurrentGfxDevice().ReadBackBufferDepth() : nullptr;
}

// Null surfaces stand for the back buffer's (sized as the back buffer).
void SurfaceSize(RenderSurfaceBase* surface, RenderSurfaceBase* backBuffer, int& width, int& height)
{
    // With neither a surface nor a back buffer surface, for example when there is no current
    // device, the size becomes -1 by -1. Two such unknown sizes compare equal in the size checks
    // of SetTargetBuffers.
    RenderSurfaceBase* sized = surface != nullptr ? surface : backBuffer;
    width = sized != nullptr ? sized->width : -1;
    height = sized != nullptr ? sized->height : -1;
}

// A null surface counts as the back buffer, matching how the camera stores it, and the null test
// must come first because the second test reads through the pointer.
bool IsBackBufferSurface(RenderSurfaceBase* surface) { return surface == nullptr || surface->backBuffer != 0; }

// The rows of the face's basis become the view's axes, and the translation by the negated position
// puts the camera at the origin. The face index is not checked here, so it must be 0 to 5.
Matrix4x4f FaceWorldToCamera(int face, const Vector3f& position)
{
    const float(*rows)[3] = kCameraFaceBasis[face];
    Matrix4x4f view;
    view.SetBasisRows(Vector3f(rows[0][0], rows[0][1], rows[0][2]), Vector3f(rows[1][0], rows[1][1], rows[1][2]),
                      Vector3f(rows[2][0], rows[2][1], rows[2][2]));
    view.Translate(-position);
    return view;
}

// Keeps the driver's current camera around a cubemap render.
void MakeCameraCurrent(Camera* camera)
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->SetCurrentCamera(camera);
}
} // namespace

// One row triple per face, in the order +X, -X, +Y, -Y, +Z, -Z. The view looks down its negative Z
// axis: for face 0 the world direction (1, 0, 0) gives dot products 0, 0 and -1 with the three
// rows, so +X lies straight ahead. Each triple is a pure rotation with determinant +1. The order
// must match the face index used for the mask bits and the cubemap faces.
const float kCameraFaceBasis[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// --- targets

void Camera::SetTargetTexture(PPtr<RenderTexture> texture)
{
    // A reference that resolves to null selects the back buffer: one color slot and the depth, all
    // null. No owner is passed on, since the owner field is kept for explicit buffers only.
    RenderTexture* renderTexture = texture.Resolve();
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (renderTexture != nullptr)
    {
        color = renderTexture->GetColorSurface();
        depth = renderTexture->GetDepthSurface();
    }
    AssignTargets(renderTexture, 1, &color, depth, nullptr);
}

// Checks everything before it changes anything, so a false result leaves the camera's present
// targets as they were. A bad count or a null array fails without a log message, while mixed
// owners and unequal sizes log an error.
bool Camera::SetTargetBuffers(int count, const RenderBufferRef* colorBuffers, const RenderBufferRef& depthBuffer)
{
    if (count < 1 || count > 4 || colorBuffers == nullptr)
        return false;
    // The back buffer's surfaces are kept as null: the shell replaces them
    // when the screen changes, and a camera then follows the new ones.
    RenderSurfaceBase* surfaces[4] = {};
    for (int i = 0; i < count; ++i)
        surfaces[i] = IsBackBufferSurface(colorBuffers[i].surface) ? nullptr : colorBuffers[i].surface;
    RenderSurfaceBase* depth = IsBackBufferSurface(depthBuffer.surface) ? nullptr : depthBuffer.surface;
    RenderSurfaceBase* backColor = BackBufferColorSurface();

    // Either every buffer has a live render texture behind it or none has. With a render texture's
    // ID in slot 0 and ID 0 in slot 1 the test reads false != true and the call fails. The buffers
    // may come from different render textures, but only the first one's owner is remembered.
    RenderTexture* firstOwner = RenderTextureByID(colorBuffers[0].renderTextureID);
    for (int i = 1; i < count; ++i)
        if ((RenderTextureByID(colorBuffers[i].renderTextureID) != nullptr) != (firstOwner != nullptr))
        {
            LogString(kLogModeError, kMixedColorBuffers);
            return false;
        }
    if ((RenderTextureByID(depthBuffer.renderTextureID) != nullptr) != (firstOwner != nullptr))
    {
        LogString(kLogModeError, kMixedColorAndDepth);
        return false;
    }
    int width = 0, height = 0;
    SurfaceSize(surfaces[0], backColor, width, height);
    for (int i = 1; i < count; ++i)
    {
        int w = 0, h = 0;
        SurfaceSize(surfaces[i], backColor, w, h);
        if (w != width || h != height)
        {
            LogString(kLogModeError, kBuffersNotSameSize);
            return false;
        }
    }
    int depthWidth = 0, depthHeight = 0;
    // Depth is measured against the back buffer's depth surface when it is null, then must equal
    // the color size in both directions. Colors of 512 by 512 with a depth of 512 by 256 are
    // refused.
    SurfaceSize(depth, BackBufferDepthSurface(), depthWidth, depthHeight);
    if (depthWidth != width || depthHeight != height)
    {
        LogString(kLogModeError, kBuffersNotSameSize);
        return false;
    }
    AssignTargets(nullptr, count, surfaces, depth, firstOwner);
    // AssignTargets returns early when the same null surfaces are set again and then does not
    // touch the aspect. This reset covers that case, where the stored pointers are unchanged
    // although the screen behind them may have another size.
    if (IsBackBufferSurface(m_ColorSurfaces[0]))
        ResetAspectIfImplicit();
    return true;
}

// The common end of SetTargetTexture and SetTargetBuffers. It stores the targets, refreshes an
// implicit aspect and, for a joined camera, renews its place in the driver's lists. At most one of
// renderTexture and ownerTexture is non-null in the calls from those two methods.
void Camera::AssignTargets(RenderTexture* renderTexture, int count, RenderSurfaceBase* const* surfaces,
                           RenderSurfaceBase* depth, RenderTexture* ownerTexture)
{
    count = std::clamp(count, 1, 4);
    // Setting the same non-null texture again is a no-op. When both are null the camera may still
    // be moving between explicit buffers and the back buffer, so the count, depth and each used
    // color slot are compared before returning.
    if (renderTexture == GetTargetTexture())
    {
        if (renderTexture != nullptr)
            return;
        bool same = count == m_ColorSurfaceCount && depth == m_DepthSurface;
        for (int i = 0; same && i < count; ++i)
            same = surfaces[i] == m_ColorSurfaces[i];
        if (same)
            return;
    }
    // Both the current camera and the old offscreen state are read before the fields are
    // overwritten and before the camera is removed from the driver, because neither could be
    // relied on afterwards.
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* current = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    const bool wasOffscreen = GetTargetTexture() != nullptr || GetTargetBuffersOwner() != nullptr;

    m_TargetTexture = PPtr<RenderTexture>(renderTexture);
    // Slots past count are cleared, so going from four buffers to one leaves no pointers to
    // surfaces the camera no longer uses.
    for (int i = 0; i < 4; ++i)
        m_ColorSurfaces[i] = i < count ? surfaces[i] : nullptr;
    m_ColorSurfaceCount = count;
    m_DepthSurface = depth;
    m_TargetBuffersOwner = PPtr<RenderTexture>(ownerTexture);
    ResetAspectIfImplicit();

    if (IsJoined() && driver != nullptr)
    {
        // Removing and adding again makes the driver place the camera according to its new target.
        // If this was the current camera and it was offscreen before and still is, it is made
        // current again; a move to or from the screen does not do that.
        driver->RemoveCamera(*this);
        driver->AddCamera(*this);
        const bool isOffscreen = renderTexture != nullptr || ownerTexture != nullptr;
        if (current == this && wasOffscreen && isOffscreen)
            driver->SetCurrentCamera(this);
    }
}

// Sends cameras that draw into either given surface back to the screen, so that they do not keep
// raw pointers to it. The copied list holds IDs, not pointers, and each is resolved just before
// use, so a camera that is gone by then is skipped.
void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr)
        return;
    // Detaching re-sorts the lists: walk a copy.
    std::vector<int> ids(driver->GetOffscreenCameras().begin(), driver->GetOffscreenCameras().end());
    ids.insert(ids.end(), driver->GetOnscreenCameras().begin(), driver->GetOnscreenCameras().end());
    for (int id : ids)
    {
        Camera* camera = AsCamera(Object::InstanceIDToObjectNoLock(id));
        if (camera == nullptr)
            continue;
        RenderSurfaceBase* first = camera->GetColorSurface(0);
        RenderSurfaceBase* cameraDepth = camera->GetDepthSurface();
        // The null tests matter: a camera on the back buffer stores null surfaces, and without
        // them it would match whenever the caller passes null for color or depth.
        const bool onOld = (first != nullptr && (first == color || first == depth)) ||
                           (cameraDepth != nullptr && (cameraDepth == color || cameraDepth == depth));
        if (onOld)
            camera->SetTargetTexture(PPtr<RenderTexture>());
    }
}

// --- cubemaps

Camera::CubeRenderFields Camera::BeginCubeRender(RenderTexture* target)
{
    // The old values are taken before any field changes; the caller hands them back to
    // EndCubeRender. The target is written straight to the field instead of through AssignTargets,
    // so the camera keeps its place in the driver's lists and its stored surfaces during the cube
    // render.
    const CubeRenderFields saved{m_TargetTexture, m_RenderingPath, m_FieldOfView, m_Aspect, m_ImplicitAspect};
    m_TargetTexture = PPtr<RenderTexture>(target);
    // The test uses the calculated path, not the field, so a camera that ends up in deferred
    // lighting through any setting is switched to forward for the faces.
    if (CalculateRenderingPath() == kRenderPathDeferredLighting)
        m_RenderingPath = kRenderPathForward;
    // A 90 degree field of view with aspect 1 spans exactly one cube face, since tan(45) = 1, so
    // six such views cover all directions without gap or overlap. The aspect is made explicit so
    // that a reset of implicit aspects leaves it at 1.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
    return saved;
}

void Camera::EndCubeRender(const CubeRenderFields& saved)
{
    // The faces set their own view matrices. Marking the view implicit and dirty drops the last
    // one, so that it is worked out again for the camera itself.
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = true;
    m_RenderingPath = saved.renderingPath;
    m_FieldOfView = saved.fieldOfView;
    m_Aspect = saved.aspect;
    m_ImplicitAspect = saved.implicitAspect;
    MarkProjectionDirty();
    m_TargetTexture = saved.target;
    // With -1 no face is selected; ActivateTargets then falls back to face 0 if it meets a cubemap
    // target.
    m_CurrentCubeFace = -1;
}

// Renders straight into the faces of a cubemap render texture. Bit n of faceMask selects face n: a
// mask of 5 renders faces 0 and 2, and a mask without any of the low six bits renders nothing yet
// still returns true.
bool Camera::RenderToCubemapRT(RenderTexture* renderTexture, int faceMask)
{
    if (renderTexture == nullptr || renderTexture->GetDimension() != kCubeDimension)
    {
        LogString(kLogModeError, kNotACubemapTexture);
        return false;
    }
    const GfxCaps& caps = GetGfxCaps();
    if (!caps.hasRenderTextures || !caps.hasRenderToCubeMap || caps.cubeRenderingUnavailable || !HasCurrentGfxDevice())
        return false;

    SavedCameraRenderState saved;
    // The state must be captured before the camera is made current and its fields are changed, or
    // the restore at the end would bring back the cube render's own state.
    saved.Capture();
    MakeCameraCurrent(this);

    const CubeRenderFields fields = BeginCubeRender(renderTexture);

    GfxDevice& device = CurrentGfxDevice();
    // Remembers whether the frame was opened here, so that at the normal end a frame the caller
    // already had open stays open.
    const bool opened = !device.HasOpenFrame();
    if (opened)
        device.OpenFrame();
    if (!device.IsDeviceUsable())
    {
        EndCubeRender(fields);
        device.CloseFrame();
        return false;
    }
    // Position and ID are read once before the loop. All faces then share one center even if a
    // script moves the camera between them, and the ID can still be looked up when the camera
    // itself is gone.
    const Vector3f position = GetPosition();
    const int instanceID = GetInstanceID();
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Render picks its targets later through the camera, so the face is stored in the field
        // that ActivateTargets reads, as well as being activated here.
        m_CurrentCubeFace = face;
        RenderTexture::SetActive(renderTexture, 0, face);
        device.SetRevertBackfacing(true);
        SetWorldToCameraMatrix(FaceWorldToCamera(face, position));
        // Each face looks in another direction, so each needs its own culling after its view
        // matrix has been set.
        CameraCullOutput output;
        CullWithOptions(nullptr, std::string(), output);
        Render(output, kRenderFlagStandalone);
        // Scripts run by the face's render may destroy the camera.
        if (Object::InstanceIDToObjectNoLock(instanceID) != this)
        {
            device.SetRevertBackfacing(false);
            if (opened && HasCurrentGfxDevice())
                CurrentGfxDevice().CloseFrame();
            return false;
        }
    }
    EndCubeRender(fields);
    saved.Restore();
    device.SetRevertBackfacing(false);
    if (opened)
        device.CloseFrame();
    return true;
}

// Fills a cubemap texture by rendering each selected face into one temporary flat texture and
// reading the pixels back. Since no cubemap face is a render target here, the check asks only for
// render textures and not for rendering to cubemaps.
bool Camera::RenderToCubemapTexture(Cubemap* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        LogString(kLogModeError, kCubemapIsNull);
        return false;
    }
    // Only these two formats are accepted as destination of the read back; the check comes before
    // any scene preparation or allocation, so a refusal has nothing to undo.
    const int format = cubemap->GetTextureFormat();
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32)
    {
        LogString(kLogModeError, kUnsupportedCubemapFormat);
        return false;
    }
    if (!GetGfxCaps().hasRenderTextures || !HasCurrentGfxDevice())
        return false;
    PrepareSceneForRendering();

    const int size = cubemap->ReadDataWidth();
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    RenderTexture* temporary =
        pool != nullptr ? pool->Acquire(size, size, kDepthFormat16, kRTFormatARGB32, 0, kTempRTReadWriteDefault, 1)
                        : nullptr;
    if (temporary == nullptr)
    {
        LogString(kLogModeError, kNoTemporaryForCubemap);
        return false;
    }

    SavedCameraRenderState saved;
    saved.Capture();
    MakeCameraCurrent(this);
    // The target is the flat temporary texture, so m_CurrentCubeFace is not set in this method and
    // ActivateTargets passes -1 as the face.
    const CubeRenderFields fields = BeginCubeRender(temporary);

    GfxDevice& device = CurrentGfxDevice();
    const bool opened = !device.HasOpenFrame();
    if (opened)
        device.OpenFrame();
    if (!device.IsDeviceUsable())
    {
        EndCubeRender(fields);
        pool->Release(temporary);
        device.CloseFrame();
        return false;
    }
    const Vector3f position = GetPosition();
    const int instanceID = GetInstanceID();
    RenderTexture::SetActive(temporary);
    device.SetRevertBackfacing(true);
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        SetWorldToCameraMatrix(FaceWorldToCamera(face, position));
        CameraCullOutput output;
        CullWithOptions(nullptr, std::string(), output);
        Render(output, kRenderFlagStandalone);
        if (Object::InstanceIDToObjectNoLock(instanceID) != this)
        {
            device.SetRevertBackfacing(false);
            pool->Release(temporary);
            if (opened)
                device.CloseFrame();
            return false;
        }
        // The face's render leaves the temporary texture as the active target.
        RenderTexture::SetActive(temporary);
        // The pixels must be read before the next face is drawn, because all faces share the one
        // temporary texture.
        cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.ReadProjectionYFlip(), false);
    }
    EndCubeRender(fields);
    saved.Restore();
    device.SetRevertBackfacing(false);
    // The temporary texture goes back to the pool only after EndCubeRender has taken it off the
    // camera and the saved state is restored.
    pool->Release(temporary);
    cubemap->SetColorSpace(1);
    // Applied once after the loop, so the faces read back are committed together and not one at a
    // time.
    cubemap->Apply(true, false);
    if (opened)
        device.CloseFrame();
    return true;
}

// --- copying

void Camera::CopyFrom(const Camera& other)
{
    if (&other == this)
        return;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Qorta::GameObject* otherObject = other.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    Transform* otherTransform = otherObject != nullptr ? otherObject->FindTransformComponent() : nullptr;
    if (transform != nullptr && otherTransform != nullptr)
    {
        // The scale is copied as a local value but position and rotation as world values, so the
        // camera lands at the same place even under a different parent. Nothing is copied unless
        // both objects have a transform.
        transform->SetLocalScale(otherTransform->GetLocalScale());
        transform->SetWorldPosition(otherTransform->WorldPosition());
        transform->SetWorldRotationNormalized(otherTransform->WorldRotation());
    }
    if (gameObject != nullptr && otherObject != nullptr)
        gameObject->SetLayer(otherObject->GetLayer());

    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // The cached matrices travel together with their dirty and implicit flags. Copying a matrix
    // without its flag could make a stale matrix pass as current.
    m_WorldToCamera = other.m_WorldToCamera;
    m_Projection = other.m_Projection;
    m_WorldToClip = other.m_WorldToClip;
    m_DirtyWorldToCamera = other.m_DirtyWorldToCamera;
    m_DirtyProjection = other.m_DirtyProjection;
    m_DirtyWorldToClip = other.m_DirtyWorldToClip;
    m_ImplicitWorldToCamera = other.m_ImplicitWorldToCamera;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    // The targets are written directly and not through AssignTargets, which is why the camera has
    // to be sorted into the driver's lists again at the end of this method.
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTarget = other.m_CurrentTarget;
    m_ColorSurfaceCount = other.m_ColorSurfaceCount;
    std::copy(other.m_ColorSurfaces, other.m_ColorSurfaces + 4, m_ColorSurfaces);
    m_DepthSurface = other.m_DepthSurface;
    m_TargetBuffersOwner = other.m_TargetBuffersOwner;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_TargetDisplay = other.m_TargetDisplay;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(other.m_LayerCullDistances, other.m_LayerCullDistances + 32, m_LayerCullDistances);
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_ImplicitProjection = other.m_ImplicitProjection;
    // The depth and the target decide the camera's place in the camera loop.
    if (IsJoined())
        if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        {
            driver->RemoveCamera(*this);
            driver->AddCamera(*this);
        }
}

// --- image filters

void Camera::AddImageFilter(const ImageFilter& filter) { m_RenderLoop->ImageFilterLists().AddImageFilter(filter); }

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    m_RenderLoop->ImageFilterLists().RemoveImageFilter(filter);
}

// --- the frame's target

RenderTexture* Camera::SelectCurrentTarget(int renderFlags, bool needsOpaqueIntermediate)
{
    ImageFilters& filters = m_RenderLoop->ImageFilterLists();
    // Preparation comes before either target is asked for, because the filter targets chosen below
    // belong to the setup made for this frame.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(needsOpaqueIntermediate, m_UsingHDR, TargetAntiAliasing());
    if (RendersDirectToBackBuffer(needsOpaqueIntermediate))
        return nullptr;
    RenderTexture* target = nullptr;
    // The final pass goes to the filters' result target, while earlier passes go to their first
    // target. If the filters offer none, the last line falls back to the camera's own target
    // texture.
    if ((renderFlags & kRenderFlagSetRenderTargetFinal) != 0)
        target = filters.GetResultTarget();
    else
    {
        target = filters.GetFirstTarget();
        // What the camera does not clear must survive in the intermediate.
        RenderTexture* own = GetTargetTexture();
        if (target != nullptr && own != nullptr &&
            (m_ClearFlags == kCameraClearDepth || m_ClearFlags == kCameraClearNothing))
            BlitWithCopyMaterial(own, target);
    }
    return target != nullptr ? target : GetTargetTexture();
}

// Tells whether the stored raw pointer may still be used. It only compares addresses against what
// the resolved holder has now and never reads through the stored pointer, which could be dangling.
// Null also comes back when slot 0 stands for the back buffer.
RenderSurfaceBase* Camera::LiveExplicitColorSurface() const
{
    RenderSurfaceBase* surface = m_ColorSurfaces[0];
    if (surface == nullptr)
        return nullptr;
    // A target texture's surfaces are kept without an owner: they live while
    // it is the target and still holds them; explicit buffers while their
    // owner holds the first one.
    RenderTexture* holder = GetTargetBuffersOwner();
    if (holder == nullptr)
        holder = GetTargetTexture();
    // The resolved surface is accepted too, since a holder can hand out either one as its color
    // buffer.
    if (holder == nullptr ||
        (holder->GetColorSurface() != surface && holder->GetResolvedColorSurface() != surface))
        return nullptr;
    return surface;
}

void Camera::ActivateTargets(RenderTexture* currentTarget)
{
    if (currentTarget != nullptr)
    {
        // A cubemap needs a face from 0 up, so the idle value -1 becomes max(-1, 0) = 0, while a
        // face render passes its own index, such as 3. Other textures get -1 for no face.
        const int face = currentTarget->GetDimension() == kCubeDimension ? std::max(m_CurrentCubeFace, 0) : -1;
        RenderTexture::SetActive(currentTarget, 0, face);
        return;
    }
    // Buffers of a render texture released or destroyed meanwhile are gone with it.
    if (LiveExplicitColorSurface() == nullptr || !HasCurrentGfxDevice())
    {
        RenderTexture::SetActive(nullptr);
        return;
    }
    RenderSurfaceBase* colors[4] = {};
    // Null slots are turned into back buffer surfaces only at this moment, so the camera draws to
    // the surfaces that the device has now and not to those present when the targets were set.
    for (int i = 0; i < m_ColorSurfaceCount; ++i)
        colors[i] = m_ColorSurfaces[i] != nullptr ? m_ColorSurfaces[i] : BackBufferColorSurface();
    RenderSurfaceBase* depth = m_DepthSurface != nullptr ? m_DepthSurface : BackBufferDepthSurface();
    RenderTexture* owner = GetTargetBuffersOwner();
    ApplyRenderTargets(m_ColorSurfaceCount, colors, depth, owner, 0, -1, 0);
}
