// Vector and quaternion curves: per-component agreement with float curves,
// per-component and whole-value steps, the clamp cache, and the stepped
// helpers of every kind.
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/curves/AnimationCurveQuaternion.h"
#include "runtime/core/curves/AnimationCurveVector3.h"
#include "runtime/core/curves/SteppedSegments.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// Component i of a vector key as a float key.
Keyframe ComponentKey(const KeyframeVector3& key, int i)
{
    return Keyframe(key.time, CurveComponents(key.value)[i], CurveComponents(key.inSlope)[i], CurveComponents(key.outSlope)[i]);
}

// The infinite slopes make single components step. The y of the first key leaves with infinity and
// holds 1 until 0.75; the z of the last key arrives with infinity, so z holds 1 from 0.75 to 2.
// The other components are interpolated in the same segments.
const KeyframeVector3 kVectorKeys[] = {
    KeyframeVector3(0.0f, {0.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, kInf, -1.0f}),
    KeyframeVector3(0.75f, {4.0f, -2.0f, 1.0f}, {3.0f, 0.5f, 0.0f}, {0.0f, 2.0f, 0.0f}),
    KeyframeVector3(2.0f, {1.0f, 5.0f, -3.0f}, {-1.0f, 0.0f, kInf}, {0.0f, 0.0f, 0.0f}),
};
}

TEST(AnimationCurveVector3, EachComponentEvaluatesLikeAFloatCurve)
{
    AnimationCurveVector3 vector;
    AnimationCurve components[3];
    for (const KeyframeVector3& key : kVectorKeys)
    {
        // AddKey returns a negative number when it refuses a key, which would leave the curves
        // with different keys.
        ASSERT_GE(vector.AddKey(key), 0);
        for (int i = 0; i < 3; ++i)
            components[i].AddKey(ComponentKey(key, i));
    }
    // The order is part of the test: the curves keep a cached segment between calls, and the final
    // 0.3, after 9, requires going back to an earlier one. The times -4 and 9 lie outside the keys
    // and are clamped.
    for (float t : {-4.0f, 0.0f, 0.1f, 0.5f, 0.75f, 0.8f, 1.5f, 1.999f, 2.0f, 9.0f, 0.3f})
    {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        Vector3f value;
        vector.EvaluateClamped(t, value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(components[i].EvaluateClamped(t), CurveComponents(value)[i]) << "component " << i;
    }
}

TEST(AnimationCurveVector3, ClampCacheAndEmptyCurve)
{
    AnimationCurveVector3 empty;
    // Filled with 7s to show that an empty curve writes zeros and does not leave the value alone.
    Vector3f value = {7.0f, 7.0f, 7.0f};
    empty.EvaluateClamped(1.0f, value);
    EXPECT_EQ(0.0f, value.x);
    EXPECT_EQ(0.0f, value.z);

    AnimationCurveVector3 curve;
    for (const KeyframeVector3& key : kVectorKeys)
        curve.AddKey(key);
    curve.EvaluateClamped(-5.0f, value);
    // Before the first key the cache covers a range from 1000 below the requested time, -5 - 1000
    // = -1005, up to the first key at 0.
    EXPECT_EQ(-1005.0f, curve.GetClampCache().time);
    EXPECT_EQ(0.0f, curve.GetClampCache().timeEnd);
    EXPECT_EQ(2.0f, value.z);
    curve.EvaluateClamped(3.0f, value);
    EXPECT_EQ(2.0f, curve.GetClampCache().time);
    // Past the last key the cached range has no end, so any later time can use the same constant
    // value.
    EXPECT_EQ(kInf, curve.GetClampCache().timeEnd);
    EXPECT_EQ(-3.0f, value.z);
    EXPECT_EQ(0.0f, curve.TimeRange().first);
    EXPECT_EQ(2.0f, curve.TimeRange().second);
    // Time 1 lies between the keys at 0.75 and 2, and the index is that of the left one.
    EXPECT_EQ(1, curve.FindIndex(1.0f));
    // A key at a time that is already taken is refused with -1.
    EXPECT_EQ(-1, curve.AddKey(kVectorKeys[1]));
}

TEST(AnimationCurveQuaternion, OneSteppedComponentHoldsTheWholeRotation)
{
    // The infinite slope is put either on the left key's outgoing side or on the right key's
    // incoming side; one such component is enough in both cases.
    struct Case { const char* name; int component; bool onLeftOut; };
    const Case cases[] = {{"x left out", 0, true}, {"w right in", 3, false}, {"z left out", 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeyframeQuaternion left(0.0f, {0.0f, 0.0f, 0.0f, 1.0f});
        KeyframeQuaternion right(1.0f, {0.0f, 1.0f, 0.0f, 0.0f});
        (c.onLeftOut ? CurveComponents(left.outSlope) : CurveComponents(right.inSlope))[c.component] = kInf;
        AnimationCurveQuaternion curve;
        curve.AddKey(left);
        curve.AddKey(right);
        Quaternionf value;
        curve.EvaluateClamped(0.5f, value);
        // Halfway, y and w would both be 0.5 if interpolated. The left key's 0 and 1 show that
        // components with finite slopes are held too.
        EXPECT_EQ(0.0f, value.y);
        EXPECT_EQ(1.0f, value.w);
    }
}

TEST(AnimationCurveQuaternion, ResultIsNotNormalised)
{
    AnimationCurveQuaternion curve;
    curve.AddKey(KeyframeQuaternion(0.0f, {1.0f, 0.0f, 0.0f, 0.0f}));
    curve.AddKey(KeyframeQuaternion(1.0f, {0.0f, 1.0f, 0.0f, 0.0f}));
    Quaternionf value;
    curve.EvaluateClamped(0.5f, value);
    // The length here is about 0.707, so a caller that needs a unit rotation has to normalise the
    // result.
    EXPECT_EQ(0.5f, value.x);
    EXPECT_EQ(0.5f, value.y);
    EXPECT_EQ(0.0f, value.w);
}

TEST(SteppedSegments, VectorStepsPerComponentQuaternionAsAWhole)
{
    // Only positive infinity steps: x does through the left key's outgoing slope, z through the
    // right key's incoming one, and y, with minus infinity, does not.
    KeyframeVector3 left(0.0f, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {kInf, -kInf, 0.0f});
    KeyframeVector3 right(1.0f, {5.0f, 6.0f, 7.0f}, {0.0f, 0.0f, kInf}, {0.0f, 0.0f, 0.0f});
    // The -1s mark components that the helper must leave alone.
    Vector3f value = {-1.0f, -1.0f, -1.0f};
    SteppedValueVector3(left, right, value);
    EXPECT_EQ(1.0f, value.x);
    EXPECT_EQ(-1.0f, value.y) << "-infinity does not step";
    EXPECT_EQ(3.0f, value.z);
    Vector3f slope = {-1.0f, -1.0f, -1.0f};
    SteppedSlopeVector3(left, right, slope);
    // A stepped component gets an infinite slope, not 0.
    EXPECT_EQ(kInf, slope.x);
    EXPECT_EQ(-1.0f, slope.y);
    EXPECT_EQ(kInf, slope.z);
    AnimationCurveVector3::Cache vectorCache;
    // Preset to 9, so coefficients left alone can be told from those written.
    for (auto& c : vectorCache.coeff)
        c = {9.0f, 9.0f, 9.0f};
    SteppedCoefficientsVector3(left, right, vectorCache);
    EXPECT_EQ(0.0f, vectorCache.coeff[0].x);
    EXPECT_EQ(0.0f, vectorCache.coeff[2].z);
    EXPECT_EQ(9.0f, vectorCache.coeff[0].y);
    // A stepped component becomes a constant: coefficients 0 to 2 are zero and coefficient 3 holds
    // the left key's value.
    EXPECT_EQ(1.0f, vectorCache.coeff[3].x);
    EXPECT_EQ(9.0f, vectorCache.coeff[3].y);

    KeyframeQuaternion qLeft(0.0f, {1.0f, 2.0f, 3.0f, 4.0f});
    KeyframeQuaternion qRight(1.0f, {5.0f, 6.0f, 7.0f, 8.0f});
    // Only y is infinite, yet value and coefficients are expected to step in all four components.
    qRight.inSlope.y = kInf;
    Quaternionf q = {-1.0f, -1.0f, -1.0f, -1.0f};
    SteppedValueQuaternion(qLeft, qRight, q);
    EXPECT_EQ(1.0f, q.x);
    EXPECT_EQ(4.0f, q.w);
    Quaternionf qSlope = {-1.0f, -1.0f, -1.0f, -1.0f};
    SteppedSlopeQuaternion(qLeft, qRight, qSlope);
    EXPECT_EQ(-1.0f, qSlope.x) << "slopes step per component";
    EXPECT_EQ(kInf, qSlope.y);
    AnimationCurveQuaternion::Cache qCache;
    for (auto& c : qCache.coeff)
        c = {9.0f, 9.0f, 9.0f, 9.0f};
    SteppedCoefficientsQuaternion(qLeft, qRight, qCache);
    EXPECT_EQ(0.0f, qCache.coeff[1].w);
    // The w component steps along with y and takes the left key's 4.
    EXPECT_EQ(4.0f, qCache.coeff[3].w);

    qRight.inSlope.y = -kInf;
    q = {-1.0f, -1.0f, -1.0f, -1.0f};
    SteppedValueQuaternion(qLeft, qRight, q);
    EXPECT_EQ(-1.0f, q.x) << "nothing stepped, nothing written";
}
