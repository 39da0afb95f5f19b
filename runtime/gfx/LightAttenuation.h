// The attenuation curve of point and spot lights: what the lighting code uses
// per vertex and what the built-in attenuation texture holds per texel. It
// sits in the device layer because the built-in textures are made here.
#pragma once

// a = 1 / (1 + 25 s) at squared normalised distance s.
const float kLightQuadraticAttenuationFactor = 25.0f;
// The curve fades linearly to 0 between these squared distances; the fade is
// (s - start) / divisor + 1, in single precision exactly as written here.
const float kLightAttenuationFadeStart = 0.64000005f;
const float kLightAttenuationFadeDivisor = -0.35999995f;

// s is the squared distance divided by the squared range: 1 at s = 0, 1/17 at
// 0.64, reaching 0 exactly at s = 1 and staying 0 beyond.
float LightAttenuationFalloff(float s);
