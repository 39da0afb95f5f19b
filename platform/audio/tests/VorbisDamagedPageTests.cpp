// An Ogg Vorbis stream with one damaged page in the middle plays to its end:
// the packets lost with the page are heard as silence, the samples after
// them are those of the whole stream, and the length stays what the stream
// reports, for samples and streams alike.
#include "platform/audio/tests/SoundTestSupport.h"

#include "testing/AudioTestEncoders.h"
#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// What vorbisfile decodes after a damaged page is heard, where the next
// granule puts it: the page after each damaged one plays the whole stream's
// samples (past the first packet, whose overlap lacks the lost one), the
// damaged pages are silence, and a damaged page just before the last no
// longer silences the rest of the clip. That last page's granule is the
// stream's end, which says where its samples end, but without the lost count
// libvorbis cannot cut its final packet's padding: the page plays early by at
// most that padding.
TEST(VorbisDamagedPage, ThePagesAfterDamagedOnesPlayWhereTheirGranulesPutThem)
{
    OfflineSystem kit;
    const std::string whole = EncodeOggVorbis(NoisyOggTone(1, 10), 1, 22050);
    const std::vector<OggPageSpan> pages = OggPages(whole);
    // The two header pages, then audio pages that each end on a granule.
    ASSERT_GE(pages.size(), 14u);
    for (size_t page = 2; page < pages.size(); ++page)
        ASSERT_GT(pages[page].granule, pages[page - 1].granule) << page;
    const size_t last = pages.size() - 1;
    // The first packet after a hole and the packet the hole cut in two.
    const size_t kOverlap = 2048;
    struct Case
    {
        const char* name;
        std::vector<size_t> damaged;
    };
    const Case cases[] = {
        {"the page before the last", {last - 1}},
        {"three pages apart", {4, 8, 12}},
        {"two pages in a row", {6, 7}},
    };
    for (const Case& test : cases)
    {
        std::string damaged = whole;
        std::vector<bool> lost(pages.size(), false);
        for (size_t page : test.damaged)
        {
            damaged = DamageOggPage(damaged, page);
            lost[page] = true;
        }
        for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM, MODE_CREATECOMPRESSEDSAMPLE})
        {
            SCOPED_TRACE(std::string(test.name) + (mode == MODE_CREATESTREAM   ? ", stream"
                                                   : mode == MODE_CREATESAMPLE ? ", sample"
                                                                               : ", compressed sample"));
            Sound* reference = nullptr;
            Sound* sound = nullptr;
            ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, whole, mode | MODE_ACCURATETIME, &reference));
            ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, damaged, mode | MODE_ACCURATETIME, &sound));
            const std::vector<float> expected = soundtest::PullAll(reference);
            const std::vector<float> heard = soundtest::PullAll(sound);
            reference->release();
            sound->release();
            ASSERT_EQ(size_t(pages[last].granule), expected.size());
            ASSERT_EQ(expected.size(), heard.size()) << "every frame of the length is heard";

            for (size_t page = 2; page < pages.size(); ++page)
            {
                const size_t begin = size_t(pages[page - 1].granule);
                const size_t end = size_t(pages[page].granule);
                size_t wrong = 0;
                if (lost[page])
                {
                    for (size_t f = begin; f + kOverlap < end; ++f)
                        wrong += heard[f] == 0.0f ? 0 : 1;
                    EXPECT_EQ(0u, wrong) << "sounding frames of damaged page " << page;
                    continue;
                }
                if (page == last && lost[page - 1])
                {
                    size_t early = 0;
                    while (early < kOverlap && !std::equal(heard.begin() + ptrdiff_t(begin + kOverlap),
                                                           heard.begin() + ptrdiff_t(end - kOverlap),
                                                           expected.begin() + ptrdiff_t(begin + kOverlap + early)))
                        ++early;
                    EXPECT_LT(early, kOverlap) << "the last page is heard nowhere near its place";
                    continue;
                }
                for (size_t f = lost[page - 1] ? begin + kOverlap : begin; f < end; ++f)
                    wrong += heard[f] == expected[f] ? 0 : 1;
                EXPECT_EQ(0u, wrong) << "frames of page " << page << " that differ from the whole stream's";
            }
        }
    }
}
