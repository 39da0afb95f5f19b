// An MPEG stream with one frame whose header names the other channel layout
// (as a damaged header does) plays to its end in the layout of its first
// frame, and the length it reports is the number of frames it plays.
#include "platform/audio/tests/SoundTestSupport.h"

#include "testing/AudioTestEncoders.h"
#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

using namespace qaudio;
using soundtest::OfflineSystem;

namespace
{
// Where each frame of an MPEG-1 layer III stream starts: the length of a
// frame is 144 × bit rate / sample rate, one byte more when it is padded.
std::vector<size_t> MpegFrameOffsets(const std::string& bytes)
{
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<size_t> offsets;
    for (size_t at = 0; at + 4 <= bytes.size();)
    {
        const uint8_t* header = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const int kbps = kKbps[header[2] >> 4];
        const int rate = kRates[(header[2] >> 2) & 3];
        if (header[0] != 0xFF || (header[1] & 0xFE) != 0xFA || kbps == 0 || rate == 0)
            break;
        offsets.push_back(at);
        at += size_t(144 * kbps * 1000 / rate + ((header[2] >> 1) & 1));
    }
    return offsets;
}
} // namespace

TEST(MpegLayoutChange, AFrameOfTheOtherLayoutIsMixedInAndTheLengthIsWhatPlays)
{
    OfflineSystem kit;
    struct Case
    {
        const char* name;
        int channels;
        uint8_t otherMode; // the channel-mode bits written into the middle frame
    };
    const Case cases[] = {
        {"mono with a stereo frame", 1, 0x00},
        {"stereo with a mono frame", 2, 0xC0},
    };
    for (const Case& test : cases)
    {
        const std::string whole =
            EncodeMp3(MakeSineTone(440, 0.5f, 44100, test.channels, 44100 * 5), test.channels, 44100, 128);
        const std::vector<size_t> frames = MpegFrameOffsets(whole);
        ASSERT_GT(frames.size(), 150u) << test.name;
        std::string damaged = whole;
        char& mode = damaged[frames[frames.size() / 2] + 3];
        mode = char((uint8_t(mode) & 0x3F) | test.otherMode);

        for (Mode streamMode : {MODE_CREATESTREAM, MODE_CREATESTREAM | MODE_ACCURATETIME, MODE_CREATESAMPLE})
        {
            SCOPED_TRACE(std::string(test.name) + (streamMode == MODE_CREATESAMPLE ? ", sample" : ", stream"));
            Sound* reference = nullptr;
            Sound* sound = nullptr;
            ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, whole, streamMode, &reference));
            ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, damaged, streamMode, &sound));
            EXPECT_EQ(test.channels, soundtest::Core(sound)->pullFormat().channels);
            unsigned int referenceLength = 0, length = 0;
            EXPECT_EQ(OK, reference->getLength(&referenceLength, TIMEUNIT_PCM));
            EXPECT_EQ(OK, sound->getLength(&length, TIMEUNIT_PCM));
            const size_t played = soundtest::PullAll(sound).size() / size_t(test.channels);
            EXPECT_EQ(size_t(length), played) << "the length is what plays";
            // The frame itself may be lost (its side information no longer
            // fits), not the rest of the stream.
            EXPECT_GE(played + 2 * 1152, size_t(referenceLength)) << "the stream plays past the changed frame";
            reference->release();
            sound->release();
        }
    }
}
