// The sub-emitter module's stored settings: at most two systems each that
// particles feed on birth, on collision and on death.
#pragma once

#include "runtime/particles/ParticleSystemModule.h"
#include "runtime/scene/transfer/PPtr.h"

class ParticleSystem;

class SubModule : public ParticleSystemModule
{
public:
    enum Kind
    {
        kBirth = 0,
        kCollision = 1,
        kDeath = 2,
    };
    static constexpr int kSlots = 6;
    SubModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kSlots] = { "subEmitterBirth",     "subEmitterBirth1", "subEmitterCollision",
                                                    "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1" };
        ParticleSystemModule::Transfer(transfer);
        for (int i = 0; i < kSlots; ++i)
            transfer.Transfer(emitters[i], kNames[i]);
    }
    // The resolvable systems of one kind (first slot first), packed; their number.
    int GetSubEmitters(int kind, ParticleSystem* out[2]) const;

    PPtr<ParticleSystem> emitters[kSlots];
};
