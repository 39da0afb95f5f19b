// The particle system component: awake, playback, the active list and the
// per-frame update jobs.
#include "runtime/particles/ParticleSystem.h"

#include "runtime/jobs/JobScheduler.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/render/WindZone.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/PlayerPause.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/settings/QualitySettings.h"

#include "runtime/core/log/Log.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// The systems the frame update steps. Each one keeps its own slot number in m_ActiveIndex (-1 when
// unlisted), so leaving needs no search. Removal swaps the last entry in, so the order carries no
// meaning.
std::vector<ParticleSystem*> ParticleSystem::s_Active;
bool ParticleSystem::s_SendingCollisionMessages = false;
// True from the start of an update until WaitForUpdateJobs has run the post-updates. It stays true
// after the job group itself is finished, because the post-updates are still owed.
bool ParticleSystem::s_UpdatePending = false;
// The job group of the update in progress; -1 when none is open, in which case systems are stepped
// on the calling thread.
int ParticleSystem::s_MainGroup = -1;
JobScheduler* ParticleSystem::s_Scheduler = nullptr;

namespace
{
// A scheduler set in s_Scheduler wins over the global instance. The result can be null, which the
// update answers by stepping the systems directly.
JobScheduler* UpdateScheduler(JobScheduler* chosen) { return chosen != nullptr ? chosen : JobSchedulerInstance(); }
} // namespace

ParticleSystem::ParticleSystem(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

ParticleSystem::~ParticleSystem()
{
    // A job of this frame may still be stepping this system: let the jobs
    // end, but leave the post-updates to the frame's wait. A batch
    // destruction may already have freed this system's game object (and
    // others'), which a post-update would read.
    FinishUpdateJobGroup();
    // The list holds raw pointers: an entry left behind would be dereferenced by the next wait or
    // update.
    RemoveFromActiveList();
}

Object* ParticleSystem::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<ParticleSystem>(label, creationMode);
}

void ParticleSystem::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "ParticleSystem",
                          sizeof(ParticleSystem), Produce, false);
}

namespace
{
// A message of the shape module's mesh, applied once the jobs are done.
template<void (ShapeModule::*Apply)()>
void OnMeshMessage(Object* self, int, MessageData&)
{
    // The wait also runs the post-updates, so no job is reading the mesh caches while Apply
    // rebuilds or drops them.
    ParticleSystem::WaitForUpdateJobs();
    (static_cast<ParticleSystem*>(self)->GetSimulation().shape.*Apply)();
}
} // namespace

void ParticleSystem::InitializeClass()
{
    // The shape module's mesh caches are read by the update jobs: a mesh
    // change waits for them before anything is touched.
    RegisterMessageHandler(kClassID, kDidModifyMesh, OnMeshMessage<&ShapeModule::BuildMeshData>, 0);
    RegisterMessageHandler(kClassID, kDidDeleteMesh, OnMeshMessage<&ShapeModule::DidDeleteMesh>, 0);
}

void RegisterClass_ParticleSystem()
{
    RegisterClassCallbacks(kClassParticleSystem, ParticleSystem::RegisterClass, ParticleSystem::InitializeClass,
                           nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

bool ParticleSystem::GameObjectActive()
{
    // A component without a game object counts as inactive, which lets callers skip a null check
    // of their own.
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void ParticleSystem::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    // The modules are set up in every mode and even on an inactive object; the pose, playback and
    // listing below are only for an awake on an active one.
    m_Simulation.initial.AwakeFromLoad(m_Simulation.settings);
    m_Simulation.shape.AwakeFromLoad(this, m_Simulation.settings);
    if (mode == 0 || !GameObjectActive())
        return;
    if (Transform* transform = GetGameObject().FindTransformComponent())
    {
        // Scale is left out here, as in PrepareFrame, which hands it to the simulation separately.
        // Both matrices are set before Play below can start the system.
        m_Simulation.state.localToWorld = transform->LocalToWorldMatrixNoScale();
        Matrix4x4f::InvertAffinePart(m_Simulation.state.localToWorld, m_Simulation.state.worldToLocal);
    }
    m_Simulation.state.largestScriptParticleSize = 0.0f;
    m_Simulation.state.proceduralInvalidated = false;
    if (GetPlayerPause() == kPlayerRunning && m_Simulation.settings.playOnAwake && mode != 16)
        Play(true);
    // A system that was not started here still joins the list if it already holds particles or its
    // state says playing; otherwise nothing would step them.
    if (m_Simulation.buffer.Count() > 0 || m_Simulation.state.playing)
        AddToActiveList();
}

void ParticleSystem::OnDeactivate(int)
{
    // A job may still be stepping this system, and the pending post-update would flush spawns and
    // merge staged particles, so both must be over before the state is cleared.
    WaitForUpdateJobs();
    m_Simulation.state.stopped = true;
    // Must be set before Clear, which takes the system off the active list only when emission has
    // stopped.
    m_Simulation.state.stopEmitting = true;
    Clear();
    RemoveFromActiveList();
}

// Starts or resumes playback. Only a stopped system can prewarm; one that is merely paused
// continues from where it was.
void ParticleSystem::Play(bool restartWithPrewarm)
{
    if (!GameObjectActive())
        return;
    ParticleSystemRunState& state = m_Simulation.state;
    // A sub-emitter does not run on its own: only its flags are set and it is not listed.
    // EnsurePlayingForEmission lists it when a parent spawns into it.
    if (state.isSubEmitter)
    {
        if (!state.playing)
            state.playing = state.stopped = true;
        return;
    }
    const bool restart = state.stopped;
    // Simulate restarts the system through Play(false), which cannot reach this branch again, so
    // the recursion ends after one level. It leaves the system paused and unlisted, which the two
    // calls below undo.
    if (restart && m_Simulation.settings.prewarm && restartWithPrewarm && m_Simulation.settings.looping)
        Simulate(0.0f, true);
    m_Simulation.Play(restartWithPrewarm);
    AddToActiveList();
}

namespace
{
// Falls back to 0.02 s when there is no time manager.
float FixedTimeStep()
{
    TimeManager* time = TimeManagerInstance();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}
} // namespace

// Reads the render mode from the renderer itself, since the simulation's copy is refreshed only by
// PrepareFrame and may be out of date when Simulate asks.
bool ParticleSystem::IsProceduralAllowed() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    const auto* renderer = gameObject != nullptr ? static_cast<const ParticleSystemRenderer*>(
                                                       gameObject->FindComponentExactClass(kClassParticleSystemRenderer))
                                                 : nullptr;
    if (renderer != nullptr && renderer->m_RenderMode == 1)
        return false;
    return m_Simulation.ClosedFormHolds();
}

// Prepares, steps and post-updates this one system on the calling thread, in fixed steps. Jobs
// must have ended before; Simulate waits for them.
void ParticleSystem::UpdateFullNow(float dt, bool procedural)
{
    m_Simulation.state.updatingOnJob = false;
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        PrepareFrame(*gameObject, dt);
    // PrepareFrame set this flag for a job. Cleared again, it makes the steps spawn sub-emitter
    // particles at once instead of queueing them.
    m_Simulation.state.updatingOnJob = false;
    m_Simulation.Update(dt, true, FixedTimeStep(), procedural);
    PostUpdate();
}

// Without restart, advances the current state by t; with it, starts over and fast-forwards to t.
// On success the system ends paused: neither playing nor stopped, and off the active list until
// Play is called.
void ParticleSystem::Simulate(float t, bool restart)
{
    WaitForUpdateJobs();
    ParticleSystemRunState& state = m_Simulation.state;
    if (!restart)
    {
        // Playing is switched on just for this step, so that a paused system advances too.
        state.playing = true;
        UpdateFullNow(t);
        state.playing = false;
        state.stopped = false;
        RemoveFromActiveList();
        return;
    }
    m_Simulation.initial.ResetSeed(m_Simulation.settings);
    m_Simulation.shape.ResetSeed(m_Simulation.settings);
    // Marked stopped first, so that Clear also unlists the system and Play below treats this as a
    // fresh start rather than a resume.
    state.stopped = state.stopEmitting = true;
    Clear();
    m_Simulation.UpdateBounds();
    Play(false);
    if (state.delayRemaining > 0.0f)
    {
        // The start delay uses up simulated time first. With a delay of 2, t = 5 leaves no delay
        // and 3 seconds to simulate, while t = 1 leaves a delay of 1 and nothing to simulate.
        const float d = state.delayRemaining;
        state.delayRemaining = std::max(0.0f, d - t);
        t = d > t ? 0.0f : t - d;
    }
    // Particles of sub-emitters can outlive their parents, so the prewarm window is told the
    // longest lifetime along the sub-emitter chains.
    const float subLifetime = m_Simulation.sub.GetEnabled() ? MaxSubEmitterLifetime(m_Simulation.initial.startLifetime.ValueRange().max) : 0.0f;
    float simulated = 0.0f;
    // With nothing to simulate, the system ends stopped and empty, not paused as on the path
    // below.
    if (!m_Simulation.ComputePrewarm(simulated, t, FixedTimeStep(), subLifetime, GetInstanceID()))
    {
        state.stopped = state.stopEmitting = true;
        Clear();
        m_Simulation.UpdateBounds();
        return;
    }
    // The closed form is offered only here, after a restart; the path without restart steps on
    // from particles that already exist.
    UpdateFullNow(simulated, IsProceduralAllowed());
    state.playing = false;
    state.stopped = false;
    RemoveFromActiveList();
}

// The walk starts with this system on its path, so a chain leading back here ends instead of
// recursing forever.
float ParticleSystem::MaxSubEmitterLifetime(float base) const
{
    std::vector<const ParticleSystem*> walk{ this };
    return MaxSubEmitterLifetimeWalk(base, walk);
}

// Returns the longest summed lifetime below this system, base included, or 0 without sub-emitters.
// With base 2, a sub-emitter living up to 3 and its own sub-emitter up to 4, the sums are 5 and
// then 9, and 9 is returned.
float ParticleSystem::MaxSubEmitterLifetimeWalk(float base, std::vector<const ParticleSystem*>& walk) const
{
    float result = 0.0f;
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
    {
        ParticleSystem* systems[2];
        const int n = m_Simulation.sub.GetSubEmitters(kind, systems);
        for (int i = 0; i < n; ++i)
        {
            const ParticleSystem* sub = systems[i];
            // Only systems on the current path are skipped. Each is popped after its visit, so a
            // sub-emitter shared by two branches is counted in both.
            if (std::find(walk.begin(), walk.end(), sub) != walk.end())
                continue;
            const float b = base + sub->m_Simulation.initial.startLifetime.ValueRange().max;
            walk.push_back(sub);
            const float c = sub->MaxSubEmitterLifetimeWalk(b, walk);
            walk.pop_back();
            result = std::max(result, std::max(b, c));
        }
    }
    return result;
}

// Writes the sub-emitters of one kind to out without gaps, leaving out references to this system,
// and returns how many. Snapshots and the spawn queue both number sub-emitters by this list, so
// both must go through it for a record's index to find its target.
int ParticleSystem::ListSubEmitters(int kind, ParticleSystem* out[2])
{
    ParticleSystem* listed[2];
    const int n = m_Simulation.sub.GetSubEmitters(kind, listed);
    int kept = 0;
    for (int i = 0; i < n; ++i)
    {
        if (listed[i] != this)
        {
            out[kept++] = listed[i];
            continue;
        }
        // The list is built several times per frame; the flag keeps the warning to one per system.
        if (!m_WarnedSelfSubEmitter)
            LogString(kLogModeWarning, "A particle system cannot be its own sub-emitter; the reference is ignored.",
                      GetInstanceID());
        m_WarnedSelfSubEmitter = true;
    }
    return kept;
}

namespace
{
// Lets the simulation call back through a plain function and a void pointer, so it need not know
// the component class.
void EnsurePlayingForEmissionOf(void* system) { static_cast<ParticleSystem*>(system)->EnsurePlayingForEmission(); }
} // namespace

// Fills the frame's snapshots by kind and returns their number. It also changes the state of the
// sub-emitters, so it must run before their own jobs start.
int ParticleSystem::PrepareSubEmitterSnapshots()
{
    if (!m_Simulation.sub.GetEnabled())
        return 0;
    int total = 0;
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
    {
        ParticleSystem* systems[2];
        const int n = ListSubEmitters(kind, systems);
        std::vector<SubEmitterSnapshot>& snapshots = m_Simulation.subEmitters[kind];
        snapshots.resize(size_t(n));
        for (int i = 0; i < n; ++i)
        {
            ParticleSimulation& sub = systems[i]->m_Simulation;
            SubEmitterSnapshot& snapshot = snapshots[size_t(i)];
            snapshot.emission = sub.emission;
            if (kind == SubModule::kBirth)
            {
                // Only birth emission runs along a parent particle's life and needs these timings.
                // A looping sub-emitter gets the largest float as its duration, so its emission
                // does not run out.
                snapshot.startLifetime = sub.initial.startLifetime.GetScalar();
                snapshot.startDelay = sub.settings.startDelay;
                snapshot.duration = sub.settings.looping ? std::numeric_limits<float>::max() : sub.settings.lengthInSec;
            }
            snapshot.fixedTimeStep = FixedTimeStep();
            snapshot.target = SubEmitterTarget{ &sub, systems[i], EnsurePlayingForEmissionOf };
            // The sub-emitter stops emitting by itself, may no longer use the closed form, which
            // knows nothing of spawned particles, and leaves its playback to the parent.
            sub.state.stopEmitting = true;
            sub.state.proceduralInvalidated = true;
            sub.state.isSubEmitter = true;
        }
        total += n;
    }
    return total;
}

// Runs after the jobs, on the records a job could only queue: spawning writes to another system's
// buffer, which that system's own job may have been using.
void ParticleSystem::FlushSpawnQueue()
{
    ParticleSystem* lists[3][2];
    int counts[3];
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
        counts[kind] = ListSubEmitters(kind, lists[kind]);
    const float fixedStep = FixedTimeStep();
    // A spawn may queue further records in the sub-emitter, never in this system.
    for (const SubEmitterSpawnRecord& record : m_Simulation.spawnQueue)
    {
        // The lists are built anew here, so a record whose sub-emitter is no longer listed is
        // dropped rather than read out of range.
        if (record.kind < SubModule::kBirth || record.kind > SubModule::kDeath || record.index < 0 ||
            record.index >= counts[record.kind])
            continue;
        ParticleSystem* sub = lists[record.kind][record.index];
        // The particles go straight into the main buffer. True means it was empty before, so
        // FinishUpdateAll may have retired the sub-emitter and it has to be listed again.
        if (sub->m_Simulation.SpawnFrom(record, false, fixedStep))
            sub->EnsurePlayingForEmission();
    }
    m_Simulation.spawnQueue.clear();
}

// Playing with emission stopped: the system steps the particles it was given, emits none of its
// own, and FinishUpdateAll retires it once they are gone.
void ParticleSystem::EnsurePlayingForEmission()
{
    if (!GameObjectActive())
        return;
    m_Simulation.state.playing = true;
    m_Simulation.state.stopEmitting = true;
    AddToActiveList();
}

// Tells whether the settings allow particles to be computed directly from their age. Anything that
// depends on the path taken, such as collisions, speed limits or distance emission, rules it out.
bool ParticleSystem::ComputeProceduralSupport() const
{
    const ParticleSimulation& s = m_Simulation;
    const int16_t lifetimeState = s.initial.startLifetime.GetState();
    if (!s.settings.moveWithTransform || lifetimeState > kMinMaxCurve || s.emission.m_Type == EmissionModule::kEmitOverDistance)
        return false;
    if (s.externalForces.GetEnabled() || s.clampVelocity.GetEnabled() || s.rotationBySpeed.GetEnabled() ||
        s.collision.GetEnabled() || s.sub.GetEnabled())
        return false;
    if (s.rotation.GetEnabled() && !s.rotation.curve.CanUseSegmentedForms(s.rotation.curve.GetState()))
        return false;
    // Velocity and force are checked alike: if the module is enabled, the curves of all three axes
    // must have a segmented form, and one that lacks it is enough to refuse.
    for (const ParticleSystemModule* module : { static_cast<const ParticleSystemModule*>(&s.velocity),
                                                static_cast<const ParticleSystemModule*>(&s.force) })
    {
        if (!module->GetEnabled())
            continue;
        const bool isForce = module == &s.force;
        const MinMaxCurve* curves[3] = { isForce ? &s.force.x : &s.velocity.x, isForce ? &s.force.y : &s.velocity.y,
                                         isForce ? &s.force.z : &s.velocity.z };
        for (const MinMaxCurve* curve : curves)
            if (!curve->CanUseSegmentedForms(curve->GetState()))
                return false;
        // A force drawn anew each frame depends on the steps taken, so it has no closed form.
        if (isForce && s.force.randomizePerFrame)
            return false;
    }
    return true;
}

// The system stays listed, so its remaining particles go on ageing; FinishUpdateAll removes it
// when the last one is gone.
void ParticleSystem::Stop() { m_Simulation.Stop(); }

void ParticleSystem::Pause()
{
    m_Simulation.Pause();
    RemoveFromActiveList();
}

void ParticleSystem::Clear()
{
    m_Simulation.Clear();
    // A system that is still emitting keeps its place, since it will have particles again.
    if (m_Simulation.state.stopEmitting)
        RemoveFromActiveList();
}

void ParticleSystem::AddToActiveList()
{
    if (m_ActiveIndex >= 0)
        return;
    m_ActiveIndex = int(s_Active.size());
    s_Active.push_back(this);
}

void ParticleSystem::RemoveFromActiveList()
{
    if (m_ActiveIndex < 0)
        return;
    // The last entry takes the freed slot: removing A from A, B, C leaves C, B. If this system is
    // itself the last, the index written to it here is overwritten by the -1 below, so that order
    // matters. Loops that remove while walking must look at the same slot again.
    ParticleSystem* last = s_Active.back();
    s_Active[m_ActiveIndex] = last;
    last->m_ActiveIndex = m_ActiveIndex;
    s_Active.pop_back();
    m_ActiveIndex = -1;
    // A share belongs to one update; a system that leaves and rejoins must not use the old one.
    m_RaycastShared = false;
}

// Gathers on the main thread what the step needs from the scene: pose, renderer settings,
// sub-emitters, collision planes and wind zones. It must be done before the system's job is
// queued.
void ParticleSystem::PrepareFrame(Qorta::GameObject& gameObject, float dt)
{
    Transform* transform = gameObject.FindTransformComponent();
    Matrix4x4f matrix = Matrix4x4f::Identity();
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (transform != nullptr)
    {
        // One walk up the hierarchy for the pose; the scale reuses its rotation.
        Vector3f position;
        Quaternionf rotation;
        transform->WorldPositionAndRotation(position, rotation);
        matrix = Matrix4x4f::FromRotationTranslation(position, rotation);
        scale = transform->WorldScaleDiagonal(rotation);
    }
    m_Simulation.state.updatingOnJob = true;
    if (auto* renderer = static_cast<ParticleSystemRenderer*>(gameObject.FindComponentExactClass(kClassParticleSystemRenderer)))
    {
        m_Simulation.boundsRenderMode = renderer->m_RenderMode;
        m_Simulation.boundsVelocityScale = renderer->m_VelocityScale;
        m_Simulation.boundsLengthScale = renderer->m_LengthScale;
    }
    m_Simulation.PrepareUpdate(matrix, scale, dt);
    if (m_Simulation.sub.GetEnabled())
    {
        ParticleSystem* births[2];
        const int m = ListSubEmitters(SubModule::kBirth, births);
        if (m > 0)
        {
            // Each particle carries one emission accumulator per birth sub-emitter. Both buffers
            // get the same count because staged particles are later merged into the main one.
            m_Simulation.buffer.SetEmitAccumulatorCount(m);
            m_Simulation.staging.SetEmitAccumulatorCount(m);
        }
    }
    int snapshots = 0;
    // The frame update takes all snapshots up front and they are only counted here; a direct
    // update through UpdateFullNow takes its own. The flag holds for one preparation.
    if (m_SnapshotsTaken)
        for (const std::vector<SubEmitterSnapshot>& kind : m_Simulation.subEmitters)
            snapshots += int(kind.size());
    else
        snapshots = PrepareSubEmitterSnapshots();
    m_SnapshotsTaken = false;
    // The frame's spawn queue: its room is fixed before the jobs start.
    m_Simulation.spawnQueue.clear();
    // Room for each snapshot to be hit by every particle the steps may start, up to the queue
    // limit: 2 snapshots at an estimate of 105 give 210, while 3 at 400 would give 1200 and are
    // cut to 1024.
    m_Simulation.spawnCapacity =
        snapshots > 0 ? std::min(ParticleSimulation::kMaxSpawnQueue,
                                 size_t(snapshots) * m_Simulation.EstimateSpawnCapacity(dt, false, FixedTimeStep()))
                      : 0;
    m_Simulation.spawnQueue.reserve(m_Simulation.spawnCapacity);
    // The jobs read the planes and zones only through these records.
    if (m_Simulation.collision.GetEnabled())
        m_Simulation.collision.PrepareFrame(m_Simulation.settings, m_Simulation.state);
    if (m_Simulation.externalForces.GetEnabled())
    {
        TimeManager* time = TimeManagerInstance();
        ExternalForcesModule::PrepareWindZones(m_Simulation.state, GetActiveWindZones(),
                                               time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f);
    }
}

// Also called directly when no job could be queued. The step is not fixed, so the frame time is
// cut into equal sub-steps and the fixed step of 0 is not used as their length.
int ParticleSystem::UpdateJob(void* userData)
{
    auto* system = static_cast<ParticleSystem*>(userData);
    system->m_Simulation.Update(system->m_JobTimeStep, false, 0.0f);
    return 0;
}

// The main-thread end of a system's update. The queue is flushed before the frame data is
// released, which would drop it, and staged particles are merged before the bounds are taken, so
// the box includes them.
void ParticleSystem::PostUpdate()
{
    m_Simulation.state.updatingOnJob = false;
    if (!m_Simulation.spawnQueue.empty())
        FlushSpawnQueue();
    m_Simulation.ReleaseSubEmitterFrame();
    ExternalForcesModule::ReleaseWindZones(m_Simulation.state);
    CollisionModule::ReleaseFrame(m_Simulation.state);
    m_Simulation.MergeStaging();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    auto* renderer = gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(
                                                 gameObject->FindComponentExactClass(kClassParticleSystemRenderer))
                                           : nullptr;
    if (renderer == nullptr)
        return;
    MinMaxAABB box;
    renderer->AccumulateBounds(*this, box, true);
    // The box turns from corners into centre and half size: a side from 1 to 5 becomes centre 3
    // and extent 2.
    renderer->SetLocalAABB(AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
}

void ParticleSystem::UpdateAll()
{
    TimeManager* time = TimeManagerInstance();
    UpdateAllWithDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void ParticleSystem::UpdateAllWithDeltaTime(float dt)
{
    // Frames this short, a stopped clock included, are skipped entirely; no post-updates become
    // due.
    if (dt < 1e-4f)
        return;
    WaitForUpdateJobs();
    s_UpdatePending = true;
    // Each system's job is queued as soon as the system is prepared, so the
    // workers step the first systems while this thread prepares the rest.
    // A job touches only its own system; preparing reads the scene. The
    // group is opened for every listed system, at most the ones queued.
    DistributeRaycastBudget();
    // Every system's sub-emitter snapshots first: taking them marks the
    // sub-emitters, whose own jobs must not be running yet. By index: a
    // reference resolved from its file may add a system to the list.
    for (size_t i = 0; i < s_Active.size(); ++i)
        if (ParticleSystem* system = s_Active[i]; system->GameObjectActive())
        {
            system->PrepareSubEmitterSnapshots();
            system->m_SnapshotsTaken = true;
        }
    JobScheduler* scheduler = UpdateScheduler(s_Scheduler);
    s_MainGroup = scheduler != nullptr && !s_Active.empty() ? scheduler->OpenJobGroup(int(s_Active.size())) : -1;
    // The systems that raycast the physics world start only once every
    // system is prepared (preparing may load an object from its file), and
    // they end before this returns: between here and the frame's wait the
    // late scripts, the collision messages and the cloth hook create and
    // destroy colliders, which a raycast holds while it runs.
    static std::vector<ParticleSystem*> raycasting;
    raycasting.clear();
    for (size_t i = 0; i < s_Active.size();)
    {
        ParticleSystem* system = s_Active[i];
        // Resolved once for the test and the preparation.
        Qorta::GameObject* gameObject = system->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        {
            // The slot now holds another system: examine it again.
            system->RemoveFromActiveList();
            continue;
        }
        system->PrepareFrame(*gameObject, dt);
        system->m_JobTimeStep = dt;
        // A system listed after the budget was shared out, for example while another was being
        // prepared, has no entry in it.
        if (!system->m_RaycastShared)
            system->TakeNoRaycastShare();
        system->m_RaycastShared = false;
        if (system->m_RaycastsThisFrame)
            raycasting.push_back(system);
        // Without a scheduler (or a free group) the systems update at once.
        else if (s_MainGroup < 0 || scheduler->QueueJob(s_MainGroup, UpdateJob, system, nullptr) == 0)
            UpdateJob(system);
        ++i;
    }
    if (raycasting.empty())
        return;
    const JobGroupID collisionGroup = scheduler != nullptr ? scheduler->OpenJobGroup(int(raycasting.size())) : -1;
    for (ParticleSystem* system : raycasting)
        if (collisionGroup < 0 || scheduler->QueueJob(collisionGroup, UpdateJob, system, nullptr) == 0)
            UpdateJob(system);
    // Only the raycasting group is awaited here; the main group runs on until WaitForUpdateJobs.
    if (collisionGroup >= 0)
        scheduler->FinishJobGroup(collisionGroup);
}

void ParticleSystem::DistributeRaycastBudget()
{
    static std::vector<RaycastBudgetEntry> entries;
    entries.resize(s_Active.size());
    for (size_t i = 0; i < s_Active.size(); ++i)
    {
        ParticleSystem& system = *s_Active[i];
        const CollisionModule& collision = system.m_Simulation.collision;
        const int q = collision.quality;
        if (q != system.m_LastCollisionQuality)
        {
            // A change of quality restarts the rhythm. With an interval of 4 the countdown goes 4,
            // 3, 2, 1, 0 and the system competes for rays on the fifth frame, then on every fifth
            // after it; with 0 it does so each frame.
            system.m_RaycastInterval = system.m_RaycastCountdown = q == 2 ? 4 : 0;
            system.m_LastCollisionQuality = q;
        }
        const bool world = system.GameObjectActive() && collision.GetEnabled() &&
                           collision.type == CollisionModule::kWorld && system.m_RaycastCountdown == 0;
        const size_t count = system.m_Simulation.buffer.Count() + system.m_Simulation.staging.Count();
        entries[i] = RaycastBudgetEntry{ world, q, int(std::min<size_t>(count, INT32_MAX)), 0 };
    }
    QualitySettings* quality = QualitySettingsPointer();
    ::DistributeRaycastBudget(entries.data(), int(entries.size()),
                              quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0);
    for (size_t i = 0; i < s_Active.size(); ++i)
    {
        ParticleSystem& system = *s_Active[i];
        // The entries match the list by index, so the list must not change between the two loops.
        system.m_Simulation.state.raycastBudget = entries[i].budget;
        // Quality 0 raycasts every particle its job holds, also those the job
        // emits; the cached qualities no more than their budget.
        system.m_RaycastsThisFrame = entries[i].usesWorldCollision && (entries[i].quality <= 0 || entries[i].budget > 0);
        system.m_RaycastCountdown = system.m_RaycastCountdown > 0 ? system.m_RaycastCountdown - 1
                                                                  : system.m_RaycastInterval;
        system.m_RaycastShared = true;
    }
}

void ParticleSystem::TakeNoRaycastShare()
{
    // Quality 0 needs no share: it raycasts every particle. The cached
    // qualities missed theirs and wait for the next frame's.
    const CollisionModule& collision = m_Simulation.collision;
    m_Simulation.state.raycastBudget = 0;
    m_RaycastsThisFrame = GameObjectActive() && collision.GetEnabled() && collision.type == CollisionModule::kWorld &&
                          collision.quality <= 0;
}

// Ends the jobs without the post-updates. Resetting the group to -1 keeps it from being finished
// twice.
void ParticleSystem::FinishUpdateJobGroup()
{
    if (s_MainGroup >= 0)
    {
        UpdateScheduler(s_Scheduler)->FinishJobGroup(s_MainGroup);
        s_MainGroup = -1;
    }
}

// Does nothing when no update is pending, so it can be called freely before a simulation is
// touched.
void ParticleSystem::WaitForUpdateJobs()
{
    if (!s_UpdatePending)
        return;
    FinishUpdateJobGroup();
    // A flush may add a sub-emitter to the list: by index, over the
    // systems this frame prepared.
    for (size_t i = 0, n = s_Active.size(); i < n && i < s_Active.size(); ++i)
        s_Active[i]->PostUpdate();
    s_UpdatePending = false;
}

void ParticleSystem::SendCollisionMessagesOfActiveSystems()
{
    // Receivers may start, stop, switch off or destroy systems (this one too):
    // the systems are taken by ID first and each looked up and checked again
    // at its turn.
    const auto sends = [](ParticleSystem& system) {
        return system.GameObjectActive() && system.m_Simulation.collision.collisionMessages;
    };
    std::vector<int> senders;
    for (ParticleSystem* system : s_Active)
        if (sends(*system))
            senders.push_back(system->GetInstanceID());
    for (int id : senders)
    {
        // The lookup gives null for a system destroyed by an earlier receiver, and the cast for an
        // ID that is not a particle system.
        ParticleSystem* system = dynamic_cast<ParticleSystem*>(Object::InstanceIDToObjectNoLock(id));
        if (system == nullptr || !sends(*system))
            continue;
        CollisionEventStore& events = system->m_Simulation.buffer.collisionEvents;
        events.Flip();
        events.SendCollisionMessages(*system);
    }
}

// Closes the frame: waits for the jobs, sends the collision messages, then retires finished
// systems. The messages come after the wait because receivers may change or destroy systems the
// jobs would be using.
void ParticleSystem::FinishUpdateAll()
{
    WaitForUpdateJobs();
    if (s_SendingCollisionMessages)
    {
        // A receiver of a collision message ended the frame's particles again.
        LogString(kLogModeError, "The particle frame cannot end again from a particle collision message; refused.");
        return;
    }
    s_SendingCollisionMessages = true;
    SendCollisionMessagesOfActiveSystems();
    s_SendingCollisionMessages = false;
    for (size_t i = 0; i < s_Active.size();)
    {
        ParticleSimulation& sim = s_Active[i]->m_Simulation;
        // Finished means playing, no longer emitting and empty, which covers stopped systems and
        // sub-emitters alike. The index stays put after a removal, as another system now fills the
        // slot.
        if (sim.state.playing && sim.state.stopEmitting && sim.buffer.Count() == 0)
        {
            sim.state.playing = false;
            s_Active[i]->RemoveFromActiveList();
            continue;
        }
        ++i;
    }
}
