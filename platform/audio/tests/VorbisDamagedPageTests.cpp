// An Ogg Vorbis stream with one damaged page in the middle plays to its end:
// the packets lost with the page are heard as silence, the samples after
// them are those of the whole stream, and the length stays what the stream
// reports, for samples and streams alike.
#include "platform/audio/tests/SoundTestSupport.h"

#include "testing/AudioTestEncoders.h"
#include "testing/WavWriter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qaudio;
using soundtest::OfflineSystem;

TEST(VorbisDamagedPage, LostPacketsAreSilenceAndTheRestPlaysInPlace)
{
    OfflineSystem kit;
    const int channels = 2;
    // A tone with noise on it: noise needs bits, so the stream has many pages.
    std::vector<float> signal = MakeSineTone(440, 0.5f, 22050, channels, 22050 * 5);
    uint32_t seed = 12345;
    for (float& sample : signal)
    {
        seed = seed * 1664525u + 1013904223u;
        sample += 0.4f * (float(seed >> 8) / float(1u << 24) - 0.5f);
    }
    const std::string whole = EncodeOggVorbis(signal, channels, 22050);
    const std::vector<OggPageSpan> pages = OggPages(whole);
    // Three header pages, then enough audio pages that one has neighbours on
    // both sides that carry granule positions.
    ASSERT_GE(pages.size(), 10u);
    size_t damagedIndex = pages.size() / 2;
    while (damagedIndex + 1 < pages.size() && pages[damagedIndex].granule < 0)
        ++damagedIndex;
    ASSERT_GE(pages[damagedIndex - 1].granule, 0);
    ASSERT_GE(pages[damagedIndex + 1].granule, 0);
    const std::string damaged = DamageOggPage(whole, damagedIndex);
    // Samples before the page are complete once the page before it is read;
    // its own samples are lost; from the end of the next page on the stream
    // is in step again.
    const size_t lastGood = size_t(pages[damagedIndex - 1].granule);
    const size_t lostEnd = size_t(pages[damagedIndex].granule);
    const size_t inStep = size_t(pages[damagedIndex + 1].granule);

    for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM, MODE_CREATECOMPRESSEDSAMPLE})
    {
        SCOPED_TRACE(mode == MODE_CREATESTREAM ? "stream" : mode == MODE_CREATESAMPLE ? "sample" : "compressed sample");
        Sound* reference = nullptr;
        Sound* sound = nullptr;
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, whole, mode | MODE_ACCURATETIME, &reference));
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, damaged, mode | MODE_ACCURATETIME, &sound));
        unsigned int referenceFrames = 0, frames = 0;
        EXPECT_EQ(OK, reference->getLength(&referenceFrames, TIMEUNIT_PCM));
        EXPECT_EQ(OK, sound->getLength(&frames, TIMEUNIT_PCM));
        EXPECT_EQ(referenceFrames, frames);

        const std::vector<float> expected = soundtest::PullAll(reference);
        const std::vector<float> heard = soundtest::PullAll(sound);
        ASSERT_EQ(size_t(referenceFrames) * channels, expected.size());
        ASSERT_EQ(expected.size(), heard.size()) << "every frame of the length is heard";

        const auto frameEquals = [&](size_t frame) {
            for (int c = 0; c < channels; ++c)
                if (heard[frame * channels + c] != expected[frame * channels + c])
                    return false;
            return true;
        };
        const auto frameSilent = [&](size_t frame) {
            for (int c = 0; c < channels; ++c)
                if (heard[frame * channels + c] != 0.0f)
                    return false;
            return true;
        };
        size_t firstDifferent = 0;
        while (firstDifferent < lastGood && frameEquals(firstDifferent))
            ++firstDifferent;
        EXPECT_EQ(lastGood, firstDifferent) << "the frames before the damaged page";
        size_t loud = 0;
        for (size_t f = lastGood; f < lostEnd; ++f)
            loud += frameSilent(f) ? 0 : 1;
        EXPECT_EQ(0u, loud) << "frames of the damaged page that are not silent";
        size_t wrong = 0;
        for (size_t f = inStep; f < referenceFrames; ++f)
            wrong += frameEquals(f) ? 0 : 1;
        EXPECT_EQ(0u, wrong) << "frames after the next page that differ from the whole stream's";
        reference->release();
        sound->release();
    }
}

// Granule positions are the stream's own bytes. One damaged page followed by
// a granule that goes back to the start, then another damaged page followed
// by one at the far end of the count: the jump is a gap past the end of a
// measured stream, so what follows is silence up to the length and nothing
// after it.
TEST(VorbisDamagedPage, GranulesThatJumpToTheEndsOfTheCountEndCleanly)
{
    OfflineSystem kit;
    const int channels = 1;
    const std::string whole = EncodeOggVorbis(NoisyOggTone(channels, 12), channels, 22050);
    const std::vector<OggPageSpan> pages = OggPages(whole);
    ASSERT_GE(pages.size(), 12u);
    // A page whose granule is written again unchanged is the same page.
    EXPECT_EQ(whole, SetOggGranule(whole, 5, pages[5].granule));
    const std::string hostile = HostileGranuleOgg(whole);
    const size_t first = pages.size() / 2;
    for (size_t page : {first - 1, first + 1, first + 2})
        ASSERT_GE(pages[page].granule, 0);
    const size_t lastGood = size_t(pages[first - 1].granule);
    const size_t silentFrom = size_t(pages[first + 2].granule);

    for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM, MODE_CREATECOMPRESSEDSAMPLE})
    {
        SCOPED_TRACE(mode == MODE_CREATESTREAM ? "stream" : mode == MODE_CREATESAMPLE ? "sample" : "compressed sample");
        Sound* reference = nullptr;
        Sound* sound = nullptr;
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, whole, mode | MODE_ACCURATETIME, &reference));
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, hostile, mode | MODE_ACCURATETIME, &sound));
        unsigned int referenceFrames = 0, frames = 0;
        EXPECT_EQ(OK, reference->getLength(&referenceFrames, TIMEUNIT_PCM));
        EXPECT_EQ(OK, sound->getLength(&frames, TIMEUNIT_PCM));
        EXPECT_EQ(referenceFrames, frames);
        const std::vector<float> expected = soundtest::PullAll(reference);
        const std::vector<float> heard = soundtest::PullAll(sound);
        ASSERT_EQ(size_t(referenceFrames) * channels, heard.size()) << "every frame of the length, none past it";
        size_t wrong = 0;
        for (size_t f = 0; f < lastGood * channels; ++f)
            wrong += heard[f] == expected[f] ? 0 : 1;
        EXPECT_EQ(0u, wrong) << "samples before the first damaged page";
        size_t loud = 0;
        for (size_t f = silentFrom * channels; f < heard.size(); ++f)
            loud += heard[f] == 0.0f ? 0 : 1;
        EXPECT_EQ(0u, loud) << "samples after the jump to the end of the count that are not silent";
        reference->release();
        sound->release();
    }
}
