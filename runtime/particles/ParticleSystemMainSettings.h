// The particle system's main settings (duration, delay, playback speed, seed,
// looping, prewarm, play-on-awake, simulation space) and its run-time state.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

struct ParticleSystemMainSettings
{
    static constexpr float kMinLength = 0.1f;
    static constexpr float kMaxLength = 100000.0f;

    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;

    // Written straight into the particle system's node, not a sub-node.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        CheckConsistency();
    }
    void CheckConsistency();
};

// The emission state kept between steps: the spacing of the last step's
// continuous particles and the fractional particle carried over.
struct EmissionState
{
    float interval = 0.0f;
    float accumulator = 0.0f;
};

// One active wind zone as the frame's steps see it.
struct WindZoneRecord
{
    Vector3f position;
    Vector3f direction; // the zone's forward axis, with its transform's scale
    int32_t mode;       // 0 directional, 1 spherical
    float radius;
    float strength; // the pulsing strength of this frame
    float unused;
};

// The particles one closed-form step emitted, rebuilt from these alone.
struct ProceduralEmission
{
    float time;    // system time at the end of the emitting step
    float age;     // grows by each later step
    float phase;   // the emission accumulator after the step
    float spacing; // step times the emission interval
    int32_t count;
    int32_t continuous;
    int32_t unused;
};

// A collision plane: a point x lies at signed distance normal·x + distance.
struct CollisionPlane
{
    Vector3f normal;
    float distance;
};

struct ParticleSystemRunState
{
    // The frame's collision planes in the simulation's space, taken before
    // the steps and dropped after them.
    std::vector<CollisionPlane> collisionPlanes;
    // The closed-form emission records of the current fast-forward.
    std::vector<ProceduralEmission> proceduralEmissions;
    // The frame's wind zones, taken before the steps and dropped after them.
    std::vector<WindZoneRecord> windZones;
    float pendingTime = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    int32_t raycastBudget = 0;
    int32_t nextRaycastIndex = 0;
    bool isSubEmitter = false;
    bool updatingOnJob = false;
    bool proceduralSupported = true;
    bool proceduralInvalidated = false;
    bool culled = false;
    double cullTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld = Matrix4x4f::Identity();
    Matrix4x4f worldToLocal = Matrix4x4f::Identity();
    Vector3f emitterVelocity{ 0.0f, 0.0f, 0.0f };
    Vector3f emitterScale{ 1.0f, 1.0f, 1.0f };
    Vector3f boundsMin{ 0.0f, 0.0f, 0.0f };
    Vector3f boundsMax{ 0.0f, 0.0f, 0.0f };
    float largestScriptParticleSize = 0.0f;
    float time = 0.0f;
    EmissionState emission;

    // One step of system time: looping wraps once past the duration and
    // counts the loop; otherwise the time stops at the duration.
    void AdvanceTime(const ParticleSystemMainSettings& settings, float dt);
};
