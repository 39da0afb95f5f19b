// What the shadow machinery shares with culling and the render loops: the
// per-camera ShadowCullData, the shadow sphere, receiver test and fade
// parameters, and the shadow keyword selection.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/render/CullingGeometry.h"

#include <cstdint>

class Camera;
class Shader;
struct SceneCullSetup;

constexpr float kNoShadowSphereRadius = 1e15f;

struct alignas(16) ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f inverseCullingMatrix;
    Matrix4x4f cullingViewProjection;
    Matrix4x4f cameraViewProjection;
    Vector3f position;
    Vector3f viewDirection;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float farPlaneOffset = 0.0f;
    Plane cameraCullPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f sphereCenter;
    float sphereRadius = kNoShadowSphereRadius;
    float sphereRadiusSquared = kNoShadowSphereRadius * kNoShadowSphereRadius;
    bool useSphere = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float distanceFraction = 0.0f;
    void* cullResults = nullptr;
    const SceneCullSetup* sceneCullSetup = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTag = 0;
    bool replacementHasTag = false;
};

// The render loop's per-frame copy with the cascade fields that the shadow
// map pass writes per light.
struct ShadowCascadeInfo : ShadowCullData
{
    int cascadeCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    float splitSpheres[4][4] = {};
    int resolutionShift = 0;
};

void BuildShadowCullData(Camera& camera, const Vector3f& cameraPosition, Shader* replacementShader,
                         int replacementTag, bool replacementHasTag, const SceneCullSetup* setup,
                         ShadowCullData& out);
float ShadowSphereShiftFactor(const Camera& camera);
bool ComputeShadowCullSphere(Camera& camera, Vector3f& center, float& radius);
bool ComputeShadowFadeParams(Camera& camera, float strength, float fade[4], float centerAndType[4]);
bool IsShadowReceiverInRange(const ShadowCullData& data, const AABB& box);

enum ShadowKeyword
{
    kShadowKeywordOff,
    kShadowKeywordDepth,
    kShadowKeywordScreen,
    kShadowKeywordCube,
    kShadowKeywordSoft,
    kShadowKeywordSplitSpheres,
    kShadowKeywordNative,
    kShadowKeywordCount
};
// The keyword indices, looked up on first use.
int ShadowKeywordIndex(ShadowKeyword keyword);
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softPermitted);
void ResetShadowKeywords();
bool SoftShadowsEnabled();
bool SupportsShadows();
