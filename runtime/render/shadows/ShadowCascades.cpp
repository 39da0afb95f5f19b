// Cascade split distances and the per-split fit of a directional light's
// orthographic camera.
#include "runtime/render/shadows/ShadowCascades.h"

#include "runtime/render/Camera.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/render/shadows/ShadowMath.h"

#include <algorithm>
#include <cmath>

// Turns a shadow distance and a cascade count into split distances and fractions, then fits an
// orthographic light camera to one split at a time. SetupShadowSplits has to run before
// FitShadowSplit, which reads the fractions and the shadow distance from the same
// ShadowCascadeInfo. The fit cuts the split's slice out of the view frustum, bounds it across the
// light by points or by a sphere, takes the depth from casters and receivers, and snaps the centre
// to whole texels. Callers must test the result, or the fitted flag, before using the matrices.
void ComputeCascadeSplits(float nearPlane, float farPlane, int count, float distances[5], float fractions[5])
{
    // Five entries hold at most four splits.
    count = std::clamp(count, 1, 4);
    distances[0] = nearPlane;
    distances[count] = farPlane;
    fractions[0] = 0.0f;
    fractions[count] = 1.0f;
    // Each split is twice as deep as the one before: 1, 2, 4 and 8 fifteenths. From near 0 to far
    // 150 the inner boundaries fall at 10, 30 and 70.
    if (count == 4)
    {
        fractions[1] = 0.06666667f;
        fractions[2] = 0.2f;
        fractions[3] = 0.46666667f;
    }
    else if (count == 2)
        fractions[1] = 1.0f / 3.0f;
    for (int i = 1; i < count; ++i)
        distances[i] = nearPlane + (farPlane - nearPlane) * fractions[i];
}

// SetupShadowSplits passes its count through here first, so that it asks for one, two or four
// splits: 3 becomes 2, 7 becomes 4, and zero or less becomes 1.
int ClampShadowCascadeCount(int count)
{
    if (count >= 4)
        return 4;
    if (count >= 2)
        return 2;
    return 1;
}

void ShadowSplitGrid(int cascadeCount, int& columns, int& rows)
{
    columns = cascadeCount == 2 || cascadeCount == 4 ? 2 : 1;
    rows = cascadeCount == 4 ? 2 : 1;
}

void SetupShadowSplits(ShadowCascadeInfo& info, bool perspectiveDirectional, int cascadeCount, float cameraNear)
{
    if (perspectiveDirectional)
    {
        const int n = ClampShadowCascadeCount(cascadeCount);
        info.cascadeCount = n;
        ComputeCascadeSplits(cameraNear, info.shadowDistance, n, info.splitDistances, info.splitFractions);
        // Entries past the last split lie beyond it.
        for (int i = n + 1; i <= 4; ++i)
        {
            // One split with a distance of 100 continues as 110, 121 and 133.1, so the entries
            // keep rising.
            info.splitDistances[i] = info.splitDistances[i - 1] * 1.1f;
            info.splitFractions[i] = info.splitFractions[i - 1] * 1.1f;
        }
        return;
    }
    info.cascadeCount = 1;
    info.splitDistances[0] = cameraNear;
    info.splitDistances[1] = info.shadowDistance;
    info.splitFractions[0] = 0.0f;
    info.splitFractions[1] = 1.0f;
}

bool FitShadowSplit(ShadowCascadeInfo& info, const ShadowLightFrame& light, const MinMaxAABB& receivers,
                    const MinMaxAABB& casters, int tileWidth, int tileHeight, int split, int projectionMode,
                    ShadowSplit& out)
{
    // Reset before anything can fail, so nothing from an earlier split survives a false return.
    out = ShadowSplit();
    Camera* camera = info.camera;
    const float D = info.shadowDistance;
    const float N = info.projectionNear;
    const float F = info.projectionFar;
    // Without a camera a stable request falls back to fitting the slice's eight corners as they
    // are.
    const bool stable = projectionMode == kShadowProjectionStableFit && camera != nullptr;

    // Depth fraction of the view that receives shadows.
    Matrix4x4f M = info.inverseCullingMatrix;
    float factor = 1.0f;
    if (stable)
    {
        // In stable fit M undoes only the projection, so the corners and the slice below are in
        // camera space, not world space.
        Matrix4x4f projection;
        camera->CalculateProjectionWithPlanes(N, F, projection);
        Matrix4x4f::InvertGeneral(projection, M);
        const Vector3f corner = ShadowProjectPoint(M, Vector3f(1, 1, 1));
        const float r = Magnitude(corner) / F;
        const float k = ShadowSphereShiftFactor(*camera);
        // The positive root of r*r*f*f - 2*k*f - (1 - 2*k) = 0. For k = 0 it is 1 / r: a far
        // corner 1.25 times as distant as the far plane shortens the depth to 0.8.
        factor = (k + std::sqrt(k * k + r * r * (1.0f - 2.0f * k))) / (r * r);
    }
    const float frac = (D * factor - N) / (F - N);
    // Negated so that NaN fails as well, for example from 0 / 0 when the planes coincide.
    if (!(frac > 1e-5f))
        return false;

    Vector3f corners[8], slice[8];
    FrustumCornersFromInverseMatrix(M, corners);
    // Split fractions are shares of the shadowed depth, so frac rescales them to the whole
    // frustum: with frac 0.5, a split from 0.2 to 0.4 takes the slice from 0.1 to 0.2.
    SliceFrustumCorners(corners, frac * info.splitFractions[split], frac * info.splitFractions[split + 1], slice);
    out.splitNear = N + (F - N) * frac * info.splitFractions[split];
    out.splitFar = N + (F - N) * frac * info.splitFractions[split + 1];

    const Vector3f& X = light.axisX;
    const Vector3f& Y = light.axisY;
    const Vector3f& Z = light.axisZ;
    Vector3f points[2 * kClipBoxMaxPoints];
    int pointCount = 0;
    if (projectionMode == kShadowProjectionCloseFit)
    {
        pointCount = ClipBoxFacesAndExtrude(slice, Z, receivers, points);
        if (pointCount == 0)
        {
            out.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return false;
        }
    }
    else if (!stable)
    {
        std::copy(slice, slice + 8, points);
        pointCount = 8;
    }

    const Vector3f C = (casters.m_Min + casters.m_Max) * 0.5f;
    const float R = Magnitude(casters.m_Max - casters.m_Min) * 0.5f;
    // A reference point on the light's side of the casters. Extents are measured from it and W
    // adds it back, so its exact place cancels out.
    const Vector3f E = C - Z * (1.2f * R);

    // Depth range of casters and receivers along the light.
    const MinMaxAABB both = MinMaxAABBMerge(casters, receivers);
    Vector3f boxCorners[8];
    MinMaxAABBComputeCorners(both, boxCorners);
    float minD = Dot(boxCorners[0] - E, Z), maxD = minD;
    for (const Vector3f& corner : boxCorners)
    {
        const float d = Dot(corner - E, Z);
        minD = std::min(minD, d);
        maxD = std::max(maxD, d);
    }
    const float half = (maxD - minD) * 0.5f;
    const float mid = (maxD + minD) * 0.5f;
    // Flat casters and receivers give no depth to project into.
    if (!(half > 0.0f))
        return false;

    float minX, maxX, minY, maxY, minZ, maxZ;
    if (stable)
    {
        Vector3f c;
        float rho;
        BoundingSphereOfFourCorners(slice, c, rho);
        // c is still in camera space, so |c.z| + rho is the deepest view depth the sphere reaches.
        // The far end follows it, but not past the shadow distance.
        out.splitFar = std::min(D, std::fabs(c.z) + rho);
        const Vector3f cw = camera->GetCameraToWorldMatrix().MultiplyPoint3(c);
        out.sphereCenter = cw;
        out.sphereRadius = rho;
        const float x = Dot(X, cw - E), y = Dot(Y, cw - E);
        // A square of 2 * rho keeps its size when the camera turns, and so does the texel size.
        minX = x - rho, maxX = x + rho;
        minY = y - rho, maxY = y + rho;
        minZ = mid - rho, maxZ = mid + rho;
    }
    else
    {
        minX = maxX = Dot(X, points[0] - E);
        minY = maxY = Dot(Y, points[0] - E);
        for (int i = 1; i < pointCount; ++i)
        {
            const float x = Dot(X, points[i] - E), y = Dot(Y, points[i] - E);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        minZ = maxZ = mid;
    }
    const float width = maxX - minX, height = maxY - minY;
    if (!(width > 0.0f) || !(height > 0.0f))
        return false;
    const Vector3f W =
        E + X * ((minX + maxX) * 0.5f) + Y * ((minY + maxY) * 0.5f) + Z * ((minZ + maxZ) * 0.5f);

    // Whole texels across the light, so that a moving camera does not make
    // the shadow edges crawl.
    const double fx = std::fmod(double(Dot(X, W)), double(width) / double(tileWidth));
    const double fy = std::fmod(double(Dot(Y, W)), double(height) / double(tileHeight));
    // Drops the part of a texel that fmod found. A width of 20 on 2000 texels makes a texel 0.01,
    // so 3.127 loses 0.007 and lands on 3.12.
    const Vector3f snapped = W - X * float(fx) - Y * float(fy);

    // With the eye 1.1 * half before the centre, the near plane meets the start of the depth range
    // and the far plane leaves 0.1 * half to spare behind its end.
    const Vector3f eye = snapped - Z * (1.1f * half);
    out.lightToWorld.SetPositionAndOrthoNormalBasis(eye, X, Y, Z);
    out.lightNear = 0.1f * half;
    out.lightFar = 2.2f * half;
    out.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, out.lightNear,
                            out.lightFar);
    // The view looks down its negative z while the light's Z points forward, so the third column
    // is negated before the inversion.
    Matrix4x4f flipped = out.lightToWorld;
    flipped.Get(0, 2) = -flipped.Get(0, 2);
    flipped.Get(1, 2) = -flipped.Get(1, 2);
    flipped.Get(2, 2) = -flipped.Get(2, 2);
    Matrix4x4f::InvertGeneral(flipped, out.view);
    out.viewProjection = ShadowMatrixProduct(out.projection, out.view);
    out.worldToShadow = ShadowMatrixProduct(ShadowTextureBiasMatrix(), out.viewProjection);
    out.fitted = true;
    return true;
}
