// MinMaxCurve evaluation and ranges, and the two-segment and segmented cubic
// forms with their integrals.
#include "runtime/particles/MinMaxCurve.h"

#include <cmath>
#include <limits>

namespace
{
// Turns animation curves into cubic polynomials that can be evaluated, integrated once or twice,
// and bounded over normalized time 0 to 1. For both polynomial forms BuildFrom comes first, then
// Integrate or DoubleIntegrate exactly once: these rewrite the coefficients in place, after which
// only the matching integral functions give meaningful results. MinMaxCurve evaluates through
// two-segment forms that already contain the scalar, or through the keyframe curves when
// m_TwoSegment is false. Its integral ranges come from temporary integrated copies, with the
// segmented form as the fallback for longer curves.
constexpr float kKeyTimeTolerance = 1e-4f;
// Lies a little past 1 so that t = 1 with some rounding error still finds the last segment.
constexpr float kSegmentedLastEnd = 1.01f;

float EvalCubic(const float c[4], float x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }

// The Hermite cubic between two keys, in x = t - left key time.
void SegmentCoefficients(const AnimationCurve& curve, int lhs, int rhs, float out[4])
{
    AnimationCurveCache<float> cache;
    curve.BuildSegmentCache(cache, lhs, rhs, 0.0f);
    for (int i = 0; i < 4; ++i)
        out[i] = cache.coeff[i];
}

// Integrate has already divided each coefficient by its new power, so one more factor x completes
// the antiderivative: a·x³ is stored as a/4 and yields a/4·x⁴.
float IntegratedValue(const float* c, float x) { return x * EvalCubic(c, x); }
// Two integrations raise each power by two, hence x²: a constant d is stored as d/2 and yields
// d/2·x².
float DoubleIntegratedValue(const float* c, float x) { return x * x * EvalCubic(c, x); }

// Widens range by all key values and by the turning points inside each segment, where the
// derivative is zero. The first curve with keys seeds the range through started, so the caller's
// initial zeros do not count as values; a curve without keys changes nothing.
void AddCurveRange(const AnimationCurve& curve, FloatRange& range, bool& started)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    if (!started)
    {
        range.min = range.max = curve.GetKey(0).value;
        started = true;
    }
    else
        range.Encapsulate(curve.GetKey(0).value);
    for (int k = 0; k + 1 < n; ++k)
    {
        float c[4];
        SegmentCoefficients(curve, k, k + 1, c);
        range.Encapsulate(curve.GetKey(k + 1).value);
        const float length = curve.GetKey(k + 1).time - curve.GetKey(k).time;
        // Solve 3a·x² + 2b·x + c = 0 with the cubic's own thresholds.
        const double a3 = 3.0 * c[0], b2 = 2.0 * c[1];
        double roots[2];
        int count = 0;
        // Dividing by a vanishing 2·a3 would blow up, so the derivative is solved as a line here.
        // If b2 vanishes too, the slope is constant and the key values alone bound the segment.
        if (std::fabs(a3) < 1e-5)
        {
            if (std::fabs(b2) > 1e-5)
                roots[count++] = -double(c[2]) / b2;
        }
        else
        {
            const double disc = b2 * b2 - 4.0 * a3 * c[2];
            if (disc >= 0.0)
            {
                const double s = std::sqrt(disc);
                roots[count++] = (-b2 + s) / (2.0 * a3);
                roots[count++] = (-b2 - s) / (2.0 * a3);
            }
        }
        // Roots are measured from the left key, and those outside the segment belong to the
        // cubic's extension. For -4x² + 4x on a segment of length 1, b2 is -8 and the root 0.5,
        // which adds the value 1 although both keys are 0.
        for (int i = 0; i < count; ++i)
            if (roots[i] >= 0.0 && roots[i] < length)
                range.Encapsulate(EvalCubic(c, float(roots[i])));
    }
}
} // namespace

// Finds one real root in closed form, divides it out and solves the remaining quadratic. The roots
// come unsorted, and a double root can be written twice, so callers must not rely on order or
// distinctness. When the x³, x² and x terms all vanish the count is 0, whatever d is.
int SolveCubicRoots(double a, double b, double c, double d, double roots[3])
{
    if (std::fabs(a) >= 1e-4)
    {
        b /= a, c /= a, d /= a;
        // Substituting x = y - b/3 removes the square term and leaves y³ + p·y + q; this is why
        // b/3 is subtracted from the root afterwards.
        const double p = c - b * b / 3.0;
        const double q = 2.0 * b * b * b / 27.0 - b * c / 3.0 + d;
        const double disc = q * q / 4.0 + p * p * p / 27.0;
        double root;
        if (disc >= 0.0)
        {
            const double s = std::sqrt(disc);
            root = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) - b / 3.0;
        }
        else
        {
            const double r = std::sqrt(-p / 3.0);
            // A negative disc implies p < 0, so r is real and not zero. The clamp keeps rounding
            // from pushing the argument outside [-1, 1], where acos returns NaN.
            const double cosine = std::max(-1.0, std::min(1.0, -q / (2.0 * r * r * r)));
            root = 2.0 * r * std::cos(std::acos(cosine) / 3.0) - b / 3.0;
        }
        roots[0] = root;
        // Deflate: x² + (b + root)·x + (c + root·(b + root)).
        const double qb = b + root, qc = c + root * qb;
        const double qd = qb * qb - 4.0 * qc;
        if (qd < 0.0)
            return 1;
        const double s = std::sqrt(qd);
        roots[1] = (-qb + s) / 2.0;
        roots[2] = (-qb - s) / 2.0;
        return 3;
    }
    if (std::fabs(b) < 1e-5)
    {
        if (std::fabs(c) <= 1e-5)
            return 0;
        roots[0] = -d / c;
        return 1;
    }
    const double disc = c * c - 4.0 * b * d;
    if (disc < 0.0)
        return 0;
    const double s = std::sqrt(disc);
    roots[0] = (-c + s) / (2.0 * b);
    roots[1] = (-c - s) / (2.0 * b);
    return 2;
}

// --- TwoSegmentCurve

bool TwoSegmentCurve::CanBuildFrom(const AnimationCurve& curve)
{
    // With two or three keys the curve must span 0 to 1, because this form has no constant piece
    // before the first key or after the last. Fewer keys fit as a constant or as zero.
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n < 2)
        return true;
    return std::fabs(curve.GetKey(0).time) <= kKeyTimeTolerance &&
           std::fabs(curve.GetKey(n - 1).time - 1.0f) <= kKeyTimeTolerance;
}

// Returns false and leaves the form's old contents in place when the curve does not fit, so the
// result must be checked before the form is used.
bool TwoSegmentCurve::BuildFrom(const AnimationCurve& curve, float scale)
{
    if (!CanBuildFrom(curve))
        return false;
    const int n = curve.GetKeyCount();
    for (int i = 0; i < 4; ++i)
        seg0[i] = seg1[i] = 0.0f;
    split = 1.0f;
    if (n == 1)
        seg0[3] = seg1[3] = curve.GetKey(0).value * scale;
    if (n < 2)
        return true;
    SegmentCoefficients(curve, 0, 1, seg0);
    // With two keys split is 1, so times up to 1 read segment 0 only.
    if (n == 3)
        SegmentCoefficients(curve, 1, 2, seg1);
    else
        for (int i = 0; i < 4; ++i)
            seg1[i] = seg0[i];
    // A cubic is linear in its coefficients, so scaling them scales every value and evaluation
    // needs no further multiplication.
    for (int i = 0; i < 4; ++i)
        seg0[i] *= scale, seg1[i] *= scale;
    split = n == 3 ? curve.GetKey(1).time : 1.0f;
    return true;
}

void TwoSegmentCurve::Integrate()
{
    for (float* s : { seg0, seg1 })
        s[0] /= 4.0f, s[1] /= 3.0f, s[2] /= 2.0f;
}

void TwoSegmentCurve::DoubleIntegrate()
{
    // splitValue is the single integral over segment 0, the slope with which the double integral
    // enters segment 1. It needs the original coefficients and so must be computed before the loop
    // divides them.
    splitValue = split * (seg0[3] + split * (seg0[2] / 2.0f + split * (seg0[1] / 3.0f + seg0[0] / 4.0f * split)));
    for (float* s : { seg0, seg1 })
        s[0] /= 20.0f, s[1] /= 12.0f, s[2] /= 6.0f, s[3] /= 2.0f;
}

float TwoSegmentCurve::EvaluateIntegral(float t) const
{
    if (t <= split)
        return IntegratedValue(seg0, t);
    return IntegratedValue(seg0, split) + IntegratedValue(seg1, t - split);
}

float TwoSegmentCurve::EvaluateDoubleIntegral(float t) const
{
    // Up to split x1 is 0 and only the first term remains. For a constant 2 with split 0.5, the
    // stored constants and splitValue are all 1, so t = 1 gives 0.25 + 0.5 + 0.25 = 1, which is
    // 2·t²/2.
    const float x0 = std::min(t, split), x1 = std::max(0.0f, t - split);
    return x0 * x0 * EvalCubic(seg0, x0) + x1 * splitValue + x1 * x1 * EvalCubic(seg1, x1);
}

FloatRange TwoSegmentCurve::IntegralRange() const
{
    FloatRange range{ 0.0f, 0.0f };
    const float* segments[2] = { seg0, seg1 };
    const float starts[2] = { 0.0f, split };
    const float ends[2] = { split, 1.0f };
    for (int s = 0; s < 2; ++s)
    {
        const float* c = segments[s];
        double roots[3];
        // The integral turns where the original curve crosses zero. The factors 4, 3 and 2 undo
        // the divisions made by Integrate and so restore that curve.
        const int n = SolveCubicRoots(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int i = 0; i < n; ++i)
        {
            const double t = starts[s] + roots[i];
            if (roots[i] >= 0.0 && t >= starts[s] && t <= ends[s])
                range.Encapsulate(EvaluateIntegral(float(t)));
        }
        // The integral may still be rising or falling at the segment's end, where no root marks an
        // extreme.
        range.Encapsulate(EvaluateIntegral(ends[s]));
    }
    return range;
}

FloatRange TwoSegmentCurve::DoubleIntegralRange() const
{
    FloatRange range{ 0.0f, 0.0f };
    // The result is approximate: a turning point between two samples is represented only by its
    // neighbours.
    for (int i = 1; i <= 20; ++i)
        range.Encapsulate(EvaluateDoubleIntegral(float(i) * 0.05f));
    return range;
}

// --- SegmentedCurve

int SegmentedCurve::SegmentsNeeded(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return 1;
    // A first key after 0 or a last key before 1 costs one more constant segment each: keys at
    // 0.2, 0.5 and 0.8 need 2 + 1 + 1 = 4. BuildFrom repeats these exact comparisons, so both must
    // change together or the arrays could overflow.
    return n - 1 + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
}

void SegmentedCurve::BuildFrom(const AnimationCurve& curve, float scale)
{
    *this = SegmentedCurve();
    segmentCount = 1;
    endTimes[0] = kSegmentedLastEnd;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    // A curve with too many segments is reduced to the constant value of its first key; check
    // CanBuildFrom first where that matters.
    if (n == 1 || !CanBuildFrom(curve))
    {
        coeff[0][3] = curve.GetKey(0).value * scale;
        return;
    }
    int s = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Stored without scale, because the loop at the end multiplies every coefficient once.
        coeff[s][3] = curve.GetKey(0).value;
        endTimes[s++] = curve.GetKey(0).time;
    }
    for (int k = 0; k + 1 < n; ++k)
    {
        SegmentCoefficients(curve, k, k + 1, coeff[s]);
        endTimes[s++] = curve.GetKey(k + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        coeff[s][3] = curve.GetKey(n - 1).value;
        endTimes[s++] = 1.0f;
    }
    segmentCount = s;
    // The caches never use the last end time as a length, so moving it past 1 does not change the
    // integrals.
    endTimes[s - 1] = kSegmentedLastEnd;
    for (int i = 0; i < s; ++i)
        for (float& c : coeff[i])
            c *= scale;
}

// A time equal to an end belongs to the earlier segment. The result is -1 past the last end, for
// which the evaluating functions return 1 regardless of scale.
int SegmentedCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (endTimes[i] >= t)
            return i;
    return -1;
}

float SegmentedCurve::Evaluate(float t) const
{
    const int i = FindSegment(t);
    return i < 0 ? 1.0f : EvalCubic(coeff[i], t - SegmentStart(i));
}

void SegmentedCurve::BuildIntegralCache()
{
    integralCache[0] = 0.0f;
    // Entry i is the integral up to the start of segment i, so an evaluation adds only the part
    // inside its own segment. A constant 2 ending at 0.25 makes entry 1 equal to 0.5.
    for (int i = 1; i < segmentCount; ++i)
    {
        const float* c = coeff[i - 1];
        const float l = endTimes[i - 1] - SegmentStart(i - 1);
        integralCache[i] = integralCache[i - 1] + l * (c[3] + l * (c[2] / 2.0f + l * (c[1] / 3.0f + l * c[0] / 4.0f)));
    }
}

void SegmentedCurve::Integrate()
{
    // The cache formula does its own divisions and needs the original coefficients, so it has to
    // run before they are rewritten.
    BuildIntegralCache();
    for (int i = 0; i < segmentCount; ++i)
        coeff[i][0] /= 4.0f, coeff[i][1] /= 3.0f, coeff[i][2] /= 2.0f;
}

void SegmentedCurve::DoubleIntegrate()
{
    BuildIntegralCache();
    for (int i = 0; i < segmentCount; ++i)
        coeff[i][0] /= 20.0f, coeff[i][1] /= 12.0f, coeff[i][2] /= 6.0f, coeff[i][3] /= 2.0f;
    doubleIntegralCache[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float l = endTimes[i - 1] - SegmentStart(i - 1);
        // Unlike the single cache, this one needs the coefficients already divided above. The
        // middle term carries the single integral gathered before the segment across its length l.
        doubleIntegralCache[i] = doubleIntegralCache[i - 1] + l * integralCache[i - 1] + DoubleIntegratedValue(coeff[i - 1], l);
    }
}

float SegmentedCurve::EvaluateIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    return integralCache[i] + IntegratedValue(coeff[i], x);
}

float SegmentedCurve::EvaluateDoubleIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    return doubleIntegralCache[i] + integralCache[i] * x + DoubleIntegratedValue(coeff[i], x);
}

FloatRange SegmentedCurve::IntegralRange() const
{
    FloatRange range{ 0.0f, 0.0f };
    for (int s = 0; s < segmentCount; ++s)
    {
        // The last stored end is 1.01, but the range covers time only up to 1.
        const float start = SegmentStart(s), end = std::min(endTimes[s], 1.0f);
        if (start > 1.0f)
            break;
        const float* c = coeff[s];
        double roots[3];
        const int n = SolveCubicRoots(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int i = 0; i < n; ++i)
            if (roots[i] >= 0.0 && start + roots[i] <= end)
                range.Encapsulate(EvaluateIntegral(float(start + roots[i])));
        range.Encapsulate(EvaluateIntegral(end));
    }
    return range;
}

FloatRange SegmentedCurve::DoubleIntegralRange() const
{
    FloatRange range{ 0.0f, 0.0f };
    for (int i = 1; i <= 20; ++i)
        range.Encapsulate(EvaluateDoubleIntegral(float(i) * 0.05f));
    return range;
}

// --- MinMaxCurve

MinMaxCurve::MinMaxCurve()
{
    // The curves start out flat, the max curve at 1 and the min curve at 0. In the constant state
    // both forms are built from the max curve.
    m_MaxCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_MaxCurve.AddKey(Keyframe(1.0f, 1.0f));
    m_MinCurve.AddKey(Keyframe(0.0f, 0.0f));
    m_MinCurve.AddKey(Keyframe(1.0f, 0.0f));
    BuildTwoSegmentForms(1.0f, kMinMaxConstant);
}

bool MinMaxCurve::BuildTwoSegmentForms(float scale, int16_t state)
{
    if (!m_MaxForm.BuildFrom(m_MaxCurve, scale))
        return false;
    // In the other states both forms are equal, so blending them gives the same value for every r
    // and EvaluateVarying needs no separate case.
    const bool usesMin = state == kMinMaxRandomBetweenCurves || state == kMinMaxRandomBetweenConstants;
    return m_MinForm.BuildFrom(usesMin ? m_MinCurve : m_MaxCurve, scale);
}

float MinMaxCurve::EvaluateVarying(float t, float r)
{
    switch (m_MinMaxState)
    {
    case kMinMaxRandomBetweenConstants:
    {
        const float lo = m_MinCurve.GetKeyCount() > 0 ? m_MinCurve.GetKey(0).value : 0.0f;
        const float hi = m_MaxCurve.GetKeyCount() > 0 ? m_MaxCurve.GetKey(0).value : 0.0f;
        // Only the first key of each curve counts here: with scalar 2, constants 1 and 3 and r =
        // 0.25 the value is 1.5 + 1.5 = 3.
        return m_Scalar * (1.0f - r) * lo + m_Scalar * r * hi;
    }
    default:
        break;
    }
    // The forms already contain m_Scalar; the keyframe path below has to multiply by it.
    if (m_TwoSegment)
        return (1.0f - r) * m_MinForm.Evaluate(t) + r * m_MaxForm.Evaluate(t);
    float v = m_MaxCurve.Evaluate(t) * m_Scalar;
    if (m_MinMaxState == kMinMaxRandomBetweenCurves)
        v = r * v + (1.0f - r) * m_MinCurve.Evaluate(t) * m_Scalar;
    return v;
}

FloatRange MinMaxCurve::ValueRange() const
{
    FloatRange range{ 0.0f, 0.0f };
    bool started = false;
    AddCurveRange(m_MaxCurve, range, started);
    if (m_MinMaxState == kMinMaxRandomBetweenCurves || m_MinMaxState == kMinMaxRandomBetweenConstants)
        AddCurveRange(m_MinCurve, range, started);
    return FloatRange{ range.min * m_Scalar, range.max * m_Scalar };
}

bool MinMaxCurve::CanUseSegmentedForms(int16_t state) const
{
    if (!SegmentedCurve::CanBuildFrom(m_MaxCurve))
        return false;
    if (state == kMinMaxRandomBetweenCurves || state == kMinMaxRandomBetweenConstants)
        return SegmentedCurve::CanBuildFrom(m_MinCurve);
    return true;
}

void MinMaxCurve::BuildSegmentedForms(SegmentedCurve& maxForm, SegmentedCurve& minForm) const
{
    const bool usesMin = m_MinMaxState == kMinMaxRandomBetweenCurves || m_MinMaxState == kMinMaxRandomBetweenConstants;
    maxForm.BuildFrom(m_MaxCurve, m_Scalar);
    minForm.BuildFrom(usesMin ? m_MinCurve : m_MaxCurve, m_Scalar);
}

namespace
{
FloatRange Merge(FloatRange a, FloatRange b) { return FloatRange{ std::min(a.min, b.min), std::max(a.max, b.max) }; }
} // namespace

// A curve that needs more than eight segments has no closed integral here:
// its range is (0, 0); callers check CanUseSegmentedForms first.
FloatRange MinMaxCurve::IntegralRange() const
{
    if (m_TwoSegment)
    {
        // Integrating overwrites coefficients, so it is done on copies and the members stay usable
        // for Evaluate.
        TwoSegmentCurve hi = m_MaxForm, lo = m_MinForm;
        hi.Integrate(), lo.Integrate();
        // For r between 0 and 1 a blend lies between the two forms, so the union of their ranges
        // bounds every particle.
        return Merge(hi.IntegralRange(), lo.IntegralRange());
    }
    if (!CanUseSegmentedForms(m_MinMaxState))
        return FloatRange{ 0.0f, 0.0f };
    SegmentedCurve hi, lo;
    BuildSegmentedForms(hi, lo);
    hi.Integrate(), lo.Integrate();
    return Merge(hi.IntegralRange(), lo.IntegralRange());
}

FloatRange MinMaxCurve::DoubleIntegralRange() const
{
    if (m_TwoSegment)
    {
        TwoSegmentCurve hi = m_MaxForm, lo = m_MinForm;
        hi.DoubleIntegrate(), lo.DoubleIntegrate();
        return Merge(hi.DoubleIntegralRange(), lo.DoubleIntegralRange());
    }
    if (!CanUseSegmentedForms(m_MinMaxState))
        return FloatRange{ 0.0f, 0.0f };
    SegmentedCurve hi, lo;
    BuildSegmentedForms(hi, lo);
    hi.DoubleIntegrate(), lo.DoubleIntegrate();
    return Merge(hi.DoubleIntegralRange(), lo.DoubleIntegralRange());
}
