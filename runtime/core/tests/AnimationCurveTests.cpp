// Float curve: worked values, the evaluation and clamp caches, infinity modes,
// stepped and widened segments, key editing and the segment searches.
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/curves/SteppedSegments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
// Besides serving as the infinite tangent, this is the start time of an empty cache: no finite
// time lies at or after it, so checks that a cache's time equals it mean the next evaluation must
// rebuild.
const float kInf = std::numeric_limits<float>::infinity();

// Modes are given as wrap values, not as the codes the curve stores. Keys may come in any order
// because AddKey sorts them. A refused key returns -1 and is reported without stopping, since a
// fatal assertion cannot be used in a function that returns a value.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int preWrap = kCurveWrapClamp, int postWrap = kCurveWrapClamp)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        EXPECT_GE(curve.AddKey(key), 0) << "key at " << key.time;
    curve.SetPreInfinity(preWrap);
    curve.SetPostInfinity(postWrap);
    return curve;
}

// Keys at 0 and 2 with slopes, so that a wrong segment or offset shows.
AnimationCurve MakeTwoSpanCurve(int wrap)
{
    // The cubic through these keys gives 0.625 at 0.5, 1.5 at 1 and 2.625 at 1.5. The uneven
    // slopes keep the halves from mirroring each other, so a time mapped to the wrong side changes
    // the result.
    return MakeCurve({Keyframe(0.0f, 0.0f, 0.0f, 1.0f), Keyframe(2.0f, 4.0f, 3.0f, 0.0f)}, wrap, wrap);
}

const char* WrapName(int wrap)
{
    return wrap == kCurveWrapRepeat ? "repeat" : wrap == kCurveWrapPingPong ? "ping-pong" : "clamp";
}
}

TEST(AnimationCurve, WorkedValuesOfTheUnitEaseCurve)
{
    struct Case { float time; float expected; };
    // With flat slopes the segment is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625,
    // which a float holds exactly. The last two times lie outside the keys and take the end
    // values.
    const Case cases[] = {{0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t = " << c.time);
        // A new curve for each time makes the first Evaluate start from an empty cache and the
        // second one find the segment already built.
        AnimationCurve curve = MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)});
        // No case expects -1, so an output that was never written would fail the comparison.
        float uncached = -1.0f;
        curve.EvaluateUncached(c.time, uncached);
        EXPECT_EQ(c.expected, curve.Evaluate(c.time));
        EXPECT_EQ(c.expected, curve.Evaluate(c.time)) << "again, from the cache";
        EXPECT_EQ(c.expected, curve.EvaluateClamped(c.time));
        EXPECT_EQ(c.expected, uncached);
    }
}

TEST(AnimationCurve, CachedAndUncachedEvaluationAgreeInEveryMode)
{
    const int wraps[] = {kCurveWrapClamp, kCurveWrapRepeat, kCurveWrapPingPong};
    for (int wrap : wraps)
    {
        // The keys span 4 units, from -1 to 3, with uneven spacing and a different slope pattern
        // at each. One curve serves the whole sweep, so its cache has to be replaced correctly at
        // each segment and repetition border.
        AnimationCurve curve = MakeCurve({Keyframe(-1.0f, 2.0f, 0.0f, -3.0f), Keyframe(0.5f, -1.0f, 0.5f, 0.5f),
                                          Keyframe(1.25f, 0.0f, 4.0f, 4.0f), Keyframe(3.0f, 1.0f, -2.0f, 0.0f)},
                                         wrap, wrap);
        // Off the key times: at the last key itself repeat starts the next
        // repetition while the wrapped time stays on the last key.
        for (float t = -8.97f; t < 11.0f; t += 0.0625f)
        {
            SCOPED_TRACE(testing::Message() << WrapName(wrap) << ", t = " << t);
            float uncached;
            curve.EvaluateUncached(t, uncached);
            // The two paths may round differently, so they are compared with a small tolerance
            // instead of exactly.
            EXPECT_NEAR(uncached, curve.Evaluate(t), 1e-4f);
        }
    }
}

TEST(AnimationCurve, TinyAndZeroSpansAreWidenedNotRejected)
{
    // AddKey accepts these keys because their times differ, however little. Widening happens only
    // when the segment is built; the stored key times stay as they are.
    AnimationCurve tiny = MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(0.00005f, 1.0f)});
    // A quarter of the widened span of 0.0001 is the ease curve's quarter value.
    EXPECT_NEAR(0.15625f, tiny.EvaluateClamped(0.000025f), 1e-5f);
    const AnimationCurve::Cache& cache = tiny.GetClampCache();
    EXPECT_EQ(0.0f, cache.time);
    // The cached interval still ends at the real key time, not at the widened 0.0001. The second
    // key therefore takes over when the cubic is only halfway through its widened span.
    EXPECT_EQ(0.00005f, cache.timeEnd);
    EXPECT_NEAR(3e8f, cache.coeff[1], 3e8f * 1e-5f) << "3 dv / dx^2 with dx = 0.0001";
    EXPECT_NEAR(-2e12f, cache.coeff[0], 2e12f * 1e-5f) << "-2 dv / dx^3 with dx = 0.0001";

    // Keys written directly may share a time; the segment still builds.
    AnimationCurve same;
    // Pushing into the key array bypasses AddKey's refusal of duplicate times, and also its cache
    // invalidation, which is why InvalidateCache has to be called by hand afterwards.
    same.GetKeys().push_back(Keyframe(1.0f, 5.0f, 2.0f, 2.0f));
    same.GetKeys().push_back(Keyframe(1.0f, 6.0f, 2.0f, 2.0f));
    same.InvalidateCache();
    AnimationCurve::Cache zero;
    same.BuildSegmentCache(zero, 0, 1, 0.0f);
    // Dividing by an unwidened span of zero would put infinities or NaNs into the cubic. The
    // constant term checked afterwards is simply the left key's value.
    for (float c : zero.coeff)
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(5.0f, zero.coeff[3]);
}

TEST(AnimationCurve, PlusInfiniteTangentStepsTheSegment)
{
    struct Case { const char* name; float leftOut; float rightIn; bool stepped; };
    // One positive infinity on either side of the segment is enough to hold the left value. A
    // negative infinity does not count as a step and goes through the ordinary cubic.
    const Case cases[] = {
        {"left outSlope +inf", kInf, 0.0f, true},
        {"right inSlope +inf", 0.0f, kInf, true},
        {"both +inf", kInf, kInf, true},
        {"left outSlope -inf", -kInf, 0.0f, false},
        {"right inSlope -inf", 0.0f, -kInf, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Keyframe left(0.0f, 3.0f, 0.0f, c.leftOut);
        const Keyframe right(1.0f, 7.0f, c.rightIn, 0.0f);
        AnimationCurve curve = MakeCurve({left, right});
        // A stepped segment holds 3 right up to the next key, so 0.999 must still answer 3
        // although the right key is only 0.001 away.
        for (float t : {0.0f, 0.25f, 0.5f, 0.999f})
        {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            float uncached;
            curve.EvaluateUncached(t, uncached);
            const float evaluated = curve.Evaluate(t);
            const float clamped = curve.EvaluateClamped(t);
            if (c.stepped)
            {
                EXPECT_EQ(3.0f, evaluated);
                EXPECT_EQ(3.0f, clamped);
                EXPECT_EQ(3.0f, uncached);
            }
            else if (t > 0.0f)
            {
                EXPECT_NE(3.0f, evaluated);
                EXPECT_NE(3.0f, clamped);
            }
        }
        EXPECT_EQ(7.0f, curve.Evaluate(1.0f)) << "the right key still takes over at its time";

        // The helpers write their output only when the segment is stepped. Otherwise the -1 put in
        // beforehand must survive, so a caller can compute the normal result first and let the
        // helper override it.
        float value = -1.0f, slope = -1.0f;
        SteppedValueFloat(left, right, value);
        SteppedSlopeFloat(left, right, slope);
        EXPECT_EQ(c.stepped ? 3.0f : -1.0f, value);
        EXPECT_EQ(c.stepped ? kInf : -1.0f, slope);
    }
}

TEST(AnimationCurve, ClampModeCachesTheHeldValueOutsideTheKeys)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 10.0f), Keyframe(2.0f, 20.0f)});
    // The reference is to the curve's own cache, so the later checks see each rebuild without
    // fetching it again.
    const AnimationCurve::Cache& cache = curve.GetEvaluationCache();

    // Before the first key the held value is cached from 1000 units before the asked time up to
    // that key: -5 - 1000 = -1005, ending at 0.
    EXPECT_EQ(10.0f, curve.Evaluate(-5.0f));
    EXPECT_EQ(-1005.0f, cache.time);
    EXPECT_EQ(0.0f, cache.timeEnd);
    EXPECT_EQ(10.0f, curve.Evaluate(-500.0f));
    EXPECT_EQ(-1005.0f, cache.time) << "-500 is answered by the cache built for -5";
    // This time is 1 before the cached start, so a new interval is built from it: -1006 - 1000 =
    // -2006.
    EXPECT_EQ(10.0f, curve.Evaluate(-1006.0f));
    EXPECT_EQ(-2006.0f, cache.time) << "before the cached interval the cache is rebuilt";

    // The last key's own time already belongs to the held part, whose interval has no upper end.
    // That is why the later query at 1e9 needs no rebuild.
    EXPECT_EQ(20.0f, curve.Evaluate(2.0f));
    EXPECT_EQ(2.0f, cache.time);
    EXPECT_EQ(kInf, cache.timeEnd);
    EXPECT_EQ(20.0f, curve.Evaluate(1e9f));
}

TEST(AnimationCurve, ClampedEvaluationHoldsTheEndsWhateverTheModes)
{
    // The curve repeats, so Evaluate would map -5 to 1 and give 1.5. EvaluateClamped must give the
    // first key's 0 instead.
    AnimationCurve curve = MakeTwoSpanCurve(kCurveWrapRepeat);
    const AnimationCurve::Cache& cache = curve.GetClampCache();
    EXPECT_EQ(0.0f, curve.EvaluateClamped(-5.0f));
    EXPECT_EQ(-1005.0f, cache.time);
    EXPECT_EQ(0.0f, cache.timeEnd);
    EXPECT_EQ(0.0f, curve.EvaluateClamped(-500.0f));
    EXPECT_EQ(-1005.0f, cache.time);

    // Under repeat, Evaluate at 2 starts the next repetition and gives 0; the clamped path stays
    // on the last key and gives 4.
    EXPECT_EQ(4.0f, curve.EvaluateClamped(2.0f)) << "the last key itself is a segment end";
    EXPECT_EQ(4.0f, curve.EvaluateClamped(7.0f));
    EXPECT_EQ(2.0f, cache.time);
    EXPECT_EQ(kInf, cache.timeEnd);
    // Each evaluation path has its own cache, so alternating between them does not discard the
    // other's segment. This one has been empty since the curve was made.
    EXPECT_EQ(kInf, curve.GetEvaluationCache().time) << "the evaluation cache is not touched";
}

TEST(AnimationCurve, RepeatCachesTheRepetitionTheTimeLiesIn)
{
    struct Case { float time; float sameAs; float cacheStart; float cacheEnd; };
    // The span is 2, so 5 lies 1 unit into the repetition from 4 to 6, and -3.5 lies 0.5 into the
    // one from -4 to -2. A time on a border, such as 2, belongs to the repetition that starts
    // there.
    const Case cases[] = {{5.0f, 1.0f, 4.0f, 6.0f}, {2.0f, 0.0f, 2.0f, 4.0f}, {-1.0f, 1.0f, -2.0f, 0.0f}, {-3.5f, 0.5f, -4.0f, -2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t = " << c.time);
        AnimationCurve curve = MakeTwoSpanCurve(kCurveWrapRepeat);
        AnimationCurve reference = MakeTwoSpanCurve(kCurveWrapClamp);
        // Exact equality is possible because these times and borders are exact floats, so
        // subtracting the repetition's start leaves the same local time as in the reference curve.
        EXPECT_EQ(reference.Evaluate(c.sameAs), curve.Evaluate(c.time));
        EXPECT_EQ(c.cacheStart, curve.GetEvaluationCache().time);
        EXPECT_EQ(c.cacheEnd, curve.GetEvaluationCache().timeEnd);
    }
}

TEST(AnimationCurve, PingPongMirrorsEverySecondSpanWithoutCaching)
{
    struct Case { float time; float sameAs; };
    // The full pattern repeats every 4 units, forwards and then backwards. 3 is 1 past the end and
    // reflects to 1, 5 is 1 into the next forward pass, and -2.5 + 4 = 1.5 needs no reflection.
    const Case cases[] = {{3.0f, 1.0f}, {5.0f, 1.0f}, {2.5f, 1.5f}, {4.0f, 0.0f}, {-1.0f, 1.0f}, {-2.5f, 2.0f - 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t = " << c.time);
        AnimationCurve curve = MakeTwoSpanCurve(kCurveWrapPingPong);
        AnimationCurve reference = MakeTwoSpanCurve(kCurveWrapClamp);
        EXPECT_EQ(c.sameAs, curve.WrapTime(c.time));
        EXPECT_NEAR(reference.Evaluate(c.sameAs), curve.Evaluate(c.time), 1e-5f);
        // Each of these times is outside the keys, so the curve starts with an empty cache and
        // must leave it that way.
        EXPECT_EQ(kInf, curve.GetEvaluationCache().time) << "nothing is cached";
    }
}

TEST(AnimationCurve, WrapTimeMapsIntoTheKeyRange)
{
    struct Case { int preWrap; int postWrap; float time; float expected; };
    // Keys at 1 and 3 make a missing start offset visible. Repeat takes 7.5 to 6.5 past the first
    // key, leaves 0.5 after three spans and returns 1.5. Ping-pong takes 6.5 to 5.5, leaves 1.5
    // after a full 4-unit cycle and returns 2.5. The mode before the keys and the one after act
    // independently, and a time already in range is unchanged.
    const Case cases[] = {
        {kCurveWrapClamp, kCurveWrapClamp, -3.0f, 1.0f},      {kCurveWrapClamp, kCurveWrapClamp, 9.0f, 3.0f},
        {kCurveWrapRepeat, kCurveWrapClamp, -0.5f, 1.5f},     {kCurveWrapRepeat, kCurveWrapRepeat, 7.5f, 1.5f},
        {kCurveWrapPingPong, kCurveWrapClamp, 0.5f, 1.5f},    {kCurveWrapClamp, kCurveWrapPingPong, 4.5f, 1.5f},
        {kCurveWrapClamp, kCurveWrapPingPong, 6.5f, 2.5f},    {kCurveWrapPingPong, kCurveWrapRepeat, 2.0f, 2.0f},
        {kCurveWrapRepeat, kCurveWrapClamp, 3.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << WrapName(c.preWrap) << "/" << WrapName(c.postWrap) << ", t = " << c.time);
        AnimationCurve curve = MakeCurve({Keyframe(1.0f, 0.0f), Keyframe(3.0f, 1.0f)}, c.preWrap, c.postWrap);
        EXPECT_EQ(c.expected, curve.WrapTime(c.time));
    }
}

TEST(AnimationCurve, InfinitySettersStoreCodesAndGettersAnswerWrapValues)
{
    struct Case { int wrap; int code; int wrapBack; };
    // Values other than repeat and ping-pong are stored as clamp, and clamp is always reported as
    // 8. The mapping therefore does not round-trip for 1, 0 or -7.
    const Case cases[] = {{2, kCurveRepeat, 2}, {4, kCurvePingPong, 4}, {1, kCurveClamp, 8}, {8, kCurveClamp, 8}, {0, kCurveClamp, 8}, {-7, kCurveClamp, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrap value " << c.wrap);
        AnimationCurve curve = MakeCurve({Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f)});
        // Evaluating between the keys fills the cache, so the check after the setter can tell an
        // invalidated cache from one that was never used.
        curve.Evaluate(0.5f);
        curve.SetPreInfinity(c.wrap);
        EXPECT_EQ(kInf, curve.GetEvaluationCache().time) << "setting a mode invalidates the cache";
        curve.SetPostInfinity(c.wrap);
        EXPECT_EQ(c.code, curve.GetPreInfinityCode());
        EXPECT_EQ(c.code, curve.GetPostInfinityCode());
        EXPECT_EQ(c.wrapBack, curve.PreInfinityWrapValue());
        EXPECT_EQ(c.wrapBack, curve.PostInfinityWrapValue());
    }
}

TEST(AnimationCurve, UnknownStoredCodeEvaluatesAsPingPong)
{
    AnimationCurve curve = MakeTwoSpanCurve(kCurveWrapClamp);
    AnimationCurve pingPong = MakeTwoSpanCurve(kCurveWrapPingPong);
    // Codes set this way are not translated or restricted, so 7 is kept. Evaluation treats it like
    // ping-pong while the getter reports it as clamp; code that relies on the reported value will
    // not see the mode actually used.
    curve.SetInfinityCodes(7, 7);
    EXPECT_EQ(pingPong.Evaluate(3.0f), curve.Evaluate(3.0f));
    EXPECT_EQ(pingPong.Evaluate(-1.0f), curve.Evaluate(-1.0f));
    EXPECT_EQ(8, curve.PreInfinityWrapValue());
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(1.0f));
    EXPECT_EQ(0.0f, empty.EvaluateClamped(1.0f)) << "an empty curve holds zero";
    float uncached = -1.0f;
    empty.EvaluateUncached(1.0f, uncached);
    EXPECT_EQ(0.0f, uncached);
    // The empty range is inverted, so merging it with another range by minimum and maximum leaves
    // the other range unchanged.
    EXPECT_EQ(kInf, empty.TimeRange().first);
    EXPECT_EQ(-kInf, empty.TimeRange().second);
    EXPECT_EQ(-1, empty.FindIndex(0.0f));
    EXPECT_EQ(-1, empty.FindIndexCached(0, 0.0f));
    EXPECT_EQ(4.0f, empty.WrapTime(4.0f));

    const int wraps[] = {kCurveWrapClamp, kCurveWrapRepeat, kCurveWrapPingPong};
    for (int wrap : wraps)
        for (float t : {-3.0f, 2.0f, 2.5f, 100.0f})
        {
            SCOPED_TRACE(testing::Message() << WrapName(wrap) << ", t = " << t);
            // The slope of 1 would move the result away from 6 if a single key were extrapolated.
            // Neither the slope nor the mode may matter, and each time wraps to the key's own
            // time.
            AnimationCurve one = MakeCurve({Keyframe(2.0f, 6.0f, 1.0f, 1.0f)}, wrap, wrap);
            EXPECT_EQ(6.0f, one.Evaluate(t));
            EXPECT_EQ(6.0f, one.EvaluateClamped(t));
            one.EvaluateUncached(t, uncached);
            EXPECT_EQ(6.0f, uncached);
            EXPECT_EQ(2.0f, one.WrapTime(t));
            EXPECT_EQ(-1, one.FindIndex(t));
            EXPECT_EQ(-1, one.FindIndexCached(0, t)) << "one key has no segment";
        }
}

TEST(AnimationCurve, AddKeyKeepsTimesSortedAndUnique)
{
    AnimationCurve curve;
    struct Step { float time; int expectedIndex; };
    // AddKey returns the index where the key lands: 0 goes before 2, 1 goes between them, 3 goes
    // at the end. A second key at 1 and a NaN time are refused with -1, while minus infinity is
    // ordered like a normal time and goes first.
    const Step steps[] = {{2.0f, 0}, {0.0f, 0}, {1.0f, 1}, {3.0f, 3}, {1.0f, -1}, {std::nanf(""), -1}, {-kInf, 0}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "add at " << s.time);
        // Both caches are sampled before the key is added, so that one left over from the old keys
        // would be noticed.
        curve.EvaluateClamped(0.5f);
        curve.Evaluate(0.5f);
        EXPECT_EQ(s.expectedIndex, curve.AddKey(Keyframe(s.time, s.time)));
        EXPECT_EQ(kInf, curve.GetEvaluationCache().time) << "AddKey invalidates, even when it refuses";
        EXPECT_EQ(kInf, curve.GetClampCache().time);
    }
    const float expectedTimes[] = {-kInf, 0.0f, 1.0f, 2.0f, 3.0f};
    ASSERT_EQ(5, curve.GetKeyCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expectedTimes[i], curve.GetKey(i).time) << "key " << i;

    AnimationCurve many;
    // Adding times in descending order makes each key go in front of all earlier ones, hence index
    // 0 each time.
    for (int i = 99; i >= 0; --i)
        ASSERT_EQ(0, many.AddKey(Keyframe((float)i, 0.0f)));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ((float)i, many.GetKey(i).time);
}

TEST(AnimationCurve, RemoveKeysClipsTheRangeToTheKeys)
{
    struct Case { int first; int last; std::vector<float> remaining; };
    // The range is half open, so removing [1, 3) leaves 0, 3 and 4. Ends outside the keys are
    // clipped: [4, 99) removes only key 4 and [-5, 1) only key 0. A reversed range or one wholly
    // past the end removes nothing. The return value is the number of keys left.
    const Case cases[] = {{1, 3, {0, 3, 4}}, {0, 5, {}}, {4, 99, {0, 1, 2, 3}}, {-5, 1, {1, 2, 3, 4}}, {3, 1, {0, 1, 2, 3, 4}}, {7, 9, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "[" << c.first << ", " << c.last << ")");
        AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 0), Keyframe(2, 0), Keyframe(3, 0), Keyframe(4, 0)});
        curve.Evaluate(2.5f);
        EXPECT_EQ((int)c.remaining.size(), curve.RemoveKeys(c.first, c.last));
        // The cache is dropped even for the ranges that remove no key.
        EXPECT_EQ(kInf, curve.GetEvaluationCache().time);
        for (int i = 0; i < curve.GetKeyCount(); ++i)
            EXPECT_EQ(c.remaining[i], curve.GetKey(i).time);
    }
}

TEST(AnimationCurve, ScaleTimeStretchesTimesAndFlattensSlopes)
{
    // At time 2 the cubic gives 5.5 + 2 * (8 + 2) / 8 = 8. After scaling, the span is 4 and the
    // slopes are 4 and -1, so time 4 gives 5.5 + 4 * (4 + 1) / 8 = 8. Without dividing the slopes,
    // the shape would bulge.
    AnimationCurve curve = MakeCurve({Keyframe(1.0f, 5.0f, 4.0f, 8.0f), Keyframe(3.0f, 6.0f, -2.0f, 2.0f)});
    const float before = curve.Evaluate(2.0f);
    curve.ScaleTime(2.0f);
    EXPECT_EQ(kInf, curve.GetEvaluationCache().time);
    EXPECT_EQ(2.0f, curve.GetKey(0).time);
    EXPECT_EQ(5.0f, curve.GetKey(0).value);
    EXPECT_EQ(2.0f, curve.GetKey(0).inSlope);
    EXPECT_EQ(4.0f, curve.GetKey(0).outSlope);
    EXPECT_EQ(-1.0f, curve.GetKey(1).inSlope);
    EXPECT_NEAR(before, curve.Evaluate(4.0f), 1e-5f) << "the same shape, twice as long";
}

// Keys at times 0..9.
class AnimationCurveSearch : public testing::Test
{
protected:
    // The keys have flat slopes, so values ease from one whole number to the next instead of
    // following a straight line: 7.5 gives 7.5, but 0.25 gives 0.15625.
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i)
            m_Curve.AddKey(Keyframe((float)i, (float)i));
    }
    AnimationCurve m_Curve;
};

TEST_F(AnimationCurveSearch, FindIndexAnswersOnlyInsideTheKeys)
{
    struct Case { float time; int expected; };
    // A time exactly on a key belongs to the segment ending there, so 1 gives segment 0. The first
    // and last key times count as outside, like the times beyond them, and give -1.
    const Case cases[] = {{-1.0f, -1}, {0.0f, -1}, {0.5f, 0}, {1.0f, 0}, {4.5f, 4}, {8.99f, 8}, {9.0f, -1}, {12.0f, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Curve.FindIndex(c.time)) << "t = " << c.time;
}

TEST_F(AnimationCurveSearch, FindIndexCachedLooksNearTheHintFirst)
{
    struct Case { int hint; float time; int expected; };
    // The hint affects only where the search begins, not its answer, so negative or far too large
    // hints must work too. Key times again go to the segment ending there. Unlike FindIndex, times
    // outside are clamped to the first or last segment: -3 gives 0 and 30 gives 8.
    const Case cases[] = {
        {4, 4.5f, 4}, {4, 6.5f, 6}, {4, 7.0f, 6}, {4, 8.5f, 8}, {4, 3.5f, 3}, {4, 1.5f, 1}, {4, 0.5f, 0},
        {4, 4.0f, 3}, {-1, 5.5f, 5}, {-1, 5.0f, 4}, {-1, -3.0f, 0}, {-1, 30.0f, 8}, {8, 8.5f, 8}, {1, 0.5f, 0},
        {10, 5.5f, 5}, {-7, 5.5f, 5}, {1000000, 2.5f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Curve.FindIndexCached(c.hint, c.time)) << "hint " << c.hint << ", t = " << c.time;
}

TEST_F(AnimationCurveSearch, FindIndexForSamplingReturnsTheSegmentKeys)
{
    struct Case { int hint; float time; int lhs; int rhs; };
    // Here a key time belongs to the segment that starts there, the opposite of the other two
    // searches: 4 gives keys 4 and 5. From the last key on, both indices name that key, and times
    // before the first key use the first segment.
    const Case cases[] = {
        {4, 4.5f, 4, 5}, {4, 6.5f, 6, 7}, {4, 8.5f, 8, 9}, {4, 4.0f, 4, 5}, {4, 2.0f, 2, 3}, {4, 0.5f, 0, 1},
        {0, 9.0f, 9, 9}, {0, 20.0f, 9, 9}, {0, -2.0f, 0, 1}, {-1, 3.0f, 3, 4}, {99, 3.5f, 3, 4}, {-9, 3.5f, 3, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hint " << c.hint << ", t = " << c.time);
        AnimationCurve::Cache cache;
        cache.index = c.hint;
        int lhs = -100, rhs = -100;
        m_Curve.FindIndexForSampling(cache, c.time, lhs, rhs);
        EXPECT_EQ(c.lhs, lhs);
        EXPECT_EQ(c.rhs, rhs);
    }
}

TEST_F(AnimationCurveSearch, FrameToFrameSamplingMatchesFreshEvaluation)
{
    for (float t = 0.0f; t < 9.0f; t += 0.0167f)
    {
        // The copy is invalidated so that it must search and build from nothing, while the
        // fixture's curve keeps its cache from the previous frame. Exact equality means a result
        // may not depend on which segment was sampled before.
        AnimationCurve fresh = m_Curve;
        fresh.InvalidateCache();
        ASSERT_EQ(fresh.Evaluate(t), m_Curve.Evaluate(t)) << "t = " << t;
    }
    EXPECT_EQ(7.5f, m_Curve.Evaluate(7.5f)) << "and backwards again";
    EXPECT_EQ(0.15625f, m_Curve.Evaluate(0.25f));
}

TEST(AnimationCurve, BadSegmentIndicesInvalidateInsteadOfReadingPastTheKeys)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f)});
    // The pairs put each index below zero or at or past the key count of 2 in turn.
    const int pairs[][2] = {{-1, 0}, {0, 2}, {5, 1}, {1, -3}};
    for (const auto& p : pairs)
    {
        AnimationCurve::Cache cache;
        // Starting at 0 the cache would look filled, so the builder has to mark it empty itself
        // and not merely return.
        cache.time = 0.0f;
        curve.BuildSegmentCache(cache, p[0], p[1], 0.0f);
        EXPECT_EQ(kInf, cache.time) << p[0] << ", " << p[1];
    }
}

TEST(AnimationCurve, RepeatTimeRoundedBelowTheFirstKeyTakesTheFirstSegment)
{
    // For these times first + ((t - first) - span * floor(...)) rounds to just
    // below the first key.
    const float first = -0x1.92f7e4p+4f, last = -0x1.91d6aap+4f, t = 0x1.8c03c8p+8f;
    // The keys are only about 0.07 apart while t is over 400 units away, so thousands of spans are
    // subtracted and rounding can exceed the tiny remainder. The hexadecimal literals keep the
    // exact bits this depends on. A wrapped time before the first key must still yield segment 0,
    // not a failed search.
    AnimationCurve curve = MakeCurve({Keyframe(first, 1.0f), Keyframe(last, 2.0f)}, kCurveWrapRepeat, kCurveWrapRepeat);
    const float value = curve.Evaluate(t);
    EXPECT_NEAR(1.0f, value, 1e-3f);
    EXPECT_EQ(0, curve.GetEvaluationCache().index);
}

TEST(AnimationCurve, CopiesOwnTheirKeys)
{
    AnimationCurve original = MakeCurve({Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f)});
    AnimationCurve copy = original;
    // Both sides are edited after the copy: the copy gains a middle key while the original loses
    // its first. Shared storage would make the counts 2 and 2 instead of 3 and 1.
    copy.AddKey(Keyframe(0.5f, 9.0f));
    original.RemoveKeys(0, 1);
    EXPECT_EQ(1, original.GetKeyCount());
    EXPECT_EQ(3, copy.GetKeyCount());
    EXPECT_EQ(9.0f, copy.Evaluate(0.5f));
    AnimationCurve moved = std::move(copy);
    EXPECT_EQ(3, moved.GetKeyCount());
    // Assigning to a moved-from curve must make it usable again; its state between the move and
    // this assignment is not checked.
    copy = moved;
    EXPECT_EQ(3, copy.GetKeyCount());
}
