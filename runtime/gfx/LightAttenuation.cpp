// The attenuation curve of point and spot lights.
#include "runtime/gfx/LightAttenuation.h"

float LightAttenuationFalloff(float s)
{
    const float a = 1.0f / (1.0f + kLightQuadraticAttenuationFactor * s);
    if (s < kLightAttenuationFadeStart)
        return a;
    if (s > 1.0f)
        return 0.0f;
    return a * ((s - kLightAttenuationFadeStart) / kLightAttenuationFadeDivisor + 1.0f);
}
