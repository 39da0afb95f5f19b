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
    // The resolvable systems of one kind (first slot first), packed; their
    // number (0 for a kind that does not exist).
    int GetSubEmitters(int kind, ParticleSystem* out[2]) const;
    int GetBirthSubEmitters(ParticleSystem* out[2]) const { return GetSubEmitters(kBirth, out); }
    int GetCollisionSubEmitters(ParticleSystem* out[2]) const { return GetSubEmitters(kCollision, out); }
    int GetDeathSubEmitters(ParticleSystem* out[2]) const { return GetSubEmitters(kDeath, out); }
    // All kinds packed, birth first; the six entries are cleared first.
    int GetAllSubEmitters(ParticleSystem* out[kSlots]) const;
    int CountSubEmitters(int kind) const
    {
        ParticleSystem* unused[2];
        return GetSubEmitters(kind, unused);
    }

    PPtr<ParticleSystem> emitters[kSlots];
};
