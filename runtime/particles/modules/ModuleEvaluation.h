// The rules the lifetime and by-speed modules share: a particle's curve time,
// its per-module random draws, the loop a curve's state selects (chosen once
// per call, so no state test runs per particle) and the matrices between the
// simulation's space and a module's.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/particles/MinMaxCurve.h"
#include "runtime/particles/ParticleRandom.h"

#include <cstdint>
#include <type_traits>

// 0 at emission, 1 when the lifetime has run out.
inline float NormalizedAge(float startLifetime, float lifetime) { return (startLifetime - lifetime) / startLifetime; }

// The speed time of a by-speed module: speed * scale + offset, clamped to [0, 1].
struct SpeedTime
{
    float scale, offset;
    explicit SpeedTime(const Vector2f& range)
    {
        scale = 1.0f / (range.y - range.x);
        offset = -range.x * scale;
    }
    float operator()(const Vector3f& totalVelocity) const
    {
        const float t = Magnitude(totalVelocity) * scale + offset;
        return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
};

// The evaluation form a fast loop applies to every particle.
enum class CurveForm
{
    kConstant, // the scalar
    kCurve,    // max curve times the scalar, blended with the min curve in state 2
    kRandom,   // the two-segment forms blended by the draw
    kMax,      // the max two-segment form
};

// One curve: constant, then without two-segment forms the curve loop, then
// the random states, then the max form.
inline CurveForm SelectCurveForm(const MinMaxCurve& c)
{
    if (c.GetState() == kMinMaxConstant)
        return CurveForm::kConstant;
    if (!c.HasTwoSegmentForms())
        return CurveForm::kCurve;
    if (c.GetState() == kMinMaxRandomBetweenCurves || c.GetState() == kMinMaxRandomBetweenConstants)
        return CurveForm::kRandom;
    return CurveForm::kMax;
}

// Three axis curves share one loop.
inline CurveForm SelectAxisForm(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    const MinMaxCurve* axes[3] = { &x, &y, &z };
    bool allConstant = true, allRandom = true, allTwoSegment = true;
    for (const MinMaxCurve* c : axes)
    {
        allConstant &= c->GetState() == kMinMaxConstant;
        allRandom &= c->GetState() == kMinMaxRandomBetweenCurves || c->GetState() == kMinMaxRandomBetweenConstants;
        allTwoSegment &= c->HasTwoSegmentForms();
    }
    if (allConstant)
        return CurveForm::kConstant;
    if (allRandom && allTwoSegment)
        return CurveForm::kRandom;
    if (!allTwoSegment)
        return CurveForm::kCurve;
    return CurveForm::kMax;
}

// One curve's evaluation in a form, for one particle loop: the scalar,
// state and two-segment forms are copied out of the curve, so the loop's
// float stores (which might alias the module's fields, as far as the
// compiler knows) do not make it read them again for every particle.
template<CurveForm Form>
class FormValues
{
public:
    explicit FormValues(MinMaxCurve& c)
        : m_Curve(&c), m_Scalar(c.GetScalar()), m_State(c.GetState()), m_Max(c.GetMaxForm()), m_Min(c.GetMinForm())
    {
    }
    float operator()(float t, float r) const
    {
        if constexpr (Form == CurveForm::kConstant)
            return m_Scalar;
        else if constexpr (Form == CurveForm::kCurve)
        {
            float v = m_Curve->GetMaxCurve().Evaluate(t) * m_Scalar;
            if (m_State == kMinMaxRandomBetweenCurves)
                v = r * v + (1.0f - r) * m_Curve->GetMinCurve().Evaluate(t) * m_Scalar;
            return v;
        }
        else if constexpr (Form == CurveForm::kRandom)
            return (1.0f - r) * m_Min.Evaluate(t) + r * m_Max.Evaluate(t);
        else
            return m_Max.Evaluate(t);
    }

private:
    MinMaxCurve* m_Curve;
    float m_Scalar;
    int16_t m_State;
    TwoSegmentCurve m_Max, m_Min;
};

// Calls body(std::integral_constant<CurveForm, form>) with the form as a
// compile-time value, so the particle loop inside is built once per form.
template<class Body>
inline void WithCurveForm(CurveForm form, Body&& body)
{
    switch (form)
    {
    case CurveForm::kConstant:
        body(std::integral_constant<CurveForm, CurveForm::kConstant>());
        break;
    case CurveForm::kCurve:
        body(std::integral_constant<CurveForm, CurveForm::kCurve>());
        break;
    case CurveForm::kRandom:
        body(std::integral_constant<CurveForm, CurveForm::kRandom>());
        break;
    case CurveForm::kMax:
        body(std::integral_constant<CurveForm, CurveForm::kMax>());
        break;
    }
}

// The first three draws of a particle's sequence for one module (x, y, z).
struct AxisDraws
{
    float r1, r2, r3;
    AxisDraws(uint32_t seed, uint32_t salt)
    {
        ParticleRandomGenerator g = MakeParticleGenerator(seed, salt);
        r1 = g.NextFloat();
        r2 = g.NextFloat();
        r3 = g.NextFloat();
    }
};

// The integral (or double integral) over [0, t] of a curve's min and max
// forms: the two-segment forms when told to use them, else the segmented
// forms built from the curves.
class CurveIntegral
{
public:
    CurveIntegral(const MinMaxCurve& curve, bool useTwoSegment, bool twice)
        : m_TwoSegment(useTwoSegment), m_Twice(twice)
    {
        if (useTwoSegment)
        {
            m_TwoMax = curve.GetMaxForm();
            m_TwoMin = curve.GetMinForm();
            if (twice)
                m_TwoMax.DoubleIntegrate(), m_TwoMin.DoubleIntegrate();
            else
                m_TwoMax.Integrate(), m_TwoMin.Integrate();
            return;
        }
        curve.BuildSegmentedForms(m_SegMax, m_SegMin);
        if (twice)
            m_SegMax.DoubleIntegrate(), m_SegMin.DoubleIntegrate();
        else
            m_SegMax.Integrate(), m_SegMin.Integrate();
    }
    // (1 - r) times the min form's integral plus r times the max form's.
    float Blend(float t, float r) const { return (1.0f - r) * Of(m_TwoMin, m_SegMin, t) + r * Of(m_TwoMax, m_SegMax, t); }

private:
    float Of(const TwoSegmentCurve& two, const SegmentedCurve& segmented, float t) const
    {
        if (m_TwoSegment)
            return m_Twice ? two.EvaluateDoubleIntegral(t) : two.EvaluateIntegral(t);
        return m_Twice ? segmented.EvaluateDoubleIntegral(t) : segmented.EvaluateIntegral(t);
    }

    bool m_TwoSegment, m_Twice;
    TwoSegmentCurve m_TwoMax, m_TwoMin;
    SegmentedCurve m_SegMax, m_SegMin;
};

// When exactly one of a and b holds: out1 = m and out2 its affine inverse for
// a, the other way round for b; true. Otherwise both the identity; false.
bool EmitterFramePair(Matrix4x4f& out1, Matrix4x4f& out2, bool a, bool b, const Matrix4x4f& m);
// The first of the pair alone.
bool EmitterFrameMatrix(Matrix4x4f& out, bool a, bool b, const Matrix4x4f& m);

// The salts of the modules' random sequences.
constexpr uint32_t kClampVelocitySalt = 0x13371337u;
constexpr uint32_t kColorSalt = 0x591BC05Cu;
constexpr uint32_t kColorBySpeedSalt = 0x40EB95E4u;
constexpr uint32_t kForceSalt = 0x12460F3Bu;
constexpr uint32_t kRotationSalt = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeedSalt = 0xDEC4AEA1u;
constexpr uint32_t kSizeSalt = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSalt = 0xF3857F6Fu;
constexpr uint32_t kVelocitySalt = 0xE0FBD834u;
