// The camera's shadow view, the shadow sphere and fade, the receiver test and
// the shadow keywords.
#include "runtime/render/shadows/ShadowCullData.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/render/Camera.h"
#include "runtime/render/lights/Light.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Gathers what shadow culling needs to know about one camera and answers small questions from it.
// BuildShadowCullData fills a ShadowCullData with matrices, cull planes and, when the quality
// level's projection mode is not 0, a shadow sphere; IsShadowReceiverInRange then tests boxes
// against that sphere or against the far plane. Shadow distance is the smaller of the quality
// setting and the camera's far plane in the culling and fade code alike, so the two agree. The
// keyword functions change the global shader keyword set, which stays as they leave it until the
// next call.
const QualitySetting* CurrentQuality()
{
    QualitySettings* quality = QualitySettingsPointer();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

// Without quality settings the distance is 0, which the fade code handles as a case of its own.
float QualityShadowDistance()
{
    const QualitySetting* q = CurrentQuality();
    return q != nullptr ? q->shadowDistance : 0.0f;
}

int QualityShadowProjection()
{
    const QualitySetting* q = CurrentQuality();
    return q != nullptr ? q->shadowProjection : 0;
}

// The camera looks down its negative z axis, hence the sign. An axis of almost no length gives the
// zero vector, which leaves the sphere centred on the camera.
Vector3f CameraForward(Camera& camera)
{
    const Vector3f z = camera.GetCameraToWorldMatrix().GetAxis(2);
    const float length = Magnitude(z);
    return length > 1e-5f ? z * (-1.0f / length) : Vector3f(0, 0, 0);
}

// No back end of this program has the screen-space shadow capability;
// OpenGL ES 2.0 cannot filter soft shadows.
bool DeviceHasScreenSpaceShadows() { return false; }
bool DeviceHasNoSoftShadows()
{
    return !HasCurrentGfxDevice() || CurrentGfxDevice().GetRenderer() == kGfxRendererOpenGLES20;
}
} // namespace

// The wider the view, the less the sphere moves forward: a field of view of 60 gives 0.4 * 0.667 =
// 0.267, 180 gives 0. The result stays within 0..0.4.
float ShadowSphereShiftFactor(const Camera& camera)
{
    const float x = camera.GetFieldOfView() / -180.0f + 1.0f;
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 0.4f;
    return 0.4f * x;
}

// Moving the centre forward by k and shrinking the radius by the same share makes the sphere end
// at the shadow distance. With distance 100 and k 0.267 the centre is 26.7 ahead and the radius
// 73.3. When it returns false, center and radius are left untouched, so callers set them
// beforehand.
bool ComputeShadowCullSphere(Camera& camera, Vector3f& center, float& radius)
{
    if (QualityShadowProjection() == 0)
        return false;
    const float distance = std::min(camera.GetFar(), QualityShadowDistance());
    const float k = ShadowSphereShiftFactor(camera);
    center = camera.GetPosition() + CameraForward(camera) * (k * distance);
    radius = (1.0f - k) * distance;
    return true;
}

bool ComputeShadowFadeParams(Camera& camera, float strength, float fade[4], float centerAndType[4])
{
    const float distance = std::min(camera.GetFar(), QualityShadowDistance());
    Vector3f center = camera.GetPosition();
    float radius = distance;
    const bool sphere = ComputeShadowCullSphere(camera, center, radius);
    fade[0] = 1.0f - strength;
    // The radius is at least 0.6 of the distance, so it is positive just when the distance is, and
    // the divisions below cannot hit zero.
    if (radius > 0.0f)
    {
        fade[1] = camera.GetFar() / distance;
        // Together fade[2] and fade[3] form a ramp, d * fade[2] + fade[3], over the last fifth of
        // the distance. With distance and radius 50 they are 0.1 and -4, giving 0 at 40 and 1 at
        // 50.
        fade[2] = 1.0f / (0.2f * distance);
        fade[3] = -(radius - 0.2f * distance) / (0.2f * distance);
    }
    else
    {
        fade[1] = std::numeric_limits<float>::infinity();
        // With no range at all the ramp is the constant 1, whatever the distance.
        fade[2] = 0.0f;
        fade[3] = 1.0f;
    }
    centerAndType[0] = center.x;
    centerAndType[1] = center.y;
    centerAndType[2] = center.z;
    centerAndType[3] = sphere ? 1.0f : 0.0f;
    return sphere;
}

void BuildShadowCullData(Camera& camera, const Vector3f& cameraPosition, Shader* replacementShader,
                         int replacementTag, bool replacementHasTag, const SceneCullSetup* setup,
                         ShadowCullData& out)
{
    const Rectf viewport = camera.CalcViewportPixelRect(true);
    out.viewportWidth = viewport.width;
    out.viewportHeight = viewport.height;
    const float shadowDistance = std::min(QualityShadowDistance(), camera.GetFar());
    out.camera = &camera;
    out.position = cameraPosition;
    out.shadowDistance = shadowDistance;
    out.viewDirection = CameraForward(camera);
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.distanceFraction = shadowDistance / out.projectionFar;
    out.cullResults = nullptr;

    out.cameraViewProjection = camera.GetViewProjectionMatrix();
    Matrix4x4f::InvertGeneral(out.cameraViewProjection, out.inverseCullingMatrix);
    out.cullingViewProjection = out.cameraViewProjection;

    // A custom projection whose frustum edges do not meet at the camera
    // would cull the wrong region: use one built from the clip planes then.
    Vector3f corners[8];
    FrustumCornersFromInverseMatrix(out.inverseCullingMatrix, corners);
    // Scaling a near corner away from the camera by far / near must land on the matching far
    // corner if the edges meet at the camera. With near 0.3 and far 300 the ratio is 1000.
    const float ratio = out.projectionFar / out.projectionNear;
    bool converges = true;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f expected = cameraPosition + (corners[i] - cameraPosition) * ratio;
        // The lengths are squared, so 0.01 allows an error of a tenth of the edge's length.
        if (SqrMagnitude(expected - corners[i + 4]) > 0.01f * SqrMagnitude(corners[i + 4] - corners[i]))
            converges = false;
    }
    if (!converges)
    {
        Matrix4x4f projection;
        camera.CalculateProjectionWithPlanes(camera.GetNear(), camera.GetFar(), projection);
        out.cullingViewProjection = projection;
        out.cullingViewProjection *= camera.GetWorldToCameraMatrix();
        // The inverse has to follow the replaced matrix, as it is the one used to get frustum
        // corners back. cameraViewProjection keeps the camera's own matrix.
        Matrix4x4f::InvertGeneral(out.cullingViewProjection, out.inverseCullingMatrix);
    }

    camera.CalculateFarCullPlane(out.shadowCullPlanes, out.cullingViewProjection, shadowDistance, out.farPlaneOffset,
                                 true);
    // Both plane sets share their first five planes; only the far one differs, at the shadow
    // distance in one and at the camera's far distance in the other.
    std::copy(out.shadowCullPlanes, out.shadowCullPlanes + 6, out.cameraCullPlanes);
    out.cameraCullPlanes[5].distance = camera.GetFar() + out.farPlaneOffset;

    // These defaults must precede the call below, which writes nothing when the sphere is off.
    out.sphereCenter = Vector3f(0, 0, 0);
    out.sphereRadius = kNoShadowSphereRadius;
    out.useSphere = ComputeShadowCullSphere(camera, out.sphereCenter, out.sphereRadius);
    out.sphereRadiusSquared = out.sphereRadius * out.sphereRadius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.replacementShader = replacementShader;
    out.replacementTag = replacementTag;
    out.replacementHasTag = replacementHasTag;
    // Only the pointer is kept, so the set-up has to outlive this data.
    out.sceneCullSetup = setup;
}

// A centre inside the sphere settles the matter cheaply; otherwise the whole box is tested.
// Without a sphere only plane 5, the far plane at the shadow distance, is checked, not the sides
// of the view.
bool IsShadowReceiverInRange(const ShadowCullData& data, const AABB& box)
{
    if (data.useSphere)
    {
        if (SqrMagnitude(box.m_Center - data.sphereCenter) < data.sphereRadiusSquared)
            return true;
        return IntersectSphereAABB(box, data.sphereCenter, data.sphereRadius);
    }
    return IntersectAABBPlanes(box, &data.shadowCullPlanes[5], 1);
}

int ShadowKeywordIndex(ShadowKeyword keyword)
{
    // The order must match the ShadowKeyword enum, which indexes this table.
    static const int kIndices[kShadowKeywordCount] = {
        ShaderKeywordIndex("SHADOWS_OFF"),  ShaderKeywordIndex("SHADOWS_DEPTH"),
        ShaderKeywordIndex("SHADOWS_SCREEN"), ShaderKeywordIndex("SHADOWS_CUBE"),
        ShaderKeywordIndex("SHADOWS_SOFT"), ShaderKeywordIndex("SHADOWS_SPLIT_SPHERES"),
        ShaderKeywordIndex("SHADOWS_NATIVE")};
    return kIndices[keyword];
}

// Leaves one of the depth, screen and cube keywords on and the other two off, so that no earlier
// light's choice lingers.
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softPermitted)
{
    ShaderKeywordSet& set = GlobalShaderKeywords();
    auto apply = [&](ShadowKeyword keyword, bool on) {
        if (on)
            set.Enable(ShadowKeywordIndex(keyword));
        else
            set.Disable(ShadowKeywordIndex(keyword));
    };
    const bool native = GetGfxCaps().hasShadowSamplers != 0;
    apply(kShadowKeywordOff, false);
    // Native is cleared first and turned on again only in the branches that use it; the cube
    // branch leaves it off.
    apply(kShadowKeywordNative, false);
    apply(kShadowKeywordSoft, shadowType == 2 && softPermitted);
    apply(kShadowKeywordSplitSpheres, lightType == kLightDirectional && shadowType != 0 && QualityShadowProjection() == 1);
    if (screenSpace)
    {
        apply(kShadowKeywordScreen, true);
        apply(kShadowKeywordDepth, false);
        apply(kShadowKeywordCube, false);
        if (native && !DeviceHasScreenSpaceShadows())
            apply(kShadowKeywordNative, true);
    }
    else if (lightType == kLightPoint)
    {
        apply(kShadowKeywordCube, true);
        apply(kShadowKeywordDepth, false);
        apply(kShadowKeywordScreen, false);
    }
    else
    {
        apply(kShadowKeywordDepth, true);
        apply(kShadowKeywordScreen, false);
        apply(kShadowKeywordCube, false);
        if (native)
            apply(kShadowKeywordNative, true);
    }
}

void ResetShadowKeywords()
{
    ShaderKeywordSet& set = GlobalShaderKeywords();
    set.Enable(ShadowKeywordIndex(kShadowKeywordOff));
    // The loop starts right after kShadowKeywordOff, relying on that being the enum's first value.
    for (int k = kShadowKeywordDepth; k < kShadowKeywordCount; ++k)
        set.Disable(ShadowKeywordIndex(ShadowKeyword(k)));
}

bool SoftShadowsEnabled()
{
    const QualitySetting* q = CurrentQuality();
    return !DeviceHasNoSoftShadows() && q != nullptr && q->shadows >= 2 && q->shadowDistance > 0.0f;
}

// All five capabilities are required together, so a device without cube map rendering gets no
// shadows for other light types either.
bool SupportsShadows()
{
    const GfxCaps& caps = GetGfxCaps();
    return caps.graphicsShaderLevel >= 20 && caps.hasRenderTextures != 0 && caps.hasDepthTextures != 0 &&
           caps.hasRenderToCubeMap != 0 && caps.npotRenderTextureLevel != 0;
}
