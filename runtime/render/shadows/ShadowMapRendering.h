// The shadow map of one light for one camera: size and format from the light,
// the viewport, the quality level and the device, within a share of the free
// video memory; the casters culled, collected and drawn from the light (six
// cube faces for a point light, one view for a spot light, a fitted view per
// split for a directional light).
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"

class RenderTexture;
struct ActiveLight;
struct ShadowCascadeInfo;

// Smallest power of two >= value for value >= 1, 0 for 0.
int ShadowNextPowerOfTwo(int value);
// The wanted square size before the budget: viewport pixels, the light's
// screen rectangle (normalised) and the resolution shift (3 - level).
int ShadowMapSizeFor(int lightType, float viewportWidth, float viewportHeight, float rectWidth, float rectHeight,
                     int shift);
// Halves width and height until the map takes less than the budget (KB);
// false when it ends below 5 texels.
bool FitShadowMapToBudget(int& width, int& height, int format, bool cube, int64_t budgetKB);
// 30 % of the video memory that the device's counters leave free, in KB.
int64_t ShadowMapBudgetKB();

// The shadow map (a temporary render texture the caller releases), or null
// when nothing casts into the receivers, the device cannot make it or it
// does not fit. matrices[0..n-1] receive the splits' world-to-shadow
// matrices (a point light writes none), the rest of the four are zeroed.
RenderTexture* RenderShadowMap(ShadowCascadeInfo& info, const ActiveLight& light, const AABB& receiverBounds,
                               bool excludeLightmapped, Matrix4x4f matrices[4]);

// Puts the shadow passes into the render loops' slots.
void InstallShadowMapSlots();
