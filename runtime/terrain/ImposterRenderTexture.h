// ImposterRenderTexture: one render texture, 256 pixels high, in which every
// tree prototype of a terrain owns a horizontal slot, and a hidden
// orthographic camera that renders each prototype into its slot. The
// pictures are rendered again only when the viewing camera turns by 0.1
// degree or more.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/scene/transfer/PPtr.h"

#include <limits>
#include <vector>

class Camera;
class RenderTexture;
class TreeDatabase;

class ImposterRenderTexture
{
public:
    static constexpr int kTextureHeight = 256;
    static constexpr int kMaxTextureWidth = 2048;
    static constexpr float kRerenderAngle = 0.0017453292f; // 0.1 degree, in radians

    explicit ImposterRenderTexture(TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // True when the texture object was replaced (the caller binds it again).
    bool UpdateImposters(Camera& viewer);
    void GetBillboardParams(float& first, float& second) const { BillboardParams(m_LastPitch, first, second); }

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const;
    const std::vector<Rectf>& GetSlots() const { return m_Slots; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }

    // One slot per prototype aspect ratio (width / height) and the texture
    // width they fit.
    static void LayoutSlots(const std::vector<float>& aspects, std::vector<Rectf>& slots, int& width);
    // The two billboard factors of a pitch in radians.
    static void BillboardParams(float pitch, float& first, float& second);
    // Whether a view of (pitch, yaw) needs the pictures again after one of
    // (lastPitch, lastYaw); a texture without surfaces always does.
    static bool NeedsRender(float lastPitch, float lastYaw, float pitch, float yaw, bool surfacesCreated);

private:
    RenderTexture* CreateTexture(int width, int height);
    void RenderPrototype(const Rectf& slot, int prototype);

    TreeDatabase& m_Database;
    std::vector<Rectf> m_Slots;
    PPtr<Camera> m_Camera;
    PPtr<RenderTexture> m_Texture;
    bool m_Supported = false;
    float m_LastPitch = std::numeric_limits<float>::infinity();
    float m_LastYaw = std::numeric_limits<float>::infinity();
    int m_Width = 0;
    Matrix4x4f m_CameraToWorld;
};
