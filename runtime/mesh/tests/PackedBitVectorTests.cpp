// Bit vectors and compressed rotation curves against values worked out by hand.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/mesh/CompressedAnimationCurve.h"
#include "runtime/mesh/PackedBitVector.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char text[4];
    for (uint8_t b : bytes)
    {
        snprintf(text, sizeof(text), "%02x ", b);
        out += text;
    }
    return out.empty() ? out : out.substr(0, out.size() - 1);
}

AnimationCurveQuaternion CurveWithTimes(std::initializer_list<float> times)
{
    AnimationCurveQuaternion curve;
    for (float time : times)
        curve.GetKeys().push_back(KeyframeQuaternion(time, Quaternionf::Identity()));
    curve.InvalidateCache();
    return curve;
}
} // namespace

TEST(PackedBitVector, IntegersTakeTheBitLengthOfTheLargest)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
        const char* data;
    };
    // Items are packed from the lowest bit up and the last byte is filled with zeros. 1000 takes
    // 10 bits, so { 1000, 1 } is 0x3E8 + (1 << 10) = 0x7E8, and its 20 bits take three bytes. { 1,
    // 2, 3 } takes 2 bits each: 1 + (2 << 2) + (3 << 4) = 57, or 0x39.
    const Case cases[] = {
        { {}, 0, "" },
        { { 0, 0 }, 0, "" },
        { { 25 }, 5, "19" },
        { { 1000, 1 }, 10, "e8 07 00" },
        { { (1u << 25) + 1 }, 26, "01 00 00 02" },
        { { 0xFFFFFFFFu }, 32, "ff ff ff ff" },
        { { 1, 2, 3 }, 2, "39" },
    };
    for (const Case& test : cases)
    {
        PackedIntVector vector;
        PackInts(vector, test.values.data(), (int)test.values.size());
        EXPECT_EQ(vector.m_BitSize, test.bits) << test.data;
        EXPECT_EQ(Hex(vector.m_Data), test.data);
        // The item count is kept apart from the data: { 0, 0 } stores no bytes at 0 bits, yet
        // reads back as two zeros.
        std::vector<uint32_t> back(vector.m_NumItems);
        UnpackInts(vector, back.data());
        EXPECT_EQ(back, test.values);
    }
}

TEST(PackedBitVector, FloatsQuantiseOverTheirRange)
{
    // 20 bits over a range of 10: within one step, truncated toward the start.
    std::vector<float> values = { -5.0f, 5.0f, 0.1234567f, 3.3333333f };
    PackedFloatVector vector;
    // After the data come the floats per chunk, the bytes from one chunk to the next and the
    // number of chunks: here single floats 4 bytes apart, in the adjusted cases below one chunk of
    // two.
    PackFloats(vector, values.data(), 1, 4, (int)values.size(), 20, false);
    EXPECT_EQ(vector.m_Start, -5.0f);
    EXPECT_EQ(vector.m_Range, 10.0f);
    std::vector<float> back(values.size());
    UnpackFloats(vector, back.data(), 1, 4);
    // 20 bits give 1048575 steps, each about 0.0000095. 0.1234567 lies about 537232.9 steps above
    // -5 and is stored as 537232, so it reads back about 0.000008 low.
    const float step = 10.0f / float((1 << 20) - 1);
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_LE(back[i], values[i] + 1e-6f);
        EXPECT_GE(back[i], values[i] - step * 1.01f);
    }

    struct AdjustCase
    {
        float low, high;
        int bits;
        int expected;
    };
    // With the last argument true, the bit count follows the range by powers of two: a range of 4
    // adds 2 bits to the 10, 0.5 takes one away, 0 changes nothing, and 1e30, which would add
    // about 100, is held at 32.
    const AdjustCase adjusted[] = { { 0.0f, 4.0f, 10, 12 }, { 0.0f, 0.5f, 10, 9 }, { 2.0f, 2.0f, 10, 10 }, { 0.0f, 1e30f, 10, 32 } };
    for (const AdjustCase& test : adjusted)
    {
        float pair[2] = { test.low, test.high };
        PackFloats(vector, pair, 2, 8, 1, test.bits, true);
        EXPECT_EQ(vector.m_BitSize, test.expected) << test.high;
    }

    // All equal: range 0, every item 0, and all read back as the start.
    std::vector<float> equal = { 7.0f, 7.0f, 7.0f };
    PackFloats(vector, equal.data(), 1, 4, 3, 8, false);
    EXPECT_EQ(vector.m_Range, 0.0f);
    EXPECT_EQ(Hex(vector.m_Data), "00 00 00");
    UnpackFloats(vector, back.data(), 1, 4);
    EXPECT_EQ(back[2], 7.0f);

    // NaN is never the minimum or the maximum; 0-bit vectors read as the start.
    std::vector<float> withNaN = { std::numeric_limits<float>::quiet_NaN(), 1.0f, 3.0f };
    PackFloats(vector, withNaN.data(), 1, 4, 3, 0, false);
    EXPECT_EQ(vector.m_Start, 1.0f);
    EXPECT_EQ(vector.m_Range, 2.0f);
    UnpackFloats(vector, back.data(), 1, 4);
    // Item 2 went in as 3 and comes back as 1: with 0 bits there is no data to tell the items
    // apart.
    EXPECT_EQ(back[2], 1.0f);
}

TEST(PackedBitVector, QuaternionsDropTheLargestComponent)
{
    struct Case
    {
        Quaternionf q;
        const char* data;
    };
    const Case cases[] = {
        { Quaternionf(0, 0, 0, 1), "fb f7 df 7f" },
        // (0, 0, 0, -1): w dropped with the sign bit.
        { Quaternionf(0, 0, 0, -1), "ff f7 df 7f" },
        // A tie between x and w: x (the lower index) is dropped.
        { Quaternionf(0.70710677f, 0, 0, 0.70710677f), nullptr },
    };
    for (const Case& test : cases)
    {
        PackedQuatVector vector;
        PackQuaternions(vector, &test.q, 1);
        if (test.data != nullptr)
            EXPECT_EQ(Hex(vector.m_Data), test.data);
        else
            EXPECT_EQ(vector.m_Data[0] & 7, 0);
        Quaternionf back;
        UnpackQuaternions(vector, &back);
        EXPECT_NEAR(back.x, test.q.x, 0.003f);
        EXPECT_NEAR(back.w, test.q.w, 0.003f);
    }
    PackedQuatVector identity;
    Quaternionf q = Quaternionf::Identity();
    PackQuaternions(identity, &q, 1);
    UnpackQuaternions(identity, &q);
    // Zero falls between two steps: x is scaled by 255.5 and reads back as -0.5 / 255.5, about
    // -0.00196; y, with one bit more, is scaled by 511.5 and comes to about -0.00098.
    EXPECT_FLOAT_EQ(q.x, (float)(255.0 / 255.5 - 1.0));
    EXPECT_FLOAT_EQ(q.y, (float)(511.0 / 511.5 - 1.0));

    // Bits whose three components square-sum above 1 leave the fourth at 0, not NaN.
    PackedQuatVector outside;
    outside.m_NumItems = 1;
    outside.m_Data = { 0xFB, 0xFF, 0xFF, 0xFF };
    UnpackQuaternions(outside, &q);
    EXPECT_EQ(q.w, 0.0f);
}

TEST(CompressedAnimationCurve, TimesAreHundredthsFromZero)
{
    struct Case
    {
        std::initializer_list<float> times;
        std::vector<uint32_t> deltas;
        std::vector<float> readBack;
        bool warns;
    };
    // The first delta counts from 0 and the others from the key before: 0, 0.5, 1 gives 0, 50, 50.
    // A part of a hundredth is dropped, so 0.015 is stored as 1 and reads back as 0.01. A curve
    // starting at -1 is moved to start at 0, with a warning.
    const Case cases[] = {
        { { 0.25f }, { 25 }, { 0.25f }, false },
        { { 0.0f, 0.5f, 1.0f }, { 0, 50, 50 }, { 0.0f, 0.5f, 1.0f }, false },
        { { -1.0f, 0.0f, 1.0f }, { 0, 100, 100 }, { 0.0f, 1.0f, 2.0f }, true },
        { { 0.015f }, { 1 }, { 0.01f }, false },
        { { 0.123f }, { 12 }, { 0.12f }, false },
    };
    for (const Case& test : cases)
    {
        AnimationCurveQuaternion curve = CurveWithTimes(test.times);
        CompressedAnimationCurve compressed;
        LogCapture log;
        compressed.CompressQuaternionCurve(curve, "Root/Arm");
        std::vector<uint32_t> deltas(compressed.m_Times.m_NumItems);
        UnpackInts(compressed.m_Times, deltas.data());
        EXPECT_EQ(deltas, test.deltas);
        // Only the first message is searched, for the path in quotes, so a warning that doesn't
        // name the curve isn't counted.
        const bool warned = !log.Messages().empty() && log.Messages()[0].find("'Root/Arm'") != std::string::npos;
        EXPECT_EQ(warned, test.warns);
        AnimationCurveQuaternion back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        ASSERT_EQ((size_t)back.GetKeyCount(), test.readBack.size());
        for (size_t i = 0; i < test.readBack.size(); ++i)
            EXPECT_FLOAT_EQ(back.GetKey((int)i).time, test.readBack[i]);
    }
    AnimationCurveQuaternion one = CurveWithTimes({ 0.25f });
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(one, "");
    EXPECT_EQ(compressed.m_Times.m_BitSize, 5);
    EXPECT_EQ(Hex(compressed.m_Times.m_Data), "19");
}

TEST(CompressedAnimationCurve, OutSlopesAreStoredWhenAnyDiffers)
{
    for (bool differ : { false, true })
    {
        AnimationCurveQuaternion curve = CurveWithTimes({ 0.0f, 1.0f });
        curve.GetKeys()[0].inSlope = Quaternionf(1, 0, 0, 0);
        curve.GetKeys()[0].outSlope = differ ? Quaternionf(-1, 0, 0, 0) : Quaternionf(1, 0, 0, 0);
        curve.SetInfinityCodes(1, 2);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(curve, "p");
        // Two keys of four components make 8 in slopes. Out slopes that differ in one key are
        // enough to have them stored for both keys, which gives 16.
        EXPECT_EQ(compressed.m_Slopes.m_NumItems, differ ? 16u : 8u);
        EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
        AnimationCurveQuaternion back;
        TempString path;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back, &path));
        EXPECT_EQ(path, "p");
        EXPECT_EQ(back.GetPreInfinityCode(), 1);
        EXPECT_EQ(back.GetPostInfinityCode(), 2);
        // Slopes from -1 to 1 in 6 bits move in steps of 2 / 63, about 0.032, which fits the
        // tolerance of 0.04. Where no out slopes are stored, the in slopes serve as both.
        EXPECT_NEAR(back.GetKey(0).inSlope.x, 1.0f, 0.04f);
        EXPECT_NEAR(back.GetKey(0).outSlope.x, differ ? -1.0f : 1.0f, 0.04f);
    }
    // A record whose counts disagree is refused.
    CompressedAnimationCurve broken;
    AnimationCurveQuaternion curve = CurveWithTimes({ 0.0f, 1.0f });
    broken.CompressQuaternionCurve(curve, "p");
    // The times still hold two keys, so the count of the values no longer matches them.
    broken.m_Values.m_NumItems = 3;
    AnimationCurveQuaternion back;
    EXPECT_FALSE(broken.DecompressQuaternionCurve(back));
}
