// The value types of every animatable particle property: MinMaxCurve (a
// constant, a curve, or a per-particle random blend of two curves or two
// constants) and MinMaxGradient, with the precomputed cubic forms that let
// the update loops evaluate and integrate curves without walking keys.
#pragma once

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/scene/transfer/AnimationCurveTransfer.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cmath>
#include <cstdint>
#include <utility>

struct FloatRange
{
    float min, max;
    void Encapsulate(float v)
    {
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
};

// Real roots of a·x³ + b·x² + c·x + d (a quadratic or linear equation when
// the leading coefficients vanish); returns the count written to roots.
int SolveCubicRoots(double a, double b, double c, double d, double roots[3]);

// A curve of at most three keys as two cubics: segment 0 up to split,
// segment 1 (in x = t - split) after it. Coefficients highest power first.
struct TwoSegmentCurve
{
    float seg0[4] = { 0, 0, 0, 0 };
    float seg1[4] = { 0, 0, 0, 0 };
    float split = 1.0f;
    float splitValue = 0.0f;

    static bool CanBuildFrom(const AnimationCurve& curve);
    bool BuildFrom(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const
    {
        if (t > split)
        {
            const float x = t - split;
            return ((seg1[0] * x + seg1[1]) * x + seg1[2]) * x + seg1[3];
        }
        return ((seg0[0] * t + seg0[1]) * t + seg0[2]) * t + seg0[3];
    }
    // After Integrate: the integral from 0 to t.
    float EvaluateIntegral(float t) const;
    // After DoubleIntegrate: the double integral from 0 to t.
    float EvaluateDoubleIntegral(float t) const;

    void Integrate();
    void DoubleIntegrate();
    // Of an integrated form, over [0, 1].
    FloatRange IntegralRange() const;
    // Of a double-integrated form, sampled at 0.05, 0.10, ..., 1.
    FloatRange DoubleIntegralRange() const;
};

// A curve of up to eight cubic segments with integration caches.
struct SegmentedCurve
{
    static constexpr int kMaxSegments = 8;
    float coeff[kMaxSegments][4] = {};
    float integralCache[kMaxSegments] = {};
    float doubleIntegralCache[kMaxSegments] = {};
    float endTimes[kMaxSegments] = {};
    int segmentCount = 1;

    static int SegmentsNeeded(const AnimationCurve& curve);
    static bool CanBuildFrom(const AnimationCurve& curve) { return SegmentsNeeded(curve) < 9; }
    void BuildFrom(const AnimationCurve& curve, float scale);
    float SegmentStart(int i) const { return i == 0 ? 0.0f : endTimes[i - 1]; }
    float Evaluate(float t) const;
    void BuildIntegralCache();
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    FloatRange IntegralRange() const;
    FloatRange DoubleIntegralRange() const;

private:
    int FindSegment(float t) const;
};

enum MinMaxCurveState : int16_t
{
    kMinMaxConstant = 0,
    kMinMaxCurve = 1,
    kMinMaxRandomBetweenCurves = 2,
    kMinMaxRandomBetweenConstants = 3,
};

class MinMaxCurve
{
public:
    MinMaxCurve();

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Builds both two-segment forms with the given scalar; true when both exist.
    bool BuildTwoSegmentForms(float scale, int16_t state);
    // The value at normalized time t with per-particle random r (the full
    // form). A constant, what start values mostly are, needs no call.
    float Evaluate(float t, float r = 1.0f) { return m_MinMaxState == kMinMaxConstant ? m_Scalar : EvaluateVarying(t, r); }
    FloatRange ValueRange() const;

    bool CanUseSegmentedForms(int16_t state) const;
    void BuildSegmentedForms(SegmentedCurve& maxForm, SegmentedCurve& minForm) const;
    FloatRange IntegralRange() const;
    FloatRange DoubleIntegralRange() const;

    float GetScalar() const { return m_Scalar; }
    // Keeps the forms carrying the scalar.
    void SetScalar(float scalar)
    {
        m_Scalar = scalar;
        BuildTwoSegmentForms(m_Scalar, m_MinMaxState);
    }
    int16_t GetState() const { return m_MinMaxState; }
    void SetState(int16_t state)
    {
        m_MinMaxState = state;
        m_TwoSegment = BuildTwoSegmentForms(m_Scalar, m_MinMaxState);
    }
    bool HasTwoSegmentForms() const { return m_TwoSegment; }
    AnimationCurve& GetMaxCurve() { return m_MaxCurve; }
    AnimationCurve& GetMinCurve() { return m_MinCurve; }
    const AnimationCurve& GetMaxCurve() const { return m_MaxCurve; }
    const AnimationCurve& GetMinCurve() const { return m_MinCurve; }
    const TwoSegmentCurve& GetMaxForm() const { return m_MaxForm; }
    const TwoSegmentCurve& GetMinForm() const { return m_MinForm; }
    // After editing curves in code: rebuild the forms and the flag as a load would.
    void Refresh() { m_TwoSegment = BuildTwoSegmentForms(m_Scalar, m_MinMaxState); }

private:
    float EvaluateVarying(float t, float r);

    TwoSegmentCurve m_MaxForm;
    TwoSegmentCurve m_MinForm;
    float m_Scalar = 1.0f;
    int16_t m_MinMaxState = kMinMaxConstant;
    bool m_TwoSegment = false;
    AnimationCurve m_MaxCurve;
    AnimationCurve m_MinCurve;
};

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Scalar, "scalar");
    TransferAnimationCurve(transfer, m_MaxCurve, "maxCurve");
    TransferAnimationCurve(transfer, m_MinCurve, "minCurve");
    transfer.Transfer(m_MinMaxState, "minMaxState");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
    {
        // A stored scalar that is not finite would make every value of the
        // curve NaN or endless: it reads as 0.
        if (!std::isfinite(m_Scalar))
            m_Scalar = 0.0f;
        m_TwoSegment = BuildTwoSegmentForms(m_Scalar, m_MinMaxState);
    }
}

// A colour as a stored "ColorRGBA" of one "rgba" word.
template<class TransferFunction>
void TransferPackedColor(TransferFunction& transfer, ColorRGBA32& color, const char* name)
{
    if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.BeginField(name, "ColorRGBA", &color, 0);
        transfer.BeginField("rgba", "unsigned int", &color, 0);
        transfer.SetActiveByteSize(4);
        transfer.EndField();
        transfer.EndField();
    }
    else
    {
        uint32_t rgba = color.GetUInt32();
        transfer.Transfer(rgba, "rgba");
        if constexpr (TransferFunction::kIsReading)
            color = ColorRGBA32::FromUInt32(rgba);
    }
}

class MinMaxGradient
{
public:
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        TransferPackedColor(transfer, minColor, "minColor");
        TransferPackedColor(transfer, maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.AlignTo4();
    }

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor{ 255, 255, 255, 255 };
    ColorRGBA32 maxColor{ 255, 255, 255, 255 };
    int16_t minMaxState = 0;
};
