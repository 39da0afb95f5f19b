// Emission counts of a step and the module's consistency rule.
#include "runtime/particles/modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

void EmissionModule::CheckConsistency()
{
    // Only four burst slots exist: a larger stored count would read past them.
    m_BurstCount = std::min<uint8_t>(m_BurstCount, kMaxBursts);
    rate.SetScalar(std::max(0.0f, rate.GetScalar()));
    for (int i = 0; i < m_BurstCount; ++i)
        time[i] = std::max(0.0f, time[i]);
}

namespace
{
constexpr float kMaxParticlesPerStep = 1e9f;
}

float EmissionModule::Rate(float x) { return std::max(0.0f, rate.Evaluate(x, 1.0f)); }

void EmissionModule::Emit(EmissionState& state, int& total, int& continuous, const Vector3f& emitterVelocity,
                          float fromT, float toT, float dt, float length)
{
    const float a = std::max(0.0f, fromT), b = std::max(0.0f, toT);
    const bool wrapped = b < a;
    float amount;
    if (m_Type == kEmitOverDistance)
        amount = Magnitude(emitterVelocity) * dt * Rate(toT / length);
    else if (wrapped)
        amount = b * Rate(b / length) + (length - a) * Rate(1.0f);
    else
        amount = (b - a) * Rate(b / length);

    // Curves read from stored data may give NaN or values no buffer could
    // hold: such a step emits nothing, and one step never counts past 1e9.
    if (!(amount >= 0.0f) || !std::isfinite(state.accumulator))
        amount = 0.0f, state.accumulator = 0.0f;
    amount = std::min(amount, kMaxParticlesPerStep);
    state.interval = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    state.accumulator += amount;
    const float whole = std::trunc(state.accumulator);
    state.accumulator -= whole;
    const int n = int(whole);
    continuous += n;
    total += n;

    if (m_Type != kEmitOverTime)
        return;
    const int bursts = std::min<int>(m_BurstCount, kMaxBursts);
    float windowStart = a, windowEnd = b;
    if (wrapped)
    {
        for (int i = 0; i < bursts; ++i)
            if (time[i] >= 0.0f && time[i] < b)
                total += count[i];
        windowEnd = length + 1e-4f;
    }
    for (int i = 0; i < bursts; ++i)
        if (time[i] >= windowStart && time[i] < windowEnd)
            total += count[i];
}
