// The particle storage: one array per attribute (structure of arrays), all of
// the particle count's length, so modules stream over one attribute at a
// time. Killing a particle copies the last one into its slot.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/particles/CollisionEventStore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The 84-byte record scripts read and write, fields back to back.
struct ScriptParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float rotationalSpeed;
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator[2];
};
static_assert(sizeof(ScriptParticle) == 84, "the script particle record is 84 bytes");

// The animated velocities, with a mark that is set while every vector is
// known to be all +0 bits, so that the update can skip reading them (they
// are a third of the bytes it would read per particle). Any write through
// the indexing or data() clears the mark; the buffer's own writers that
// store only +0 vectors write through DataForZeros() and keep it.
class AnimatedVelocityArray
{
public:
    size_t size() const { return m_Values.size(); }
    // New vectors are +0, so growing keeps the mark.
    void resize(size_t n) { m_Values.resize(n); }
    Vector3f& operator[](size_t i)
    {
        m_KnownCleared = false;
        return m_Values[i];
    }
    const Vector3f& operator[](size_t i) const { return m_Values[i]; }
    Vector3f* data()
    {
        m_KnownCleared = false;
        return m_Values.data();
    }
    const Vector3f* data() const { return m_Values.data(); }
    Vector3f* DataForZeros() { return m_Values.data(); }
    bool KnownCleared() const { return m_KnownCleared; }
    // For a writer that has just stored +0 into every vector.
    void MarkCleared() { m_KnownCleared = true; }

private:
    std::vector<Vector3f> m_Values;
    bool m_KnownCleared = true;
};

class ParticleBuffer
{
public:
    static constexpr int kMaxAccumulators = 2;

    size_t Count() const { return position.size(); }
    void Resize(size_t n);

    void EnableAxisOfRotation();
    void EnableRotationalSpeed();
    bool HasAxisOfRotation() const { return m_UsesAxis; }
    bool HasRotationalSpeed() const { return m_UsesRotationalSpeed; }
    void SetCollisionEventsEnabled(bool on);
    bool GetCollisionEventsEnabled() const { return m_UsesCollisionEvents; }
    // Arrays from the current count up to n are sized and zeroed; lowering the
    // count keeps the arrays.
    void SetEmitAccumulatorCount(int n);
    int GetEmitAccumulatorCount() const { return m_AccumulatorCount; }

    void AddFromScript(const ScriptParticle& record);
    void CopyFromScript(const ScriptParticle* records, size_t n);
    void CopyToScript(ScriptParticle* records, size_t n) const;
    void SwapParticles(size_t i, size_t j);
    void CopyParticle(size_t dst, size_t src);
    // This buffer is already sized; the other's particles land at at, at + 1, ...
    void AppendFrom(const ParticleBuffer& other, size_t at, bool copyAxes, bool copyAccumulators);
    static constexpr size_t BytesPerParticle() { return sizeof(ScriptParticle); }

    std::vector<Vector3f> position;
    std::vector<Vector3f> velocity;
    AnimatedVelocityArray animatedVelocity;
    std::vector<Vector3f> axisOfRotation;
    std::vector<float> rotation;
    std::vector<float> rotationalSpeed;
    std::vector<float> size;
    std::vector<ColorRGBA32> color;
    std::vector<uint32_t> randomSeed;
    std::vector<float> lifetime;
    std::vector<float> startLifetime;
    std::vector<float> emitAccumulator[kMaxAccumulators];
    CollisionEventStore collisionEvents;

private:
    bool m_UsesAxis = false;
    bool m_UsesRotationalSpeed = false;
    bool m_UsesCollisionEvents = false;
    int m_AccumulatorCount = 0;
};

// Exchanges entries i and j of two parallel arrays and of an optional third.
void SwapSortEntries(uint32_t* keys, uint32_t* indices, uint32_t* extra, size_t i, size_t j);
