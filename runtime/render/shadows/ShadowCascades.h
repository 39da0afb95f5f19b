// Directional shadow splits: where each cascade starts and ends along the
// camera's view, and the orthographic light camera fitted to one split
// (close fit around the receivers it sees, or stable fit around its bounding
// sphere, snapped to whole shadow-map texels).
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"

struct ShadowCascadeInfo;
struct ShadowLightFrame;

enum ShadowProjectionMode
{
    kShadowProjectionCloseFit = 0,
    kShadowProjectionStableFit = 1,
};

struct ShadowSplit
{
    bool fitted = false;
    Matrix4x4f lightToWorld;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    Matrix4x4f worldToShadow;
    Vector3f sphereCenter{0, 0, 0};
    float sphereRadius = -1e9f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float lightNear = 0.0f;
    float lightFar = 0.0f;
};

// distances[0] = nearPlane and distances[count] = farPlane; the splits
// between follow the fractions 1/3 (two) or 1/15, 3/15, 7/15 (four). Counts
// outside 1..4 count as the nearer end of that range.
void ComputeCascadeSplits(float nearPlane, float farPlane, int count, float distances[5], float fractions[5]);
// Counts other than 1, 2 and 4 fall to the next lower of them.
int ClampShadowCascadeCount(int count);
// Columns and rows of the map's split grid.
void ShadowSplitGrid(int cascadeCount, int& columns, int& rows);

// Writes the cascade count, distances and fractions: cascadeCount splits
// from the camera's near plane to the shadow distance, with the entries past
// the last one continued by x 1.1; one split (entries 2-4 untouched) when
// perspectiveDirectional is false.
void SetupShadowSplits(ShadowCascadeInfo& info, bool perspectiveDirectional, int cascadeCount, float cameraNear);

// Fits split s's light camera; false (the record unfitted, its world-to-shadow
// identity) when the split has no depth, sees no receiver in close fit, or
// the casters and receivers have no depth range along the light.
bool FitShadowSplit(ShadowCascadeInfo& info, const ShadowLightFrame& light, const MinMaxAABB& receivers,
                    const MinMaxAABB& casters, int tileWidth, int tileHeight, int split, int projectionMode,
                    ShadowSplit& out);
