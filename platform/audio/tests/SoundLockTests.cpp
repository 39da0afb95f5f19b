// Sound::lock on samples: the bytes in place, wrapping past the end into a
// second part from the start, refusing offsets outside the data; writes
// through a lock are what the mixer reads next.
#include "platform/audio/tests/SoundTestSupport.h"

#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qaudio;
using soundtest::OfflineSystem;

namespace
{
// 64 silent frames of 16-bit mono, as a sample or a stream.
Sound* SilentSound(OfflineSystem& kit, Mode mode)
{
    const std::string bytes = BuildWavFile(std::vector<float>(64, 0.0f), 1, 8000, WavSampleFormat::kPcm16);
    Sound* sound = nullptr;
    EXPECT_EQ(OK, soundtest::CreateFromMemory(kit.system, bytes, mode, &sound));
    return sound;
}
} // namespace

TEST(SoundLock, WrapsInTwoPartsAndRefusesOutside)
{
    OfflineSystem kit;
    // 120 frames of 16-bit stereo: 480 bytes.
    const std::string bytes =
        BuildWavFile(MakeSineTone(100, 0.5f, 8000, 2, 120), 2, 8000, WavSampleFormat::kPcm16);
    Sound* sound = nullptr;
    ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, bytes, MODE_CREATESAMPLE, &sound));
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    ASSERT_EQ(OK, sound->lock(0, 4, &first, &second, &firstLength, &secondLength));
    uint8_t* start = static_cast<uint8_t*>(first);
    sound->unlock(first, second, firstLength, secondLength);

    struct Case
    {
        unsigned int offset;
        unsigned int length;
        Result result;
        unsigned int firstAt; // byte offset of the first part
        unsigned int firstLength;
        unsigned int secondLength; // the second part starts at byte 0
    } cases[] = {
        {0, 480, OK, 0, 480, 0},
        {200, 80, OK, 200, 80, 0},
        {200, 280, OK, 200, 280, 0},
        {400, 200, OK, 400, 80, 120},  // 50 frames at frame 100 of 120
        {400, 480, OK, 400, 80, 400},  // the whole sample from frame 100
        {400, 900, OK, 400, 80, 400},  // never over the first part
        {479, 2, OK, 479, 1, 1},
        {0, 0, OK, 0, 0, 0},
        {480, 4, ERR_INVALID_PARAM, 0, 0, 0},
        {100000, 4, ERR_INVALID_PARAM, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
        first = second = reinterpret_cast<void*>(1);
        ASSERT_EQ(c.result, sound->lock(c.offset, c.length, &first, &second, &firstLength, &secondLength));
        if (c.result != OK)
        {
            EXPECT_EQ(nullptr, first);
            EXPECT_EQ(0u, firstLength + secondLength);
            continue;
        }
        EXPECT_EQ(start + c.firstAt, first);
        EXPECT_EQ(c.firstLength, firstLength);
        EXPECT_EQ(c.secondLength, secondLength);
        EXPECT_EQ(c.secondLength ? start : nullptr, second);
        EXPECT_EQ(OK, sound->unlock(first, second, firstLength, secondLength));
    }
    sound->release();
}

TEST(SoundLock, WritesAreWhatTheMixerReads)
{
    OfflineSystem kit;
    Sound* sound = SilentSound(kit, MODE_CREATESAMPLE);
    ASSERT_NE(nullptr, sound);
    void *first, *second;
    unsigned int firstLength, secondLength;
    // Frames 60..63 and, wrapped, 0..3.
    ASSERT_EQ(OK, sound->lock(120, 16, &first, &second, &firstLength, &secondLength));
    ASSERT_EQ(8u, firstLength);
    ASSERT_EQ(8u, secondLength);
    const int16_t head[4] = {16384, -16384, 32767, -32768};
    const int16_t tail[4] = {1, 2, 3, 4};
    memcpy(first, tail, 8);
    memcpy(second, head, 8);
    ASSERT_EQ(OK, sound->unlock(first, second, firstLength, secondLength));
    std::vector<float> pulled = soundtest::PullAll(sound);
    ASSERT_EQ(64u, pulled.size());
    EXPECT_EQ(0.5f, pulled[0]);
    EXPECT_EQ(-0.5f, pulled[1]);
    EXPECT_EQ(32767.0f / 32768.0f, pulled[2]);
    EXPECT_EQ(-1.0f, pulled[3]);
    EXPECT_EQ(0.0f, pulled[4]);
    EXPECT_EQ(4.0f / 32768.0f, pulled[63]);
    sound->release();
}

TEST(SoundLock, StreamsHaveNoBytesToLock)
{
    OfflineSystem kit;
    Sound* sound = SilentSound(kit, MODE_CREATESTREAM);
    ASSERT_NE(nullptr, sound);
    void *first, *second;
    unsigned int firstLength, secondLength;
    EXPECT_NE(OK, sound->lock(0, 16, &first, &second, &firstLength, &secondLength));
    sound->release();
}
