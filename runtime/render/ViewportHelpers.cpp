// Viewport and projection helpers.
#include "runtime/render/ViewportHelpers.h"

#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
bool RenderTextureActive(const GfxDevice& device) { return device.GetActiveRenderTexture() != nullptr; }

// Takes 64 bits so that callers can subtract 32-bit values without overflow before the result is
// clamped.
int32_t SaturateToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Takes the device's read method as a member pointer, so one helper serves world, view and both
// projection reads.
Matrix4x4f ReadMatrix(void (GfxDevice::*read)(float*) const, const GfxDevice& device)
{
    Matrix4x4f matrix;
    (device.*read)(matrix.GetPtr());
    return matrix;
}

// One component of the matrix times (p, w). Callers pass w as 1, so the translation column counts
// in full.
float RowDot(const Matrix4x4f& m, int row, const Vector3f& p, float w)
{
    return m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3) * w;
}
} // namespace

// Rounds towards negative infinity, so -0.5 gives -1 where a plain cast would give 0. NaN gives 0.
int32_t FloorToIntSaturated(float value)
{
    if (std::isnan(value))
        return 0;
    const double floored = std::floor(double(value));
    // The limits are compared in double because a float cannot hold 2147483647 exactly. Converting
    // an out-of-range value to int is undefined, so the ends return early.
    if (floored <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (floored >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(floored);
}

// NaN and everything up to zero give 0, and large values stop at the type's maximum. This keeps
// the final cast defined.
uint32_t TruncToUnsignedSaturated(float value)
{
    if (std::isnan(value) || value <= 0.0f)
        return 0;
    if (double(value) >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

// Rounds the edges and takes the size as their difference, so rectangles that share an edge also
// share it in pixels. With x 10.4 and width 20.3, the left edge is 10 and the right is floor(31.2)
// = 31, giving width 21.
RectInt RoundRectToPixels(const Rectf& rect)
{
    RectInt out;
    out.x = FloorToIntSaturated(rect.x + 0.5f);
    out.y = FloorToIntSaturated(rect.y + 0.5f);
    out.width = SaturateToInt32(int64_t(TruncToUnsignedSaturated(rect.x + rect.width + 0.5f)) - out.x);
    out.height = SaturateToInt32(int64_t(TruncToUnsignedSaturated(rect.y + rect.height + 0.5f)) - out.y);
    return out;
}

void FlipRectYForBackBuffer(GfxDevice& device, RectInt& rect)
{
    // Rows are left alone in OpenGL clip space without a projection flip, and whenever a render
    // texture is active.
    if ((device.UsesOpenGLClipSpace() && !device.ReadProjectionYFlip()) || RenderTextureActive(device))
        return;
    const int renderer = int(device.GetRenderer());
    // Stays 0 when there is no screen mode to ask, which is the case if the slot is empty for the
    // other renderers.
    int height = 0;
    if (renderer == 1 || renderer == 2 || renderer == 16)
        height = device.ReadActiveTargetHeight();
    else if (Registered<ScreenManagerSlots>().CurrentMode != nullptr)
        height = Registered<ScreenManagerSlots>().CurrentMode().height;
    // Mirrors both horizontal edges and cuts at row 0. With height 600, y 100 and height 200, the
    // edges become 500 and 300, so y is 300 and the height 200. With y 500 they become 100 and
    // -100, so y is 0 and only 100 rows remain.
    const int64_t a = int64_t(height) - rect.y;
    const int64_t b = a - rect.height;
    const int64_t y = std::max<int64_t>(0, std::min(a, b));
    rect.y = SaturateToInt32(y);
    rect.height = SaturateToInt32(std::max(a, b) - y);
}

// Rounds the size on its own rather than the far edge, unlike RoundRectToPixels. For x 10.4 and
// width 20.3 the width is 20 here and 21 there.
RectInt ViewportRectFromRect(const Rectf& rect)
{
    RectInt out;
    out.x = FloorToIntSaturated(rect.x + 0.5f);
    out.y = FloorToIntSaturated(rect.y + 0.5f);
    out.width = SaturateToInt32(TruncToUnsignedSaturated(rect.width + 0.5f));
    out.height = SaturateToInt32(TruncToUnsignedSaturated(rect.height + 0.5f));
    return out;
}

void AssignViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    RectInt viewport = ViewportRectFromRect(rect);
    FlipRectYForBackBuffer(device, viewport);
    device.AssignViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

// Maps the rectangle's edges to -1 and 1. With x 100 and width 200 the scale is 0.01 and the
// offset -2, so 100 goes to -1 and 300 to 1. Width and height must not be zero, as both are
// divisors.
void BuildPixelOrthoMatrix(const Rectf& rect, Matrix4x4f& out)
{
    std::fill(out.m_Data, out.m_Data + 16, 0.0f);
    out.Get(0, 0) = 2.0f / rect.width;
    out.Get(0, 3) = -(2.0f * rect.x + rect.width) / rect.width;
    out.Get(1, 1) = 2.0f / rect.height;
    out.Get(1, 3) = -(2.0f * rect.y + rect.height) / rect.height;
    // Depth terms for near -1 and far 100: z 1 gives -1 and z -100 gives 1.
    out.Get(2, 2) = -2.0f / 101.0f;
    out.Get(2, 3) = -99.0f / 101.0f;
    out.Get(3, 3) = 1.0f;
}

// The offset is in pixels and is zero on a device that does not need it. The y sign depends on
// whether a render texture is active.
void GetHalfTexelOffset(GfxDevice& device, float& x, float& y)
{
    x = y = 0.0f;
    if (!device.UsesHalfTexelOffset())
        return;
    x = 0.5f;
    y = RenderTextureActive(device) ? 0.5f : -0.5f;
}

// Subtracting scale times offset equals moving the geometry by minus the offset before projecting.
// At scale 0.01, half a pixel is 0.005 in clip space. This holds only for a matrix that scales x
// and y separately, as BuildPixelOrthoMatrix makes.
void ApplyHalfTexelOffset(GfxDevice& device, bool flipY, Matrix4x4f& matrix)
{
    float x, y;
    GetHalfTexelOffset(device, x, y);
    if (flipY)
        y = -y;
    matrix.Get(0, 3) -= matrix.Get(0, 0) * x;
    matrix.Get(1, 3) -= matrix.Get(1, 1) * y;
}

// The matrices stay on the device; a caller that needs the old ones back must hold a guard.
void SetupPixelProjection(const Rectf& rect, GfxDevice& device, bool loadIdentityView, bool flipY)
{
    Matrix4x4f projection;
    BuildPixelOrthoMatrix(rect, projection);
    ApplyHalfTexelOffset(device, flipY, projection);
    device.AssignProjectionMatrix(projection.GetPtr());
    if (loadIdentityView)
        device.AssignViewMatrix(Matrix4x4f::Identity().GetPtr());
}

void LoadWindowPixelMatrix(GfxDevice& device)
{
    const CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr)
        return;
    const Rectf window = driver->GetWindowRect();
    // The viewport takes whole pixels, while the projection below keeps the unrounded window
    // rectangle.
    RectInt viewport = RoundRectToPixels(window);
    FlipRectYForBackBuffer(device, viewport);
    device.AssignViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    SetupPixelProjection(window, device, true, false);
}

void LoadOrthoZeroToOne(float nearPlane, float farPlane, bool noHalfTexel, GfxDevice& device)
{
    float ox = 0.0f, oy = 0.0f;
    if (!noHalfTexel && device.UsesHalfTexelOffset())
    {
        int viewport[4];
        // The offset is half a pixel of the current viewport, so the viewport must be set before
        // this call. At width 800 it is 0.5 / 800 = 0.000625. An empty viewport gives no offset
        // instead of a division by zero.
        device.ReadViewport(viewport);
        ox = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
        oy = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
        if (!RenderTextureActive(device))
            oy = -oy;
    }
    // Both edges of an axis move by the same amount, so the range keeps its length of 1 and only
    // its position shifts.
    const float left = ox, right = 1.0f + ox, bottom = oy, top = 1.0f + oy;
    Matrix4x4f projection;
    std::fill(projection.m_Data, projection.m_Data + 16, 0.0f);
    projection.Get(0, 0) = 2.0f / (right - left);
    projection.Get(0, 3) = -(right + left) / (right - left);
    projection.Get(1, 1) = 2.0f / (top - bottom);
    projection.Get(1, 3) = -(top + bottom) / (top - bottom);
    // Near and far must differ, since their difference is the divisor here and in the next term.
    projection.Get(2, 2) = -2.0f / (farPlane - nearPlane);
    projection.Get(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    projection.Get(3, 3) = 1.0f;
    device.AssignProjectionMatrix(projection.GetPtr());
    device.AssignViewMatrix(Matrix4x4f::Identity().GetPtr());
}

// Turns a world point into a position in the rectangle plus its distance along the camera's view
// direction.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& rect, Vector3f& out)
{
    const float w = RowDot(worldToClip, 3, point, 1.0f);
    // A w near zero has no usable divide, so the result is zero and false. A negative w passes, so
    // true does not mean the point is in front of the camera.
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float clipX = RowDot(worldToClip, 0, point, 1.0f);
    const float clipY = RowDot(worldToClip, 1, point, 1.0f);
    const Vector3f axisZ(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const Vector3f eye(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    // Maps -1..1 to the rectangle: with x 0 and width 800, a divided value of 0.5 gives 600.
    out.x = float(rect.x) + float(rect.width) * (clipX / w + 1.0f) * 0.5f;
    out.y = float(rect.y) + float(rect.height) * (clipY / w + 1.0f) * 0.5f;
    // The camera looks down its negative z axis, so the negated dot product is positive in front
    // of it.
    out.z = -Dot(axisZ, point - eye);
    return true;
}

// The reverse of CameraProject: point.z is the wanted distance along the view direction. The
// rectangle's width and height must not be zero.
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& rect, Vector3f& out)
{
    // The depth 0.95 only selects some point on the pixel's line of sight; the last step moves it
    // to the requested distance.
    const Vector3f clip((point.x - float(rect.x)) * 2.0f / float(rect.width) - 1.0f,
                        (point.y - float(rect.y)) * 2.0f / float(rect.height) - 1.0f, 0.95f);
    const float w = RowDot(clipToWorld, 3, clip, 1.0f);
    // Zeroed ahead of both failure exits, so a false return leaves a defined result.
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (std::fabs(w) <= 1e-7f)
        return false;
    const Vector3f p(RowDot(clipToWorld, 0, clip, 1.0f) / w, RowDot(clipToWorld, 1, clip, 1.0f) / w,
                     RowDot(clipToWorld, 2, clip, 1.0f) / w);
    const Vector3f axisZ(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const Vector3f eye(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    const Vector3f d = p - eye;
    const float g = -Dot(axisZ, d);
    // g is the divisor in the perspective case, so a point level with the eye is refused.
    if (std::fabs(g) < 1e-6f)
        return false;
    // A last row of exactly 0, 0, 0, 1 keeps w at 1, which means there is no perspective.
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // Orthographic sight lines are parallel, so the point slides along the axis; perspective ones
    // meet at the eye, so the ray is scaled. With g 4 and point.z 10, the first moves 6 further
    // along the view and the second multiplies d by 2.5.
    out = orthographic ? p + axisZ * (g - point.z) : eye + d * (point.z / g);
    return true;
}

// Uses the clip rule -w <= x, y, z <= w: each plane is the last row plus or minus an axis row.
// Normals point inwards, so a point inside gives a non-negative dot product plus distance.
void ExtractFrustumPlanesFromMatrix(const Matrix4x4f& m, FrustumPlane planes[6])
{
    auto row = [&](int r, int c) { return m.Get(r, c); };
    for (int i = 0; i < 6; ++i)
    {
        // Planes come in pairs per axis, the lower bound first: i = 3 gives axis 1 with sign -1,
        // the upper y bound.
        const int axis = i / 2;
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        float v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = row(3, c) + sign * row(axis, c);
        FrustumPlane& plane = planes[i];
        plane.normal = Vector3f(v[0], v[1], v[2]);
        plane.distance = v[3];
        const float length = Magnitude(plane.normal);
        plane.normal = plane.normal / length;
        // The distance is divided by the same length as the normal, otherwise the plane would
        // shift.
        plane.distance /= length;
    }
}

void UpdateCameraWorldClipPlanes(GfxDevice& device)
{
    Matrix4x4f projection = ReadMatrix(&GfxDevice::ReadDeviceProjectionMatrix, device);
    const Matrix4x4f view = ReadMatrix(&GfxDevice::ReadViewMatrix, device);
    // Projection times view takes world points to clip space, which is what puts the extracted
    // planes in world space.
    projection *= view;
    FrustumPlane planes[6];
    ExtractFrustumPlanesFromMatrix(projection, planes);
    // The six planes go to consecutive parameters, so their indices must stay adjacent and in
    // extraction order.
    for (int i = 0; i < 6; ++i)
        device.GetBuiltinParamValues().SetVectorParam(
            kShaderVecCameraWorldClipPlanes0 + i,
            Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

Rectf GetCameraPixelRectOrWindow(const Camera* camera)
{
    if (camera != nullptr)
        return camera->CalcViewportPixelRect(true);
    const CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr)
        return Rectf();
    // Only the window's size is used; the rectangle starts at the origin wherever the window lies.
    return Rectf(0.0f, 0.0f, driver->GetWindowRect().width, driver->GetWindowRect().height);
}

RenderTexture* ResolveRenderTexture(int instanceID) { return PPtr<RenderTexture>(instanceID).Resolve(); }

// Copies the three matrices at construction. The guard keeps a reference, so the device must
// outlive it.
DeviceMatricesGuard::DeviceMatricesGuard(GfxDevice& device)
    : m_Device(device), m_World(ReadMatrix(&GfxDevice::ReadWorldMatrix, device)),
      m_View(ReadMatrix(&GfxDevice::ReadViewMatrix, device)),
      m_Projection(ReadMatrix(&GfxDevice::ReadProjectionMatrix, device))
{
}

DeviceMatricesGuard::~DeviceMatricesGuard()
{
    m_Device.AssignProjectionMatrix(m_Projection.GetPtr());
    m_Device.AssignViewMatrix(m_View.GetPtr());
    m_Device.AssignWorldMatrix(m_World.GetPtr());
    // The clip planes are not saved but recomputed, so this must come after projection and view
    // are back.
    UpdateCameraWorldClipPlanes(m_Device);
}

// Leaves the world matrix out, so a change made to it within the scope remains afterwards.
DeviceViewProjectionGuard::DeviceViewProjectionGuard(GfxDevice& device)
    : m_Device(device), m_View(ReadMatrix(&GfxDevice::ReadViewMatrix, device)),
      m_Projection(ReadMatrix(&GfxDevice::ReadProjectionMatrix, device))
{
}

DeviceViewProjectionGuard::~DeviceViewProjectionGuard()
{
    m_Device.AssignProjectionMatrix(m_Projection.GetPtr());
    m_Device.AssignViewMatrix(m_View.GetPtr());
    // Rebuilds the planes from the two matrices just restored.
    UpdateCameraWorldClipPlanes(m_Device);
}
