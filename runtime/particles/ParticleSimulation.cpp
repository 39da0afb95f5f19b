// The frame step of one particle system: sub-steps, emission, start, aging,
// killing, integration, staging merge, bounds and playback state.
#include "runtime/particles/ParticleSimulation.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/simd/Float4.h"
#include "runtime/particles/modules/ModuleEvaluation.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Whether the 24 floats of one block's vectors are all +0 (a -0 is not).
inline bool AllZeroBits(const float* f)
{
    __m128 any = Simd::Load4(f);
    for (int k = 1; k < 6; ++k)
        any = _mm_or_ps(any, Simd::Load4(f + 4 * k));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(any), _mm_setzero_si128())) == 0xFFFF;
}

// The walk that finds a box of positions: 12 lanes, each one component of
// every fourth particle of whole blocks, plus one lane per component for
// single particles (few registers, so that the update keeps them all). A value counts only when strictly
// below (above) the running one, so NaN never does; apart from the sign of a
// zero the result does not depend on which lane saw which particle.
class BoxLanes
{
public:
    static constexpr size_t kBlock = ParticleSimulation::kUpdateBlock;

    // The kBlock particles' positions from p, 3 x kBlock floats; written
    // out, so that every accumulator stays a register.
    __attribute__((always_inline)) void TakeBlock(const float* p)
    {
        static_assert(kBlock == 8, "a block is two runs of 4 particles");
        TakeQuad(Simd::Load4(p), m_Low0, m_High0);
        TakeQuad(Simd::Load4(p + 4), m_Low1, m_High1);
        TakeQuad(Simd::Load4(p + 8), m_Low2, m_High2);
        TakeQuad(Simd::Load4(p + 12), m_Low0, m_High0);
        TakeQuad(Simd::Load4(p + 16), m_Low1, m_High1);
        TakeQuad(Simd::Load4(p + 20), m_Low2, m_High2);
    }
    __attribute__((always_inline)) void TakeOne(const Vector3f& p)
    {
        for (int c = 0; c < 3; ++c)
        {
            m_SingleLow[c] = p[c] < m_SingleLow[c] ? p[c] : m_SingleLow[c];
            m_SingleHigh[c] = p[c] > m_SingleHigh[c] ? p[c] : m_SingleHigh[c];
        }
    }
    __attribute__((always_inline)) void TakeRange(const Vector3f* positions, size_t count)
    {
        size_t i = 0;
        for (; count - i >= kBlock; i += kBlock)
            TakeBlock(&positions[i].x);
        for (; i < count; ++i)
            TakeOne(positions[i]);
    }
    // The lanes combined; a zero may still have either sign.
    __attribute__((always_inline)) void Combine(Vector3f& lo, Vector3f& hi) const
    {
        float low[12], high[12];
        const Simd::float4 lows[3] = {m_Low0, m_Low1, m_Low2};
        const Simd::float4 highs[3] = {m_High0, m_High1, m_High2};
        for (int k = 0; k < 3; ++k)
        {
            Simd::Store4(low + 4 * k, lows[k]);
            Simd::Store4(high + 4 * k, highs[k]);
        }
        for (int c = 0; c < 3; ++c)
        {
            float l = m_SingleLow[c], h = m_SingleHigh[c];
            for (size_t k = size_t(c); k < 12; k += 3)
            {
                l = low[k] < l ? low[k] : l;
                h = high[k] > h ? high[k] : h;
            }
            lo[c] = l;
            hi[c] = h;
        }
    }

private:
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    __attribute__((always_inline)) static void TakeQuad(Simd::float4 v, Simd::float4& low, Simd::float4& high)
    {
        low = Simd::Min(v, low);
        high = Simd::Max(v, high);
    }

    Simd::float4 m_Low0 = Simd::Splat(kInf), m_Low1 = m_Low0, m_Low2 = m_Low0;
    Simd::float4 m_High0 = Simd::Splat(-kInf), m_High1 = m_High0, m_High2 = m_High0;
    float m_SingleLow[3] = {kInf, kInf, kInf};
    float m_SingleHigh[3] = {-kInf, -kInf, -kInf};
};

// Only a zero's sign can depend on the order the walk took particles in
// (0 and -0 compare equal): a zero bound takes the sign of the first zero
// in particle order, as the walk in order does.
void SignZeroBounds(const Vector3f* positions, size_t count, Vector3f& lo, Vector3f& hi)
{
    for (int c = 0; c < 3; ++c)
        for (float* bound : {&lo[c], &hi[c]})
            if (*bound == 0.0f)
                for (size_t j = 0; j < count; ++j)
                    if (positions[j][c] == 0.0f)
                    {
                        *bound = positions[j][c];
                        break;
                    }
}

// Asks for the last n elements of an array (killed particles take the
// last ones, which the pass reaches only at its end).
template <class T>
inline void PrefetchTail(const T* values, size_t count, size_t n)
{
    const char* end = reinterpret_cast<const char*>(values + count);
    for (const char* p = reinterpret_cast<const char*>(values + (count - n)); p < end; p += 64)
        _mm_prefetch(p, _MM_HINT_T0);
    _mm_prefetch(end - 1, _MM_HINT_T0);
}

inline void TakeIntoBox(Vector3f& lo, Vector3f& hi, const Vector3f& otherLo, const Vector3f& otherHi)
{
    for (int c = 0; c < 3; ++c)
    {
        lo[c] = otherLo[c] < lo[c] ? otherLo[c] : lo[c];
        hi[c] = otherHi[c] > hi[c] ? otherHi[c] : hi[c];
    }
}
} // namespace

float ParticleSimulation::GetTimeStep(float dt, bool fixed, float fixedTimeStep)
{
    if (fixed)
        return fixedTimeStep;
    if (dt > kMaxSubStep)
        return dt / std::ceil(dt / kMaxSubStep);
    return dt;
}

void ParticleSimulation::PrepareUpdate(const Matrix4x4f& emitterMatrix, const Vector3f& emitterScale, float dt)
{
    const Vector3f oldPosition = state.localToWorld.GetPosition();
    state.localToWorld = emitterMatrix;
    // Systems are prepared one after another on the calling thread: the
    // inverse is left to the update, which runs on the system's job.
    m_WorldToLocalPending = true;
    state.emitterScale = emitterScale;
    if (state.playing && dt > 1e-4f)
        state.emitterVelocity = settings.moveWithTransform ? Vector3f(0.0f, 0.0f, 0.0f)
                                                           : (emitterMatrix.GetPosition() - oldPosition) / dt;
    MergeStaging();
}

void ParticleSimulation::Update(float dt, bool fixed, float fixedTimeStep, bool procedural)
{
    const bool inverseKnown = m_WorldToLocalPending;
    if (m_WorldToLocalPending)
    {
        Matrix4x4f::InvertAffinePart(state.localToWorld, state.worldToLocal);
        m_WorldToLocalPending = false;
    }
    dt *= std::max(0.0f, settings.speed);
    m_BoxKnown = false;
    const float step = GetTimeStep(dt, fixed, fixedTimeStep);
    if (!(step >= 1e-5f)) // NaN too
        return;
    if (rotation.GetEnabled() || rotationBySpeed.GetEnabled())
        EnsureRotationalSpeedArrays();
    if (state.playing)
    {
        // The gravity query inverts the emitter's matrix in local space:
        // once for the whole update, not for every step and start.
        m_UpdateGravity = initial.GetGravity(settings, state, inverseKnown ? &state.worldToLocal : nullptr);
        m_UpdateGravityKnown = true;
        state.pendingTime += dt;
        if (emission.m_Type == EmissionModule::kEmitOverDistance)
        {
            float to = state.time + state.pendingTime;
            to = settings.looping ? std::fmod(to, settings.lengthInSec) : std::min(to, settings.lengthInSec);
            int total = 0, continuous = 0;
            if (emission.GetEnabled())
                emission.Emit(state.emission, total, continuous, state.emitterVelocity, state.time, to, dt,
                              settings.lengthInSec);
            StartParticles(buffer, to, dt, continuous, total, 0);
        }
        UpdateIncremental(0, step, procedural);
        if (procedural)
            ProceduralUpdate();
        m_UpdateGravityKnown = false;
    }
    // The last step's pass found the box on its way (nothing but this
    // update's starts and merges has moved a particle since).
    if (m_BoxKnown)
        SignZeroBounds(buffer.position.data(), buffer.Count(), m_BoxMin, m_BoxMax);
    UpdateBoundsFromBox(m_BoxKnown, boundsRenderMode, boundsVelocityScale, boundsLengthScale);
    m_BoxKnown = false;
}

void ParticleSimulation::UpdateIncremental(size_t from, float step, bool procedural)
{
    if (state.delayRemaining > 0.0f)
    {
        const float d = state.delayRemaining;
        state.delayRemaining = std::max(0.0f, d - state.pendingTime);
        state.pendingTime = std::max(0.0f, state.pendingTime - d);
    }
    // A playback speed of any size may come from stored data: one update
    // runs at most kMaxStepsPerUpdate sub-steps and drops the time beyond
    // them (a time that subtracting a step no longer changes never ran out).
    if (!(state.pendingTime <= step * float(kMaxStepsPerUpdate)))
        state.pendingTime = state.pendingTime > 0.0f ? step * float(kMaxStepsPerUpdate) : 0.0f;
    if (state.pendingTime < step)
        return;
    const int n = int(state.pendingTime / step);
    for (int i = 0; state.pendingTime >= step; ++i)
    {
        const float before = state.time;
        state.AdvanceTime(settings, step);
        for (SubEmitterSpawnRecord& record : spawnQueue)
            record.age += step;
        const float after = state.time;
        if (!settings.looping && after >= settings.lengthInSec)
            state.stopped = state.stopEmitting = true;
        if (procedural)
            for (ProceduralEmission& record : state.proceduralEmissions)
                record.age += step;
        else
            UpdateParticles(from, step);
        if (emission.m_Type != EmissionModule::kEmitOverDistance && !state.stopEmitting)
        {
            int total = 0, continuous = 0;
            if (emission.GetEnabled())
                emission.Emit(state.emission, total, continuous, state.emitterVelocity, before, after, step,
                              settings.lengthInSec);
            if (procedural)
                AddProceduralEmission(after, step, total, continuous);
            else
                StartParticles(buffer, after, step, continuous, total, n - 1 - i);
        }
        state.pendingTime -= step;
        MergeStaging();
        // The wind's spherical zones test the bounds: they follow the steps.
        if (!procedural && externalForces.GetEnabled() && state.pendingTime >= step)
        {
            UpdateBoundsFromBox(false, boundsRenderMode, boundsVelocityScale, boundsLengthScale);
            m_BoxKnown = false;
        }
    }
}

bool ParticleSimulation::HasPreSimulationModules() const
{
    return rotation.GetEnabled() || velocity.GetEnabled() || force.GetEnabled() || externalForces.GetEnabled() ||
           clampVelocity.GetEnabled() || rotationBySpeed.GetEnabled();
}

void ParticleSimulation::EnsureRotationalSpeedArrays()
{
    for (ParticleBuffer* b : { &buffer, &staging })
        if (!b->HasRotationalSpeed())
            b->EnableRotationalSpeed();
}

void ParticleSimulation::UpdateParticles(size_t from, float dt)
{
    // A death's sub-emitters read the particle before its last
    // integration, which the fused pass below has already made.
    if (HasPreSimulationModules() || collision.GetEnabled() || HasSubEmitterSnapshots())
    {
        // The modules' passes one after another; the box is found afresh.
        UpdateModulesPreSimulation(from, buffer.Count(), dt);
        KillAndIntegrate(from, dt);
        UpdateModulesPostSimulation(from, dt);
        m_BoxKnown = false;
        return;
    }
    // With the initial module the only pre-simulation module, its step
    // (gravity, animated velocity cleared), aging, killing and integration
    // run as one pass. A killed particle takes the last one, which has not
    // been stepped yet, so every particle is stepped once as in separate passes.
    Vector3f gravity = Gravity() * dt;
    if (!(SqrMagnitude(gravity) >= 9.999999e-9f))
        gravity = Vector3f(0.0f, 0.0f, 0.0f);
    const bool rotates = buffer.HasRotationalSpeed();
    // Nearly always every animated velocity is known to be +0 already: the
    // pass then neither reads nor writes them (it is bound by memory).
    const bool animatedCleared = buffer.animatedVelocity.KnownCleared();
    size_t count = buffer.Count();
    Vector3f* position = buffer.position.data();
    Vector3f* velocity = buffer.velocity.data();
    Vector3f* animated = buffer.animatedVelocity.DataForZeros(); // only +0 is stored
    float* lifetime = buffer.lifetime.data();
    float* spin = rotates ? buffer.rotationalSpeed.data() : nullptr;
    // The particles that replace this step's dead come from the end.
    constexpr size_t kTail = 32;
    if (count - from > 2 * kTail)
    {
        PrefetchTail(position, count, kTail);
        PrefetchTail(velocity, count, kTail);
        PrefetchTail(lifetime, count, kTail);
        PrefetchTail(buffer.rotation.data(), count, kTail);
        PrefetchTail(buffer.size.data(), count, kTail);
        PrefetchTail(buffer.color.data(), count, kTail);
        PrefetchTail(buffer.randomSeed.data(), count, kTail);
        PrefetchTail(buffer.startLifetime.data(), count, kTail);
        if (!animatedCleared)
            PrefetchTail(static_cast<const Vector3f*>(animated), count, kTail);
    }
    // The pass takes the box of the positions it leaves (from 0 only, the
    // particles before from being untouched).
    BoxLanes box;
    // One particle's step; false when it dies (then only its own slot was written).
    // Component by component, so that no vector goes through memory: one
    // read back whole after stores float by float stalls on the stores.
    auto stepOne = [&](size_t i) {
        float* v = &velocity[i].x;
        const float vx = v[0] + gravity.x, vy = v[1] + gravity.y, vz = v[2] + gravity.z;
        v[0] = vx;
        v[1] = vy;
        v[2] = vz;
        if (!animatedCleared)
            animated[i] = Vector3f(0.0f, 0.0f, 0.0f);
        if (rotates)
            spin[i] = 0.0f;
        const float age = lifetime[i] - dt;
        lifetime[i] = age;
        if (age < 0.0f)
            return false;
        float* p = &position[i].x;
        p[0] += vx * dt;
        p[1] += vy * dt;
        p[2] += vz * dt;
        return true;
    };
    // The gravity step of one block's velocity components, x y z repeated
    // over the block's six registers.
    const Simd::float4 pull[3] = {_mm_setr_ps(gravity.x, gravity.y, gravity.z, gravity.x),
                                  _mm_setr_ps(gravity.y, gravity.z, gravity.x, gravity.y),
                                  _mm_setr_ps(gravity.z, gravity.x, gravity.y, gravity.z)};
    const Simd::float4 step = Simd::Splat(dt);
    const Simd::float4 zero = Simd::Splat(0.0f);
    for (size_t i = from; i < count;)
    {
        if (count - i < kUpdateBlock)
        {
            if (!stepOne(i))
            {
                count = KillParticle(buffer, i, count);
                continue;
            }
            box.TakeOne(position[i]);
            ++i;
            continue;
        }
        // The slots of a block some way ahead that a death will copy into
        // are asked for now: the pass reads those arrays nowhere else.
        constexpr size_t kAhead = 4 * kUpdateBlock;
        if (count - i >= kAhead + kUpdateBlock)
        {
            const size_t j = i + kAhead;
            const Simd::float4 aheadLow = Simd::Sub(Simd::Load4(lifetime + j), step);
            const Simd::float4 aheadHigh = Simd::Sub(Simd::Load4(lifetime + j + 4), step);
            if ((Simd::LessMask(aheadLow, zero) | Simd::LessMask(aheadHigh, zero)) != 0)
            {
                __builtin_prefetch(buffer.rotation.data() + j, 1);
                __builtin_prefetch(buffer.size.data() + j, 1);
                __builtin_prefetch(buffer.color.data() + j, 1);
                __builtin_prefetch(buffer.randomSeed.data() + j, 1);
                __builtin_prefetch(buffer.startLifetime.data() + j, 1);
            }
        }
        // Eight particles at once: each one's step as in stepOne, the same
        // operations on the same values. A dying one's results are
        // overwritten by the particle that takes its slot.
        const Simd::float4 ageLow = Simd::Sub(Simd::Load4(lifetime + i), step);
        const Simd::float4 ageHigh = Simd::Sub(Simd::Load4(lifetime + i + 4), step);
        const int dying = Simd::LessMask(ageLow, zero) | (Simd::LessMask(ageHigh, zero) << 4);
        float* v = &velocity[i].x;
        float* p = &position[i].x;
        float* a = &animated[i].x;
        if (!animatedCleared && !AllZeroBits(a))
            for (int k = 0; k < 6; ++k)
                Simd::Store4(a + 4 * k, zero);
        // Written out, so that every register stays one.
        auto stepQuad = [&](int k, Simd::float4 g) __attribute__((always_inline)) {
            const Simd::float4 moved = Simd::Add(Simd::Load4(v + 4 * k), g);
            Simd::Store4(v + 4 * k, moved);
            Simd::Store4(p + 4 * k, Simd::Add(Simd::Load4(p + 4 * k), Simd::Mul(moved, step)));
        };
        stepQuad(0, pull[0]);
        stepQuad(1, pull[1]);
        stepQuad(2, pull[2]);
        stepQuad(3, pull[0]);
        stepQuad(4, pull[1]);
        stepQuad(5, pull[2]);
        Simd::Store4(lifetime + i, ageLow);
        Simd::Store4(lifetime + i + 4, ageHigh);
        if (rotates)
            for (size_t k = 0; k < kUpdateBlock; ++k)
                spin[i + k] = 0.0f;
        if (dying != 0)
        {
            // Each dying slot in order takes the last particle, as the walk one
            // at a time does. A last one beyond the block is stepped there; one
            // inside it is stepped already and dies or lives as its lane does.
            for (size_t k = 0; k < kUpdateBlock; ++k)
            {
                const size_t slot = i + k;
                if (!(dying >> k & 1) || slot >= count)
                    continue;
                for (;;)
                {
                    const size_t last = count - 1;
                    count = KillParticle(buffer, slot, count);
                    if (slot >= count)
                        break;
                    if (last < i + kUpdateBlock ? !(dying >> (last - i) & 1) : stepOne(slot))
                        break;
                }
            }
            if (count - i < kUpdateBlock)
            {
                for (size_t k = i; k < count; ++k)
                    box.TakeOne(position[k]);
                break;
            }
        }
        box.TakeBlock(p);
        i += kUpdateBlock;
    }
    buffer.Resize(count);
    if (from == 0)
    {
        // Every particle was stepped, so every animated velocity is +0 now.
        buffer.animatedVelocity.MarkCleared();
        box.Combine(m_BoxMin, m_BoxMax);
        m_BoxKnown = true;
    }
    else
        m_BoxKnown = false;
}

void ParticleSimulation::UpdateModulesPreSimulation(size_t from, size_t to, float dt)
{
    // The velocity and rotation modules run first after the initial one and
    // write every particle of the range: they clear what they write, which
    // saves a pass over the arrays.
    initial.Update(settings, state, buffer, from, to, dt, !velocity.GetEnabled(), !rotation.GetEnabled());
    UpdateModulesAfterInitial(buffer, from, to, dt, true);
}

const float* ParticleSimulation::SharedAges(const ParticleBuffer& source, size_t from, size_t to, int readers,
                                           std::vector<float>& scratch)
{
    // A start's single particle is not worth the pass.
    constexpr size_t kFewest = 16;
    if (readers < 2 || to - from < kFewest)
        return nullptr;
    if (scratch.size() < to)
        scratch.resize(to);
    const float* lifetimes = source.lifetime.data();
    const float* startLifetimes = source.startLifetime.data();
    float* ages = scratch.data();
    for (size_t i = from; i < to; ++i)
        ages[i] = NormalizedAge(startLifetimes[i], lifetimes[i]);
    return ages;
}

void ParticleSimulation::UpdateModulesAfterInitial(ParticleBuffer& target, size_t from, size_t to, float dt,
                                                   bool cleared)
{
    // No module of the step changes a lifetime: the ages hold for all of them.
    const int ageReaders = int(rotation.GetEnabled()) + int(velocity.GetEnabled()) +
                           int(force.GetEnabled() && !force.randomizePerFrame) +
                           int(clampVelocity.GetEnabled() && !clampVelocity.separateAxis);
    const float* ages = SharedAges(target, from, to, ageReaders, m_StepAges);
    if (rotation.GetEnabled())
        rotation.Update(target, from, to, ages, cleared);
    if (velocity.GetEnabled())
        velocity.Update(settings, state, target, from, to, ages, cleared);
    if (force.GetEnabled())
        force.Update(settings, state, target, from, to, dt, ages);
    if (externalForces.GetEnabled())
        externalForces.Update(settings, state, target, from, to, dt);
    if (clampVelocity.GetEnabled())
        clampVelocity.Update(settings, state, target, from, to, ages);
    if (rotationBySpeed.GetEnabled())
        rotationBySpeed.Update(target, from, to);
}

void ParticleSimulation::UpdateRenderData(const ParticleBuffer& source, ColorRGBA32* colors, float* sizes, float* frames,
                                          size_t from, size_t to)
{
    if (frames != nullptr)
    {
        if (uv.GetEnabled())
            uv.Update(source, frames, from, to);
        else
            std::fill(frames + from, frames + to, 0.0f);
    }
    std::copy(source.color.begin() + from, source.color.begin() + to, colors + from);
    std::copy(source.size.begin() + from, source.size.begin() + to, sizes + from);
    const float* ages =
        SharedAges(source, from, to, int(color.GetEnabled()) + int(size.GetEnabled()), m_RenderAges);
    if (color.GetEnabled())
        color.Update(source, colors, from, to, ages);
    if (colorBySpeed.GetEnabled())
        colorBySpeed.Update(source, colors, from, to);
    if (size.GetEnabled())
        size.Update(source, sizes, from, to, ages);
    if (sizeBySpeed.GetEnabled())
        sizeBySpeed.Update(source, sizes, from, to);
}

void ParticleSimulation::UpdateModulesPostSimulation(size_t from, float dt)
{
    if (sub.GetEnabled() && !subEmitters[SubModule::kBirth].empty())
        EmitBirthParticles(buffer, from, buffer.Count(), dt);
    if (!collision.GetEnabled())
        return;
    ParticleKiller killer{ [](void* self, ParticleBuffer& target, size_t i, size_t count) {
                               return static_cast<ParticleSimulation*>(self)->KillParticle(target, i, count);
                           },
                           this };
    if (!subEmitters[SubModule::kCollision].empty())
        killer.collided = [](void* self, const ParticleBuffer& target, size_t i) {
            static_cast<ParticleSimulation*>(self)->EmitCollisionParticles(target, i);
        };
    collision.Update(settings, state, buffer, from, dt, killer);
}

void ParticleSimulation::EmitCollisionParticles(const ParticleBuffer& target, size_t i)
{
    std::vector<SubEmitterSnapshot>& collisions = subEmitters[SubModule::kCollision];
    for (size_t k = 0; k < collisions.size(); ++k)
    {
        EmissionState fresh;
        SubEmitterEmit(fresh, collisions[k], SubModule::kCollision, int(k), target, i, 0.0f, 1e-4f, 1.0f);
    }
}

size_t ParticleSimulation::KillParticle(ParticleBuffer& target, size_t i, size_t count)
{
    // The death sub-emitters see the particle where it ended.
    std::vector<SubEmitterSnapshot>& deaths = subEmitters[SubModule::kDeath];
    for (size_t j = 0; j < deaths.size(); ++j)
    {
        EmissionState scratch;
        SubEmitterEmit(scratch, deaths[j], SubModule::kDeath, int(j), target, i, 0.0f, 1e-4f, 1.0f);
    }
    target.CopyParticle(i, count - 1);
    return count - 1;
}

void ParticleSimulation::KillAndIntegrate(size_t from, float dt)
{
    size_t count = buffer.Count();
    float* lifetime = buffer.lifetime.data(); // a kill copies, never moves the arrays
    const Simd::float4 step = Simd::Splat(dt), zero = Simd::Splat(0.0f);
    for (size_t i = from; i < count;)
    {
        // Four at once while none of them dies; a block with a death goes
        // one at a time, untouched until then.
        if (count - i >= 4)
        {
            const Simd::float4 aged = Simd::Sub(Simd::Load4(lifetime + i), step);
            if (Simd::LessMask(aged, zero) == 0)
            {
                Simd::Store4(lifetime + i, aged);
                i += 4;
                continue;
            }
        }
        lifetime[i] -= dt;
        if (lifetime[i] < 0.0f)
            count = KillParticle(buffer, i, count);
        else
            ++i;
    }
    buffer.Resize(count);
    if (count <= from)
        return;
    // Component by component over plain floats, the same sums per
    // component as the vectors' (v + a) · dt, so the loop runs in SIMD lanes.
    float* position = &buffer.position.data()->x;
    const float* velocity = &buffer.velocity.data()->x;
    const float* animated = &std::as_const(buffer.animatedVelocity).data()->x;
    for (size_t k = 3 * from; k < 3 * count; ++k)
        position[k] += (velocity[k] + animated[k]) * dt;
    if (buffer.HasRotationalSpeed())
    {
        float* rotationAngle = buffer.rotation.data();
        const float* spin = buffer.rotationalSpeed.data();
        for (size_t i = from; i < count; ++i)
            rotationAngle[i] += dt * spin[i];
    }
}

void ParticleSimulation::StartParticles(ParticleBuffer& target, float t, float dt, int continuous, int total,
                                        int stepsAfter)
{
    if (total == 0)
        return;
    const size_t count = target.Count();
    const uint32_t limit = uint32_t(initial.maxNumParticles);
    const size_t n = std::min<uint64_t>(limit, uint64_t(count) + uint64_t(uint32_t(total)));
    const size_t first = std::min(count, n);
    target.Resize(n);
    const Matrix4x4f emitterMatrix = settings.moveWithTransform ? Matrix4x4f::Identity() : state.localToWorld;
    StartParticlesInner(target, first, state.emission, state.emitterVelocity, emitterMatrix, t, dt, continuous,
                        stepsAfter);
    // New particles only come after the boxed ones; a cut loses the box.
    if (m_BoxKnown && &target == &buffer)
        TakeIntoKnownBox(first, count <= n);
}

void ParticleSimulation::TakeIntoKnownBox(size_t first, bool kept)
{
    m_BoxKnown = kept;
    if (!kept || first >= buffer.Count())
        return;
    // A few particles each step: one at a time.
    const Vector3f* position = buffer.position.data();
    Vector3f lo = m_BoxMin, hi = m_BoxMax;
    for (size_t i = first; i < buffer.Count(); ++i)
        TakeIntoBox(lo, hi, position[i], position[i]);
    m_BoxMin = lo;
    m_BoxMax = hi;
}

void ParticleSimulation::StartParticlesInner(ParticleBuffer& target, size_t first, const EmissionState& emissionState,
                                             const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix, float t,
                                             float dt, int continuous, int stepsAfter)
{
    initial.Start(settings, state, target, emitterMatrix, first, t);
    if (shape.GetEnabled())
        shape.Start(settings, state, target, emitterMatrix, first, t);
    const float x = t / settings.lengthInSec;
    size_t count = target.Count();
    // The inputs and arrays in locals: the particles' stores cannot then
    // make every particle reload them (killing only copies within arrays).
    const Vector3f inherited = emitterVelocity * initial.inheritVelocity;
    const Vector3f emitterMotion = emitterVelocity;
    const float accumulator = emissionState.accumulator, interval = emissionState.interval;
    const bool rotates = target.HasRotationalSpeed();
    Vector3f* position = target.position.data();
    Vector3f* velocity = target.velocity.data();
    Vector3f* animated = target.animatedVelocity.DataForZeros(); // only +0 is stored
    float* lifetime = target.lifetime.data();
    float* rotation = target.rotation.data();
    float* rotationalSpeed = target.rotationalSpeed.data();
    const uint32_t* seed = target.randomSeed.data();
    for (size_t i = first; i < count; ++i)
    {
        const float speed = initial.startSpeed.Evaluate(x, ParticleRandom(seed[i], kStartSpeedSalt));
        velocity[i] = velocity[i] * speed + inherited;
    }
    const Vector3f gravity = Gravity();
    const bool modules = HasPreSimulationModules();
    const bool births = sub.GetEnabled() && !subEmitters[SubModule::kBirth].empty();
    const size_t spread = size_t(std::max(0, continuous));
    for (size_t i = first; i < count;)
    {
        const size_t k = i - first;
        const float frac = k < spread ? std::clamp((float(k) + accumulator) * interval, 0.0f, 1.0f) : 0.0f;
        const float age = frac * dt;
        // The initial module's step over this one particle, with the gravity
        // taken once for the whole start.
        const Vector3f pull = gravity * age;
        if (SqrMagnitude(pull) >= 9.999999e-9f)
            velocity[i] += pull;
        animated[i] = Vector3f(0.0f, 0.0f, 0.0f);
        if (rotates)
            rotationalSpeed[i] = 0.0f;
        if (modules)
        {
            UpdateModulesAfterInitial(target, i, i + 1, age);
            // The modules may write the animated velocities through a fresh pointer.
            animated = target.animatedVelocity.data();
        }
        position[i] -= emitterMotion * ((frac + float(stepsAfter)) * dt);
        lifetime[i] -= age;
        if (lifetime[i] < 0.0f)
        {
            count = KillParticle(target, i, count);
            continue;
        }
        position[i] += (velocity[i] + animated[i]) * (frac * dt);
        if (rotates)
            rotation[i] += rotationalSpeed[i] * frac * dt;
        if (births)
            EmitBirthParticles(target, i, i + 1, age);
        ++i;
    }
    target.Resize(count);
}

void ParticleSimulation::AddProceduralEmission(float t, float step, int total, int continuous)
{
    int64_t held = 0;
    for (const ProceduralEmission& record : state.proceduralEmissions)
        held += record.count;
    const int64_t room = std::max<int64_t>(0, int64_t(initial.maxNumParticles) - held);
    const int count = int(std::min<int64_t>(std::max(0, total), room));
    if (count == 0)
        return;
    state.proceduralEmissions.push_back(ProceduralEmission{ t, 0.0f, state.emission.accumulator,
                                                            step * state.emission.interval, count, continuous, 0 });
}

void ParticleSimulation::ProceduralUpdate()
{
    buffer.Resize(0);
    const Matrix4x4f emitterMatrix = settings.moveWithTransform ? Matrix4x4f::Identity() : state.localToWorld;
    const Vector3f g = Gravity();
    std::vector<ProceduralEmission>& records = state.proceduralEmissions;
    for (size_t r = 0; r < records.size();)
    {
        const ProceduralEmission record = records[r];
        const size_t first = buffer.Count();
        initial.StartClosedForm(settings, state, buffer, record);
        if (buffer.Count() == first)
        {
            // Every particle of the record has died: it is dropped.
            records[r] = records.back();
            records.pop_back();
            continue;
        }
        if (shape.GetEnabled())
            shape.Start(settings, state, buffer, emitterMatrix, first, record.time);
        const float x = record.time / settings.lengthInSec;
        for (size_t i = first; i < buffer.Count(); ++i)
        {
            Vector3f& v = buffer.velocity[i];
            v = v * initial.startSpeed.Evaluate(x, ParticleRandom(buffer.randomSeed[i], kStartSpeedSalt));
            // The time since birth: the record's age plus the particle's
            // place in the step's stream.
            const float tau = buffer.startLifetime[i] - buffer.lifetime[i];
            buffer.position[i] += v * tau + g * (0.5f * tau * tau);
            v += g * tau;
        }
        ++r;
    }
    if (rotation.GetEnabled())
        rotation.StepProcedural(buffer);
    if (velocity.GetEnabled())
        velocity.StepProcedural(settings, state, buffer);
    if (force.GetEnabled())
        force.StepProcedural(settings, state, buffer);
    m_BoxKnown = false;
}

void ParticleSimulation::ProceduralBounds(Vector3f& lo, Vector3f& hi) const
{
    const float L = initial.startLifetime.ValueRange().max;
    const FloatRange speed = initial.startSpeed.ValueRange();
    const float near = L * speed.min, far = L * speed.max;
    lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
    lo.z = std::min({ lo.z, near, far });
    hi.z = std::max({ hi.z, near, far });
    if (shape.GetEnabled())
    {
        shape.CalculateProceduralBounds(lo, hi, state.emitterScale, near, far);
    }
    const Vector3f fall = initial.GetGravity(settings, state) * (0.5f * L * L);
    for (int c = 0; c < 3; ++c)
        (fall[c] > 0.0f ? hi[c] : lo[c]) += fall[c];
    const Matrix4x4f emitter = state.localToWorld;
    for (int m = 0; m < 2; ++m)
    {
        Vector3f dLo, dHi;
        if (m == 0 && velocity.GetEnabled())
            velocity.EstimateDisplacementBounds(dLo, dHi, emitter, L);
        else if (m == 1 && force.GetEnabled())
            force.EstimateDisplacementBounds(dLo, dHi, emitter, L);
        else
            continue;
        lo += dLo;
        hi += dHi;
    }
}

void ParticleSimulation::MergeStaging()
{
    const size_t extra = staging.Count();
    if (extra == 0)
        return;
    const size_t at = buffer.Count();
    buffer.Resize(at + extra);
    buffer.AppendFrom(staging, at, buffer.HasAxisOfRotation(), buffer.GetEmitAccumulatorCount() > 0);
    staging.Resize(0);
    if (m_BoxKnown)
        TakeIntoKnownBox(at, true);
}

void ParticleSimulation::PositionBox(const Vector3f* positions, size_t count, Vector3f& outMin, Vector3f& outMax)
{
    // The box each component would get from a walk in particle order taking
    // a value only when strictly below (above) the running one.
    BoxLanes box;
    // No particles may come with no array at all: nothing is read.
    if (count != 0)
        box.TakeRange(positions, count);
    box.Combine(outMin, outMax);
    SignZeroBounds(positions, count, outMin, outMax);
}

void ParticleSimulation::UpdateBounds(int renderMode, float velocityScale, float lengthScale)
{
    UpdateBoundsFromBox(false, renderMode, velocityScale, lengthScale);
}

void ParticleSimulation::UpdateBoundsFromBox(bool boxKnown, int renderMode, float velocityScale, float lengthScale)
{
    const size_t count = buffer.Count();
    if (count == 0)
    {
        state.boundsMin = state.boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    Vector3f lo = m_BoxMin, hi = m_BoxMax;
    const bool closedForm = renderMode != 1 && ClosedFormHolds();
    if (closedForm)
        ProceduralBounds(lo, hi);
    else if (!boxKnown)
        PositionBox(buffer.position.data(), count, lo, hi);
    auto grow = [&lo, &hi](const Vector3f& p) {
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    for (size_t i = 0; !closedForm && renderMode == 1 && i < count; ++i)
    {
        const Vector3f& p = buffer.position[i];
        {
            const Vector3f v = buffer.velocity[i] + std::as_const(buffer.animatedVelocity)[i];
            const float speedSquared = SqrMagnitude(v);
            if (speedSquared > 1e-5f)
                grow(p - buffer.velocity[i] * (velocityScale + lengthScale * buffer.size[i] / std::sqrt(speedSquared)));
        }
    }
    float largest = initial.startSize.ValueRange().max;
    if (size.GetEnabled())
        largest *= size.curve.ValueRange().max;
    if (sizeBySpeed.GetEnabled())
        largest *= sizeBySpeed.curve.ValueRange().max;
    // A NaN size from stored curves leaves the pad to the script sizes.
    const float sizePad = 0.71f * largest;
    const float pad = sizePad > state.largestScriptParticleSize ? sizePad : state.largestScriptParticleSize;
    state.boundsMin = lo - Vector3f(pad, pad, pad);
    state.boundsMax = hi + Vector3f(pad, pad, pad);
}

void ParticleSimulation::Play(bool restartWithPrewarm)
{
    state.stopEmitting = false;
    state.playing = true;
    if (!state.stopped)
        return;
    // Stopped stays set: a later Play restarts the timeline again.
    if (!settings.prewarm)
        state.delayRemaining = settings.startDelay;
    (void)restartWithPrewarm;
    state.time = 0.0f;
    state.loopCount = 0;
    state.pendingTime = 0.0f;
    state.emission = EmissionState();
    state.proceduralInvalidated = false;
}

void ParticleSimulation::Stop()
{
    state.stopped = true;
    state.stopEmitting = true;
}

void ParticleSimulation::Pause()
{
    state.playing = false;
    state.stopped = false;
}

void ParticleSimulation::Clear()
{
    state.proceduralEmissions.clear();
    buffer.Resize(0);
    staging.Resize(0);
    if (state.stopEmitting)
        state.playing = false;
}

namespace
{
bool PrewarmPrecisionError(int instanceID)
{
    LogString(kLogModeError,
              "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large "
              "value.",
              instanceID);
    return false;
}
} // namespace

bool ParticleSimulation::ComputePrewarm(float& simulatedTime, float t, float fixedTimeStep, float subEmitterLifetime,
                                        int instanceID)
{
    const float F = fixedTimeStep;
    const float L0 = initial.startLifetime.ValueRange().max;
    const float D = settings.lengthInSec;
    if (!settings.looping && L0 + D < t)
        return false;
    const float L = std::max(L0, subEmitterLifetime);
    const float r = std::fmod(t, F);
    simulatedTime = r + L;
    float s = t - L - r;
    float sign = 1.0f, magnitude;
    if (!settings.prewarm)
    {
        simulatedTime = std::min(simulatedTime, t);
        if (s < 0.0f)
            s = 0.0f;
        magnitude = std::fabs(s);
    }
    else
    {
        sign = s < 0.0f ? -1.0f : 1.0f;
        magnitude = std::fabs(s);
        // A window start so far back that adding the duration no longer
        // moves it (a huge or infinite lifetime) could never be stepped up.
        if (!std::isfinite(s) || (s < 0.0f && !(s + D > s)))
            return PrewarmPrecisionError(instanceID);
        while (s < 0.0f)
            s += D;
    }
    state.time = std::fmod(s, D);
    const float E = magnitude + s;
    if (!std::isfinite(E) || s + F <= s || E + F <= E)
        return PrewarmPrecisionError(instanceID);
    EmissionState scratch;
    if (s + 1e-4f < E)
    {
        float x = s, y;
        do
        {
            y = x + F;
            int total = 0, continuous = 0;
            if (emission.GetEnabled())
                emission.Emit(scratch, total, continuous, Vector3f(0.0f, 0.0f, 0.0f), std::fmod(x, D),
                              std::fmod(y, D), F, D);
            x = y;
        } while (y + 1e-4f < E);
    }
    float f = scratch.accumulator;
    if (sign <= 0.0f)
        f = 1.0f - f;
    state.emission.accumulator = f + 1e-4f;
    return true;
}

void DistributeRaycastBudget(RaycastBudgetEntry* entries, int count, int qualityBudget)
{
    int counted = 0;
    for (int i = 0; i < count; ++i)
    {
        RaycastBudgetEntry& e = entries[i];
        e.budget = 0;
        if (!e.usesWorldCollision)
            continue;
        if (e.quality <= 0)
            e.budget = e.particleCount;
        else
            ++counted;
    }
    if (counted == 0)
        return;
    int left = qualityBudget;
    const int share = std::max(0, left / counted);
    for (int i = 0; i < count; ++i)
    {
        RaycastBudgetEntry& e = entries[i];
        if (!e.usesWorldCollision || e.quality <= 0)
            continue;
        e.budget = std::min(share, e.particleCount);
        left = std::max(0, left - e.budget);
    }
    for (int i = 0; i < count; ++i)
    {
        RaycastBudgetEntry& e = entries[i];
        if (!e.usesWorldCollision || e.quality <= 0)
            continue;
        const int extra = std::min(e.particleCount - e.budget, left);
        e.budget += extra;
        left -= extra;
    }
}
