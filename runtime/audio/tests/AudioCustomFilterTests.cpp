// The script filter's block work: what one call gets, pieces for blocks
// larger than the managed array, channel counts that differ, and a call
// that throws.
#include "runtime/audio/AudioCustomFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Runs FilterBlockInPieces with Calls::Call in the script's place and checks both what each call
// was given and what ends up in the output. Call logs its count and channels, then answers with a
// scaled copy of its input, or with null to act as a script that threw. The first test walks a
// table of block shapes and failures over separate buffers; the second reuses one buffer for input
// and output and then tries counts that must cause no call.
struct Calls
{
    std::vector<std::pair<int, int>> seen; // (count, channels)
    float scale = 0.5f;
    bool fail = false;
    size_t passes = 0; // pieces done before a failing call throws
    std::vector<float> processed;
    static const float* Call(void* context, const float* samples, int count, int channels)
    {
        Calls& calls = *static_cast<Calls*>(context);
        calls.seen.emplace_back(count, channels);
        // The current call is already in seen, so passes = 0 fails the first call and passes = 1
        // lets one piece through and fails the second.
        if (calls.fail && calls.seen.size() > calls.passes)
            return nullptr;
        calls.processed.assign(samples, samples + count);
        for (float& sample : calls.processed)
            sample *= calls.scale;
        // The pointer leads into a member, so it stays valid after the return, until the next call
        // refills the vector.
        return calls.processed.data();
    }
};

TEST(AudioCustomFilterBlocks, PiecesChannelsAndThrows)
{
    struct Case
    {
        const char* name;
        unsigned frames;
        int in, out;
        bool fail;
        std::vector<std::pair<int, int>> seen;
        size_t passes = 0;
    };
    const Case cases[] = {
        {"stereo block", 1024, 2, 2, false, {{2048, 2}}},
        {"longer than the array", 4096, 2, 2, false, {{4096, 2}, {4096, 2}}},
        {"mono in, stereo out", 1000, 1, 2, false, {{1000, 1}}},
        {"stereo in, mono out", 10, 2, 1, false, {{20, 2}}},
        {"a throw", 64, 2, 2, true, {{128, 2}}},
        {"a throw ends a long block", 4096, 2, 2, true, {{4096, 2}}},
        {"a throw in a later piece leaves the whole block", 4096, 2, 2, true, {{4096, 2}, {4096, 2}}, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<float> in(size_t(c.frames) * c.in);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 1.0f + float(i % c.in); // channel k holds k + 1
        // The 7 marks samples nobody wrote. It differs from the scaled input and from the 0 given
        // to extra output channels, so an untouched block can be told from a silent one.
        std::vector<float> out(size_t(c.frames) * c.out, 7.0f);
        Calls calls;
        calls.fail = c.fail;
        calls.passes = c.passes;
        FilterBlockInPieces(in.data(), out.data(), c.frames, c.in, c.out, Calls::Call, &calls);
        EXPECT_EQ(calls.seen, c.seen) << c.name;
        for (unsigned f = 0; f < c.frames; ++f)
            for (int k = 0; k < c.out; ++k)
            {
                // Mono in, stereo out expects 0.5 and 0 in each frame; stereo in, mono out keeps
                // only channel 0, 0.5. After a failure even a piece that had succeeded must not
                // show.
                float expected = c.fail ? 7.0f : (k < c.in ? 0.5f * float(k + 1) : 0.0f);
                ASSERT_EQ(out[size_t(f) * c.out + k], expected) << c.name << " frame " << f << " channel " << k;
            }
    }
}

TEST(AudioCustomFilterBlocks, InPlaceAndHostileCounts)
{
    std::vector<float> block(2 * 5000, 1.0f);
    Calls calls;
    FilterBlockInPieces(block.data(), block.data(), 5000, 2, 2, Calls::Call, &calls);
    // 5000 stereo frames are 10000 samples, cut into 4096, 4096 and 1808.
    EXPECT_EQ(calls.seen.size(), 3u);
    EXPECT_EQ(block.back(), 0.5f);
    // Mono in, stereo out in one buffer of two pieces: the first piece's
    // output must not land on the second piece's input.
    std::vector<float> shared(2 * 8192, -1.0f);
    // The period of 7 does not divide the 4096 frames of a piece, so input read from the wrong
    // piece gives wrong values.
    for (size_t f = 0; f < 8192; ++f)
        shared[f] = float(f % 7 + 1);
    FilterBlockInPieces(shared.data(), shared.data(), 8192, 1, 2, Calls::Call, &calls);
    for (size_t f = 0; f < 8192; ++f)
    {
        ASSERT_EQ(shared[2 * f], 0.5f * float(f % 7 + 1)) << "frame " << f;
        ASSERT_EQ(shared[2 * f + 1], 0.0f) << "frame " << f;
    }
    calls.seen.clear();
    // A single frame of 5000 channels is already longer than a 4096-sample piece, so it is turned
    // away like 0 and -1.
    for (int channels : {0, -1, 5000})
        FilterBlockInPieces(block.data(), block.data(), 1, channels, 2, Calls::Call, &calls);
    FilterBlockInPieces(block.data(), block.data(), 0, 2, 2, Calls::Call, &calls);
    EXPECT_TRUE(calls.seen.empty());
}
} // namespace
