// The shape module: where a new particle starts and in which direction it
// leaves, drawn from a sphere, hemisphere, cone, box or their shells (the
// mesh shape leaves particles at the emitter), and the reach of the shape
// in the closed-form bounds.
#pragma once

#include "runtime/mesh/Mesh.h"
#include "runtime/particles/ParticleBuffer.h"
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

    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }
    // Places the particles [first, count) of buffer (t is not used).
    void Start(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state, ParticleBuffer& buffer,
               const Matrix4x4f& emitterMatrix, size_t first, float t);
    // Widens the closed-form bounds by the shape; the distances are the
    // longest start lifetime times the smallest and largest start speed.
    void CalculateProceduralBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& emitterScale,
                                   float minDistance, float maxDistance) const;

    enum Type
    {
        kSphere = 0,
        kSphereShell = 1,
        kHemisphere = 2,
        kHemisphereShell = 3,
        kCone = 4,
        kBox = 5,
        kMesh = 6,
        kConeShell = 7,
        kConeVolume = 8,
        kConeVolumeShell = 9,
    };
    int32_t type = kCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;
    ParticleRandomGenerator random;
};

// Turns a shape point p and direction d (shape space) into particle i's
// start position and velocity, keeping the speed the initial module gave.
void ApplyShapeSample(const Matrix4x4f& emitterMatrix, const Vector3f& emitterScale, ParticleBuffer& buffer, size_t i,
                      Vector3f p, Vector3f d, ParticleRandomGenerator& generator, bool randomDirection);
