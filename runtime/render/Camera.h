// Camera: the component through which the scene is seen. It keeps its stored
// settings, the view, projection and world-to-clip matrices (recomputed
// lazily, or set by scripts), its viewport as a fraction of its target, the
// conversions between world, viewport and screen points, its clear, and the
// culling of the renderer scene for its frame.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Ray.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <string>

struct CameraCullOutput;
struct CulledNode;
struct SceneCullSetup;
struct SceneNode;
class Shader;

enum : ClassID
{
    kClassCamera = 20,
};

class RenderTexture;
class Cubemap;
struct ImageFilter;
struct RenderLoopState;
struct RenderSurfaceBase;

// A render buffer as scripts pass it: the render texture that owns it (0 for
// one of the back buffer's) and its surface (null: the back buffer's).
struct RenderBufferRef
{
    int renderTextureID = 0;
    RenderSurfaceBase* surface = nullptr;
};

// Render flags.
enum : int
{
    kRenderFlagStandalone = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreRenderState = 8,
    kRenderFlagSetRenderTargetFinal = 0x10,
    kRenderFlagExplicitShaderReplace = 0x20,
    kRenderFlagKeepIntermediateRenderers = 0x40,
};

// What an on-demand render puts back: the device's viewport, target and
// matrices and the driver's current camera.
struct SavedCameraRenderState
{
    int viewport[4] = {};
    int currentCamera = 0;
    int activeRenderTexture = 0;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;

    void Capture();
    void Restore();
};

// A layer mask as stored: "BitField" holding "m_Bits".
struct BitField
{
    uint32_t m_Bits = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kMetaFlag400000 | kMetaFlag1);
    }
};

// Cull flags.
enum : uint32_t
{
    kCullFlagForceEvenIfDisabled = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsShadowCasterCulling = 4,
};

// What a cull is asked to do; the two words are reserved (the camera passes 0).
struct CullOptions
{
    class Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTag = 0;
    bool hasTag = false;
    uint32_t flags = 0;
    uint32_t words[2] = {0, 0};
};

enum : int
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathDeferredLighting = 2,
};

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

class Camera : public Behaviour
{
public:
    Camera(MemoryLabel label, int creationMode);
    ~Camera() override;

    int DynamicClassID() const override { return kClassCamera; }
    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Camera)

    static const char* GetClassStringStatic() { return "Camera"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // --- parameters
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    float GetFieldOfView() const { return m_FieldOfView; }
    // A value that is not finite (from a script) would make the projection,
    // rays and culling NaN: the setters keep the previous value and warn.
    // Finite values are stored, with a warning when the camera cannot render
    // with them.
    void SetFieldOfView(float value);
    float GetNear() const { return m_NearClip; }
    void SetNear(float value);
    float GetFar() const { return m_FarClip; }
    void SetFar(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; MarkProjectionDirty(); }
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    void ResetAspectIfImplicit();
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    PPtr<RenderTexture> GetTargetTextureReference() const { return m_TargetTexture; }
    RenderTexture* GetTargetTexture() const { return m_TargetTexture.Resolve(); }
    // Re-sorts the camera between the off-screen and on-screen passes.
    void SetTargetTexture(PPtr<RenderTexture> texture);
    // Explicit colour (1-4) and depth buffers; false, with an error and the
    // targets unchanged, for mixed owners or sizes.
    bool SetTargetBuffers(int count, const RenderBufferRef* colorBuffers, const RenderBufferRef& depthBuffer);
    void AssignTargets(RenderTexture* renderTexture, int count, RenderSurfaceBase* const* surfaces,
                       RenderSurfaceBase* depth, RenderTexture* ownerTexture);
    int GetColorSurfaceCount() const { return m_ColorSurfaceCount; }
    RenderSurfaceBase* GetColorSurface(int index) const { return m_ColorSurfaces[index]; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    RenderTexture* GetTargetBuffersOwner() const { return m_TargetBuffersOwner.Resolve(); }
    // The first explicit colour surface while its texture still holds it;
    // null for the back buffer, and for surfaces that went with their texture
    // (released, or destroyed with it) and must not be touched.
    RenderSurfaceBase* LiveExplicitColorSurface() const;
    // The six faces (bit i of faceMask: +X, -X, +Y, -Y, +Z, -Z) from the
    // camera's position, into a cube render texture or a cubemap's images.
    bool RenderToCubemapRT(RenderTexture* renderTexture, int faceMask);
    bool RenderToCubemapTexture(Cubemap* cubemap, int faceMask);
    int GetCurrentCubeFace() const { return m_CurrentCubeFace; }
    // Takes the other camera's transform, layer and settings; HDR, the image
    // filters and the per-frame state stay this camera's.
    void CopyFrom(const Camera& other);
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    bool GetHDR() const { return m_HDR; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    bool GetStereoEnabled() const;
    void SetReplacementShader(PPtr<Shader> shader, const std::string& tag);
    PPtr<Shader> GetReplacementShaderReference() const { return m_ReplacementShader; }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    bool IsRendering() const { return m_IsRendering; }

    // --- matrices
    const Matrix4x4f& GetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetViewProjectionMatrix();
    const Matrix4x4f& GetSkyboxProjectionSource() const { return m_SkyboxProjectionSource; }
    bool IsProjectionImplicit() const { return m_ImplicitProjection; }
    bool IsSkyboxProjectionImplicit() const { return m_ImplicitSkyboxProjection; }
    float GetProjectionNear();
    float GetProjectionFar();
    void CalculateProjectionWithPlanes(float nearPlane, float farPlane, Matrix4x4f& out) const;
    void CalculateSkyboxProjection(float nearPlane, Matrix4x4f& out) const;
    void OnTransformChanged();
    Vector3f GetPosition() const;

    // --- viewport and points
    Rectf CalcViewportPixelRect(bool originAtZero) const;
    void SetPixelRect(const Rectf& rect);
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& point);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point);
    Ray ViewportPointToRay(const Vector2f& point);
    Vector3f ViewportToCameraPoint(const Vector3f& point);

    // --- culling
    bool IsValidToRender() const;
    void CalculateFarCullPlane(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance, float& outBase,
                               bool forcePlanes);
    void CalculateCullingParameters(SceneCullSetup& setup);
    void CalculateFrustumCullingParameters(SceneCullSetup& setup, const Plane* planes, int count);
    // The frame's cull: OnPreCull, the scene through the frustum (or the
    // occlusion data), the became-visible and will-render calls, LOD, the
    // lights and shadow casters.
    void Cull(CameraCullOutput& output);
    // On-demand culling (also when disabled), with an optional replacement
    // shader whose subshaders are chosen by the tag.
    void CullWithOptions(Shader* replacementShader, const std::string& replacementTag, CameraCullOutput& output);
    void CustomCull(const CullOptions& options, CameraCullOutput& output);
    void PrepareSceneCullingParameters(const CullOptions& options, int renderingPath, CameraCullOutput& output);
    // The stored path (or the player's when -1), clamped to its range, then
    // lowered to what the device and the camera can do.
    int CalculateRenderingPath() const;
    bool IsCulling() const { return m_IsCulling; }

    // --- rendering
    // The frame from valid culling results: depth textures, set-up,
    // "OnPreRender", the render loop, "OnPostRender", OnRenderObject, GUI.
    void Render(CameraCullOutput& output, int renderFlags);
    void SetupRender(int renderFlags);
    // The target of this frame's drawing: the image filters' first (or, with
    // render flag 0x10, result) target, else the target texture; null for
    // the explicit buffers or the back buffer.
    RenderTexture* SelectCurrentTarget(int renderFlags, bool needsOpaqueIntermediate);
    // The current target's surfaces (a cube texture's current face), else the
    // explicit buffers.
    void ActivateTargets(RenderTexture* currentTarget);
    void SetCurrentTarget(RenderTexture* texture) { m_CurrentTarget = PPtr<RenderTexture>(texture); }
    bool IsUsingHDR() const { return m_UsingHDR; }
    void SetupCurrent();
    typedef void (*RenderCallback)(Camera& camera, CameraCullOutput& output);
    void DoRender(CameraCullOutput& output, RenderCallback callback, int renderFlags);
    // On-demand rendering outside the camera loop.
    void RenderImmediately(int renderFlags, Shader* replacementShader, const std::string& replacementTag);
    void RenderStereo(int renderFlags);
    bool GetHdr() const;
    void WarnIfHDRUnsupported() const;
    bool NeedsOpaqueIntermediate() const;
    bool RendersDirectToBackBuffer(bool needsOpaqueIntermediate) const;
    int TargetAntiAliasing() const;
    Rectf GetRenderTargetRect() const;
    void SetCameraShaderProps();
    void RenderDepthTextures(CameraCullOutput& output);
    void RenderDepthTexture(CameraCullOutput& output, RenderTexture*& slot, int format, Shader* shader,
                            const ColorRGBAf& clearColor, const char* name);
    void ReleaseDepthTextures();
    void RenderFlaresAndRenderObjects();
    void RenderGUILayer();
    // Draws the sky for clear flags 1 (the render loop calls it).
    void RenderSkybox();
    RenderLoopState& GetRenderLoop() { return *m_RenderLoop; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    RenderTexture* GetCurrentTarget() const { return m_CurrentTarget.Resolve(); }
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // The camera's own velocity: its move since the last measure over the
    // frame's delta time, measured as each render starts.
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void MeasureVelocity();
    void SetHDR(bool value) { m_HDR = value; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    // Kept for scripts only: nothing in the render loops reads them.
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool value) { m_ClearStencilAfterLightingPass = value; }
    // The clear mask of the clear flags (colour 1, depth 2, stencil 4).
    uint32_t GetClearMask() const;
    void Clear();
    // The one-frame renderers drawn by this camera only; cleared after each
    // of its renders (unless asked to keep them) and when it is destroyed.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

private:
    // What a cube render changes (the target, the path, a square 90 degree
    // view) and puts back when it ends, with the camera's own view.
    struct CubeRenderFields
    {
        PPtr<RenderTexture> target;
        int renderingPath;
        float fieldOfView;
        float aspect;
        bool implicitAspect;
    };
    CubeRenderFields BeginCubeRender(RenderTexture* target);
    void EndCubeRender(const CubeRenderFields& saved);

    void TakeFiniteValue(const char* what, float value, float& field);
    void WarnIfNotRenderable() const;
    void MarkProjectionDirty()
    {
        m_DirtyProjection = true;
        m_DirtyWorldToClip = true;
    }
    bool Project(const Vector3f& point, Vector3f& out);
    bool UnProject(const Vector3f& point, Vector3f& out);

    // An inverse kept with the matrix it was made from. Comparing the matrix
    // costs far less than the inversion that screen-point queries would
    // otherwise repeat (the scripts' mouse events cast each camera's ray
    // through the pointer every frame); whatever assigns the matrix, a
    // changed one is inverted anew.
    struct CachedInverse
    {
        Matrix4x4f source;
        Matrix4x4f inverse;
        bool valid = false;
        const Matrix4x4f& Of(const Matrix4x4f& matrix);
    };
    CachedInverse m_CameraToWorld;
    CachedInverse m_ClipToWorld;

    // Everything a screen-point ray is made from, compared bit for bit: the
    // mouse events ask each camera for the ray through the same pointer frame
    // after frame, and an unchanged key gives the last ray again.
    struct RayKey
    {
        Vector2f point;
        float nearClip;
        int32_t orthographic;
        Rectf pixels;
        Matrix4x4f worldToCamera;
        Matrix4x4f worldToClip;
    };
    RayKey m_LastRayKey;
    Ray m_LastRay;
    bool m_LastRayValid = false;

    Matrix4x4f m_WorldToCamera;
    Matrix4x4f m_Projection;
    Matrix4x4f m_WorldToClip;
    Matrix4x4f m_SkyboxProjectionSource;
    PPtr<RenderTexture> m_TargetTexture;
    uint32_t m_TargetDisplay = 0;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect{0, 0, 1, 1};
    BitField m_CullingMask;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int m_RenderingPath = -1;
    float m_LayerCullDistances[32] = {};
    float m_Aspect = 1.0f;
    bool m_DirtyWorldToCamera = true;
    bool m_DirtyProjection = true;
    bool m_DirtyWorldToClip = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitSkyboxProjection = true;
    bool m_ImplicitAspect = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_UsingHDR = false;
    RenderLoopState* m_RenderLoop = nullptr;
    int m_DepthTextureMode = 0;
    // Kept between frames (the last frame's target): held by reference, so a
    // texture destroyed meanwhile reads as none.
    PPtr<RenderTexture> m_CurrentTarget;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
    int m_TransparencySortMode = 0;
    bool m_ClearStencilAfterLightingPass = false;
    // Explicit targets (the target texture's surfaces, script buffers, or the
    // back buffer's when all are null).
    RenderSurfaceBase* m_ColorSurfaces[4] = {};
    int m_ColorSurfaceCount = 1;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    PPtr<RenderTexture> m_TargetBuffersOwner;
    int m_CurrentCubeFace = -1;
    IntermediateRenderers m_IntermediateRenderers{kMemRenderer};
};

// Cameras drawing into either surface go back to the back buffer (the
// surfaces are about to be replaced).
void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Rows x, y, z of each cube face's view rotation, +X, -X, +Y, -Y, +Z, -Z.
extern const float kCameraFaceBasis[6][3][3];

Camera* AsCamera(Object* object);
// Fills what the render loops' depth textures ask of cameras (start-up).
void InstallCameraDepthTextureSlots();
void RegisterClass_Camera();

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kMetaFlag800);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kMetaFlag800);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kMetaFlag800);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.AlignTo4();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.AlignTo4();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}
