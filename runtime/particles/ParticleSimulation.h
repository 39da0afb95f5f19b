// The simulation of one particle system, free of the object model: its main
// settings, run state, modules and buffers, and the frame step that cuts a
// frame into sub-steps, emits, starts, ages, kills and moves particles. The
// ParticleSystem component owns one and drives it from the frame update.
#pragma once

#include "runtime/particles/ParticleBuffer.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/SubEmitters.h"
#include "runtime/particles/modules/CollisionModule.h"
#include "runtime/particles/modules/EmissionModule.h"
#include "runtime/particles/modules/InitialModule.h"
#include "runtime/particles/modules/LifetimeModules.h"
#include "runtime/particles/modules/ShapeModule.h"
#include "runtime/particles/modules/SubModule.h"

#include <cstddef>
#include <vector>

class ParticleSimulation
{
public:
    static constexpr float kMaxSubStep = 0.03f;
    // An update's sub-steps stop here; the time beyond them is dropped.
    static constexpr int kMaxStepsPerUpdate = 100000;

    // fixed: the fixed time step; else dt cut into equal steps of at most 0.03 s.
    static float GetTimeStep(float dt, bool fixed, float fixedTimeStep);

    // The emitter's frame for this update: its matrix without scale, and its
    // velocity from the distance moved when particles live in world space.
    void PrepareUpdate(const Matrix4x4f& emitterMatrix, const Vector3f& emitterScale, float dt);
    // One frame step of dt (before playback speed); procedural: in closed
    // form, from emission records (fast-forwards only).
    void Update(float dt, bool fixed, float fixedTimeStep, bool procedural = false);
    void UpdateIncremental(size_t from, float step, bool procedural = false);
    // Whether the closed form may stand in for the steps and the bounds:
    // the configuration allows it, no script broke it and the renderer does
    // not stretch particles along their velocity.
    bool IsProceduralAllowed() const { return boundsRenderMode != 1 && ClosedFormHolds(); }
    // The closed form works in the emitter's space: a system made in code
    // and switched to world space before any read recomputed its support
    // must not take it.
    bool ClosedFormHolds() const
    {
        return settings.moveWithTransform && state.proceduralSupported && !state.proceduralInvalidated;
    }
    // A closed-form step's emission, cut so that all records together never
    // exceed the particle limit.
    void AddProceduralEmission(float t, float step, int total, int continuous);
    // Rebuilds the main buffer from the emission records.
    void ProceduralUpdate();
    void UpdateParticles(size_t from, float dt);
    // Particles the update and the box step together.
    static constexpr size_t kUpdateBlock = 8;
    void UpdateModulesPreSimulation(size_t from, size_t to, float dt);
    // Whether a module besides the initial one acts in the simulation step.
    bool HasPreSimulationModules() const;
    // Both buffers keep rotational speeds from now on.
    void EnsureRotationalSpeedArrays();
    // The render copies of [from, to): the particles' colours and sizes, as
    // the enabled colour and size modules tint and scale them (the stored
    // values never change), and the sheet frames when frames is given (0
    // while the sheet module is off). The arrays hold at least to entries.
    void UpdateRenderData(const ParticleBuffer& source, ColorRGBA32* colors, float* sizes, float* frames, size_t from,
                          size_t to);
    void KillAndIntegrate(size_t from, float dt);
    // After integration: the collision module over [from, count).
    void UpdateModulesPostSimulation(size_t from, float dt);
    void StartParticles(ParticleBuffer& target, float t, float dt, int continuous, int total, int stepsAfter);
    void MergeStaging();
    // The box of the positions (or its closed-form estimate), padded by the
    // largest particle's reach.
    void UpdateBounds(int renderMode = 0, float velocityScale = 0.0f, float lengthScale = 0.0f);
    // The closed-form box: start speeds, shape, gravity and the velocity and
    // force modules over the longest life, unpadded.
    void ProceduralBounds(Vector3f& outMin, Vector3f& outMax) const;
    // The unpadded box of the positions as a walk in particle order finds it
    // (NaN skipped); (inf, -inf) for none.
    static void PositionBox(const Vector3f* positions, size_t count, Vector3f& outMin, Vector3f& outMax);

    // Playback: the state words as scripts see them.
    void Play(bool restartWithPrewarm);
    void Stop();
    void Pause();
    void Clear();
    // Seconds to simulate from t and the accumulator to start with; false
    // when nothing would be alive or the window cannot be stepped in floats
    // (that one logs an error naming instanceID).
    bool ComputePrewarm(float& simulatedTime, float t, float fixedTimeStep, float subEmitterLifetime = 0.0f,
                        int instanceID = 0);
    bool IsAlive() const { return state.playing || !state.stopped || buffer.Count() > 0; }

    // Sub-emitters. The frame's snapshots are filled by the owner before the
    // steps; spawns of a step on a job wait in the queue (at most its
    // capacity, the rest dropped) for the main thread, other steps spawn at
    // once into the sub-emitter's staging buffer.
    static constexpr size_t kMaxSpawnQueue = 1024;
    bool HasSubEmitterSnapshots() const
    {
        return !subEmitters[0].empty() || !subEmitters[1].empty() || !subEmitters[2].empty();
    }
    // The particles this frame's steps may start: 5 plus the live count for
    // one step, else the sum of the live counts after each step plus 5 plus
    // the last; stops counting past kMaxSpawnQueue.
    size_t EstimateSpawnCapacity(float dt, bool fixed, float fixedTimeStep) const;
    // Starts a record's particles in this (sub-emitter) system, into staging
    // or the main buffer, and steps them by fixed steps through the time the
    // record waited. True when the buffer was empty before.
    bool SpawnFrom(const SubEmitterSpawnRecord& record, bool toStaging, float fixedTimeStep);
    // Removes the main buffer's particles whose lifetime is below 0, each
    // with its death sub-emitters and the last particle taking its slot.
    void KillDeadParticles();
    // Drops the frame's snapshots and queue (their memory is kept).
    void ReleaseSubEmitterFrame();
    // Birth emission over [first, end) of target with the step dt.
    void EmitBirthParticles(ParticleBuffer& target, size_t first, size_t end, float dt);

    // By kind: birth, collision, death.
    std::vector<SubEmitterSnapshot> subEmitters[3];
    std::vector<SubEmitterSpawnRecord> spawnQueue;
    size_t spawnCapacity = 0;

    ParticleSystemMainSettings settings;
    ParticleSystemRunState state;
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    SubModule sub;
    ParticleBuffer buffer;
    ParticleBuffer staging;
    // The renderer's stretch settings the frame's bounds reach back by
    // (render mode 1); the system copies them before each update.
    int boundsRenderMode = 0;
    float boundsVelocityScale = 0.0f;
    float boundsLengthScale = 0.0f;

private:
    // The initial module's gravity; within an update, the one taken at its
    // start (nothing it depends on changes while the update steps).
    Vector3f Gravity() const { return m_UpdateGravityKnown ? m_UpdateGravity : initial.GetGravity(settings, state); }
    void StartParticlesInner(ParticleBuffer& target, size_t first, const EmissionState& emissionState,
                             const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix, float t, float dt,
                             int continuous, int stepsAfter);
    size_t KillParticle(ParticleBuffer& target, size_t i, size_t count);
    // The collision sub-emitters of particle i, just after its response.
    void EmitCollisionParticles(const ParticleBuffer& target, size_t i);
    // One parent particle's emission into a sub-emitter (queued or at once).
    void SubEmitterEmit(EmissionState& emissionState, SubEmitterSnapshot& snapshot, int kind, int index,
                        const ParticleBuffer& particles, size_t particle, float time, float dt, float length);
    // The modules of the step after the initial module's, over [from, to) of
    // target; with cleared, the velocity and rotation modules clear the
    // animated velocities and rotational speeds they write (the initial
    // module left them).
    void UpdateModulesAfterInitial(ParticleBuffer& target, size_t from, size_t to, float dt, bool cleared = false);
    // The normalized ages of [from, to) of source in scratch (indexed like
    // source) when at least two modules of a pass read them, else null: the
    // division is then made once per particle, not once per module.
    static const float* SharedAges(const ParticleBuffer& source, size_t from, size_t to, int readers,
                                   std::vector<float>& scratch);
    // The bounds from the known box (m_BoxMin, m_BoxMax) or a fresh one.
    void UpdateBoundsFromBox(bool boxKnown, int renderMode, float velocityScale, float lengthScale);
    // The main buffer's particles from first on join the known box, which
    // is lost unless kept.
    void TakeIntoKnownBox(size_t first, bool kept);

    Vector3f m_UpdateGravity;
    bool m_UpdateGravityKnown = false;
    // state.worldToLocal is owed for the state.localToWorld the last
    // preparation set; the next update works it out.
    bool m_WorldToLocalPending = false;
    // Within an update, the box of the main buffer's positions as the last
    // step's pass and the starts and merges after it found it (zeros of
    // either sign); unknown outside an update.
    Vector3f m_BoxMin = Vector3f(0.0f, 0.0f, 0.0f), m_BoxMax = Vector3f(0.0f, 0.0f, 0.0f);
    bool m_BoxKnown = false;
    // SharedAges' scratch for the step's modules and for the render copies;
    // they keep their size, so a steady frame allocates nothing.
    std::vector<float> m_StepAges, m_RenderAges;
};

// One system's say in the frame's world-collision raycasts.
struct RaycastBudgetEntry
{
    bool usesWorldCollision;
    int quality;
    int particleCount;
    int budget;
};
// Shares the quality level's budget: quality 0 raycasts every particle, the
// others split the budget evenly and then hand the rest out in list order.
void DistributeRaycastBudget(RaycastBudgetEntry* entries, int count, int qualityBudget);
