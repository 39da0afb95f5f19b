// MinMaxCurve forms: two-segment splits, key walking, integrals against
// numeric integration, cubic roots and the per-particle random.
#include "runtime/particles/MinMaxCurve.h"
#include "runtime/particles/ParticleRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Curves are built key by key here, SetCurve puts them into a MinMaxCurve, and NumericIntegral
// provides a reference that shares none of the closed integral code. The tests compare the curve's
// fast forms with plain evaluation or with values worked out by hand.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.AddKey(k);
    return curve;
}

// The min curve is the same curve with its first key 0.5 lower, so a result that wrongly mixes it
// in differs from the max curve alone.
void SetCurve(MinMaxCurve& c, const AnimationCurve& curve, int16_t state, float scalar)
{
    c.GetMaxCurve() = curve;
    c.GetMinCurve() = curve;
    c.GetMinCurve().GetKeys()[0].value -= 0.5f;
    // The key was changed in place, behind the curve's back; evaluation could otherwise use data
    // cached from the old value.
    c.GetMinCurve().InvalidateCache();
    c.SetScalar(scalar);
    c.SetState(state);
}

// Midpoint rule over 4000 slices of width t / n, so at t = 1 the first sample is at 0.000125. The
// curve is passed by value, which keeps evaluation from touching the caller's copy. At t = 0 the
// result is 0.
double NumericIntegral(AnimationCurve curve, float scale, float t)
{
    const int n = 4000;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += curve.Evaluate((float(i) + 0.5f) * t / n) * scale;
    return sum * t / n;
}
} // namespace

TEST(CurveTests, TwoSegmentFormsAndKeyWalking)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        bool twoSegment;
        float split;
    };
    // Two or three keys fit two segments if the first is at 0. The split is the middle key's time,
    // or 1 when there is no middle key.
    const Case cases[] = {
        { "three keys at 0, 0.3, 1", MakeCurve({ { 0.0f, 0.0f }, { 0.3f, 2.0f }, { 1.0f, 1.0f } }), true, 0.3f },
        { "two keys", MakeCurve({ { 0.0f, 1.0f }, { 1.0f, 3.0f } }), true, 1.0f },
        { "four keys", MakeCurve({ { 0.0f, 0.0f }, { 0.3f, 2.0f }, { 0.6f, 1.0f }, { 1.0f, 1.0f } }), false, 0.0f },
        { "first key at 0.01", MakeCurve({ { 0.01f, 0.0f }, { 1.0f, 1.0f } }), false, 0.0f },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        MinMaxCurve c;
        SetCurve(c, test.curve, kMinMaxCurve, 2.0f);
        EXPECT_EQ(c.HasTwoSegmentForms(), test.twoSegment);
        if (test.twoSegment)
        {
            EXPECT_FLOAT_EQ(c.GetMaxForm().split, test.split);
        }
        AnimationCurve walk = test.curve;
        // The times cover the split at 0.3 and both sides of it. Curves without two-segment forms
        // go through the same comparison, so either path must equal the plain curve times the
        // scalar 2. The random 0.3 has no effect in this state.
        for (float t : { 0.0f, 0.1f, 0.3f, 0.45f, 0.8f, 1.0f })
            EXPECT_NEAR(c.Evaluate(t, 0.3f), walk.Evaluate(t) * 2.0f, 1e-4f) << t;
    }
}

TEST(CurveTests, StatesEvaluateByTheirTable)
{
    MinMaxCurve c;
    c.GetMaxCurve() = MakeCurve({ { 0.0f, 4.0f }, { 1.0f, 8.0f } });
    c.GetMinCurve() = MakeCurve({ { 0.0f, 2.0f }, { 0.5f, 0.0f }, { 1.0f, 2.0f } });
    c.SetScalar(0.5f);
    struct Case
    {
        int16_t state;
        float t, r, expected;
    };
    // Keys without slopes ease between their values, so at 0.5 the max curve is 6 and the min
    // curve is 0. The curve state gives 6 · 0.5 = 3; the random one gives lerp(0, 6, 0.25) · 0.5 =
    // 0.75. The constant state is the scalar alone.
    const Case cases[] = {
        { kMinMaxConstant, 0.7f, 0.2f, 0.5f },
        { kMinMaxCurve, 0.5f, 0.2f, 3.0f },
        { kMinMaxRandomBetweenCurves, 0.5f, 0.25f, 0.75f },
        // Only the first keys count: lerp(2, 4, 0.5) · 0.5.
        { kMinMaxRandomBetweenConstants, 0.9f, 0.5f, 1.5f },
    };
    for (const Case& test : cases)
    {
        c.SetState(test.state);
        EXPECT_NEAR(c.Evaluate(test.t, test.r), test.expected, 1e-5f) << test.state;
    }
}

TEST(CurveTests, IntegralRangesMatchNumericIntegration)
{
    // A fixed seed gives the same curves on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (int round = 0; round < 20; ++round)
    {
        // Even rounds use three keys and odd rounds four, so the ranges are checked both with and
        // without two-segment forms.
        const bool three = round % 2 == 0;
        AnimationCurve curve = three ? MakeCurve({ { 0.0f, value(rng), 0.0f, value(rng) },
                                                   { 0.4f, value(rng), value(rng), value(rng) },
                                                   { 1.0f, value(rng), value(rng), 0.0f } })
                                     : MakeCurve({ { 0.0f, value(rng), 0.0f, value(rng) },
                                                   { 0.2f, value(rng), value(rng), value(rng) },
                                                   { 0.5f, value(rng), value(rng), value(rng) },
                                                   { 0.8f, value(rng), value(rng), 0.0f } });
        MinMaxCurve c;
        SetCurve(c, curve, kMinMaxCurve, 1.5f);
        ASSERT_EQ(c.HasTwoSegmentForms(), three);
        // The extremes start at 0 because the integral at time 0 is 0 and belongs to the range,
        // even if the curve stays positive throughout.
        double lo = 0, hi = 0, dlo = 0, dhi = 0, running = 0;
        const int samples = 200;
        std::vector<double> integral(samples + 1, 0.0);
        for (int i = 1; i <= samples; ++i)
        {
            integral[i] = NumericIntegral(curve, 1.5f, float(i) / samples);
            lo = std::min(lo, integral[i]), hi = std::max(hi, integral[i]);
        }
        // Double integral sampled where the range samples it.
        for (int i = 1; i <= samples; ++i)
        {
            // Trapezoid rule over the stored integrals, each slice 1 / 200 wide.
            running += (integral[i - 1] + integral[i]) * 0.5 / samples;
            // Every tenth sample gives 20 points. Taking all 200 could pick up an extreme between
            // those points that DoubleIntegralRange does not see.
            if (i % 10 == 0)
                dlo = std::min(dlo, running), dhi = std::max(dhi, running);
        }
        const FloatRange range = c.IntegralRange();
        const FloatRange doubleRange = c.DoubleIntegralRange();
        EXPECT_NEAR(range.min, lo, 2e-3) << round;
        EXPECT_NEAR(range.max, hi, 2e-3) << round;
        EXPECT_NEAR(doubleRange.min, dlo, 2e-3) << round;
        EXPECT_NEAR(doubleRange.max, dhi, 2e-3) << round;
    }
}

TEST(CurveTests, SegmentedFormsCountTheirSegments)
{
    struct Case
    {
        std::vector<float> times;
        bool accepted;
    };
    // Seven keys from 0.1 to 0.7 make six spans, plus one before the first key and one after the
    // last. Eight segments fit, nine do not.
    const Case cases[] = {
        { { 0.0f, 1.0f }, true },
        { { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f }, true },        // 6 + 2
        { { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f }, false }, // 7 + 2
    };
    for (const Case& test : cases)
    {
        MinMaxCurve c;
        AnimationCurve curve;
        for (float t : test.times)
            curve.AddKey(Keyframe(t, t));
        c.GetMaxCurve() = curve;
        EXPECT_EQ(c.CanUseSegmentedForms(kMinMaxCurve), test.accepted) << test.times.size();
    }
    SegmentedCurve beyond;
    beyond.BuildFrom(MakeCurve({ { 0.0f, 5.0f } }), 1.0f);
    EXPECT_FLOAT_EQ(beyond.Evaluate(0.5f), 5.0f);
    // Past time 1 the last key's 5 is not held.
    EXPECT_FLOAT_EQ(beyond.Evaluate(1.2f), 1.0f);
}

TEST(CurveTests, SolveCubicRoots)
{
    struct Case
    {
        double a, b, c, d;
        std::vector<double> roots;
    };
    // Coefficients run from the cube down, and leading zeros drop the equation to a lower degree.
    // The first row is (x - 1)(x - 2)(x - 3). A lone constant counts as no roots.
    const Case cases[] = {
        { 1, -6, 11, -6, { 1, 2, 3 } },   // three real roots (trigonometric form)
        { 1, 0, 0, -8, { 2 } },           // one real root
        { 0, 1, -3, 2, { 1, 2 } },        // quadratic
        { 0, 0, 2, -1, { 0.5 } },         // linear
        { 0, 0, 0, 1, {} },               // nothing
        { 0, 1, 0, 1, {} },               // negative discriminant
    };
    for (const Case& test : cases)
    {
        double roots[3];
        const int n = SolveCubicRoots(test.a, test.b, test.c, test.d, roots);
        std::vector<double> found(roots, roots + n);
        // The expected roots are listed in ascending order; sorting means the solver need not
        // return them in any order.
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found.size(), test.roots.size()) << test.a << " " << test.b;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], test.roots[i], 1e-6);
    }
}

// The range is the curve's 1 to 3 times the scalar, without swapping the ends: a scalar of -2
// gives min -2 and max -6. Code that uses it must not assume min <= max.
TEST(CurveTests, ValueRangeKeepsTheScalarsOrder)
{
    MinMaxCurve c;
    c.GetMaxCurve() = MakeCurve({ { 0.0f, 1.0f }, { 1.0f, 3.0f } });
    c.SetState(kMinMaxCurve);
    c.SetScalar(-2.0f);
    const FloatRange range = c.ValueRange();
    EXPECT_FLOAT_EQ(range.min, -2.0f);
    EXPECT_FLOAT_EQ(range.max, -6.0f);
}

TEST(CurveTests, ParticleRandomIsTheFirstDrawOfTheSequence)
{
    for (uint32_t seed : { 0u, 1u, 4920u, 0xDEADBEEFu })
    {
        ParticleRandomGenerator g = MakeParticleGenerator(seed, kStartSpeedSalt);
        EXPECT_EQ(ParticleRandom(seed, kStartSpeedSalt), ParticleRandomGenerator::ToFloat(g.Next23())) << seed;
    }
    // The largest 23-bit draw maps to exactly 1, so the random covers 0 to 1 with both ends
    // included.
    EXPECT_EQ(ParticleRandomGenerator::ToFloat(0x7FFFFFu), 1.0f);
    EXPECT_EQ(ParticleRandomGenerator::ToFloat(0u), 0.0f);
}
