// The per-particle updates of the lifetime and by-speed modules: velocity,
// force and the velocity limit in the simulation step, rotation by age and
// by speed, and the size and colour tints of the render copies.
#include "runtime/particles/modules/LifetimeModules.h"

#include "runtime/core/math/AABB.h"
#include "runtime/particles/modules/InitialModule.h"
#include "runtime/particles/modules/ModuleEvaluation.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool EmitterFramePair(Matrix4x4f& out1, Matrix4x4f& out2, bool a, bool b, const Matrix4x4f& m)
{
    if (a == b)
    {
        out1.SetIdentity();
        out2.SetIdentity();
        return false;
    }
    Matrix4x4f inverse;
    Matrix4x4f::InvertAffinePart(m, inverse);
    out1 = a ? m : inverse;
    out2 = a ? inverse : m;
    return true;
}

bool EmitterFrameMatrix(Matrix4x4f& out, bool a, bool b, const Matrix4x4f& m)
{
    Matrix4x4f unused;
    return EmitterFramePair(out, unused, a, b, m);
}

namespace
{
// The module-to-simulation and simulation-to-module matrices: a conversion
// applies when the simulation is in world space and the values local, or
// the simulation local and the values world.
bool ModuleFrames(Matrix4x4f& toSimulation, Matrix4x4f& toModule, const ParticleSystemMainSettings& settings,
                  const ParticleSystemRunState& state, bool inWorldSpace)
{
    return EmitterFramePair(toSimulation, toModule, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
}

// The amount s limited against l: dampen of the excess is removed.
inline float LimitAmount(float s, float l, float dampen) { return s > l ? dampen * l + (1.0f - dampen) * s : s; }

// One curve's value per particle of [first, end) at the time time(i), with
// the first draw of the salt; each(i, v) takes the value.
template<class Time, class Each>
void ForEachCurveValue(MinMaxCurve& curve, const ParticleBuffer& buffer, size_t first, size_t end, uint32_t salt,
                       Time time, Each each)
{
    const uint32_t* seeds = buffer.randomSeed.data();
    WithCurveForm(SelectCurveForm(curve), [&](auto form) {
        const FormValues<decltype(form)::value> value(curve);
        for (size_t i = first; i < end; ++i)
            each(i, value(time(i), ParticleRandom(seeds[i], salt)));
    });
}

// The three axes' value per particle at the time time(i) (its age), through
// the loop the three curves select; each(i, v) takes the vector in the
// module's space.
template<class Time, class Each>
void ForEachAxisValue(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const ParticleBuffer& buffer, size_t first,
                      size_t end, uint32_t salt, Time time, Each each)
{
    const uint32_t* seeds = buffer.randomSeed.data();
    WithCurveForm(SelectAxisForm(x, y, z), [&](auto form) {
        constexpr CurveForm F = decltype(form)::value;
        const FormValues<F> vx(x), vy(y), vz(z);
        for (size_t i = first; i < end; ++i)
        {
            const float t = time(i);
            const AxisDraws r(seeds[i], salt);
            each(i, Vector3f(vx(t, r.r1), vy(t, r.r2), vz(t, r.r3)));
        }
    });
}

// Adds to every rotational speed of [first, end) the curve at time(i).
template<class Time>
void AddRotationalSpeed(MinMaxCurve& curve, ParticleBuffer& buffer, size_t first, size_t end, uint32_t salt, Time time)
{
    if (!buffer.HasRotationalSpeed())
        return;
    float* spin = buffer.rotationalSpeed.data();
    ForEachCurveValue(curve, buffer, first, end, salt, time, [spin](size_t i, float v) { spin[i] += v; });
}

// Scales every render size by the curve at time(i); a factor that is not
// above 0 (NaN too) gives size 0.
template<class Time>
void ScaleSizes(MinMaxCurve& curve, const ParticleBuffer& buffer, float* sizes, size_t first, size_t end, uint32_t salt,
                Time time)
{
    ForEachCurveValue(curve, buffer, first, end, salt, time,
                      [sizes](size_t i, float v) { sizes[i] = v > 0.0f ? sizes[i] * v : 0.0f; });
}

// Tints the render colours of [first, end) by a gradient value at time(i).
template<class Time>
void TintColors(const MinMaxGradient& gradient, const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first,
                size_t end, uint32_t salt, Time time)
{
    OptimizedGradient maxTable, minTable;
    gradient.maxGradient.BuildOptimized(maxTable);
    if (gradient.minMaxState == 3)
        gradient.minGradient.BuildOptimized(minTable);
    const uint32_t* seeds = buffer.randomSeed.data();
    auto randomByte = [&](size_t i) { return ParticleRandomGenerator::ToByte(MakeParticleGenerator(seeds[i], salt).NextWord()); };
    switch (gradient.minMaxState)
    {
    case 3:
        for (size_t i = first; i < end; ++i)
        {
            const uint32_t t = ParticleTime16(time(i));
            const ColorRGBA32 c = BlendParticleColor(LookupGradientTable(minTable, t), LookupGradientTable(maxTable, t),
                                                     randomByte(i));
            colors[i] = TintParticleColor(colors[i], c);
        }
        break;
    case 1:
        if (std::min<uint32_t>(maxTable.m_Count, OptimizedGradient::kMaxEntries) == 2)
        {
            // One blend from the first entry to the second (a two-key ramp,
            // the usual fade): LookupGradientTable's steps with the keys
            // and the weight's factor held in registers.
            const uint32_t t0 = maxTable.m_Times[0], t1 = maxTable.m_Times[1], m = maxTable.m_Multipliers[1];
            const ColorRGBA32 a = ColorRGBA32::FromUInt32(maxTable.m_Colors[0]);
            const ColorRGBA32 b = ColorRGBA32::FromUInt32(maxTable.m_Colors[1]);
            for (size_t i = first; i < end; ++i)
            {
                const uint32_t w = (m * (std::clamp(ParticleTime16(time(i)), t0, t1) - t0)) >> 16;
                auto mix = [w](uint8_t x, uint8_t y) { return uint8_t(int(x) + ((int(y) - int(x)) * int(w) >> 8)); };
                colors[i] = TintParticleColor(colors[i], ColorRGBA32(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b),
                                                                     mix(a.a, b.a)));
            }
            break;
        }
        for (size_t i = first; i < end; ++i)
            colors[i] = TintParticleColor(colors[i], LookupGradientTable(maxTable, ParticleTime16(time(i))));
        break;
    case 2:
        for (size_t i = first; i < end; ++i)
            colors[i] = TintParticleColor(colors[i],
                                          BlendParticleColor(gradient.minColor, gradient.maxColor, randomByte(i)));
        break;
    default:
        for (size_t i = first; i < end; ++i)
            colors[i] = TintParticleColor(colors[i], gradient.maxColor);
        break;
    }
}

// Time functions over a buffer: the particle's age, or its speed time.
struct AgeOf
{
    const float* lifetimes;
    const float* startLifetimes;
    explicit AgeOf(const ParticleBuffer& b) : lifetimes(b.lifetime.data()), startLifetimes(b.startLifetime.data()) {}
    float operator()(size_t i) const { return NormalizedAge(startLifetimes[i], lifetimes[i]); }
};

// Ages the caller worked out once for every module of the step.
struct KnownAges
{
    const float* ages;
    float operator()(size_t i) const { return ages[i]; }
};

// Calls body with the ages given, or with the buffer's when none are.
template<class Body>
void WithAges(const ParticleBuffer& buffer, const float* ages, Body&& body)
{
    if (ages != nullptr)
        body(KnownAges{ ages });
    else
        body(AgeOf(buffer));
}

struct SpeedTimeOf
{
    const Vector3f* velocity;
    const Vector3f* animated;
    SpeedTime speedTime;
    SpeedTimeOf(const ParticleBuffer& b, const Vector2f& range)
        : velocity(b.velocity.data()), animated(b.animatedVelocity.data()), speedTime(range)
    {
    }
    float operator()(size_t i) const { return speedTime(velocity[i] + animated[i]); }
};
} // namespace

void VelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                            ParticleBuffer& buffer, size_t first, size_t end, const float* ages)
{
    Matrix4x4f toSimulation, toModule;
    const bool convert = ModuleFrames(toSimulation, toModule, settings, state, inWorldSpace);
    Vector3f* animated = buffer.animatedVelocity.data();
    // The conversion is chosen once per call, not tested per particle.
    WithAges(buffer, ages, [&](auto age) {
        if (convert)
            ForEachAxisValue(x, y, z, buffer, first, end, kVelocitySalt, age,
                             [animated, m = toSimulation](size_t i, const Vector3f& v) {
                                 animated[i] += m.MultiplyVector3(v);
                             });
        else
            ForEachAxisValue(x, y, z, buffer, first, end, kVelocitySalt, age,
                             [animated](size_t i, const Vector3f& v) { animated[i] += v; });
    });
}

void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                         ParticleBuffer& buffer, size_t first, size_t end, float dt, const float* ages)
{
    Matrix4x4f toSimulation, toModule;
    const bool convert = ModuleFrames(toSimulation, toModule, settings, state, inWorldSpace);
    Vector3f* velocity = buffer.velocity.data();
    auto add = [&](size_t i, const Vector3f& v) {
        velocity[i] += (convert ? toSimulation.MultiplyVector3(v) : v) * dt;
    };
    if (!randomizePerFrame)
    {
        WithAges(buffer, ages, [&](auto age) {
            if (convert)
                ForEachAxisValue(x, y, z, buffer, first, end, kForceSalt, age,
                                 [velocity, dt, m = toSimulation](size_t i, const Vector3f& v) {
                                     velocity[i] += m.MultiplyVector3(v) * dt;
                                 });
            else
                ForEachAxisValue(x, y, z, buffer, first, end, kForceSalt, age,
                                 [velocity, dt](size_t i, const Vector3f& v) { velocity[i] += v * dt; });
        });
        return;
    }
    // Fresh draws for every particle and step from the module's own sequence,
    // three per particle whether a curve uses them or not.
    AgeOf age(buffer);
    for (size_t i = first; i < end; ++i)
    {
        const float t = age(i);
        const float r1 = random.NextFloat(), r2 = random.NextFloat(), r3 = random.NextFloat();
        add(i, Vector3f(x.Evaluate(t, r1), y.Evaluate(t, r2), z.Evaluate(t, r3)));
    }
}

void ClampVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                 ParticleBuffer& buffer, size_t first, size_t end, const float* ages)
{
    Vector3f* velocity = buffer.velocity.data();
    const Vector3f* animated = std::as_const(buffer.animatedVelocity).data();
    const float d = dampen;
    if (separateAxis)
    {
        Matrix4x4f toSimulation, toModule;
        const bool convert = ModuleFrames(toSimulation, toModule, settings, state, inWorldSpace);
        AgeOf age(buffer);
        const uint32_t* seeds = buffer.randomSeed.data();
        for (size_t i = first; i < end; ++i)
        {
            const float t = age(i);
            const AxisDraws r(seeds[i], kClampVelocitySalt);
            const float limits[3] = { x.Evaluate(t, r.r1), y.Evaluate(t, r.r2), z.Evaluate(t, r.r3) };
            const Vector3f total = velocity[i] + animated[i];
            Vector3f v = convert ? toModule.MultiplyVector3(total) : total;
            for (int c = 0; c < 3; ++c)
            {
                // A component of exactly 0 counts as positive.
                const float s = LimitAmount(std::fabs(v[c]), limits[c], d);
                v[c] = v[c] < 0.0f ? -s : s;
            }
            velocity[i] = (convert ? toSimulation.MultiplyVector3(v) : v) - animated[i];
        }
        return;
    }
    WithAges(buffer, ages, [&](auto age) {
        ForEachCurveValue(magnitude, buffer, first, end, kClampVelocitySalt, age, [&](size_t i, float l) {
            const Vector3f total = velocity[i] + animated[i];
            const float s = Magnitude(total);
            // A total no longer than this ends the step at rest.
            constexpr float kStill = 0.00001f;
            const Vector3f direction = s > kStill ? total / s : Vector3f(0.0f, 0.0f, 0.0f);
            velocity[i] = direction * LimitAmount(s, l, d) - animated[i];
        });
    });
}

void RotationModule::Update(ParticleBuffer& buffer, size_t first, size_t end, const float* ages)
{
    WithAges(buffer, ages, [&](auto age) { AddRotationalSpeed(curve, buffer, first, end, kRotationSalt, age); });
}

void RotationBySpeedModule::Update(ParticleBuffer& buffer, size_t first, size_t end)
{
    AddRotationalSpeed(curve, buffer, first, end, kRotationBySpeedSalt, SpeedTimeOf(buffer, range));
}

void SizeModule::Update(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end, const float* ages)
{
    WithAges(buffer, ages, [&](auto age) { ScaleSizes(curve, buffer, sizes, first, end, kSizeSalt, age); });
}

void SizeBySpeedModule::Update(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end)
{
    ScaleSizes(curve, buffer, sizes, first, end, kSizeBySpeedSalt, SpeedTimeOf(buffer, range));
}

void ColorModule::Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first, size_t end,
                         const float* ages) const
{
    WithAges(buffer, ages, [&](auto age) { TintColors(gradient, buffer, colors, first, end, kColorSalt, age); });
}

void ColorBySpeedModule::Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first, size_t end) const
{
    TintColors(gradient, buffer, colors, first, end, kColorBySpeedSalt, SpeedTimeOf(buffer, range));
}

void UVModule::Update(const ParticleBuffer& buffer, float* frames, size_t first, size_t end)
{
    constexpr uint32_t kFrameSalt = 0x13740583u, kRowSalt = 0xAF502044u;
    const uint32_t* seeds = buffer.randomSeed.data();
    const AgeOf age(buffer);
    // The fractional part of cycles passes through the curve's value.
    auto position = [&](size_t i) {
        const float g = cycles * frameOverTime.Evaluate(age(i), ParticleRandom(seeds[i], kFrameSalt));
        // A NaN curve value or an infinite cycle count has no place in the
        // sheet, and a tiny negative value rounds up to 1: the first tile.
        const float frac = g - std::floor(g);
        return frac >= 0.0f && frac < 1.0f ? frac : 0.0f;
    };
    if (animationType == 0)
    {
        for (size_t i = first; i < end; ++i)
            frames[i] = position(i);
        return;
    }
    if (animationType != 1)
        return;
    // In floats: stored tile counts may be any size, their int product overflow.
    const float rowSize = float(tilesX) * (1.0f / (float(tilesX) * float(tilesY)));
    if (randomRow)
    {
        for (size_t i = first; i < end; ++i)
        {
            const float frac = position(i);
            const float start = rowSize * std::floor(float(tilesY) * ParticleRandom(seeds[i], kRowSalt));
            frames[i] = (1.0f - frac) * start + frac * (rowSize + start);
        }
        return;
    }
    const float start = rowSize * std::floor(float(tilesY) * (rowSize * float(rowIndex)));
    const float stop = rowSize + start;
    for (size_t i = first; i < end; ++i)
    {
        const float frac = position(i);
        frames[i] = stop * frac + start * (1.0f - frac);
    }
}

namespace
{
bool AllTwoSegment(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return x.HasTwoSegmentForms() && y.HasTwoSegmentForms() && z.HasTwoSegmentForms();
}

// The displacement box of three axes' integral ranges times scale, brought
// into the emitter's space (rotation only) when the values are world vectors.
void DisplacementBox(Vector3f& outMin, Vector3f& outMax, const FloatRange ranges[3], float scale, bool inWorldSpace,
                     const Matrix4x4f& emitter)
{
    outMin = Vector3f(ranges[0].min, ranges[1].min, ranges[2].min) * scale;
    outMax = Vector3f(ranges[0].max, ranges[1].max, ranges[2].max) * scale;
    if (!inWorldSpace)
        return;
    Matrix4x4f toLocal;
    Matrix4x4f::InvertAffinePart(emitter, toLocal);
    toLocal.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    AABB box((outMin + outMax) * 0.5f, (outMax - outMin) * 0.5f), local;
    TransformAABBByCorners(box, toLocal, local);
    outMin = local.m_Center - local.m_Extent;
    outMax = local.m_Center + local.m_Extent;
}
} // namespace

void RotationModule::StepProcedural(ParticleBuffer& buffer)
{
    const CurveIntegral integral(curve, curve.HasTwoSegmentForms(), false);
    const AgeOf age(buffer);
    for (size_t i = 0; i < buffer.Count(); ++i)
        buffer.rotation[i] +=
            buffer.startLifetime[i] * integral.Blend(age(i), ParticleRandom(buffer.randomSeed[i], kRotationSalt));
}

void VelocityModule::StepProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                    ParticleBuffer& buffer)
{
    Matrix4x4f toSimulation, toModule;
    const bool convert = ModuleFrames(toSimulation, toModule, settings, state, inWorldSpace);
    const bool two = AllTwoSegment(x, y, z);
    const CurveIntegral ix(x, two, false), iy(y, two, false), iz(z, two, false);
    const AgeOf age(buffer);
    Vector3f* animated = buffer.animatedVelocity.data();
    for (size_t i = 0; i < buffer.Count(); ++i)
    {
        const float t = age(i);
        const AxisDraws r(buffer.randomSeed[i], kVelocitySalt);
        Vector3f moved = Vector3f(ix.Blend(t, r.r1), iy.Blend(t, r.r2), iz.Blend(t, r.r3)) * buffer.startLifetime[i];
        Vector3f value(x.Evaluate(t, r.r1), y.Evaluate(t, r.r2), z.Evaluate(t, r.r3));
        if (convert)
            moved = toSimulation.MultiplyVector3(moved), value = toSimulation.MultiplyVector3(value);
        buffer.position[i] += moved;
        animated[i] += value;
    }
}

void ForceModule::StepProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                 ParticleBuffer& buffer)
{
    Matrix4x4f toSimulation, toModule;
    const bool convert = ModuleFrames(toSimulation, toModule, settings, state, inWorldSpace);
    const bool two = AllTwoSegment(x, y, z);
    const CurveIntegral vx(x, two, false), vy(y, two, false), vz(z, two, false);
    const CurveIntegral px(x, two, true), py(y, two, true), pz(z, two, true);
    const AgeOf age(buffer);
    for (size_t i = 0; i < buffer.Count(); ++i)
    {
        const float t = age(i);
        const AxisDraws r(buffer.randomSeed[i], kForceSalt);
        const float L = buffer.startLifetime[i];
        Vector3f dv = Vector3f(vx.Blend(t, r.r1), vy.Blend(t, r.r2), vz.Blend(t, r.r3)) * L;
        Vector3f dp = Vector3f(px.Blend(t, r.r1), py.Blend(t, r.r2), pz.Blend(t, r.r3)) * (L * L);
        if (convert)
            dv = toSimulation.MultiplyVector3(dv), dp = toSimulation.MultiplyVector3(dp);
        buffer.velocity[i] += dv;
        buffer.position[i] += dp;
    }
}

void VelocityModule::EstimateDisplacementBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& emitter,
                                                float L) const
{
    const FloatRange ranges[3] = { x.IntegralRange(), y.IntegralRange(), z.IntegralRange() };
    DisplacementBox(outMin, outMax, ranges, L, inWorldSpace, emitter);
}

void ForceModule::EstimateDisplacementBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& emitter,
                                             float L) const
{
    const FloatRange ranges[3] = { x.DoubleIntegralRange(), y.DoubleIntegralRange(), z.DoubleIntegralRange() };
    DisplacementBox(outMin, outMax, ranges, L * L, inWorldSpace, emitter);
}
