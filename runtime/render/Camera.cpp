// Camera: stored settings, matrices, viewport rectangles, point conversions,
// culling for its frame and its render (clear, scene, OnRenderObject).
#include "runtime/render/Camera.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/LODManager.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/TargetClearing.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The sRGB decoding curve: a straight line up to 0.04045, then a power curve, so 0.5 becomes about
// 0.214. Values of 1 and more use a plain 2.4 power; both curves give 1 at 1. Negative values stay
// on the line, away from pow.
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

Vector3f Row3(const Matrix4x4f& m, int row) { return Vector3f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2)); }

} // namespace

// A new camera is enabled, as the engine's other switchable components are:
// one a script adds takes part in the camera loop at once.
Camera::Camera(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    SetEnabledStored(true);
    m_RenderLoop = NewRenderLoopState(*this);
}

// A camera destroyed during its own frame (from OnPreRender or OnPostRender)
// still holds its depth textures: they go back to the pool.
Camera::~Camera()
{
    ReleaseDepthTextures();
    // The filter lists are reached through the render loop state, so their targets are released
    // before that state is deleted.
    m_RenderLoop->ImageFilterLists().ReleaseAllTargets();
    DeleteRenderLoopState(m_RenderLoop);
}

Camera* AsCamera(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassCamera) ? static_cast<Camera*>(object) : nullptr;
}

Object* Camera::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Camera>(label, creationMode); }

// Of the camera's own fields only those named here change. Flags such as m_ImplicitProjection
// stay, so a matrix set by a script remains in force after the reset.
void Camera::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_TargetDisplay = 0;
    m_DirtyWorldToClip = m_DirtyProjection = m_DirtyWorldToCamera = true;
}

namespace
{
const float kDefaultFieldOfView = 60.0f;
const float kDefaultNearClip = 0.3f;
const float kDefaultFarClip = 1000.0f;
const float kDefaultOrthographicSize = 5.0f;

void WarnCameraValue(const Camera& camera, const char* what, float given, float kept)
{
    LogStringFormat(kLogModeWarning, camera.GetInstanceID(), "Camera '%s': %s %g is not allowed; it is %g.",
                    camera.GetObjectName(), what, given, kept);
}

bool FiniteRect(const Rectf& rect)
{
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height);
}
} // namespace

// Repairs values a stored file (or an edit) left that no projection can be
// made of. The near and far repairs are silent, as stored cameras have
// always been repaired; a value that is not finite becomes the default, with
// a warning.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    if (!std::isfinite(m_FieldOfView))
    {
        WarnCameraValue(*this, "field of view", m_FieldOfView, kDefaultFieldOfView);
        m_FieldOfView = kDefaultFieldOfView;
    }
    if (!std::isfinite(m_OrthographicSize))
    {
        WarnCameraValue(*this, "orthographic size", m_OrthographicSize, kDefaultOrthographicSize);
        m_OrthographicSize = kDefaultOrthographicSize;
    }
    if (!std::isfinite(m_NearClip) || !std::isfinite(m_FarClip))
    {
        WarnCameraValue(*this, std::isfinite(m_NearClip) ? "far clip plane" : "near clip plane",
                        std::isfinite(m_NearClip) ? m_FarClip : m_NearClip,
                        std::isfinite(m_NearClip) ? kDefaultFarClip : kDefaultNearClip);
        m_NearClip = std::isfinite(m_NearClip) ? m_NearClip : kDefaultNearClip;
        m_FarClip = std::isfinite(m_FarClip) ? m_FarClip : kDefaultFarClip;
    }
    // Comparisons with NaN are false, so these clamps work only after the finite tests above. Near
    // goes first because far is measured from it: a perspective camera with near 0 and far 0 ends
    // with 0.01 and 0.02. An orthographic one may keep a near plane at or behind the camera.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    if (!FiniteRect(m_NormalizedViewPortRect))
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(), "Camera '%s': a viewport that is not finite is the whole target.",
                        GetObjectName());
        m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    }
    MarkProjectionDirty();
}

// A value that is not finite keeps the previous one. A finite value is
// stored as given, even one the camera cannot render with (it is then
// refused at culling, IsValidToRender); that is said once, when it is set.
void Camera::TakeFiniteValue(const char* what, float value, float& field)
{
    if (!std::isfinite(value))
    {
        WarnCameraValue(*this, what, value, field);
        return;
    }
    field = value;
    MarkProjectionDirty();
    // The test reads the stored fields, so it must follow the assignment. Moving both planes can
    // warn halfway: near set to 2000 while far is still 1000 warns, even if far becomes 3000 next.
    WarnIfNotRenderable();
}

void Camera::WarnIfNotRenderable() const
{
    if (!IsValidToRender())
        LogStringFormat(kLogModeWarning, GetInstanceID(),
                        "Camera '%s' does not render: its viewport is empty, its far clip plane is not beyond its near "
                        "one, or its field of view, orthographic size or perspective near plane is 0.",
                        GetObjectName());
}

void Camera::SetFieldOfView(float value) { TakeFiniteValue("field of view", value, m_FieldOfView); }

void Camera::SetNear(float value) { TakeFiniteValue("near clip plane", value, m_NearClip); }

void Camera::SetFar(float value) { TakeFiniteValue("far clip plane", value, m_FarClip); }

void Camera::SetOrthographicSize(float value) { TakeFiniteValue("orthographic size", value, m_OrthographicSize); }

void Camera::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if ((mode & 1) == 0 && IsJoined())
        if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        {
            // Removing and adding again lets the driver file the camera under its loaded settings,
            // as SetDepth does for a new depth.
            driver->RemoveCamera(*this);
            driver->AddCamera(*this);
        }
    m_DirtyWorldToClip = m_DirtyWorldToCamera = m_DirtyProjection = true;
    ResetAspectIfImplicit();
}

void Camera::JoinUpdateLists()
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->AddCamera(*this);
    ResetAspectIfImplicit();
    // The position is taken as the camera joins, so the first measured velocity does not span a
    // move made while it was out of the lists.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    const CameraSlots& slots = Registered<CameraSlots>();
    const int displays = slots.DisplayCount != nullptr ? slots.DisplayCount() : 1;
    // Display numbers start at 0: number 1 with one display disables the camera. The count is
    // raised to at least 0 before the cast, since -1 would become a huge unsigned number and let
    // absent displays through.
    if (m_TargetDisplay >= uint32_t(std::max(displays, 0)))
        ChangeEnabled(false);
}

void Camera::LeaveUpdateLists()
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->RemoveCamera(*this);
}

// An active, enabled camera leaves and rejoins so that the driver files it under the new depth.
// Rejoining also zeroes the velocity and recomputes an implicit aspect.
void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
    {
        LeaveUpdateLists();
        JoinUpdateLists();
    }
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

// The clipped pixel rectangle is used: a viewport over half the width of a 1920 by 1080 target
// gives 960 / 1080, about 0.89. An empty height gives 1 in place of a division by zero.
void Camera::ResetAspect()
{
    const Rectf rect = CalcViewportPixelRect(true);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::ResetAspectIfImplicit()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    if (!FiniteRect(rect))
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(), "Camera '%s': a viewport that is not finite is not taken.",
                        GetObjectName());
        return;
    }
    m_NormalizedViewPortRect = rect;
    ResetAspectIfImplicit();
}

// The 32 in the parameter is not enforced by the language, which passes a plain pointer; the
// caller must supply 32 floats, one for each layer.
void Camera::SetLayerCullDistances(const float distances[32])
{
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

void Camera::SetReplacementShader(PPtr<Shader> shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

bool Camera::GetStereoEnabled() const
{
    if (GetTargetTexture() != nullptr)
        return false;
    const ScreenManager* screen = ScreenManagerPointer();
    return screen != nullptr && screen->GetStereoEnabled();
}

Vector3f Camera::GetPosition() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    return transform != nullptr ? transform->WorldPosition() : Vector3f(0, 0, 0);
}

// --- matrices

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        Qorta::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
        Matrix4x4f flip;
        // View space looks down negative z while the transform looks along positive z, so z is
        // negated after the world-to-local step: a point 5 in front of an unrotated camera at the
        // origin lands at z = -5. Without a transform the flip alone is the view.
        flip.SetScale(Vector3f(1, 1, -1));
        m_WorldToCamera = flip;
        if (transform != nullptr)
            m_WorldToCamera *= transform->WorldToLocalMatrixNoScale();
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCamera;
}

// The bytes are compared, so 0 and -0 count as different, which costs one more inversion and
// nothing else. The reference points into this cache, and the next call with another matrix
// overwrites it.
const Matrix4x4f& Camera::CachedInverse::Of(const Matrix4x4f& matrix)
{
    if (!valid || std::memcmp(source.GetPtr(), matrix.GetPtr(), sizeof(float) * 16) != 0)
    {
        source = matrix;
        Matrix4x4f::InvertGeneral(matrix, inverse);
        valid = true;
    }
    return inverse;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() { return m_CameraToWorld.Of(GetWorldToCameraMatrix()); }

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCamera = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
}

void Camera::CalculateProjectionWithPlanes(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The orthographic size is half the height: size 5 and aspect 1.6 span -8 to 8 across and
        // -5 to 5 up.
        const float right = m_OrthographicSize * m_Aspect, top = m_OrthographicSize;
        out.SetOrtho(-right, right, -top, top, nearPlane, farPlane);
    }
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        CalculateProjectionWithPlanes(m_NearClip, m_FarClip, m_Projection);
        m_DirtyProjection = false;
    }
    return m_Projection;
}

// An oblique matrix still becomes the projection, but the skybox keeps its earlier source, or the
// one built from the camera's fields if none was set.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // An oblique near plane would cut the sky: keep the last plain projection for it.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_SkyboxProjectionSource = matrix;
        m_ImplicitSkyboxProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = m_ImplicitSkyboxProjection = true;
    MarkProjectionDirty();
}

// This cache tests its own flag alone, so whatever changes the view or the projection must set
// m_DirtyWorldToClip as well as the flag of its own matrix. In the product the view applies first
// and the projection second.
const Matrix4x4f& Camera::GetViewProjectionMatrix()
{
    if (m_DirtyWorldToClip)
    {
        m_WorldToClip = GetProjectionMatrix();
        m_WorldToClip *= GetWorldToCameraMatrix();
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClip;
}

float Camera::GetProjectionNear()
{
    if (m_ImplicitProjection)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    // The plane is read back only when these six entries are zero; an off-centre or sheared
    // projection gives the stored near clip instead.
    if (m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 || m.Get(1, 2) != 0 || m.Get(2, 0) != 0 || m.Get(2, 1) != 0)
        return m_NearClip;
    // The near plane is where clip z equals -w, hence the sum of rows 2 and 3. With near 1 and far
    // 3, row 2 ends in -2 and -3 and row 3 in -1 and 0: the normal is (0, 0, -3), and 3 / 3 gives
    // 1.
    const Vector3f n = Row3(m, 2) + Row3(m, 3);
    return -(m.Get(2, 3) + m.Get(3, 3)) / Magnitude(n);
}

float Camera::GetProjectionFar()
{
    if (m_ImplicitProjection)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 || m.Get(1, 2) != 0 || m.Get(2, 0) != 0 || m.Get(2, 1) != 0)
        return m_FarClip;
    // The far plane is where clip z equals w, hence the difference. For a matrix with near 1 and
    // far 3 the normal is (0, 0, 1), and (0 + 3) / 1 gives 3.
    const Vector3f n = Row3(m, 3) - Row3(m, 2);
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(n);
}

// An explicit source is rebuilt for another near plane with the same view: its edges are recovered
// at the camera's near clip, scaled to the new distance, and put into a new matrix.
void Camera::CalculateSkyboxProjection(float nearPlane, Matrix4x4f& out) const
{
    if (m_ImplicitSkyboxProjection)
    {
        CalculateProjectionWithPlanes(nearPlane, m_FarClip, out);
        return;
    }
    const Matrix4x4f& s = m_SkyboxProjectionSource;
    const float n = m_NearClip;
    const float r = nearPlane / n;
    // The width at the near plane is 2n / s(0, 0), and s(0, 2) shifts it sideways. With n = 1,
    // s(0, 0) = 1 and s(0, 2) = 0.5 the width is 2, right is 1.5 and left is -0.5.
    const float right = (2.0f * n / s.Get(0, 0)) * (s.Get(0, 2) + 1.0f) * 0.5f;
    const float left = float((2.0 * n / s.Get(0, 0)) * ((double(s.Get(0, 2)) + 1.0) * 0.5 - 1.0));
    const float top = (2.0f * n / s.Get(1, 1)) * (s.Get(1, 2) + 1.0f) * 0.5f;
    const float bottom = float((2.0 * n / s.Get(1, 1)) * ((double(s.Get(1, 2)) + 1.0) * 0.5 - 1.0));
    // Edges grow in proportion to distance: for a near plane a tenth as far, r is 0.1, and 1.5 and
    // -0.5 become 0.15 and -0.05, which give back the entries 1 and 0.5 below.
    const float l = r * left, rt = r * right, b = r * bottom, t = r * top, f = m_FarClip;
    // Only seven entries are written below; the rest must be zero.
    std::fill(out.GetPtr(), out.GetPtr() + 16, 0.0f);
    out.Get(0, 0) = 2.0f * nearPlane / (rt - l);
    out.Get(0, 2) = (rt + l) / (rt - l);
    out.Get(1, 1) = 2.0f * nearPlane / (t - b);
    out.Get(1, 2) = (t + b) / (t - b);
    out.Get(2, 2) = -(f + nearPlane) / (f - nearPlane);
    out.Get(2, 3) = -2.0f * f * nearPlane / (f - nearPlane);
    out.Get(3, 2) = -1.0f;
}

// Nothing is computed here: however often the transform moves, the next getter pays for one
// rebuild. A view set by a script is untouched, since its implicit flag is off.
void Camera::OnTransformChanged() { m_DirtyWorldToCamera = m_DirtyWorldToClip = true; }

// --- viewport and points

Rectf Camera::CalcViewportPixelRect(bool originAtZero) const
{
    Rectf target;
    if (RenderTexture* texture = GetTargetTexture())
        target = Rectf(0, 0, float(texture->GetWidth()), float(texture->GetHeight()));
    else if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
    {
        target = driver->GetWindowRect();
        if (originAtZero)
            target.x = target.y = 0.0f;
    }
    const Rectf& n = m_NormalizedViewPortRect;
    Rectf rect(target.x + n.x * target.width, target.y + n.y * target.height, n.width * target.width,
               n.height * target.height);
    // The rectangle is cut to the target: x -0.25 and width 1 on a target 800 wide give -200 to
    // 600, cut to 0 to 600. One wholly outside would have a negative size, which becomes 0.
    const float left = std::max(rect.x, target.x), bottom = std::max(rect.y, target.y);
    const float right = std::min(rect.x + rect.width, target.x + target.width);
    const float top = std::min(rect.y + rect.height, target.y + target.height);
    return Rectf(left, bottom, std::max(right - left, 0.0f), std::max(top - bottom, 0.0f));
}

void Camera::SetPixelRect(const Rectf& rect)
{
    if (!FiniteRect(rect))
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(), "Camera '%s': a viewport that is not finite is not taken.",
                        GetObjectName());
        return;
    }
    float width = 0, height = 0;
    if (RenderTexture* texture = GetTargetTexture())
    {
        width = float(texture->GetWidth());
        height = float(texture->GetHeight());
    }
    else if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
    {
        width = driver->GetWindowRect().width;
        height = driver->GetWindowRect().height;
    }
    // Dividing by the target's size inverts CalcViewportPixelRect: 960 pixels of 1920 are stored
    // as 0.5. The fraction is not clipped here; that happens when it is turned back into pixels.
    // With no target size the viewport becomes empty.
    if (width > 0 && height > 0)
        m_NormalizedViewPortRect = Rectf(rect.x / width, rect.y / height, rect.width / width, rect.height / height);
    else
        m_NormalizedViewPortRect = Rectf(0, 0, 0, 0);
    ResetAspectIfImplicit();
}

bool Camera::Project(const Vector3f& point, Vector3f& out)
{
    return CameraProject(point, GetCameraToWorldMatrix(), GetViewProjectionMatrix(),
                         RoundRectToPixels(CalcViewportPixelRect(true)), out);
}

bool Camera::UnProject(const Vector3f& point, Vector3f& out)
{
    const Matrix4x4f& clipToWorld = m_ClipToWorld.Of(GetViewProjectionMatrix());
    const Matrix4x4f& cameraToWorld = m_CameraToWorld.Of(GetWorldToCameraMatrix());
    return CameraUnProject(point, cameraToWorld, clipToWorld, RoundRectToPixels(CalcViewportPixelRect(true)), out);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok)
{
    Vector3f out;
    const bool projected = Project(point, out);
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point)
{
    Vector3f out;
    UnProject(point, out);
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    const Vector3f s = WorldToScreenPoint(point);
    const Rectf p = CalcViewportPixelRect(true);
    return Vector3f((s.x - p.x) / p.width, (s.y - p.y) / p.height, s.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& s) const
{
    const Rectf p = CalcViewportPixelRect(true);
    return Vector3f((s.x - p.x) / p.width, (s.y - p.y) / p.height, s.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& v) const
{
    const Rectf p = CalcViewportPixelRect(true);
    return Vector3f(p.width * v.x + p.x, p.height * v.y + p.y, v.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& v) { return ScreenToWorldPoint(ViewportToScreenPoint(v)); }

Ray Camera::ScreenPointToRay(const Vector2f& s)
{
    // The key is compared with memcmp, which would also read padding bytes of no fixed value. The
    // fields add up to 40 floats: 2 + 1 + 1 + 4 + 16 + 16.
    static_assert(sizeof(RayKey) == sizeof(float) * 40, "no padding between the key's fields");
    RayKey key;
    key.point = s;
    key.nearClip = m_NearClip;
    key.orthographic = m_Orthographic ? 1 : 0;
    key.pixels = CalcViewportPixelRect(true);
    // The key must hold all that the ray depends on. Field of view, aspect and far clip enter
    // through the world-to-clip matrix; a new input that does not needs a field of its own.
    key.worldToCamera = GetWorldToCameraMatrix();
    key.worldToClip = GetViewProjectionMatrix();
    if (m_LastRayValid && std::memcmp(&key, &m_LastRayKey, sizeof(key)) == 0)
        return m_LastRay;

    // The fallback follows the transform alone, so it is not kept.
    auto fallback = [this] { return Ray(GetPosition(), Vector3f(0, 0, 1)); };
    Vector3f nearPoint;
    if (!UnProject(Vector3f(s.x, s.y, m_NearClip), nearPoint))
        return fallback();
    Ray ray;
    if (m_Orthographic)
    {
        // Orthographic rays are parallel, so the direction is the camera's view axis: its z axis
        // points backwards and is negated.
        const Vector3f z = GetCameraToWorldMatrix().GetAxis(2);
        ray = Ray(nearPoint, Normalize(z * -1.0f));
    }
    else
    {
        Vector3f farPoint;
        // Perspective rays spread out, so a second point under the same pixel, 1000 further away,
        // fixes the direction.
        if (!UnProject(Vector3f(s.x, s.y, m_NearClip + 1000.0f), farPoint))
            return fallback();
        ray = Ray(nearPoint, Normalize(farPoint - nearPoint));
    }
    // A projection the camera cannot render with (near at far, a zero size)
    // unprojects to infinities rather than failing: the same fallback.
    const bool finite = std::isfinite(ray.m_Origin.x) && std::isfinite(ray.m_Origin.y) && std::isfinite(ray.m_Origin.z) &&
                        std::isfinite(ray.m_Direction.x) && std::isfinite(ray.m_Direction.y) &&
                        std::isfinite(ray.m_Direction.z);
    if (!finite)
        return fallback();
    m_LastRayKey = key;
    m_LastRay = ray;
    m_LastRayValid = true;
    return ray;
}

Ray Camera::ViewportPointToRay(const Vector2f& v)
{
    const Rectf p = CalcViewportPixelRect(true);
    return ScreenPointToRay(Vector2f(v.x * p.width + p.x, v.y * p.height + p.y));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& v)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(GetProjectionMatrix(), inverse);
    // Viewport 0 to 1 becomes clip -1 to 1, so 0.25 gives -0.5; a depth at the near clip gives z =
    // -1.
    const float x = 2.0f * v.x - 1.0f, y = 2.0f * v.y - 1.0f, z = 2.0f * (v.z - m_NearClip) / m_FarClip - 1.0f;
    auto row = [&](int r) { return inverse.Get(r, 0) * x + inverse.Get(r, 1) * y + inverse.Get(r, 2) * z + inverse.Get(r, 3); };
    const float w = row(3);
    // A w close to 0 cannot divide, and the point falls back to the view axis. The given depth is
    // returned as it came, not the unprojected one.
    if (std::fabs(w) > 1e-7f)
        return Vector3f(row(0) / w, row(1) / w, v.z);
    return Vector3f(0, 0, v.z);
}

// --- rendering

uint32_t Camera::GetClearMask() const
{
    // Flags 1 and 2 clear colour, depth and stencil (1 + 2 + 4 = 7), 3 leaves the colour (6) and 4
    // clears nothing. A value outside 1 to 4, which SetClearFlags does not refuse, clears all
    // three.
    static const uint32_t kMasks[4] = {7, 7, 6, 0};
    return m_ClearFlags >= 1 && m_ClearFlags <= 4 ? kMasks[m_ClearFlags - 1] : 7;
}

void Camera::Clear()
{
    const uint32_t mask = GetClearMask();
    if (mask == 0 || !HasCurrentGfxDevice())
        return;
    ColorRGBAf color = m_BackGroundColor;
    // In colour space 1 the three colour channels are decoded to linear before the clear; alpha is
    // left as stored.
    if (ActiveColorSpaceOrNone() == 1)
        color = ColorRGBAf(LinearChannel(color.r), LinearChannel(color.g), LinearChannel(color.b), color.a);
    ClearViewportRect(mask, CalcViewportPixelRect(true), color);
}

// --- class

void Camera::RegisterClass()
{
    RegisterClassWithBase(kClassCamera, kClassBehaviour, Behaviour::RegisterClass, "Camera", sizeof(Camera), Factory,
                          false);
}

void Camera::InitializeClass()
{
    // The second name must stay equal to the one Transfer uses, so that data stored under the old
    // name reaches m_Orthographic.
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterMessageHandler(
        kClassCamera, kTransformChanged,
        [](Object* receiver, int, MessageData&) { static_cast<Camera*>(receiver)->OnTransformChanged(); },
        kMessageParameterInt);
    // The Metal device clears inside an open encoder by a drawn quad.
    Registered<MetalClearSlots>().ClearViewportWithQuad = [](uint32_t clearFlags, const float color[4]) {
        ClearViewportWithQuad(clearFlags, ColorRGBAf(color[0], color[1], color[2], color[3]));
    };
    // Its creation sizes the cameras' window to the main display.
    Registered<MetalClearSlots>().SetCameraWindowRect = [](int width, int height) {
        // The driver is looked up at each call, so this may be registered before one exists.
        if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
            driver->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    };
}

void RegisterClass_Camera()
{
    RegisterClassCallbacks(kClassCamera, Camera::RegisterClass, Camera::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Camera)
