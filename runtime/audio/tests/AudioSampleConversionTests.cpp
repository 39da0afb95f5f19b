// Float samples to and from the stored sample formats: full scale saturates
// instead of wrapping (+1.0 used to store -128 / -32768, a click), 24-bit
// reads sign-extend, samples that are not finite store silence, and formats
// without a conversion are refused.
#include "runtime/audio/AudioSampleConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// Fixes the scale both conversions share: storing multiplies by 128, 32768 or 2^31 and clamps,
// loading divides by the same number. So -1.0 maps exactly to the lowest integer, while +1.0 has
// to settle for the highest, one step short. The two directions don't take the same formats:
// 24-bit samples can be loaded but not stored. The boolean result reports whether the format was
// accepted, and the tests check it along with the values.
TEST(AudioSampleConversion, StoringSaturatesAtFullScale)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // 1.5 and -1.5 clamp to full scale, but the infinities store 0 just as NaN does. 0.75 shows
    // the plain scaling: 0.75 x 128 = 96 and 0.75 x 32768 = 24576.
    const float in[] = {1.0f, -1.0f, 0.5f, -0.5f, 1.5f, -1.5f, 0.0f, kNaN, 0.75f, kInf, -kInf};
    struct Case
    {
        int format;
        // 64-bit expectations let one table cover each width, with no narrowing before the
        // comparison.
        std::vector<int64_t> expected;
    } cases[] = {
        {kSampleFormatPCM8, {127, -128, 64, -64, 127, -128, 0, 0, 96, 0, 0}},
        {kSampleFormatPCM16, {32767, -32768, 16384, -16384, 32767, -32768, 0, 0, 24576, 0, 0}},
        {kSampleFormatPCM32,
         {2147483647, -2147483648LL, 1073741824, -1073741824, 2147483647, -2147483648LL, 0, 0, 1610612736, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        int size = BytesPerSampleOfFormat(c.format);
        std::vector<uint8_t> stored(sizeof(in) / sizeof(in[0]) * size);
        ASSERT_TRUE(StoreFloatSamples(c.format, in, c.expected.size(), stored.data()));
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            int64_t value = 0;
            // Stored 8-bit samples are signed; read as unsigned, -128 would come out as 128.
            if (size == 1)
                value = (int8_t)stored[i];
            else if (size == 2)
            {
                int16_t v;
                // The buffer is made of bytes, so the value is copied out instead of being read
                // through a cast pointer; sample i begins at byte 2 * i.
                memcpy(&v, &stored[2 * i], 2);
                value = v;
            }
            else
            {
                int32_t v;
                memcpy(&v, &stored[4 * i], 4);
                value = v;
            }
            EXPECT_EQ(value, c.expected[i]) << "sample " << i << " (" << in[i] << ")";
        }
    }
}

TEST(AudioSampleConversion, FloatIsCopiedAndOtherFormatsWriteNothing)
{
    // A sample that is not finite is stored as silence, else one would turn the whole mix into NaN.
    const float in[] = {1.25f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
    // Filled with 9 so that a skipped sample can't pass for stored silence.
    float out[5] = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_TRUE(StoreFloatSamples(kSampleFormatFloat, in, 5, out));
    // Float storage has no clamp: 1.25 and -3.0 go through beyond full scale.
    const float expected[] = {1.25f, -3.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], expected[i]) << "sample " << i;
    uint8_t untouched[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // The first byte still being 7 shows that a refused format leaves the start of the output
    // alone.
    for (int format : {(int)kSampleFormatPCM24, (int)kSampleFormatNone, 10})
    {
        EXPECT_FALSE(StoreFloatSamples(format, in, 2, untouched)) << format;
        EXPECT_EQ(untouched[0], 7);
    }
}

TEST(AudioSampleConversion, LoadingDividesByFullScale)
{
    const uint8_t pcm8[] = {0x80, 0x7F, 0x40};
    const int16_t pcm16[] = {-32768, 32767, 16384};
    // Three bytes a sample, lowest byte first. The first triple gives -1.0 only if the top bit is
    // extended as a sign; without that it would load as +1.0.
    const uint8_t pcm24[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40};
    const int32_t pcm32[] = {INT32_MIN, 1073741824, 0};
    // -2.0 comes back unchanged, so loading floats doesn't clamp either.
    const float pcmFloat[] = {0.5f, -2.0f, 1.0f};
    struct Case
    {
        int format;
        const void* data;
        float expected[3];
    } cases[] = {
        {kSampleFormatPCM8, pcm8, {-1.0f, 127.0f / 128.0f, 0.5f}},
        {kSampleFormatPCM16, pcm16, {-1.0f, 32767.0f / 32768.0f, 0.5f}},
        {kSampleFormatPCM24, pcm24, {-1.0f, 8388607.0f / 8388608.0f, 0.5f}},
        {kSampleFormatPCM32, pcm32, {-1.0f, 0.5f, 0.0f}},
        {kSampleFormatFloat, pcmFloat, {0.5f, -2.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        float out[3] = {};
        ASSERT_TRUE(LoadFloatSamples(c.format, c.data, 3, out));
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
    }
    float out[1];
    EXPECT_FALSE(LoadFloatSamples(kSampleFormatNone, pcm8, 1, out));
    EXPECT_FALSE(LoadFloatSamples(10, pcm8, 1, out));
}
