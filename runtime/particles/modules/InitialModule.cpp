// Start values, seeding, gravity and the module's consistency rule.
#include "runtime/particles/modules/InitialModule.h"

#include "runtime/core/math/simd/Float4.h"

#include "runtime/scene/modules/ModuleInterfaces.h"

#include <algorithm>
#include <cmath>

namespace
{
}


namespace
{
// Index k of the first key from 1 whose time is at least t, and the weight
// 0..255 between keys k - 1 and k.
void FindGradientSpan(const uint16_t* times, int count, uint32_t t, int& k, uint32_t& weight)
{
    // Clamping to the first and last key keeps t - times[k - 1] from wrapping below zero: past
    // this line t is at least times[0], and the loop only moves beyond a key whose time is below
    // t.
    t = std::clamp<uint32_t>(t, times[0], times[count - 1]);
    k = 1;
    while (k < count - 1 && times[k] < t)
        ++k;
    // Two keys at one time would divide by zero. With a span of 1 the numerator is 0 there, so the
    // weight is 0 and key k - 1 wins.
    const uint32_t span = times[k] == times[k - 1] ? 1u : uint32_t(times[k] - times[k - 1]);
    // The largest product, 65535 * 65536, still fits 32 bits. With keys at 0 and 65535, t = 16384
    // gives a quotient of 16384 and a weight of 64, a quarter of the way.
    weight = (((t - times[k - 1]) * 65536u) / span) >> 8;
    // At key k's own time the quotient is 65536 and the shift gives 256, one more than the blend's
    // range.
    weight = std::min<uint32_t>(weight, 255u);
}
} // namespace

// Colour and alpha keys have their own counts and times but share the key array, so each gets its
// own span search. With fewer than two colour keys the colour stays white; with fewer than two
// alpha keys the alpha is the one the colour blend left.
ColorRGBA32 EvaluateGradientKeys(const Gradient& gradient, uint32_t time16)
{
    ColorRGBA32 result(255, 255, 255, 255);
    uint16_t times[Gradient::kMaxKeys];
    const int colorCount = gradient.GetNumColorKeys();
    if (colorCount >= 2)
    {
        for (int i = 0; i < colorCount; ++i)
            times[i] = gradient.GetColorTime(i);
        int k;
        uint32_t weight;
        FindGradientSpan(times, colorCount, time16, k, weight);
        result = BlendParticleColor(gradient.GetKey(k - 1), gradient.GetKey(k), weight);
    }
    const int alphaCount = gradient.GetNumAlphaKeys();
    if (alphaCount >= 2)
    {
        for (int i = 0; i < alphaCount; ++i)
            times[i] = gradient.GetAlphaTime(i);
        int k;
        uint32_t weight;
        FindGradientSpan(times, alphaCount, time16, k, weight);
        const int a0 = gradient.GetKey(k - 1).a, a1 = gradient.GetKey(k).a;
        // The difference is signed, so a falling alpha works too: from 200 to 100 at weight 64,
        // -6400 >> 8 is -25 and the result is 175.
        result.a = uint8_t(a0 + ((a1 - a0) * int(weight) >> 8));
    }
    return result;
}

void InitialModule::CheckConsistency()
{
    const float lifetime = startLifetime.GetScalar();
    startLifetime.SetScalar(lifetime > 0.05f ? std::min(lifetime, 100000.0f) : 0.05f); // NaN too
    const float size = startSize.GetScalar();
    // The comparison is false for NaN as well as for negative sizes, so both become 0;
    // std::max(size, 0.0f) would keep the NaN.
    startSize.SetScalar(size > 0.0f ? size : 0.0f);
    // A stored count with no bound lets one frame's starts grow the buffers
    // past any memory: a million particles per system at most.
    maxNumParticles = std::clamp(maxNumParticles, 0, kMaxParticleLimit);
}

void InitialModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    // A stored seed of 0 means no fixed seed, so only a nonzero one repeats the same draws after
    // each reset.
    random.Seed(settings.randomSeed != 0 ? settings.randomSeed : NextParticleSeed());
}

void InitialModule::DrawStartValues(uint32_t word, float x, uint32_t time16, ColorRGBA32& color, float& size,
                                    float& lifetime, float& rotation)
{
    // Size, lifetime and rotation share this one draw, so they vary together within their ranges;
    // the colour blend takes its byte from the same word.
    const float r = ParticleRandomGenerator::ToFloat(word & 0x7FFFFFu);
    const uint32_t b = ParticleRandomGenerator::ToByte(word);
    switch (startColor.minMaxState)
    {
    case 0:
        color = startColor.maxColor;
        break;
    case 1:
        color = EvaluateGradientKeys(startColor.maxGradient, time16);
        break;
    case 2:
        color = BlendParticleColor(startColor.minColor, startColor.maxColor, b);
        break;
    default:
        // Both gradients are read at the same time and mixed by the particle's byte. Any state
        // other than 0, 1 and 2 ends up here.
        color = BlendParticleColor(EvaluateGradientKeys(startColor.minGradient, time16),
                                   EvaluateGradientKeys(startColor.maxGradient, time16), b);
        break;
    }
    // CheckConsistency bounds only the curves' scalars, so an evaluated value can still be
    // negative. With 0.0f as the first argument, std::max also turns NaN into 0.
    size = std::max(0.0f, startSize.Evaluate(x, r));
    lifetime = std::max(0.0f, startLifetime.Evaluate(x, r));
    rotation = startRotation.Evaluate(x, r);
}

void InitialModule::StartClosedForm(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                    ParticleBuffer& buffer, const ProceduralEmission& record)
{
    // When the simulation moves with the emitter, particles start at its origin along +z;
    // otherwise they take the emitter's world position and z axis.
    const Matrix4x4f emitterMatrix = settings.moveWithTransform ? Matrix4x4f::Identity() : state.localToWorld;
    const float x = record.time / settings.lengthInSec;
    // Halfway through the system's length x is 0.5 and time16 is 32768.
    const uint32_t time16 = ParticleTime16(x);
    for (int k = 0; k < record.count; ++k)
    {
        ColorRGBA32 color;
        float size, lifetime, rotation;
        DrawStartValues(random.NextWord(), x, time16, color, size, lifetime, rotation);
        // The first record.continuous particles are spread in time and the rest share offset 0.
        // With phase 0.25 and spacing 0.1, k = 2 is 0.225 older than the record's age; at age 0.8
        // and lifetime 1 it has -0.025 left and is skipped, while k = 1 keeps 0.075.
        const float offset = k < record.continuous ? (float(k) + record.phase) * record.spacing : 0.0f;
        const float remaining = lifetime - record.age - offset;
        // A particle that would have died by now is never made (nor its seed drawn).
        if (remaining < 0.0f)
            continue;
        const size_t i = buffer.Count();
        buffer.Resize(i + 1);
        buffer.position[i] = emitterMatrix.GetPosition();
        buffer.velocity[i] = emitterMatrix.GetAxis(2);
        buffer.animatedVelocity.DataForZeros()[i] = Vector3f(0.0f, 0.0f, 0.0f);
        // The lifetime counts down from the full value kept in startLifetime. The lifetime modules
        // work out the age from this pair, so the particle enters at the age it has already
        // reached.
        buffer.lifetime[i] = remaining;
        buffer.startLifetime[i] = lifetime;
        buffer.size[i] = size;
        buffer.rotation[i] = rotation;
        buffer.color[i] = color;
        buffer.randomSeed[i] = random.NextWord();
        if (buffer.HasRotationalSpeed())
            buffer.rotationalSpeed[i] = 0.0f;
        if (buffer.HasAxisOfRotation())
            buffer.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int a = 0; a < buffer.GetEmitAccumulatorCount(); ++a)
            buffer.emitAccumulator[a][i] = 0.0f;
    }
}

// Fills the slots from first to the buffer's end, which the caller has already added. All of them
// share one system time and one emitter matrix, and velocity receives only the direction, without
// startSpeed.
void InitialModule::Start(const ParticleSystemMainSettings& settings, const ParticleSystemRunState&,
                          ParticleBuffer& buffer, const Matrix4x4f& emitterMatrix, size_t first, float t)
{
    const float x = t / settings.lengthInSec;
    const uint32_t time16 = ParticleTime16(x);
    const Vector3f origin = emitterMatrix.GetPosition();
    const Vector3f direction = emitterMatrix.GetAxis(2);
    const size_t count = buffer.Count();
    // The generator and the arrays in locals: the particles' stores cannot
    // then make every draw reload the generator from this module.
    ParticleRandomGenerator draw = random;
    // These pointers hold because nothing in the loop resizes the buffer.
    Vector3f* position = buffer.position.data();
    Vector3f* velocity = buffer.velocity.data();
    Vector3f* animatedVelocity = buffer.animatedVelocity.DataForZeros();
    float* lifetimes = buffer.lifetime.data();
    float* startLifetimes = buffer.startLifetime.data();
    float* sizes = buffer.size.data();
    float* rotations = buffer.rotation.data();
    ColorRGBA32* colors = buffer.color.data();
    uint32_t* seeds = buffer.randomSeed.data();
    for (size_t i = first; i < count; ++i)
    {
        ColorRGBA32 color;
        float size, lifetime, rotation;
        DrawStartValues(draw.NextWord(), x, time16, color, size, lifetime, rotation);
        position[i] = origin;
        velocity[i] = direction;
        animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        lifetimes[i] = lifetime;
        startLifetimes[i] = lifetime;
        sizes[i] = size;
        rotations[i] = rotation;
        colors[i] = color;
        // Each particle takes two words, start values first and then its seed; changing that order
        // changes every particle that a fixed seed produces.
        seeds[i] = draw.NextWord();
    }
    // Without this copy back the next call would repeat the same draws.
    random = draw;
    if (first >= count)
        return;
    if (buffer.HasRotationalSpeed())
        std::fill(buffer.rotationalSpeed.begin() + first, buffer.rotationalSpeed.begin() + count, 0.0f);
    if (buffer.HasAxisOfRotation())
        std::fill(buffer.axisOfRotation.begin() + first, buffer.axisOfRotation.begin() + count, Vector3f(0.0f, 0.0f, 1.0f));
    for (int a = 0; a < buffer.GetEmitAccumulatorCount(); ++a)
        std::fill(buffer.emitAccumulator[a].begin() + first, buffer.emitAccumulator[a].begin() + count, 0.0f);
}

Vector3f InitialModule::GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                   const Matrix4x4f* worldToLocal) const
{
    IPhysics* physics = IPhysicsInstance();
    if (physics == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f g = physics->GetGravity() * gravityModifier;
    if (settings.moveWithTransform)
    {
        // Declared outside the inner block because worldToLocal may point to it until the
        // multiplication below.
        Matrix4x4f inverse;
        if (worldToLocal == nullptr)
        {
            Matrix4x4f::InvertAffinePart(state.localToWorld, inverse);
            worldToLocal = &inverse;
        }
        g = worldToLocal->MultiplyVector3(g);
    }
    return g;
}

void InitialModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                           ParticleBuffer& buffer, size_t first, size_t end, float dt, bool clearAnimated,
                           bool clearSpin) const
{
    // The velocity change is the same for every particle, so it is worked out once.
    const Vector3f d = GetGravity(settings, state) * dt;
    // A change shorter than about 0.0001 is skipped, and so is a NaN one.
    if (SqrMagnitude(d) >= 9.999999e-9f && end > first)
    {
        // Four particles (twelve floats) at once: the pull's x y z repeated
        // over three registers.
        float* v = &buffer.velocity.data()->x;
        // Four packed vectors fill three registers as x y z x, y z x y and z x y z, so each
        // register needs its own rotation of the pull.
        const Simd::float4 pull[3] = { _mm_setr_ps(d.x, d.y, d.z, d.x), _mm_setr_ps(d.y, d.z, d.x, d.y),
                                       _mm_setr_ps(d.z, d.x, d.y, d.z) };
        size_t i = first;
        for (; i + 4 <= end; i += 4)
            for (int k = 0; k < 3; ++k)
                Simd::Store4(v + 3 * i + 4 * k, Simd::Add(Simd::Load4(v + 3 * i + 4 * k), pull[k]));
        // Takes the zero to three particles left over: for 0 to 10 the groups start at 0 and 4,
        // and 8 and 9 are done here.
        for (; i < end; ++i)
            buffer.velocity[i] += d;
    }
    // VelocityModule::Update adds to these values unless told to overwrite, so last step's sum has
    // to go before it runs.
    if (clearAnimated)
        std::fill(buffer.animatedVelocity.DataForZeros() + first, buffer.animatedVelocity.DataForZeros() + end,
                  Vector3f(0.0f, 0.0f, 0.0f));
    // Rotation by age and by speed both add to this array, so without the clearing the spin would
    // build up from step to step.
    if (clearSpin && buffer.HasRotationalSpeed())
        std::fill(buffer.rotationalSpeed.begin() + first, buffer.rotationalSpeed.begin() + end, 0.0f);
}
