// ParticleBuffer: growth, optional arrays, script records and particle copies.
#include "runtime/particles/ParticleBuffer.h"

#include <utility>

// Stores particles as parallel arrays in which one index means the same particle everywhere.
// Resizing, swapping, copying and appending therefore have to treat every attribute alike, and a
// new attribute must be added to each of these methods. Optional arrays match the particle count
// only while their flag, or m_AccumulatorCount, covers them, so each access is guarded by it.
// Writes through DataForZeros on animatedVelocity are limited to those that leave an all-zero
// array all zero.
void ParticleBuffer::Resize(size_t n)
{
    position.resize(n);
    velocity.resize(n);
    animatedVelocity.resize(n);
    rotation.resize(n);
    size.resize(n);
    color.resize(n);
    randomSeed.resize(n);
    lifetime.resize(n);
    startLifetime.resize(n);
    if (m_UsesAxis)
        axisOfRotation.resize(n);
    if (m_UsesRotationalSpeed)
        rotationalSpeed.resize(n);
    for (int a = 0; a < m_AccumulatorCount; ++a)
        emitAccumulator[a].resize(n);
}

void ParticleBuffer::EnableAxisOfRotation()
{
    // A second call must not reach the assign below, which would reset the axes of living
    // particles.
    if (m_UsesAxis)
        return;
    m_UsesAxis = true;
    axisOfRotation.assign(Count(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleBuffer::EnableRotationalSpeed()
{
    if (m_UsesRotationalSpeed)
        return;
    m_UsesRotationalSpeed = true;
    rotationalSpeed.assign(Count(), 0.0f);
}

void ParticleBuffer::SetCollisionEventsEnabled(bool on)
{
    // Clearing on the change from on to off keeps old events from showing up when collisions are
    // enabled again.
    if (m_UsesCollisionEvents && !on)
        collisionEvents.Clear();
    m_UsesCollisionEvents = on;
}

void ParticleBuffer::SetEmitAccumulatorCount(int n)
{
    n = n < 0 ? 0 : (n > kMaxAccumulators ? kMaxAccumulators : n);
    // Accumulators already in use keep their values. Resize skips those above the count, so one
    // that was dropped earlier may have an outdated length; assign gives it the right length and
    // zeros when it returns.
    for (int a = m_AccumulatorCount; a < n; ++a)
        emitAccumulator[a].assign(Count(), 0.0f);
    m_AccumulatorCount = n;
}

void ParticleBuffer::AddFromScript(const ScriptParticle& record)
{
    // The count before growing is the new particle's index.
    const size_t i = Count();
    Resize(i + 1);
    position[i] = record.position;
    velocity[i] = record.velocity;
    // The record's animated velocity is not taken over here, unlike in CopyFromScript: an added
    // particle starts with zero, and so do its accumulators below.
    animatedVelocity.DataForZeros()[i] = Vector3f(0.0f, 0.0f, 0.0f);
    lifetime[i] = record.lifetime;
    startLifetime[i] = record.startLifetime;
    size[i] = record.size;
    rotation[i] = record.rotation;
    color[i] = record.color;
    randomSeed[i] = record.randomSeed;
    if (m_UsesRotationalSpeed)
        rotationalSpeed[i] = record.rotationalSpeed;
    if (m_UsesAxis)
        axisOfRotation[i] = record.axisOfRotation;
    for (int a = 0; a < m_AccumulatorCount; ++a)
        emitAccumulator[a][i] = 0.0f;
}

void ParticleBuffer::CopyFromScript(const ScriptParticle* records, size_t n)
{
    // Overwrites existing particles only and never grows the buffer; records beyond Count() are
    // ignored, so a caller with more of them must call Resize first.
    for (size_t i = 0; i < n && i < Count(); ++i)
    {
        const ScriptParticle& r = records[i];
        position[i] = r.position;
        velocity[i] = r.velocity;
        animatedVelocity[i] = r.animatedVelocity;
        rotation[i] = r.rotation;
        size[i] = r.size;
        color[i] = r.color;
        randomSeed[i] = r.randomSeed;
        lifetime[i] = r.lifetime;
        startLifetime[i] = r.startLifetime;
        if (m_UsesAxis)
            axisOfRotation[i] = r.axisOfRotation;
        if (m_UsesRotationalSpeed)
            rotationalSpeed[i] = r.rotationalSpeed;
        for (int a = 0; a < m_AccumulatorCount; ++a)
            emitAccumulator[a][i] = r.emitAccumulator[a];
    }
}

void ParticleBuffer::CopyToScript(ScriptParticle* records, size_t n) const
{
    // Record fields for optional arrays that are not in use are left unwritten and keep whatever
    // the caller had in them.
    for (size_t i = 0; i < n && i < Count(); ++i)
    {
        ScriptParticle& r = records[i];
        r.position = position[i];
        r.velocity = velocity[i];
        r.animatedVelocity = animatedVelocity[i];
        r.rotation = rotation[i];
        r.size = size[i];
        r.color = color[i];
        r.randomSeed = randomSeed[i];
        r.lifetime = lifetime[i];
        r.startLifetime = startLifetime[i];
        if (m_UsesAxis)
            r.axisOfRotation = axisOfRotation[i];
        if (m_UsesRotationalSpeed)
            r.rotationalSpeed = rotationalSpeed[i];
        for (int a = 0; a < m_AccumulatorCount; ++a)
            r.emitAccumulator[a] = emitAccumulator[a][i];
    }
}

void ParticleBuffer::SwapParticles(size_t i, size_t j)
{
    std::swap(position[i], position[j]);
    std::swap(velocity[i], velocity[j]);
    // Within the array: all +0 before means all +0 after.
    Vector3f* animated = animatedVelocity.DataForZeros();
    std::swap(animated[i], animated[j]);
    std::swap(rotation[i], rotation[j]);
    std::swap(size[i], size[j]);
    std::swap(color[i], color[j]);
    std::swap(randomSeed[i], randomSeed[j]);
    std::swap(lifetime[i], lifetime[j]);
    std::swap(startLifetime[i], startLifetime[j]);
    if (m_UsesAxis)
        std::swap(axisOfRotation[i], axisOfRotation[j]);
    if (m_UsesRotationalSpeed)
        std::swap(rotationalSpeed[i], rotationalSpeed[j]);
    for (int a = 0; a < m_AccumulatorCount; ++a)
        std::swap(emitAccumulator[a][i], emitAccumulator[a][j]);
}

void ParticleBuffer::CopyParticle(size_t dst, size_t src)
{
    // The particle at dst is lost and src stays where it is. The count does not change, so
    // removing a particle this way still needs a Resize by the caller.
    position[dst] = position[src];
    velocity[dst] = velocity[src];
    // While every animated velocity is known to be +0, both slots hold it
    // already: the update's deaths then do not touch the array at all.
    if (!animatedVelocity.KnownCleared())
    {
        Vector3f* animated = animatedVelocity.DataForZeros();
        animated[dst] = animated[src];
    }
    rotation[dst] = rotation[src];
    size[dst] = size[src];
    color[dst] = color[src];
    randomSeed[dst] = randomSeed[src];
    lifetime[dst] = lifetime[src];
    startLifetime[dst] = startLifetime[src];
    if (m_UsesAxis)
        axisOfRotation[dst] = axisOfRotation[src];
    if (m_UsesRotationalSpeed)
        rotationalSpeed[dst] = rotationalSpeed[src];
    for (int a = 0; a < m_AccumulatorCount; ++a)
        emitAccumulator[a][dst] = emitAccumulator[a][src];
}

void ParticleBuffer::AppendFrom(const ParticleBuffer& other, size_t at, bool copyAxes, bool copyAccumulators)
{
    const size_t n = other.Count();
    // When the source is known to hold only +0, the loop writes nothing but zeros, which is what
    // DataForZeros requires; otherwise ordinary access is needed.
    Vector3f* animated = other.animatedVelocity.KnownCleared() ? animatedVelocity.DataForZeros() : animatedVelocity.data();
    // The buffer must already be large enough, as extra particles are dropped: with Count() 10, at
    // 8 and five source particles, only the first two are copied.
    for (size_t k = 0; k < n && at + k < Count(); ++k)
    {
        const size_t i = at + k;
        position[i] = other.position[k];
        velocity[i] = other.velocity[k];
        animated[i] = other.animatedVelocity[k];
        rotation[i] = other.rotation[k];
        size[i] = other.size[k];
        color[i] = other.color[k];
        randomSeed[i] = other.randomSeed[k];
        lifetime[i] = other.lifetime[k];
        startLifetime[i] = other.startLifetime[k];
        // Arrays the source does not use are filled with the same defaults as the Enable methods
        // give, so the slots do not keep old values.
        if (m_UsesRotationalSpeed)
            rotationalSpeed[i] = other.m_UsesRotationalSpeed ? other.rotationalSpeed[k] : 0.0f;
        // With copyAxes or copyAccumulators false the slots keep their present contents, and
        // setting them is up to the caller.
        if (copyAxes && m_UsesAxis)
            axisOfRotation[i] = other.m_UsesAxis ? other.axisOfRotation[k] : Vector3f(0.0f, 1.0f, 0.0f);
        if (copyAccumulators)
            for (int a = 0; a < m_AccumulatorCount; ++a)
                emitAccumulator[a][i] = a < other.m_AccumulatorCount ? other.emitAccumulator[a][k] : 0.0f;
    }
}

// Moves a key together with its index and optional extra word, so that the parallel arrays still
// describe the same entry after each exchange. Pass null for extra when there is no third array.
void SwapSortEntries(uint32_t* keys, uint32_t* indices, uint32_t* extra, size_t i, size_t j)
{
    std::swap(keys[i], keys[j]);
    std::swap(indices[i], indices[j]);
    if (extra != nullptr)
        std::swap(extra[i], extra[j]);
}
