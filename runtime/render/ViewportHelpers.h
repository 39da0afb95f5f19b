// Viewport and projection helpers shared by cameras, render loops, blits and
// the immediate-mode GUI: pixel rounding, the back buffer's y convention,
// pixel and 0..1 orthographic projections, point projection through a
// camera's matrices, frustum planes and guards that restore device matrices.
// Rectangles may come from scripts: NaN coordinates convert to 0 and values
// beyond the integer range saturate.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>

class Camera;
class GfxDevice;
class RenderTexture;

struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

struct FrustumPlane
{
    Vector3f normal;
    float distance = 0.0f;
};

// floor(v) as an int32: NaN gives 0, values past the range saturate.
int32_t FloorToIntSaturated(float value);
// Truncation to an unsigned 32-bit value: negative and NaN give 0, values
// past the range saturate.
uint32_t TruncToUnsignedSaturated(float value);

RectInt RoundRectToPixels(const Rectf& rect);
void FlipRectYForBackBuffer(GfxDevice& device, RectInt& rect);
// The rectangle the viewport call sets (size rounded, not the edges).
RectInt ViewportRectFromRect(const Rectf& rect);
void AssignViewportFromRect(GfxDevice& device, const Rectf& rect);
void BuildPixelOrthoMatrix(const Rectf& rect, Matrix4x4f& out);
void GetHalfTexelOffset(GfxDevice& device, float& x, float& y);
void ApplyHalfTexelOffset(GfxDevice& device, bool flipY, Matrix4x4f& matrix);
void SetupPixelProjection(const Rectf& rect, GfxDevice& device, bool loadIdentityView, bool flipY);
// The camera render driver's window as viewport and pixel projection; nothing
// without a driver.
void LoadWindowPixelMatrix(GfxDevice& device);
void LoadOrthoZeroToOne(float nearPlane, float farPlane, bool noHalfTexel, GfxDevice& device);
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& rect, Vector3f& out);
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& rect, Vector3f& out);
// Left, right, bottom, top, near, far; normals of length 1 facing inward.
void ExtractFrustumPlanesFromMatrix(const Matrix4x4f& matrix, FrustumPlane planes[6]);
void UpdateCameraWorldClipPlanes(GfxDevice& device);
// The camera's pixel rectangle with its origin at zero; without a camera the
// driver's window size at the origin (empty without a driver).
Rectf GetCameraPixelRectOrWindow(const Camera* camera);
// The render texture of that instance id: the live object, else loaded from
// its file; null for 0, for another class or when it cannot be loaded.
RenderTexture* ResolveRenderTexture(int instanceID);

// The built-in vector index of "qorta_CameraWorldClipPlanes0" (1-5 follow).
constexpr int kShaderVecCameraWorldClipPlanes0 = 79;

class DeviceMatricesGuard
{
public:
    explicit DeviceMatricesGuard(GfxDevice& device);
    ~DeviceMatricesGuard();
    DeviceMatricesGuard(const DeviceMatricesGuard&) = delete;
    DeviceMatricesGuard& operator=(const DeviceMatricesGuard&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

class DeviceViewProjectionGuard
{
public:
    explicit DeviceViewProjectionGuard(GfxDevice& device);
    ~DeviceViewProjectionGuard();
    DeviceViewProjectionGuard(const DeviceViewProjectionGuard&) = delete;
    DeviceViewProjectionGuard& operator=(const DeviceViewProjectionGuard&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
