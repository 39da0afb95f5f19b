// Gain by distance for the three rolloff modes, and the curve time of the
// per-step 3D update.
#include "runtime/audio/AudioDistanceModel.h"
#include "runtime/core/curves/AnimationCurve.h"

#include <gtest/gtest.h>

// Checks the distance gain and the curve lookup as plain functions, without an audio kit. The
// first test fills an AudioRolloffSettings from each table row and compares EvaluateRolloff's
// result; the second calls the curve helpers directly with keys that do not span 0 to 1.
TEST(AudioDistanceModel, RolloffByMode)
{
    AnimationCurve custom;
    custom.AddKey(Keyframe(0.0f, 1.0f));
    custom.AddKey(Keyframe(1.0f, 0.0f));
    // The scaled logarithmic row works out as 1 / (1 + 2 * (4 - 1)) = 1/7, and the linear one as
    // (500 - 250.5) / (500 - 1) = 0.5.
    struct Case
    {
        const char* what;
        int mode;
        float minDistance, maxDistance, scale, distance;
        bool withCurve;
        float expected;
    } cases[] = {
        {"log at 4", kRolloffLogarithmic, 1, 500, 1, 4, false, 0.25f},
        {"log scaled by 2 hears 7", kRolloffLogarithmic, 1, 500, 2, 4, false, 1.0f / 7.0f},
        {"log inside the minimum clamps to 1", kRolloffLogarithmic, 1, 500, 1, 0.5f, false, 1.0f},
        {"log ignores the maximum", kRolloffLogarithmic, 2, 3, 1, 8, false, 0.25f},
        {"log at distance 0", kRolloffLogarithmic, 1, 500, 1, 0, false, 1.0f},
        {"linear halfway", kRolloffLinear, 1, 500, 1, 250.5f, false, 0.5f},
        {"linear beyond the maximum", kRolloffLinear, 1, 500, 1, 600, false, 0.0f},
        {"linear with no range", kRolloffLinear, 5, 5, 1, 100, false, 1.0f},
        {"custom at half the maximum", kRolloffCustom, 1, 10, 1, 5, true, 0.5f},
        {"custom with maximum 0", kRolloffCustom, 1, 0, 1, 1000, true, 1.0f},
        {"unknown mode", 9, 1, 10, 1, 1000, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        AudioRolloffSettings s;
        s.mode = c.mode;
        s.minDistance = c.minDistance;
        s.maxDistance = c.maxDistance;
        s.rolloffScale = c.scale;
        // The settings only point at the curve, which therefore has to outlive the evaluation.
        s.customCurve = c.withCurve ? &custom : nullptr;
        EXPECT_FLOAT_EQ(EvaluateRolloff(s, c.distance), c.expected) << c.what;
    }
}

TEST(AudioDistanceModel, CurveTimeStaysInsideTheKeys)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.1f, 1.0f));
    curve.AddKey(Keyframe(0.6f, 0.0f));
    // Time is distance over maximum, held between the first and last key: 0 / 10 rises to 0.1, 3 /
    // 10 stays 0.3 and 100 / 10 drops to 0.6.
    EXPECT_FLOAT_EQ(CurveTimeForDistance(curve, 0.0f, 10.0f), 0.1f);
    EXPECT_FLOAT_EQ(CurveTimeForDistance(curve, 3.0f, 10.0f), 0.3f);
    EXPECT_FLOAT_EQ(CurveTimeForDistance(curve, 100.0f, 10.0f), 0.6f);
    AnimationCurve single;
    single.AddKey(Keyframe(0.0f, 0.7f));
    // With one key the time does not matter: 0.9 still gives that key's value.
    EXPECT_FLOAT_EQ(EvaluateSingleKeyOrCurve(single, 0.9f), 0.7f);
}
