// Clip curves: streamed keys through the forward cache (with backward jumps),
// dense frames, constants, the closed-form clip builder and the check of
// stored clip data.
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerLeafSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace tavrine;

namespace
{
// Curves 0..2 streamed (a ramp 2t + 1, sin t, a fixed rotation lane 0.7071),
// 3..4 dense (a ramp and cos t), 5 constant.
struct ClosedFormClip
{
    memory::ChainedAllocator allocator{ 1 << 16 };
    Clip clip;
    ClosedFormClip()
    {
        ClipDataBuilder builder;
        std::vector<float> times, ramp, rampSlope, sine, cosine, fixed, zero;
        for (int i = 0; i <= 40; ++i)
        {
            const float t = i * 0.05f;
            times.push_back(t);
            ramp.push_back(2 * t + 1);
            rampSlope.push_back(2);
            sine.push_back(std::sin(t));
            cosine.push_back(std::cos(t));
            fixed.push_back(0.70710678f);
            zero.push_back(0);
        }
        builder.AddStreamedCurve(times.data(), ramp.data(), rampSlope.data(), (uint32_t)times.size());
        builder.AddStreamedCurve(times.data(), sine.data(), cosine.data(), (uint32_t)times.size());
        builder.AddStreamedCurve(times.data(), fixed.data(), zero.data(), (uint32_t)times.size());
        builder.AddDenseCurve(ramp.data(), (uint32_t)ramp.size(), 20.0f, 0.0f);
        builder.AddDenseCurve(cosine.data(), (uint32_t)cosine.size(), 20.0f, 0.0f);
        builder.AddConstant(5.5f);
        EXPECT_TRUE(builder.Build(clip, allocator));
    }
};
} // namespace

TEST(TavrineClipCurves, ClosedFormsThroughStreamedDenseAndConstantCurves)
{
    ClosedFormClip c;
    ASSERT_EQ(ClipCurveCount(c.clip), 6u);
    ClipMemory* memory = CreateClipMemory(c.clip, 6, c.allocator);
    ClipOutput* output = CreateClipOutput(6, c.allocator);
    ASSERT_NE(memory, nullptr);
    for (float t : { 0.0f, 0.33f, 1.01f, 1.999f })
    {
        EvaluateClip(c.clip, t, *memory, *output);
        EXPECT_NEAR(output->m_Values[0], 2 * t + 1, 1e-4f) << t;
        EXPECT_NEAR(output->m_Values[1], std::sin(t), 1e-4f) << t;
        EXPECT_NEAR(output->m_Values[2], 0.70710678f, 1e-6f) << t;
        EXPECT_NEAR(output->m_Values[3], 2 * t + 1, 1e-4f) << t;
        EXPECT_NEAR(output->m_Values[4], std::cos(t), 2e-3f) << t;
        EXPECT_EQ(output->m_Values[5], 5.5f) << t;
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(EvaluateClipCurve(c.clip, t, *memory, i), output->m_Values[i]) << t << " curve " << i;
    }
    // Before the first key (or at no time at all) the streamed curves hold
    // the first key; the dense ones extrapolate.
    for (float t : { -0.25f, -1e30f, -std::numeric_limits<float>::infinity(), std::nanf("") })
    {
        EvaluateClip(c.clip, t, *memory, *output);
        EXPECT_EQ(output->m_Values[0], 1.0f) << t;
        EXPECT_EQ(output->m_Values[1], 0.0f) << t;
        EXPECT_NEAR(output->m_Values[2], 0.70710678f, 1e-6f) << t;
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(EvaluateClipCurve(c.clip, t, *memory, i), output->m_Values[i]) << t << " curve " << i;
    }
    // After the last key and frame the curves hold.
    EvaluateClip(c.clip, 7.0f, *memory, *output);
    EXPECT_NEAR(output->m_Values[0], 5.0f, 1e-5f);
    EXPECT_NEAR(output->m_Values[3], 5.0f, 1e-5f);
    EXPECT_EQ(EvaluateClipCurve(c.clip, 7.0f, *memory, 6), 0.0f);
}

TEST(TavrineClipCurves, TheStreamedCacheMatchesAFreshOneAcrossBackwardJumps)
{
    ClosedFormClip c;
    ClipMemory* walked = CreateClipMemory(c.clip, 6, c.allocator);
    ClipOutput* a = CreateClipOutput(6, c.allocator);
    ClipOutput* b = CreateClipOutput(6, c.allocator);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> time(-0.5f, 2.5f);
    float t = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        t = (i % 7 == 0) ? time(random) : t + 0.013f;
        EvaluateClip(c.clip, t, *walked, *a);
        ClipMemory* fresh = CreateClipMemory(c.clip, 6, c.allocator);
        EvaluateClip(c.clip, t, *fresh, *b);
        for (uint32_t v = 0; v < 6; ++v)
            ASSERT_EQ(a->m_Values[v], b->m_Values[v]) << "time " << t << " curve " << v;
        // The same time again reads no further block.
        const uint32_t read = walked->m_StreamedCache.m_BlocksRead;
        EvaluateClip(c.clip, t, *walked, *a);
        EXPECT_EQ(walked->m_StreamedCache.m_BlocksRead, read);
    }
}

// Times at and just short of block times, repeats, jumps past the end and
// back, and times that are not finite: the kept cache reads what a fresh one
// reads, bit for bit (a NaN time included), having consumed the same blocks.
TEST(TavrineClipCurves, TheStreamedCacheAtBlockTimesAndUnboundedTimes)
{
    ClosedFormClip c;
    ClipMemory* walked = CreateClipMemory(c.clip, 6, c.allocator);
    ClipOutput* a = CreateClipOutput(6, c.allocator);
    ClipOutput* b = CreateClipOutput(6, c.allocator);
    const float block = 4 * 0.05f, last = 40 * 0.05f;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float times[] = { 0.0f, std::nextafter(block, 0.0f), block, block, std::nextafter(block, 1.0f), 0.6f, nan,
                            0.3f, inf, inf, 1.0f, -inf, 0.1f, 5.0f, std::nextafter(last, 0.0f), last, 0.0f,
                            nan, nan, block };
    for (const float t : times)
    {
        EvaluateClip(c.clip, t, *walked, *a);
        ClipMemory* fresh = CreateClipMemory(c.clip, 6, c.allocator);
        EvaluateClip(c.clip, t, *fresh, *b);
        EXPECT_EQ(std::memcmp(a->m_Values, b->m_Values, 3 * sizeof(float)), 0) << "time " << t;
        // (the same blocks consumed: a block at the time itself is taken)
        EXPECT_EQ(walked->m_StreamedCache.m_ReadPosition, fresh->m_StreamedCache.m_ReadPosition) << "time " << t;
    }
}

// Many streamed curves, their keys at times of their own: the clip output,
// four curves a step, gives each curve the bits the one-curve read gives,
// for counts that fill the last group of four and counts that do not.
TEST(TavrineClipCurves, ManyStreamedCurvesReadAsOneCurveReadsThem)
{
    for (uint32_t curves : { 4u, 7u, 13u })
    {
        memory::ChainedAllocator allocator(1 << 18);
        ClipDataBuilder builder;
        for (uint32_t v = 0; v < curves; ++v)
        {
            std::vector<float> times, values, slopes;
            const float step = 0.02f + 0.005f * (float)v, rate = 1.0f + 0.25f * (float)v;
            for (float t = 0.0f; t <= 2.0f; t += step)
            {
                times.push_back(t);
                values.push_back(std::sin(rate * t) + (float)v);
                slopes.push_back(rate * std::cos(rate * t));
            }
            builder.AddStreamedCurve(times.data(), values.data(), slopes.data(), (uint32_t)times.size());
        }
        Clip clip;
        ASSERT_TRUE(builder.Build(clip, allocator));
        ClipMemory* whole = CreateClipMemory(clip, curves, allocator);
        ClipMemory* single = CreateClipMemory(clip, curves, allocator);
        ClipOutput* output = CreateClipOutput(curves, allocator);
        std::mt19937 random(curves);
        std::uniform_real_distribution<float> jump(-0.2f, 2.2f);
        float t = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            t = (i % 9 == 0) ? jump(random) : t + 0.017f;
            EvaluateClip(clip, t, *whole, *output);
            for (uint32_t v = 0; v < curves; ++v)
            {
                ASSERT_EQ(output->m_Values[v], EvaluateClipCurve(clip, t, *single, v))
                    << curves << " curves, time " << t << ", curve " << v;
                if (t >= 0.0f && t <= 1.9f)
                {
                    EXPECT_NEAR(output->m_Values[v], std::sin((1.0f + 0.25f * (float)v) * t) + (float)v, 2e-3f);
                }
            }
        }
    }
}

TEST(TavrineClipCurves, DenseFramesAndSingleKeys)
{
    memory::ChainedAllocator allocator(4096);
    // Begin 1, rate 10, 5 frames: t = 0.95 uses frames 0 and 1 with fraction −0.5.
    ClipDataBuilder denseBuilder;
    const float frames[] = { 1, 3, 4, 8, 9 };
    denseBuilder.AddDenseCurve(frames, 5, 10.0f, 1.0f);
    Clip dense;
    ASSERT_TRUE(denseBuilder.Build(dense, allocator));
    ClipMemory* memory = CreateClipMemory(dense, 1, allocator);
    EXPECT_NEAR(EvaluateClipCurve(dense, 0.95f, *memory, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(EvaluateClipCurve(dense, 1.25f, *memory, 0), 6.0f, 1e-5f);
    EXPECT_FLOAT_EQ(EvaluateClipCurve(dense, 9.0f, *memory, 0), 9.0f);

    // One key (0, 0, 1, 0) at 0 evaluates to t.
    const float times[] = { 0 }, values[] = { 0 }, slopes[] = { 0 };
    ClipDataBuilder builder;
    builder.AddStreamedCurve(times, values, slopes, 1);
    Clip line;
    ASSERT_TRUE(builder.Build(line, allocator));
    float* words = reinterpret_cast<float*>(line.m_StreamedClip.data.begin());
    words[5] = 1.0f; // k2 of the only key
    ClipMemory* lineMemory = CreateClipMemory(line, 1, allocator);
    EXPECT_FLOAT_EQ(EvaluateClipCurve(line, 2.5f, *lineMemory, 0), 2.5f);
}

TEST(TavrineClipCurves, StoredClipDataIsChecked)
{
    struct Case
    {
        const char* name;
        void (*spoil)(Clip&);
    };
    const Case cases[] = {
        { "key curve index", [](Clip& c) { c.m_StreamedClip.data[2] = 3; } },
        { "key count past the data", [](Clip& c) { c.m_StreamedClip.data[1] = 1000; } },
        { "header past the data", [](Clip& c) { c.m_StreamedClip.data.count -= 1; } },
        { "dense without frames", [](Clip& c) { c.m_DenseClip.m_FrameCount = 0; } },
        { "dense samples", [](Clip& c) { c.m_DenseClip.m_SampleArray.count -= 1; } },
    };
    for (const Case& c : cases)
    {
        ClosedFormClip clip;
        c.spoil(clip.clip);
        const char* fault = nullptr;
        EXPECT_FALSE(ValidateClip(clip.clip, &fault)) << c.name;
        EXPECT_NE(fault, nullptr) << c.name;
        EXPECT_EQ(CreateClipMemory(clip.clip, 6, clip.allocator), nullptr) << c.name;
    }
    ClosedFormClip good;
    ClipMuscleConstant constant;
    constant.m_Clip.Set(&good.clip);
    constant.m_IndexArray[0] = 5;
    EXPECT_TRUE(ValidateClipMuscleConstant(constant, nullptr));
    constant.m_IndexArray[1] = 6;
    const char* fault = nullptr;
    EXPECT_FALSE(ValidateClipMuscleConstant(constant, &fault));
    EXPECT_NE(fault, nullptr);
    constant.m_IndexArray[1] = -1;
    // Times and import options that are not finite.
    for (float ClipMuscleConstant::*field : { &ClipMuscleConstant::m_StopTime, &ClipMuscleConstant::m_CycleOffset,
                                              &ClipMuscleConstant::m_OrientationOffsetY })
    {
        ClipMuscleConstant spoiled = constant;
        spoiled.m_Clip.Set(&good.clip);
        spoiled.*field = NAN;
        EXPECT_FALSE(ValidateClipMuscleConstant(spoiled, nullptr));
        spoiled.*field = -INFINITY;
        EXPECT_FALSE(ValidateClipMuscleConstant(spoiled, nullptr));
    }
}

TEST(TavrineClipCurves, ClipTimesFromNormalizedTimes)
{
    struct Case
    {
        float t, offset;
        bool loop, reverse;
        float normalized, cycles, time;
    };
    const Case cases[] = {
        { 2.3f, 0.0f, true, false, 0.3f, 2.0f, 1.6f },   // the fraction of a looping clip
        { 2.3f, 0.0f, false, false, 1.0f, 2.0f, 3.0f },  // clamped, the offset ignored
        { -0.25f, 0.0f, true, false, 0.75f, -1.0f, 2.5f }, // negative sums wrap into the cycle
        { -0.25f, 0.0f, true, true, 0.25f, -1.0f, 1.5f },
        { -2.25f, 0.0f, true, false, 0.75f, -3.0f, 2.5f },
        { -1e-9f, 0.0f, true, false, 0.0f, -0.0f, 1.0f }, // a step below zero that rounds to a whole cycle
        { -0.25f, 0.0f, false, false, 0.0f, -1.0f, 1.0f },
        { 0.5f, 0.75f, true, false, 0.25f, 1.0f, 1.5f },
    };
    for (const Case& c : cases)
    {
        float normalized = 0.0f, cycles = 0.0f;
        const float time = ClipTimeFromNormalized(c.t, 1.0f, 3.0f, c.offset, c.loop, c.reverse, normalized, cycles);
        EXPECT_NEAR(normalized, c.normalized, 1e-5f) << c.t << " loop " << c.loop << " reverse " << c.reverse;
        EXPECT_EQ(cycles, c.cycles) << c.t;
        EXPECT_NEAR(time, c.time, 1e-5f) << c.t;
    }
}

TEST(TavrineClipCurves, LoopingClipTimesSplitSumsAsModfDoes)
{
    // Bit for bit, signs of zero included, on both sides of the range where
    // the split avoids the library call; a negative fraction then wraps
    // into [0, 1).
    const float sums[] = { 0.0f, -0.0f, 0.3f, -0.3f, 1.0f, -1.0f, -2.0f, 2.75f, -2.75f, 8388607.5f, -8388607.5f,
                           8388608.0f, -8388609.0f, 1e20f, -1e20f, INFINITY, -INFINITY, std::nanf(""),
                           2147483520.0f, -2147483648.0f, 2147483648.0f, 0.99999994f, -0.99999994f, 1e-45f,
                           -1e-45f, 4194303.75f, -4194303.75f };
    for (const float sum : sums)
        for (const bool reverse : { false, true })
        {
            float normalized = 0.0f, cycles = 0.0f, whole = 0.0f;
            // (an offset of -0 keeps a sum of -0 as it is)
            const float time = ClipTimeFromNormalized(sum, 0.5f, 2.5f, -0.0f, true, reverse, normalized, cycles);
            float expected = std::modf(sum + -0.0f, &whole);
            if (std::isnan(expected))
                expected = 0.0f;
            if (expected < 0.0f)
            {
                const float wrapped = expected + 1.0f;
                expected = wrapped < 1.0f ? wrapped : 0.0f;
                whole -= wrapped < 1.0f ? 1.0f : 0.0f;
            }
            if (reverse)
                expected = 1.0f - expected;
            EXPECT_EQ(std::memcmp(&cycles, &whole, 4), 0) << sum;
            EXPECT_EQ(std::memcmp(&normalized, &expected, 4), 0) << sum << " reverse " << reverse;
            const float expectedTime = 0.5f + 2.0f * expected;
            EXPECT_EQ(std::memcmp(&time, &expectedTime, 4), 0) << sum;
        }
}
