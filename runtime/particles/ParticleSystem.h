// ParticleSystem: the component that owns one particle effect (its stored
// settings and modules, its particles and playback state) and the global
// list of systems that the frame update advances, one job per system.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/particles/CollisionEventStore.h"
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/scene/gameobject/Component.h"

#include <vector>

class JobScheduler;

enum : ClassID
{
    kClassParticleSystem = 198
};

class ParticleSystem : public Qorta::Component
{
public:
    enum : ClassID
    {
        kClassID = kClassParticleSystem
    };

    ParticleSystem(MemoryLabel label, int creationMode);
    ~ParticleSystem() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ParticleSystem"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int deactivationMode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(ParticleSystem)

    // Playback (scripts' calls wait for the update jobs first).
    void Play(bool restartWithPrewarm = true);
    void Stop();
    void Pause();
    void Clear();
    bool IsAlive() const { return m_Simulation.IsAlive(); }
    size_t GetParticleCount() const { return m_Simulation.buffer.Count(); }
    const ParticleBuffer& GetMainBuffer() const { return m_Simulation.buffer; }
    ParticleSimulation& GetSimulation() { return m_Simulation; }
    bool IsInActiveList() const { return m_ActiveIndex >= 0; }
    // Jump to t seconds: without restart from the current time (paused
    // after), with restart from a fresh timeline through the prewarm window.
    void Simulate(float t, bool restart);
    // The longest chain of start lifetimes down the sub-emitters; a system
    // already on the walk is not visited again (stored data may hold cycles).
    float MaxSubEmitterLifetime(float base) const;
    bool ComputeProceduralSupport() const;
    // Sub-emitters. A system that names itself counts as absent (with one
    // warning): spawning into itself would double its particles at every
    // birth.
    int ListSubEmitters(int kind, ParticleSystem* out[2]);
    // Snapshots of every listed sub-emitter for this frame's steps (each one
    // set to stop emitting on its own); their number.
    int PrepareSubEmitterSnapshots();
    // Applies the queued spawns of the frame's steps, to the sub-emitters
    // still listed.
    void FlushSpawnQueue();
    // A system given particles from outside plays without emitting itself.
    void EnsurePlayingForEmission();

    // Script access. Each call expects the update jobs finished.
    // count particles where the emitter is now (none for count <= 0).
    void Emit(int count);
    // One particle as given, its lifetime limited to its start lifetime
    // (none when that leaves nothing to live).
    void EmitX(ScriptParticle record);
    // Records always carry an axis and two accumulators.
    void PrepareForScriptAccess();
    // Copies at most capacity live particles; their number.
    int GetParticles(ScriptParticle* records, int capacity);
    // Replaces the particles with n records of an array of length records;
    // n < 0 or past the array means all of it. Dead records are removed (with
    // their death sub-emitters); the number left.
    int SetParticles(const ScriptParticle* records, int n, int length);
    int GetSafeCollisionEventSize() const;
    int GetCollisionEvents(int gameObjectInstanceID, ScriptCollisionEvent* out, int max) const;
    ColorRGBAf GetStartColor() const;
    void SetStartColor(const ColorRGBAf& color);
    // The properties whose setters do more than store: every setter stores
    // the value unchecked, then breaks the closed form or rebuilds the
    // curve's fast forms as the property needs.
    void SetEmissionEnabled(bool enabled);
    void SetEmissionRate(float rate);
    void SetStartSpeed(float speed);
    void SetStartSize(float size);
    void SetStartRotation(float rotation);
    void SetStartLifetime(float lifetime);
    void SetGravityModifier(float modifier);
    // Kept within 0 and the stored form's limit: a script's count sizes the
    // particle buffers.
    void SetMaxParticles(int count);
    // 0 local (particles move with the emitter), 1 world.
    int GetSimulationSpace() const { return m_Simulation.settings.moveWithTransform ? 0 : 1; }
    void SetSimulationSpace(int space) { m_Simulation.settings.moveWithTransform = space == 0; }
    // The closed form stands in for the steps of a fast-forward (Simulate
    // with restart) and for every update's bounds.
    bool IsProceduralAllowed() const;

    // The frame: prepare every active system on the main thread and queue one
    // job each; the jobs of the systems that raycast the physics world this
    // frame are waited for before UpdateAll returns, so no scene change
    // (a script's collider, a collision message) meets a raycast in flight;
    // the first WaitForUpdateJobs collects the others; FinishUpdateAll sends
    // the collision messages, then drops finished systems (called again from a
    // receiver of those messages, it is refused).
    static void UpdateAll();
    static void UpdateAllWithDeltaTime(float dt);
    static void WaitForUpdateJobs();
    static void FinishUpdateAll();
    static size_t ActiveCount() { return s_Active.size(); }
    // Whether this frame's job raycasts the physics world (and so runs in the
    // group UpdateAll waits for).
    bool RaycastsThisFrame() const { return m_RaycastsThisFrame; }
    // The scheduler the frame's jobs go to; null (the default) takes the
    // process's. Benchmarks and tests choose their worker count with it.
    static void SetUpdateScheduler(JobScheduler* scheduler) { s_Scheduler = scheduler; }

private:
    void AddToActiveList();
    void RemoveFromActiveList();
    // Shares the quality level's particle raycast budget among the active
    // systems with world collision (their run states' budgets).
    static void DistributeRaycastBudget();
    // For a system that joined the list after the share-out (loaded while
    // the others were prepared): raycasts by its own settings, no share.
    void TakeNoRaycastShare();
    void PrepareFrame(Qorta::GameObject& gameObject, float dt);
    void PostUpdate();
    bool GameObjectActive();
    static int UpdateJob(void* userData);
    // Waits for the frame's jobs without the post-updates.
    static void FinishUpdateJobGroup();
    // Every active system of an active game object whose collision module
    // sends collision messages makes this frame's events readable and sends them.
    static void SendCollisionMessagesOfActiveSystems();
    void UpdateFullNow(float dt, bool procedural = false);
    float MaxSubEmitterLifetimeWalk(float base, std::vector<const ParticleSystem*>& walk) const;

    ParticleSimulation m_Simulation;
    float m_JobTimeStep = 1.0f;
    bool m_WarnedSelfSubEmitter = false;
    // The frame's snapshots were taken before any job of the frame started
    // (they mark the sub-emitters, which may be stepped by then).
    bool m_SnapshotsTaken = false;
    // World collision's raycast rhythm: quality 2 raycasts one frame in five.
    int m_LastCollisionQuality = -1;
    int m_RaycastInterval = 0;
    int m_RaycastCountdown = 0;
    // Set by the budget's share-out: this frame's job may raycast the physics
    // world (a quality-0 system raycasts whatever it emits in the job too).
    bool m_RaycastsThisFrame = false;
    // Set by the share-out, cleared once the frame prepared the system.
    bool m_RaycastShared = false;
    int m_ActiveIndex = -1;

    static std::vector<ParticleSystem*> s_Active;
    static bool s_SendingCollisionMessages;
    static bool s_UpdatePending;
    static int s_MainGroup;
    static JobScheduler* s_Scheduler;
};

void RegisterClass_ParticleSystem();

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    ParticleSimulation& s = m_Simulation;
    s.settings.Transfer(transfer);
    transfer.Transfer(s.initial, "InitialModule");
    s.initial.CheckConsistency();
    transfer.Transfer(s.shape, "ShapeModule");
    s.shape.CheckConsistency();
    transfer.Transfer(s.emission, "EmissionModule");
    s.emission.CheckConsistency();
    transfer.Transfer(s.size, "SizeModule");
    transfer.Transfer(s.rotation, "RotationModule");
    transfer.Transfer(s.color, "ColorModule");
    transfer.Transfer(s.uv, "UVModule");
    s.uv.CheckConsistency();
    transfer.Transfer(s.velocity, "VelocityModule");
    transfer.Transfer(s.force, "ForceModule");
    transfer.Transfer(s.externalForces, "ExternalForcesModule");
    transfer.Transfer(s.clampVelocity, "ClampVelocityModule");
    s.clampVelocity.CheckConsistency();
    transfer.Transfer(s.sizeBySpeed, "SizeBySpeedModule");
    s.sizeBySpeed.CheckConsistency();
    transfer.Transfer(s.rotationBySpeed, "RotationBySpeedModule");
    s.rotationBySpeed.CheckConsistency();
    transfer.Transfer(s.colorBySpeed, "ColorBySpeedModule");
    s.colorBySpeed.CheckConsistency();
    transfer.Transfer(s.collision, "CollisionModule");
    s.collision.CheckConsistency();
    transfer.Transfer(s.sub, "SubModule");
    if constexpr (TransferFunction::kIsReading)
    {
        s.state.proceduralSupported = ComputeProceduralSupport();
        s.state.proceduralInvalidated = true;
    }
}
