// Sub-emitter spawning inside a system's steps: a parent particle's birth,
// collision or death emission through a snapshot, queued on a job or spawned
// at once, and the start of a record's particles in the sub-emitter.
#include "runtime/particles/ParticleSimulation.h"

#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/RotationHelpers.h"

#include <algorithm>
#include <cmath>

// Turns events in a parent particle's life into particles of a sub-emitter. A snapshot's emission
// is run over the parent's time window, and a positive total becomes a world-space record, queued
// while the steps run on a job or started at once in the target's staging buffer.
// EmitBirthParticles makes such calls for living parents and keeps each one's emission remainder
// in the parent's own accumulator. SpawnFrom brings a record into the sub-emitter's space and
// starts its particles. The queue's room comes from an estimate that must be made before the
// steps, since a record without room is dropped.
void ParticleSimulation::SubEmitterEmit(EmissionState& emissionState, SubEmitterSnapshot& snapshot, int kind,
                                        int index, const ParticleBuffer& particles, size_t particle, float time,
                                        float dt, float length)
{
    Vector3f position = particles.position[particle];
    Vector3f velocity = particles.velocity[particle] + particles.animatedVelocity[particle];
    if (settings.moveWithTransform)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
    int total = 0, continuous = 0;
    snapshot.emission.Emit(emissionState, total, continuous, velocity, time, std::min(length, time + dt), dt, length);
    if (total <= 0)
        return;
    SubEmitterSpawnRecord record;
    record.emission = emissionState;
    record.position = position;
    record.velocity = velocity;
    record.kind = kind;
    record.index = index;
    record.total = total;
    record.continuous = continuous;
    record.timeStep = dt;
    record.time = time;
    if (state.updatingOnJob)
    {
        // The queue never grows on a job: its room was set before the steps.
        if (spawnQueue.size() < spawnCapacity)
            spawnQueue.push_back(record);
        return;
    }
    const SubEmitterTarget& target = snapshot.target;
    if (target.simulation == nullptr)
        return;
    if (target.simulation->SpawnFrom(record, true, snapshot.fixedTimeStep) && target.ensurePlaying != nullptr)
        target.ensurePlaying(target.owner);
}

void ParticleSimulation::EmitBirthParticles(ParticleBuffer& target, size_t first, size_t end, float dt)
{
    std::vector<SubEmitterSnapshot>& births = subEmitters[SubModule::kBirth];
    const int accumulators = target.GetEmitAccumulatorCount();
    // Snapshots beyond the buffer's accumulator arrays are skipped, since they have nowhere to
    // keep their remainder.
    for (size_t k = 0; k < births.size() && int(k) < accumulators; ++k)
    {
        SubEmitterSnapshot& snapshot = births[k];
        const float delay = snapshot.startDelay, length = snapshot.duration;
        for (size_t j = first; j < end && j < target.Count(); ++j)
        {
            // The particle's time in the window at the start of this step.
            const float age = target.startLifetime[j] - target.lifetime[j];
            // With a start lifetime of 5, 4.5 left, dt 0.1 and delay 0.3, the age is 0.5 and t is
            // 0.1. A particle born within this step is clamped to age 0.
            const float t = std::max(age - dt, 0.0f) - delay;
            // Written as a negated test so that a NaN time is skipped too.
            if (!(t >= 0.0f && t < length))
                continue;
            EmissionState emissionState;
            emissionState.accumulator = target.emitAccumulator[k][j];
            SubEmitterEmit(emissionState, snapshot, SubModule::kBirth, int(k), target, j, t, dt, length);
            target.emitAccumulator[k][j] = emissionState.accumulator;
        }
    }
}

// Sums the live particle count over the steps, as if each particle could queue one record per
// step; deaths are not subtracted. With 10 particles and two steps emitting 3 and 2, n goes 13,
// 15, sum reaches 28 and the result is 28 + 5 + 15 = 48.
size_t ParticleSimulation::EstimateSpawnCapacity(float dt, bool fixed, float fixedTimeStep) const
{
    const float step = GetTimeStep(dt, fixed, fixedTimeStep);
    size_t n = buffer.Count();
    if (!(step <= dt))
        return 5 + n;
    // The steps' emission on a scratch copy: the run state is not touched.
    EmissionModule counter = emission;
    EmissionState scratch;
    size_t sum = 0;
    float before = state.time;
    // As many steps as an update runs at most: a frame time that taking a
    // step off no longer changes would never run out.
    int steps = 0;
    for (float remaining = dt; remaining >= step && sum < kMaxSpawnQueue && steps < kMaxStepsPerUpdate;
         remaining -= step, ++steps)
    {
        float after = before + step, length = step;
        if (settings.looping)
            after = std::fmod(after, settings.lengthInSec);
        else
        {
            // A system that does not loop stops at its end: from 4.9 with step 0.2 and length 5,
            // only 0.1 is emitted.
            after = std::min(after, settings.lengthInSec);
            length = after - before;
        }
        int total = 0, continuous = 0;
        if (counter.GetEnabled())
            counter.Emit(scratch, total, continuous, state.emitterVelocity, before, after, length,
                         settings.lengthInSec);
        n += size_t(std::max(0, total));
        sum += n;
        before = after;
    }
    return sum + 5 + n;
}

Matrix4x4f SubEmitterSpawnFrame(const Vector3f& position, const Vector3f& velocity)
{
    const float speed = Magnitude(velocity);
    const Vector3f dir = speed > 1e-5f ? velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    // d is how far the motion lies along z: motion along x gives 0 and the hint z, motion along z
    // gives 1 and the hint y.
    const float d = std::fabs(Dot(dir, Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - d) + Vector3f(0.0f, 1.0f, 0.0f) * d;
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(dir, up, rotation))
        rotation.SetIdentity();
    Matrix4x4f frame(rotation);
    frame.SetPosition(position);
    return frame;
}

// Returns true only when particles were added to a target that was empty; a full target and one
// already in use both give false.
bool ParticleSimulation::SpawnFrom(const SubEmitterSpawnRecord& record, bool toStaging, float fixedTimeStep)
{
    Matrix4x4f emitter = SubEmitterSpawnFrame(record.position, record.velocity);
    Vector3f velocity = record.velocity;
    if (settings.moveWithTransform)
    {
        // The product is built in a copy, so the state's own matrix stays unchanged.
        Matrix4x4f local = state.worldToLocal;
        emitter = local *= emitter;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    float t = record.time;
    if (settings.looping && settings.lengthInSec > 0.0f)
        t = std::fmod(t, settings.lengthInSec);
    ParticleBuffer& target = toStaging ? staging : buffer;
    const size_t count = target.Count();
    const bool wasEmpty = count == 0;
    // The sum is taken in 64 bits so it cannot wrap before the cap: with a maximum of 100, 95
    // present and 10 wanted, 5 start.
    const size_t n =
        std::min<uint64_t>(uint32_t(initial.maxNumParticles), uint64_t(count) + uint64_t(uint32_t(record.total)));
    if (n <= count)
        return false;
    target.Resize(n);
    StartParticlesInner(target, count, record.emission, velocity, emitter, t, record.timeStep, record.continuous, 0);
    // The record waited on the queue: its particles catch up by fixed steps.
    float age = record.age;
    // An age of 0.05 at fixed step 0.02 runs two steps. The 1e-4 floor keeps a zero step from
    // looping forever, and the min covers a buffer that shrank in an earlier step.
    if (&target == &buffer)
        for (const float f = fixedTimeStep; f > 1e-4f && f <= age; age -= f)
            UpdateParticles(std::min(count, buffer.Count()), f);
    return wasEmpty;
}

void ParticleSimulation::KillDeadParticles()
{
    size_t count = buffer.Count();
    for (size_t i = 0; i < count;)
    {
        // After a kill i stays put, because another particle may now fill that slot. A lifetime of
        // exactly 0 still counts as alive.
        if (buffer.lifetime[i] < 0.0f)
            count = KillParticle(buffer, i, count);
        else
            ++i;
    }
    buffer.Resize(count);
}

void ParticleSimulation::ReleaseSubEmitterFrame()
{
    for (std::vector<SubEmitterSnapshot>& snapshots : subEmitters)
        snapshots.clear();
    spawnQueue.clear();
    // With no capacity, a job queues nothing until room is set again.
    spawnCapacity = 0;
}
