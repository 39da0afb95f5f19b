// The emission module: how many particles a step emits, continuously by a
// rate over time or over the distance the emitter travels, plus up to four
// bursts at fixed times of the duration.
#pragma once

#include "runtime/particles/MinMaxCurve.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/ParticleSystemModule.h"

class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxBursts = 4;
    enum Type
    {
        kEmitOverTime = 0,
        kEmitOverDistance = 1,
    };

    EmissionModule() : ParticleSystemModule(true) {}
    static const char* GetTypeString() { return "EmissionModule"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void CheckConsistency();

    // Adds this step's particles to total (bursts included) and continuous
    // (the rate-driven part); fromT and toT are system times in the duration.
    void Emit(EmissionState& state, int& total, int& continuous, const Vector3f& emitterVelocity, float fromT,
              float toT, float dt, float length);

    int32_t m_Type = kEmitOverTime;
    MinMaxCurve rate;
    float time[kMaxBursts] = { 0, 0, 0, 0 };
    uint16_t count[kMaxBursts] = { 30, 30, 30, 30 };
    uint8_t m_BurstCount = 0;

private:
    float Rate(float x);
};

template<class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    static const char* const kCountNames[kMaxBursts] = { "cnt0", "cnt1", "cnt2", "cnt3" };
    static const char* const kTimeNames[kMaxBursts] = { "time0", "time1", "time2", "time3" };
    for (int i = 0; i < kMaxBursts; ++i)
        transfer.Transfer(count[i], kCountNames[i]);
    for (int i = 0; i < kMaxBursts; ++i)
        transfer.Transfer(time[i], kTimeNames[i]);
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    transfer.AlignTo4();
}
