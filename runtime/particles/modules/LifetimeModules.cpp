// The per-particle updates of the lifetime and by-speed modules: velocity,
// force and the velocity limit in the simulation step, rotation by age and
// by speed, and the size and colour tints of the render copies.
#include "runtime/particles/modules/LifetimeModules.h"

#include "runtime/core/math/AABB.h"
#include "runtime/particles/modules/InitialModule.h"
#include "runtime/particles/modules/ModuleEvaluation.h"
#include "runtime/particles/modules/ModuleLanes.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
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

using ParticleLanes::float4;

// The forms a loop can evaluate four particles at a time: neither reads a
// particle's draw nor a keyed curve.
template<CurveForm F>
constexpr bool kLaneForm = F == CurveForm::kConstant || F == CurveForm::kMax;

// A lane form's value at four times.
template<CurveForm F>
class FormLanes
{
public:
    explicit FormLanes(const MinMaxCurve& c) : m_Scalar(Simd::Splat(c.GetScalar())), m_Max(c.GetMaxForm()) {}
    float4 operator()(float4 t) const
    {
        if constexpr (F == CurveForm::kConstant)
            return m_Scalar;
        else
            return m_Max(t);
    }

private:
    float4 m_Scalar;
    ParticleLanes::TwoSegment m_Max;
};

// Adds x, y and z lanes to four packed vectors.
inline void AddToVectors(float* p, float4 x, float4 y, float4 z)
{
    float4 px, py, pz;
    ParticleLanes::LoadVectors(p, px, py, pz);
    ParticleLanes::StoreVectors(p, Simd::Add(px, x), Simd::Add(py, y), Simd::Add(pz, z));
}

// Time functions that give four particles' times at once (the ages do).
template<class Time>
concept LaneTime = requires(const Time& time, size_t i) {
    time.Lanes(i);
};

// Four particles' times, reached through a generic lambda's own parameter:
// clang checks the calls of a discarded branch that do not depend on it, so a
// time without lanes would not compile there.
template<class Tag, class Time>
auto TimeLanes(const Time& time, size_t i, Tag)
{
    return time.Lanes(i);
}

// One curve's value per particle of [first, end) at the time time(i), with
// the first draw of the salt; each(i, v) takes the value. With a lane form
// and a lane time, each4(i, v) takes four particles' values from i on, and
// each the last few.
template<class Time, class Each, class Each4>
void ForEachCurveValue(MinMaxCurve& curve, const ParticleBuffer& buffer, size_t first, size_t end, uint32_t salt,
                       Time time, Each each, Each4 each4)
{
    const uint32_t* seeds = buffer.randomSeed.data();
    WithCurveForm(SelectCurveForm(curve), [&](auto form) {
        constexpr CurveForm F = decltype(form)::value;
        size_t i = first;
        if constexpr (kLaneForm<F> && LaneTime<Time> && !std::is_same_v<Each4, std::nullptr_t>)
        {
            const FormLanes<F> lanes(curve);
            for (; i + 4 <= end; i += 4)
                each4(i, lanes(TimeLanes(time, i, form)));
        }
        const FormValues<F> value(curve);
        for (; i < end; ++i)
            each(i, value(time(i), ParticleRandom(seeds[i], salt)));
    });
}

template<class Time, class Each>
void ForEachCurveValue(MinMaxCurve& curve, const ParticleBuffer& buffer, size_t first, size_t end, uint32_t salt,
                       Time time, Each each)
{
    ForEachCurveValue(curve, buffer, first, end, salt, time, each, nullptr);
}

// The three axes' value per particle at the time time(i) (its age), through
// the loop the three curves select; each(i, v) takes the vector in the
// module's space, each4(i, x, y, z) four particles' vectors from i on when
// the form and the time allow.
template<class Time, class Each, class Each4>
void ForEachAxisValue(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const ParticleBuffer& buffer, size_t first,
                      size_t end, uint32_t salt, Time time, Each each, Each4 each4)
{
    const uint32_t* seeds = buffer.randomSeed.data();
    WithCurveForm(SelectAxisForm(x, y, z), [&](auto form) {
        constexpr CurveForm F = decltype(form)::value;
        size_t i = first;
        if constexpr (kLaneForm<F> && LaneTime<Time>)
        {
            const FormLanes<F> lx(x), ly(y), lz(z);
            for (; i + 4 <= end; i += 4)
            {
                const float4 t = TimeLanes(time, i, form);
                each4(i, lx(t), ly(t), lz(t));
            }
        }
        const FormValues<F> vx(x), vy(y), vz(z);
        for (; i < end; ++i)
        {
            const float t = time(i);
            const AxisDraws r(seeds[i], salt);
            each(i, Vector3f(vx(t, r.r1), vy(t, r.r2), vz(t, r.r3)));
        }
    });
}

// Adds to every rotational speed of [first, end) the curve at time(i); with
// kOverwrite the speeds are taken as 0 and not read.
template<bool kOverwrite = false, class Time>
void AddRotationalSpeed(MinMaxCurve& curve, ParticleBuffer& buffer, size_t first, size_t end, uint32_t salt, Time time)
{
    if (!buffer.HasRotationalSpeed())
        return;
    float* spin = buffer.rotationalSpeed.data();
    if constexpr (kOverwrite)
        ForEachCurveValue(
            curve, buffer, first, end, salt, time, [spin](size_t i, float v) { spin[i] = 0.0f + v; },
            [spin](size_t i, float4 v) { Simd::Store4(spin + i, Simd::Add(Simd::Splat(0.0f), v)); });
    else
        ForEachCurveValue(
            curve, buffer, first, end, salt, time, [spin](size_t i, float v) { spin[i] += v; },
            [spin](size_t i, float4 v) { Simd::Store4(spin + i, Simd::Add(Simd::Load4(spin + i), v)); });
}

// Scales every render size by the curve at time(i); a factor that is not
// above 0 (NaN too) gives size 0.
template<class Time>
void ScaleSizes(MinMaxCurve& curve, const ParticleBuffer& buffer, float* sizes, size_t first, size_t end, uint32_t salt,
                Time time)
{
    const float4 zero = Simd::Splat(0.0f);
    ForEachCurveValue(
        curve, buffer, first, end, salt, time, [sizes](size_t i, float v) { sizes[i] = v > 0.0f ? sizes[i] * v : 0.0f; },
        [sizes, zero](size_t i, float4 v) {
            Simd::Store4(sizes + i,
                         ParticleLanes::Select(_mm_cmpgt_ps(v, zero), Simd::Mul(Simd::Load4(sizes + i), v), zero));
        });
}

// The two-entry gradient blend and the tint of four particles, in integer
// lanes with the scalar code's results: a channel's a + ((b - a) · w >> 8)
// keeps only bits 8 to 15 of the product, which the 16-bit product already
// holds whatever the signs, and the tint's products stay below 65536.
class TwoKeyBlendLanes
{
public:
    TwoKeyBlendLanes(uint32_t t0, uint32_t t1, uint32_t multiplier, ColorRGBA32 a, ColorRGBA32 b)
        : m_T0(_mm_set1_epi32(int(t0))), m_T1(_mm_set1_epi32(int(t1))), m_Multiplier(_mm_set1_epi32(int(multiplier)))
    {
        const __m128i zero = _mm_setzero_si128();
        m_From = _mm_unpacklo_epi8(_mm_set1_epi32(Packed(a)), zero);
        m_Difference = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(Packed(b)), zero), m_From);
    }
    // colors[0..3] tinted by the blend at the four ages.
    void Tint(ColorRGBA32* colors, float4 ages) const
    {
        const __m128i w = Weights(Time16(ages));
        // Each particle's weight in its four channels' 16-bit lanes.
        const __m128i w01 = _mm_unpacklo_epi32(w, w), w23 = _mm_unpackhi_epi32(w, w);
        const __m128i spread01 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(w01, 0), 0);
        const __m128i spread23 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(w23, 0), 0);
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors));
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = TintChannels(_mm_unpacklo_epi8(packed, zero), spread01);
        const __m128i high = TintChannels(_mm_unpackhi_epi8(packed, zero), spread23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors), _mm_packus_epi16(low, high));
    }

private:
    static int Packed(ColorRGBA32 c)
    {
        int bits;
        std::memcpy(&bits, &c, sizeof(bits));
        return bits;
    }
    static __m128i Select(__m128i mask, __m128i a, __m128i b)
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // ParticleTime16 per lane.
    static __m128i Time16(float4 x)
    {
        const __m128i scaled = _mm_cvttps_epi32(Simd::Add(Simd::Mul(x, Simd::Splat(65535.0f)), Simd::Splat(0.5f)));
        const __m128i above0 = _mm_castps_si128(_mm_cmpgt_ps(x, Simd::Splat(0.0f)));
        const __m128i above1 = _mm_castps_si128(_mm_cmpgt_ps(x, Simd::Splat(1.0f)));
        return Select(above1, _mm_set1_epi32(65535), _mm_and_si128(above0, scaled));
    }
    // (multiplier · (clamp(t, t0, t1) - t0)) >> 16 in 32-bit unsigned arithmetic.
    __m128i Weights(__m128i t) const
    {
        t = Select(_mm_cmplt_epi32(t, m_T0), m_T0, Select(_mm_cmpgt_epi32(t, m_T1), m_T1, t));
        const __m128i d = _mm_sub_epi32(t, m_T0);
        const __m128i even = _mm_mul_epu32(d, m_Multiplier);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(d, 32), m_Multiplier);
        const __m128i low16 = _mm_set_epi32(0, 0xFFFF, 0, 0xFFFF);
        return _mm_or_si128(_mm_and_si128(_mm_srli_epi64(even, 16), low16),
                            _mm_slli_epi64(_mm_and_si128(_mm_srli_epi64(odd, 16), low16), 32));
    }
    // Two particles' channels (16-bit lanes) times their blend's.
    __m128i TintChannels(__m128i channels, __m128i weights) const
    {
        const __m128i byte = _mm_set1_epi16(0xFF);
        const __m128i blend =
            _mm_and_si128(_mm_add_epi16(m_From, _mm_srli_epi16(_mm_mullo_epi16(m_Difference, weights), 8)), byte);
        return _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(blend, _mm_set1_epi16(1)), channels), 8);
    }

    __m128i m_T0, m_T1, m_Multiplier;
    __m128i m_From, m_Difference; // two particles' channels: a, and b - a
};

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
            size_t i = first;
            if constexpr (LaneTime<Time>)
            {
                const TwoKeyBlendLanes blend(t0, t1, m, a, b);
                for (; i + 4 <= end; i += 4)
                    blend.Tint(colors + i, time.Lanes(i));
            }
            for (; i < end; ++i)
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
    float4 Lanes(size_t i) const { return ParticleLanes::NormalizedAges(startLifetimes + i, lifetimes + i); }
};

// Ages the caller worked out once for every module of the step.
struct KnownAges
{
    const float* ages;
    float operator()(size_t i) const { return ages[i]; }
    float4 Lanes(size_t i) const { return Simd::Load4(ages + i); }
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

// Calls body(std::bool_constant<flag>()).
template<class Body>
void WithFlag(bool flag, Body&& body)
{
    if (flag)
        body(std::true_type());
    else
        body(std::false_type());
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
                            ParticleBuffer& buffer, size_t first, size_t end, const float* ages, bool overwrite)
{
    Matrix4x4f toSimulation, toModule;
    const bool convert = ModuleFrames(toSimulation, toModule, settings, state, inWorldSpace);
    Vector3f* animated = buffer.animatedVelocity.data();
    // The conversion and the overwrite are chosen once per call, not tested
    // per particle. An overwrite adds to +0, as the cleared vector would.
    WithFlag(overwrite, [&](auto overwriting) {
        constexpr bool kOverwrite = decltype(overwriting)::value;
        auto addOne = [animated](size_t i, const Vector3f& v) {
            if constexpr (kOverwrite)
                animated[i] = Vector3f(0.0f + v.x, 0.0f + v.y, 0.0f + v.z);
            else
                animated[i] += v;
        };
        auto addFour = [animated](size_t i, float4 vx, float4 vy, float4 vz) {
            if constexpr (kOverwrite)
            {
                const float4 zero = Simd::Splat(0.0f);
                ParticleLanes::StoreVectors(&animated[i].x, Simd::Add(zero, vx), Simd::Add(zero, vy),
                                            Simd::Add(zero, vz));
            }
            else
                AddToVectors(&animated[i].x, vx, vy, vz);
        };
        WithAges(buffer, ages, [&](auto age) {
            if (convert)
                ForEachAxisValue(
                    x, y, z, buffer, first, end, kVelocitySalt, age,
                    [addOne, m = toSimulation](size_t i, const Vector3f& v) { addOne(i, m.MultiplyVector3(v)); },
                    [addFour, m = ParticleLanes::VectorMatrix(toSimulation)](size_t i, float4 vx, float4 vy, float4 vz) {
                        m(vx, vy, vz);
                        addFour(i, vx, vy, vz);
                    });
            else
                ForEachAxisValue(x, y, z, buffer, first, end, kVelocitySalt, age, addOne, addFour);
        });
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
        const float4 step = Simd::Splat(dt);
        WithAges(buffer, ages, [&](auto age) {
            if (convert)
                ForEachAxisValue(
                    x, y, z, buffer, first, end, kForceSalt, age,
                    [velocity, dt, m = toSimulation](size_t i, const Vector3f& v) {
                        velocity[i] += m.MultiplyVector3(v) * dt;
                    },
                    [velocity, step, m = ParticleLanes::VectorMatrix(toSimulation)](size_t i, float4 vx, float4 vy,
                                                                                      float4 vz) {
                        m(vx, vy, vz);
                        AddToVectors(&velocity[i].x, Simd::Mul(vx, step), Simd::Mul(vy, step), Simd::Mul(vz, step));
                    });
            else
                ForEachAxisValue(
                    x, y, z, buffer, first, end, kForceSalt, age,
                    [velocity, dt](size_t i, const Vector3f& v) { velocity[i] += v * dt; },
                    [velocity, step](size_t i, float4 vx, float4 vy, float4 vz) {
                        AddToVectors(&velocity[i].x, Simd::Mul(vx, step), Simd::Mul(vy, step), Simd::Mul(vz, step));
                    });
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
    // A total no longer than this ends the step at rest.
    constexpr float kStill = 0.00001f;
    const float4 still = Simd::Splat(kStill), dampenLanes = Simd::Splat(d), keep = Simd::Splat(1.0f - d);
    const float4 zero = Simd::Splat(0.0f);
    WithAges(buffer, ages, [&](auto age) {
        ForEachCurveValue(
            magnitude, buffer, first, end, kClampVelocitySalt, age,
            [&](size_t i, float l) {
                const Vector3f total = velocity[i] + animated[i];
                const float s = Magnitude(total);
                const Vector3f direction = s > kStill ? total / s : Vector3f(0.0f, 0.0f, 0.0f);
                velocity[i] = direction * LimitAmount(s, l, d) - animated[i];
            },
            [&](size_t i, float4 l) {
                float4 vx, vy, vz, ax, ay, az;
                ParticleLanes::LoadVectors(&velocity[i].x, vx, vy, vz);
                ParticleLanes::LoadVectors(&animated[i].x, ax, ay, az);
                const float4 tx = Simd::Add(vx, ax), ty = Simd::Add(vy, ay), tz = Simd::Add(vz, az);
                const float4 s = _mm_sqrt_ps(
                    Simd::Add(Simd::Add(Simd::Mul(tx, tx), Simd::Mul(ty, ty)), Simd::Mul(tz, tz)));
                const float4 moving = _mm_cmpgt_ps(s, still);
                const float4 amount = ParticleLanes::Select(
                    _mm_cmpgt_ps(s, l), Simd::Add(Simd::Mul(dampenLanes, l), Simd::Mul(keep, s)), s);
                auto limited = [&](float4 t, float4 a) {
                    const float4 direction = ParticleLanes::Select(moving, _mm_div_ps(t, s), zero);
                    return Simd::Sub(Simd::Mul(direction, amount), a);
                };
                ParticleLanes::StoreVectors(&velocity[i].x, limited(tx, ax), limited(ty, ay), limited(tz, az));
            });
    });
}

void RotationModule::Update(ParticleBuffer& buffer, size_t first, size_t end, const float* ages, bool overwrite)
{
    WithAges(buffer, ages, [&](auto age) {
        if (overwrite)
            AddRotationalSpeed<true>(curve, buffer, first, end, kRotationSalt, age);
        else
            AddRotationalSpeed(curve, buffer, first, end, kRotationSalt, age);
    });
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
