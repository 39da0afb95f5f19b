// What the render loops use around a directional light's screen-space shadow
// collection: the cascade values for the collecting shaders, and the blur of
// the collected texture for soft shadows.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"

class RenderTexture;

// "qorta_World2Shadow1".."3", the split distances and the split spheres
// (centre and radius squared) as device built-ins.
void SetCascadeShadowParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                            const float splitSpheres[4][4]);

// Blurs the collected texture with an eight-tap rotated disc into a new
// temporary texture of the camera's size and releases the source to the
// pool; without either blur shader the source comes back as it was.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* source, float farDistance, float softness, float softnessFade);

namespace Qorta
{
class Material;
}
// The blur materials: by default made on first use from the script mapper's
// "Hidden/Shadow-ScreenBlur" and "Hidden/Shadow-ScreenBlurRotated"; setting
// them (either may be null) replaces that.
void SetShadowBlurMaterials(Qorta::Material* plain, Qorta::Material* rotated);

// The disc offset scale for a screen (1 at 640 x 480 and below, at most 2).
float ShadowBlurScreenFactor(int width, int height);
