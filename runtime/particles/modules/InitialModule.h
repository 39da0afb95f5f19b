// The always-present module that gives new particles their start values
// (lifetime, size, rotation, colour, seed, position and direction at the
// emitter) and adds gravity every step. It also holds the start speed, the
// inherited share of the emitter's velocity and the particle limit.
#pragma once

#include "runtime/particles/MinMaxCurve.h"
#include "runtime/particles/ParticleBuffer.h"
#include "runtime/particles/ParticleRandom.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/ParticleSystemModule.h"

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule() : ParticleSystemModule(true) {}
    static const char* GetTypeString() { return "InitialModule"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void CheckConsistency();

    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }
    void ResetSeed(const ParticleSystemMainSettings& settings);
    void Start(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state, ParticleBuffer& buffer,
               const Matrix4x4f& emitterMatrix, size_t first, float t);
    // worldToLocal: the inverse of state.localToWorld (InvertAffinePart's),
    // when the caller has it already.
    Vector3f GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                        const Matrix4x4f* worldToLocal = nullptr) const;
    // The step's gravity and the clearing of the animated velocities and
    // rotational speeds; a pass that overwrites either later takes its clearing.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state, ParticleBuffer& buffer,
                size_t first, size_t end, float dt, bool clearAnimated = true, bool clearSpin = true) const;
    // Appends the particles of one closed-form emission record still alive.
    void StartClosedForm(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                         ParticleBuffer& buffer, const ProceduralEmission& record);

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    static constexpr int32_t kMaxParticleLimit = 1000000;
    ParticleRandomGenerator random;

private:
    // One draw's colour, size, lifetime and rotation at system time x.
    void DrawStartValues(uint32_t word, float x, uint32_t time16, ColorRGBA32& color, float& size, float& lifetime,
                         float& rotation);
};

// The 16-bit time of a normalized time: 0 for x <= 0 or NaN, 65535 above 1.
// Inline: the colour loops call it once per particle.
inline uint32_t ParticleTime16(float x)
{
    if (!(x > 0.0f))
        return 0;
    if (x > 1.0f)
        return 65535;
    return uint32_t(x * 65535.0f + 0.5f);
}
// a + (b - a) · weight / 256 per channel, weight 0 to 255.
inline ColorRGBA32 BlendParticleColor(ColorRGBA32 a, ColorRGBA32 b, uint32_t weight)
{
    auto mix = [weight](uint8_t x, uint8_t y) { return uint8_t(int(x) + ((int(y) - int(x)) * int(weight) >> 8)); };
    return ColorRGBA32(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}
// A gradient's colour at a 16-bit time from its own keys.
ColorRGBA32 EvaluateGradientKeys(const Gradient& gradient, uint32_t time16);

template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    m_Enabled = true;
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
}
