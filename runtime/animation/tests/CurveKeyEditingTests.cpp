// Curve key editing: smoothing, moving (the key is never lost), key sampling
// with steps, rotation continuity, range extraction and component merging.
#include "runtime/animation/CurveKeyEditing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

AnimationCurve FloatCurveOf(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    return curve;
}

std::vector<float> TimesOf(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Keyframe& key : curve.GetKeys())
        times.push_back(key.time);
    return times;
}

template<class T>
bool CachesReset(const AnimationCurveTpl<T>& curve)
{
    return curve.GetEvaluationCache().time == std::numeric_limits<float>::infinity() &&
           curve.GetClampCache().time == std::numeric_limits<float>::infinity();
}
} // namespace

TEST(CurveKeyEditing, AddSmoothedKeySmoothsTheNewKeyAndItsNeighbours)
{
    AnimationCurve curve;
    EXPECT_EQ(AddSmoothedKey(curve, 1.0f, 5.0f), 0);
    EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.0f);

    AnimationCurve ramp;
    EXPECT_EQ(AddSmoothedKey(ramp, 0.0f, 0.0f), 0);
    EXPECT_EQ(AddSmoothedKey(ramp, 1.0f, 1.0f), 1);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(ramp.GetKey(i).inSlope, 1.0f);
        EXPECT_FLOAT_EQ(ramp.GetKey(i).outSlope, 1.0f);
    }
    // A key at an existing time is refused and changes nothing.
    EXPECT_EQ(AddSmoothedKey(ramp, 1.0f, 7.0f), -1);
    EXPECT_EQ(ramp.GetKeyCount(), 2);
    EXPECT_EQ(ramp.GetKey(1).value, 1.0f);
}

TEST(CurveKeyEditing, MoveKeyKeepsTheOldTimeOnCollisions)
{
    struct Case
    {
        int index;
        float newTime;
        int expectedIndex;
        std::vector<float> expectedTimes;
    };
    const Case cases[] = {
        {0, 1.000005f, 0, {0, 1, 2}},    // next to the key at 1: keeps 0
        {0, 1.5f, 1, {1, 1.5f, 2}},      // a free time: moves
        {1, 0.999995f, 1, {0, 0.999995f, 2}},
        {0, 2.0f, 0, {0, 1, 2}},         // onto the last remaining key
        {2, 0.0f, 2, {0, 1, 2}},         // onto the first remaining key
        {2, -1.0f, 0, {-1, 0, 1}},       // before every key: plain move
        {1, std::nanf(""), 1, {0, 1, 2}}, // no time at all
        {3, 0.5f, -1, {0, 1, 2}},        // an index outside the keys
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = FloatCurveOf({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 3)});
        const Keyframe moved(c.newTime, 9.0f, 4.0f, 5.0f);
        EXPECT_EQ(MoveKey(curve, c.index, moved), c.expectedIndex) << c.index << " -> " << c.newTime;
        EXPECT_EQ(TimesOf(curve), c.expectedTimes) << c.index << " -> " << c.newTime;
        if (c.expectedIndex >= 0)
        {
            // Value and slopes are always the given ones.
            const Keyframe& key = curve.GetKey(c.expectedIndex);
            EXPECT_EQ(key.value, 9.0f);
            EXPECT_EQ(key.inSlope, 4.0f);
            EXPECT_EQ(key.outSlope, 5.0f);
        }
    }
}

TEST(CurveKeyEditing, SmoothTangentsBlendsTheNeighbourSlopes)
{
    struct Case
    {
        int index;
        float weight;
        float slope;
    };
    const Case cases[] = {{1, 0.0f, 1.5f}, {1, 1.0f, 1.0f}, {1, -1.0f, 2.0f}, {0, 0.5f, 1.0f}, {2, 0.5f, 2.0f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = FloatCurveOf({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 3)});
        curve.EvaluateClamped(0.5f); // fills a cache that the edit must reset
        SmoothTangents(curve, c.index, c.weight);
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).inSlope, c.slope) << c.index << " " << c.weight;
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).outSlope, c.slope) << c.index << " " << c.weight;
        EXPECT_TRUE(CachesReset(curve));
    }

    // Neighbours closer than the tolerance count as flat.
    AnimationCurve close = FloatCurveOf({Keyframe(0, 0), Keyframe(0.000005f, 1), Keyframe(1, 3)});
    SmoothTangents(close, 1, 0.0f);
    EXPECT_FLOAT_EQ(close.GetKey(1).inSlope, 0.5f * 2.0f / 0.999995f);
    // An end key takes its one segment's slope, however short.
    SmoothTangents(close, 0, 0.0f);
    EXPECT_FLOAT_EQ(close.GetKey(0).outSlope, 1.0f / close.GetKey(1).time);

    // Looped: key 0's previous key is the one before the last.
    AnimationCurve loop = FloatCurveOf({Keyframe(0, 0), Keyframe(1, 2), Keyframe(2, 0)});
    SmoothTangentsLooped(loop, 0, 0.0f);
    // previous (key 1 -> key 0): (0 - 2) / (0 - 1) = 2; next (key 0 -> key 1): 2.
    EXPECT_FLOAT_EQ(loop.GetKey(0).inSlope, 2.0f);
    SmoothTangentsLooped(loop, 2, 0.0f);
    // previous (key 1 -> key 2): -2; next (key 2 -> key 1): (2 - 0) / (1 - 2) = -2.
    EXPECT_FLOAT_EQ(loop.GetKey(2).outSlope, -2.0f);
}

TEST(CurveKeyEditing, InterpolateKeySamplesHermiteAndHoldsSteps)
{
    struct Case
    {
        Keyframe a, b;
        float t;
        float value, slope;
    };
    const Case cases[] = {
        {Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0), 0.5f, 0.5f, 1.5f},
        {Keyframe(0, 0, 1, 1), Keyframe(2, 2, 1, 1), 1.0f, 1.0f, 1.0f},   // a straight line
        {Keyframe(0, 0, 0, kInf), Keyframe(1, 1, 0, 0), 0.5f, 0.0f, kInf}, // stepped out of a
        {Keyframe(0, 4, 0, 0), Keyframe(1, 1, kInf, 0), 0.5f, 4.0f, kInf}, // stepped into b
        {Keyframe(0, 4, 1, 1), Keyframe(1, 1, 1, 1), -0.5f, 4.0f, 0.0f},   // before a: held
        {Keyframe(0, 4, 1, 1), Keyframe(1, 1, 1, 1), 1.5f, 1.0f, 0.0f},    // after b: held
        {Keyframe(0, 0, 0, 0), Keyframe(1e-7f, 1, 0, 0), 0.5e-7f, 0.5f, 5729578.0f},
    };
    for (const Case& c : cases)
    {
        const Keyframe key = InterpolateKey(c.a, c.b, c.t);
        EXPECT_EQ(key.time, c.t);
        EXPECT_FLOAT_EQ(key.value, c.value) << c.t;
        EXPECT_FLOAT_EQ(key.inSlope, c.slope) << c.t;
        EXPECT_FLOAT_EQ(key.outSlope, c.slope) << c.t;
    }

    // Vector3: each component steps alone; quaternion: one step holds all.
    const KeyframeVector3 va(0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(kInf, 0, 0));
    const KeyframeVector3 vb(1, Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const KeyframeVector3 v = InterpolateKey(va, vb, 0.5f);
    EXPECT_EQ(v.value, Vector3f(0, 0.5f, 0.5f));
    EXPECT_EQ(v.inSlope.x, kInf);
    EXPECT_FLOAT_EQ(v.inSlope.y, 1.5f);

    const Quaternionf zero(0, 0, 0, 0);
    const KeyframeQuaternion qa(0, Quaternionf(0, 0, 0, 1), zero, Quaternionf(0, 0, kInf, 0));
    const KeyframeQuaternion qb(1, Quaternionf(1, 1, 1, 0), zero, zero);
    const KeyframeQuaternion q = InterpolateKey(qa, qb, 0.5f);
    EXPECT_EQ(q.value.x, 0.0f);
    EXPECT_EQ(q.value.w, 1.0f);
    EXPECT_EQ(q.inSlope.z, kInf);
    EXPECT_FLOAT_EQ(q.inSlope.x, 1.5f);
}

TEST(CurveKeyEditing, QuaternionContinuityFlipsAndSmooths)
{
    AnimationCurveQuaternion curve;
    const Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
    const Quaternionf minusQ(-0.5f, -0.5f, -0.5f, -0.5f);
    curve.AddKey(KeyframeQuaternion(0, q));
    curve.AddKey(KeyframeQuaternion(1, minusQ));
    EnsureContinuity(curve);
    const Quaternionf& first = curve.GetKey(0).value;
    const Quaternionf& second = curve.GetKey(1).value;
    EXPECT_TRUE(first.x == second.x && first.y == second.y && first.z == second.z && first.w == second.w);
    EXPECT_EQ(curve.GetKey(0).outSlope.x, 0.0f);

    // The last key follows the one before it and is smoothed as a loop.
    AnimationCurveQuaternion loop;
    loop.AddKey(KeyframeQuaternion(0, Quaternionf(0, 0, 0, 1)));
    loop.AddKey(KeyframeQuaternion(1, Quaternionf(0, 0.6f, 0, 0.8f)));
    loop.AddKey(KeyframeQuaternion(2, Quaternionf(0, 0, 0, -1)));
    MakeLastKeyContinuous(loop);
    EXPECT_EQ(loop.GetKey(2).value.w, 1.0f);
    // previous (1 -> 2): (1 - 0.8) / 1; next (2 -> key 1): (0.8 - 1) / (1 - 2).
    EXPECT_FLOAT_EQ(loop.GetKey(2).inSlope.w, 0.2f);
    EXPECT_TRUE(CachesReset(loop));
}

TEST(CurveKeyEditing, LoopKeyAndNearestKey)
{
    AnimationCurve curve = FloatCurveOf({Keyframe(0, 1, 0, 3), Keyframe(1, 2, 0, 0)});
    AddLoopKey(curve, 2.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 1.0f);
    // Both ends smoothed as a loop: key 0's neighbours are both key 1,
    // (1 - 2) / (0 - 1) and (2 - 1) / (1 - 0); the last key's likewise.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -1.0f);
    AddLoopKey(curve, 2.0f); // the time exists: nothing inserted
    EXPECT_EQ(curve.GetKeyCount(), 3);

    const AnimationCurve keys = FloatCurveOf({Keyframe(0, 0), Keyframe(1, 0), Keyframe(2, 0)});
    const std::pair<float, int> nearest[] = {{-5, 0}, {0.4f, 0}, {0.5f, 0}, {0.6f, 1}, {1.5f, 1}, {9, 2}};
    for (const auto& [time, index] : nearest)
        EXPECT_EQ(FindNearestKey(keys, time), index) << time;
    EXPECT_EQ(FindNearestKey(AnimationCurve(), 1.0f), -1);
}

TEST(CurveKeyEditing, ExtractRangeCutsAndShifts)
{
    struct Case
    {
        float start, stop;
        bool filled;
        std::vector<float> times;
    };
    const Case cases[] = {
        {0.5f, 2.0f, true, {0, 0.5f, 1.5f}},
        {2.9995f, 3.0f, false, {}},
        {-1.0f, 1.0f, true, {1, 2}},          // clamped to the first key, shifted by the asked start
        {0.0f, 9.0f, true, {0, 1, 2, 3}},
        {0.9992f, 1.0006f, false, {}},         // both ends on one key
        {0.25f, 0.75f, true, {0, 0.5f}},      // inside one segment: two sampled keys
    };
    for (const Case& c : cases)
    {
        const AnimationCurve source = FloatCurveOf({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2), Keyframe(3, 3)});
        AnimationCurve destination = FloatCurveOf({Keyframe(7, 7)});
        EXPECT_EQ(ExtractRange(source, destination, c.start, c.stop), c.filled) << c.start << " " << c.stop;
        if (c.filled)
            EXPECT_EQ(TimesOf(destination), c.times) << c.start << " " << c.stop;
        else
            EXPECT_EQ(TimesOf(destination), std::vector<float>{7}) << c.start << " " << c.stop;
    }
    AnimationCurve destination;
    EXPECT_FALSE(ExtractRange(FloatCurveOf({Keyframe(0, 0)}), destination, 0, 1));

    // The first case's sampled start key holds the curve's value there.
    const AnimationCurve source = FloatCurveOf({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2), Keyframe(3, 3)});
    ExtractRange(source, destination, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(destination.GetKey(0).value, InterpolateKey(source.GetKey(0), source.GetKey(1), 0.5f).value);
    EXPECT_EQ(destination.GetKey(1).value, 1.0f);
}

TEST(CurveKeyEditing, SetComponentFromCurveMergesOneComponent)
{
    AnimationCurve y = FloatCurveOf({Keyframe(0, 1, 2, 3), Keyframe(1, 4, 5, 6)});
    y.SetPreInfinity(kCurveWrapPingPong);
    AnimationCurveVector3 curve;
    SetComponentFromCurve(y, 1, curve);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).value, Vector3f(0, 1, 0));
    EXPECT_EQ(curve.GetKey(1).inSlope, Vector3f(0, 5, 0));
    EXPECT_EQ(curve.GetKey(1).outSlope, Vector3f(0, 6, 0));
    EXPECT_EQ(curve.GetPreInfinityCode(), kCurveClamp); // only component 0 takes the wrap modes

    // x at other times: new keys sample the current y; every key takes x.
    AnimationCurve x = FloatCurveOf({Keyframe(0.5f, 10, 0, 0), Keyframe(1, 20, 0, 0)});
    x.SetPreInfinity(kCurveWrapPingPong);
    SetComponentFromCurve(x, 0, curve);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetPreInfinityCode(), kCurvePingPong);
    const KeyframeVector3 middle = curve.GetKey(1);
    EXPECT_EQ(middle.time, 0.5f);
    EXPECT_FLOAT_EQ(middle.value.y, InterpolateKey(y.GetKey(0), y.GetKey(1), 0.5f).value);
    EXPECT_EQ(middle.value.x, 10.0f);
    EXPECT_EQ(curve.GetKey(0).value.x, 10.0f); // before x's keys: held first key
    EXPECT_EQ(curve.GetKey(2).value.x, 20.0f);
    EXPECT_EQ(curve.GetKey(2).value.y, 4.0f);
    EXPECT_TRUE(CachesReset(curve));

    // A source of one key sets that value everywhere with flat slopes; a
    // merge key within the tolerance of an existing key adds none.
    AnimationCurveQuaternion rotation;
    rotation.AddKey(KeyframeQuaternion(0, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(KeyframeQuaternion(1, Quaternionf(0, 0, 0, 1)));
    SetComponentFromCurve(FloatCurveOf({Keyframe(1.000001f, 0.5f, 7, 7)}), 3, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 2);
    EXPECT_EQ(rotation.GetKey(0).value.w, 0.5f);
    EXPECT_EQ(rotation.GetKey(1).inSlope.w, 0.0f);
}
