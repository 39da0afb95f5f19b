// What scripts do to a particle system beyond playback: emission by count or
// by record, the particle array in and out, collision events and the
// properties whose setters break the closed form or rebuild a curve's forms.
#include "runtime/particles/ParticleSystem.h"

#include "runtime/scene/gameobject/Transform.h"

#include <algorithm>

void ParticleSystem::Emit(int count)
{
    // StartParticles reads the total as unsigned, so a negative count would fill the system to its
    // limit.
    if (count <= 0)
        return;
    EnsurePlayingForEmission();
    ParticleSystemRunState& state = m_Simulation.state;
    // The particles start where the emitter is now; the frame's matrices
    // (from which the next frame finds the emitter's velocity) come back after.
    const Matrix4x4f localToWorld = state.localToWorld, worldToLocal = state.worldToLocal;
    const Vector3f scale = state.emitterScale;
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransformComponent())
        {
            // The matrix carries no scale, which travels separately in emitterScale; matrix,
            // inverse and scale have to be replaced together. Without a transform the frame's own
            // values serve.
            state.localToWorld = transform->LocalToWorldMatrixNoScale();
            Matrix4x4f::InvertAffinePart(state.localToWorld, state.worldToLocal);
            state.emitterScale = transform->WorldScaleDiagonal();
        }
    // A dt of 0 starts the particles at age 0 with no motion yet. The particle limit still holds:
    // with 95 alive and a limit of 100, Emit(10) adds 5.
    m_Simulation.StartParticles(m_Simulation.buffer, state.time, 0.0f, 0, count, 0);
    state.localToWorld = localToWorld;
    state.worldToLocal = worldToLocal;
    state.emitterScale = scale;
}

// The record is taken by value because its lifetime is adjusted: lifetime 5 with startLifetime 2
// enters as 2.
void ParticleSystem::EmitX(ScriptParticle record)
{
    ParticleSystemRunState& state = m_Simulation.state;
    state.proceduralInvalidated = true;
    record.lifetime = std::min(record.lifetime, record.startLifetime);
    // The bounds are padded by at least this size, since a script's particle may be larger than
    // the start size curve allows for.
    state.largestScriptParticleSize = std::max(state.largestScriptParticleSize, record.size);
    // Written as a negation so that a NaN lifetime is dropped along with zero and negative ones.
    if (!(record.lifetime > 0.0f))
        return;
    EnsurePlayingForEmission();
    m_Simulation.buffer.AddFromScript(record);
    // A playing system gets its bounds from its next update; otherwise they are refreshed here to
    // take in the new particle.
    if (!state.playing)
        m_Simulation.UpdateBounds();
}

// Sizes the optional axis and both accumulator arrays, so that these fields of the script record
// have storage behind them.
void ParticleSystem::PrepareForScriptAccess()
{
    ParticleBuffer& buffer = m_Simulation.buffer;
    if (!buffer.HasAxisOfRotation())
        buffer.EnableAxisOfRotation();
    buffer.SetEmitAccumulatorCount(2);
}

// A negative capacity counts as 0. With nothing to copy it returns before touching records or
// enabling any array.
int ParticleSystem::GetParticles(ScriptParticle* records, int capacity)
{
    const int n = int(std::min<size_t>(m_Simulation.buffer.Count(), size_t(std::max(0, capacity))));
    if (n == 0)
        return 0;
    PrepareForScriptAccess();
    m_Simulation.buffer.CopyToScript(records, size_t(n));
    return n;
}

// Replaces the whole buffer and returns how many particles survive, which can be fewer than n. An
// n outside 0 to length means all: -1 or 20 with length 10 gives 10.
int ParticleSystem::SetParticles(const ScriptParticle* records, int n, int length)
{
    length = std::max(0, length);
    if (n < 0 || n > length)
        n = length;
    ParticleSystemRunState& state = m_Simulation.state;
    state.proceduralInvalidated = true;
    PrepareForScriptAccess();
    ParticleBuffer& buffer = m_Simulation.buffer;
    buffer.Resize(size_t(n));
    if (n > 0)
        buffer.CopyFromScript(records, size_t(n));
    for (int i = 0; i < n; ++i)
    {
        // Keeps startLifetime - lifetime, the particle's age, from going negative.
        buffer.lifetime[size_t(i)] = std::min(buffer.lifetime[size_t(i)], buffer.startLifetime[size_t(i)]);
        state.largestScriptParticleSize = std::max(state.largestScriptParticleSize, records[i].size);
    }
    // The removed particles' death sub-emitters spawn at once, into their
    // staging buffers: the snapshots live for this call only.
    const bool onJob = state.updatingOnJob;
    state.updatingOnJob = false;
    // KillParticle walks the death snapshots, so they have to be ready before the kill and
    // released only after it.
    PrepareSubEmitterSnapshots();
    m_Simulation.KillDeadParticles();
    m_Simulation.ReleaseSubEmitterFrame();
    state.updatingOnJob = onJob;
    if (!state.playing)
        m_Simulation.UpdateBounds();
    return int(buffer.Count());
}

int ParticleSystem::GetSafeCollisionEventSize() const
{
    return int(m_Simulation.buffer.collisionEvents.ReadableCount());
}

int ParticleSystem::GetCollisionEvents(int gameObjectInstanceID, ScriptCollisionEvent* out, int max) const
{
    return m_Simulation.buffer.collisionEvents.GetEvents(gameObjectInstanceID, out, std::max(0, max));
}

namespace
{
// Above 1 gives 255, else c · 255 + 0.5 truncated; negative and NaN give 0.
uint8_t ScriptColorByte(float c)
{
    if (c > 1.0f)
        return 255;
    if (!(c > 0.0f))
        return 0;
    // Only values above 0 and up to 1 get here, so the sum stays below 256 and fits a byte: 0.5
    // gives 128.
    return uint8_t(c * 255.0f + 0.5f);
}
} // namespace

// Colours are stored as bytes, so a value set as 0.5 reads back as 128 / 255, about 0.502.
ColorRGBAf ParticleSystem::GetStartColor() const
{
    const ColorRGBA32 c = m_Simulation.initial.startColor.maxColor;
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    m_Simulation.initial.startColor.maxColor =
        ColorRGBA32(ScriptColorByte(color.r), ScriptColorByte(color.g), ScriptColorByte(color.b), ScriptColorByte(color.a));
}

void ParticleSystem::SetEmissionEnabled(bool enabled)
{
    m_Simulation.emission.SetEnabled(enabled);
    m_Simulation.state.proceduralInvalidated = true;
}

void ParticleSystem::SetEmissionRate(float rate)
{
    m_Simulation.emission.rate.SetScalar(rate);
    // Refresh has to follow SetScalar, so that the curve's forms are rebuilt from the new value.
    m_Simulation.emission.rate.Refresh();
    m_Simulation.state.proceduralInvalidated = true;
}

void ParticleSystem::SetStartSpeed(float speed)
{
    m_Simulation.initial.startSpeed.SetScalar(speed);
    m_Simulation.initial.startSpeed.Refresh();
    // The closed form recomputes each position from birth with the current speed. Going from 1 to
    // 3 would make a particle 2 seconds old jump from 2 units out to 6.
    m_Simulation.state.proceduralInvalidated = true;
}

void ParticleSystem::SetStartSize(float size)
{
    m_Simulation.initial.startSize.SetScalar(size);
    m_Simulation.initial.startSize.Refresh();
}

void ParticleSystem::SetStartRotation(float rotation)
{
    m_Simulation.initial.startRotation.SetScalar(rotation);
    m_Simulation.initial.startRotation.Refresh();
}

void ParticleSystem::SetStartLifetime(float lifetime)
{
    m_Simulation.initial.startLifetime.SetScalar(lifetime);
    m_Simulation.initial.startLifetime.Refresh();
    // The closed form takes a particle's age from its start lifetime, so a new value would also
    // change particles already in flight.
    m_Simulation.state.proceduralInvalidated = true;
}

void ParticleSystem::SetGravityModifier(float modifier)
{
    m_Simulation.initial.gravityModifier = modifier;
    // Gravity enters the closed form as half g times age squared, so a new modifier would rewrite
    // the fall already made.
    m_Simulation.state.proceduralInvalidated = true;
}

void ParticleSystem::SetMaxParticles(int count)
{
    // A negative limit would turn huge when StartParticles reads it as unsigned. Lowering it
    // removes nothing here: with 100 alive and a limit of 60, the next start cuts the buffer to 60
    // and adds none.
    m_Simulation.initial.maxNumParticles = std::clamp(count, 0, InitialModule::kMaxParticleLimit);
}
