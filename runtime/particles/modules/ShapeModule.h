// The shape module's stored settings: the emission shape, its dimensions and
// the mesh it emits from. Placing particles on the shapes joins later; until
// then new particles start at the emitter.
#pragma once

#include "runtime/mesh/Mesh.h"
#include "runtime/particles/ParticleRandom.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/ParticleSystemModule.h"
#include "runtime/scene/transfer/PPtr.h"

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule() : ParticleSystemModule(true) {}
    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsDescribingLayout)
            transfer.SetFieldVersion(2);
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.AlignTo4();
    }
    void CheckConsistency();
    void ResetSeed(const ParticleSystemMainSettings& settings)
    {
        random.Seed(settings.randomSeed != 0 ? settings.randomSeed : NextParticleSeed());
    }

    int32_t type = 4;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;
    ParticleRandomGenerator random;
};
