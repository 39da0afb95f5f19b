// The mixer: the gain chain through groups, resampling by pitch and rate,
// pause, sample-exact delays, ends, loops and the pan law.
#include "AudioKitFixture.h"

#include <cmath>

using namespace qaudio;

namespace
{
// Rendered output is interleaved, so in a stereo render frame 10 has its left value at index 20
// and its right value at index 21. Both helpers need a two-channel render and a frame below half
// the vector's size.
float Left(const std::vector<float>& out, size_t frame)
{
    return out[frame * 2];
}
float Right(const std::vector<float>& out, size_t frame)
{
    return out[frame * 2 + 1];
}
} // namespace

// The source is a constant 0.5, so the expected level is 0.5 times the channel volume times the
// volumes of the groups above the channel. For "both groups" that is 0.5 * 0.5 * 0.5 * 0.5 =
// 0.0625.
TEST_F(OfflineKit, GainIsChannelTimesEachGroupOnTheWayToTheMaster)
{
    struct Case
    {
        const char* name;
        float channelVolume;
        float outerVolume; // a group under the master
        float innerVolume; // a group under the outer one
        // False puts the channel directly under the outer group, where the inner volume must not
        // count: in the fourth row the inner 0.25 leaves the level at 0.5.
        bool channelInInner;
        bool mutedOuter;
        float expected;
    };
    const Case cases[] = {
        {"channel only", 0.5f, 1.0f, 1.0f, false, false, 0.25f},
        {"outer group", 1.0f, 0.5f, 1.0f, false, false, 0.25f},
        {"both groups", 0.5f, 0.5f, 0.5f, true, false, 0.0625f},
        {"inner only counts when under it", 1.0f, 1.0f, 0.25f, false, false, 0.5f},
        {"muted group", 1.0f, 1.0f, 1.0f, true, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChannelGroup* outer = nullptr;
        ChannelGroup* inner = nullptr;
        ASSERT_EQ(system->createChannelGroup("outer", &outer), OK);
        ASSERT_EQ(system->createChannelGroup("inner", &inner), OK);
        ASSERT_EQ(outer->addGroup(inner), OK);
        outer->setVolume(c.outerVolume);
        outer->setMute(c.mutedOuter);
        inner->setVolume(c.innerVolume);
        AudioTestSound* sound = Constant(0.5f, 1000);
        // The channel starts paused so that its volume and group are in place before its first
        // frame is mixed.
        Channel* channel = Play(sound, true);
        channel->setVolume(c.channelVolume);
        channel->setChannelGroup(c.channelInInner ? inner : outer);
        channel->setPaused(false);
        std::vector<float> out = Render(64);
        EXPECT_FLOAT_EQ(Left(out, 10), c.expected);
        EXPECT_FLOAT_EQ(Right(out, 10), c.expected);
        sound->Release();
        inner->release();
        outer->release();
    }
}

TEST_F(OfflineKit, AddGroupMovesAGroupToItsNewParent)
{
    ChannelGroup* quiet = nullptr;
    ChannelGroup* loud = nullptr;
    ChannelGroup* child = nullptr;
    system->createChannelGroup("quiet", &quiet);
    system->createChannelGroup("loud", &loud);
    system->createChannelGroup("child", &child);
    quiet->setVolume(0.25f);
    ASSERT_EQ(quiet->addGroup(child), OK);
    // At 10000 frames the sound outlasts both short renders, so the same channel is heard before
    // and after the move.
    AudioTestSound* sound = Constant(1.0f, 10000);
    Channel* channel = Play(sound);
    channel->setChannelGroup(child);
    // The channel hangs under child, and child under quiet, so the full-scale source comes out at
    // 1.0 * 0.25.
    EXPECT_FLOAT_EQ(Left(Render(16), 8), 0.25f);

    ASSERT_EQ(loud->addGroup(child), OK);
    ChannelGroup* parent = nullptr;
    child->getParentGroup(&parent);
    EXPECT_EQ(parent, loud);
    int quietChildren = -1;
    quiet->getNumGroups(&quietChildren);
    EXPECT_EQ(quietChildren, 0);
    // Only the new parent may count now. The loud group's volume was never set and leaves the
    // level at 1.0; a link left to quiet would still give 0.25.
    EXPECT_FLOAT_EQ(Left(Render(16), 8), 1.0f);
    // A group cannot go under its own descendant.
    EXPECT_EQ(child->addGroup(loud), ERR_INVALID_PARAM);
}

// Source frame i of the ramp holds i / 1000, so an output value tells which source position was
// read. Linear interpolation of a straight line lies on the line: at step 0.75, output frame 37
// reads position 27.75 and must give 0.02775.
TEST_F(OfflineKit, PitchAndRateResampleLinearly)
{
    struct Case
    {
        const char* name;
        float soundRate;
        // This is an absolute rate in Hz, not a ratio. The step is this rate over the output rate,
        // so 1.5 * 22050 = 33075 Hz against 44100 Hz gives 0.75.
        float frequency; // 0: the sound's own
        double step;     // source frames per output frame
    };
    const Case cases[] = {
        {"native", kRate, 0, 1.0},
        {"pitch x2", kRate, 2.0f * kRate, 2.0},
        {"pitch x0.5", kRate, 0.5f * kRate, 0.5},
        {"22050 Hz sound", 22050, 0, 0.5},
        {"pitch x1.5 of 22050", 22050, 1.5f * 22050, 0.75},
    };
    // Samples are read in place when they lend their frames, else pulled.
    for (bool lend : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(lend ? "read in place" : "pulled");
            // The fastest case reads up to source frame 1998, so 4000 frames keep the end of the
            // sound out of the comparison.
            AudioTestSound* sound = Ramp(4000, c.soundRate);
            sound->SetLendFrames(lend);
            Channel* channel = Play(sound, true);
            if (c.frequency > 0)
                channel->setFrequency(c.frequency);
            channel->setPaused(false);
            std::vector<float> out = Render(1000);
            // The odd stride lands on whole and fractional source positions alike: at step 0.5,
            // frames 0, 37 and 74 read positions 0, 18.5 and 37.
            for (size_t k = 0; k < 1000; k += 37)
                EXPECT_NEAR(Left(out, k), k * c.step / 1000.0, 2e-6) << "frame " << k;
            sound->Release();
        }
    }
}

// Each side of a stereo sound is interpolated on its own, at every output
// frame of a block (not only a few sampled ones).
TEST_F(OfflineKit, StereoSoundsResampleEachSideLinearly)
{
    // These give steps of 1, 0.75 and 1.3, so the positions are whole in the first run and mostly
    // fractional in the others. The furthest read is near 1.3 * 999 = 1298.7, well inside the 3000
    // frames.
    const float frequencies[] = {kRate, 0.75f * kRate, 1.3f * kRate};
    for (float frequency : frequencies)
    {
        SCOPED_TRACE(frequency);
        std::vector<float> data(2 * 3000);
        for (size_t i = 0; i < 3000; ++i)
        {
            // The sides differ in sign and slope, so swapping them or interpolating between a left
            // and a right value shows up as a wrong number.
            data[2 * i] = static_cast<float>(i) / 1000.0f;
            data[2 * i + 1] = -static_cast<float>(i) / 2000.0f;
        }
        AudioTestSound* sound = AudioTestSound::Create(system, std::move(data), 2, kRate, false,
                                                       MODE_LOOP_OFF | MODE_2D);
        Channel* channel = Play(sound, true);
        channel->setFrequency(frequency);
        channel->setPaused(false);
        std::vector<float> out = Render(1000);
        const double step = frequency / kRate;
        for (size_t k = 0; k < 1000; ++k)
        {
            // A fatal check stops at the first wrong frame instead of reporting up to a thousand
            // of them.
            ASSERT_NEAR(Left(out, k), k * step / 1000.0, 2e-6) << "frame " << k;
            ASSERT_NEAR(Right(out, k), -(k * step) / 2000.0, 2e-6) << "frame " << k;
        }
        sound->Release();
    }
}

TEST_F(OfflineKit, PauseIsSilentKeepsThePositionAndTheClockRuns)
{
    AudioTestSound* sound = Ramp(10000);
    Channel* channel = Play(sound);
    Render(300);
    unsigned int before = 0;
    channel->getPosition(&before, TIMEUNIT_PCM);
    // The position is the next frame to read: frames 0 to 299 have been played.
    EXPECT_EQ(before, 300u);

    ASSERT_EQ(channel->setPaused(true), OK);
    uint64_t clock = Clock();
    std::vector<float> paused = Render(500);
    for (float v : paused)
        ASSERT_EQ(v, 0.0f);
    // The clock counts mixed frames, whether or not a channel is heard, so 500 silent frames still
    // move it by 500.
    EXPECT_EQ(Clock(), clock + 500);
    unsigned int during = 0;
    channel->getPosition(&during, TIMEUNIT_PCM);
    EXPECT_EQ(during, 300u);

    channel->setPaused(false);
    std::vector<float> resumed = Render(10);
    // The first frame after the pause is source frame 300, at its full value: nothing is skipped,
    // repeated or faded in.
    EXPECT_FLOAT_EQ(Left(resumed, 0), 0.300f);
    EXPECT_FLOAT_EQ(Left(resumed, 9), 0.309f);
}

// The channel itself is not paused here, only its group. Its position must hold all the same:
// after 100 played and 100 held frames the next value is 0.100, where a channel that ran on
// silently would give 0.200.
TEST_F(OfflineKit, PausedGroupHoldsItsChannels)
{
    ChannelGroup* group = nullptr;
    system->createChannelGroup("held", &group);
    AudioTestSound* sound = Ramp(10000);
    Channel* channel = Play(sound);
    channel->setChannelGroup(group);
    Render(100);
    group->setPaused(true);
    EXPECT_EQ(Left(Render(100), 50), 0.0f);
    group->setPaused(false);
    EXPECT_FLOAT_EQ(Left(Render(1), 0), 0.100f);
}

// The start time is inclusive and the end time exclusive. With start 1030 and end 1100, frame 1030
// plays source frame 0, frame 1099 plays source frame 69, and frame 1100 is silent.
TEST_F(OfflineKit, DelaysStartAndEndExactlyOnTheClock)
{
    struct Case
    {
        const char* name;
        uint64_t start; // 0: none
        uint64_t end;   // 0: none
    };
    // The block is 256 frames: delays inside a block, on its edge, and far.
    const Case cases[] = {
        {"start mid-block", 1000, 0},
        {"start on a block edge", 1024, 0},
        {"end mid-block", 0, 700},
        {"start and end in one block", 1030, 1100},
        {"start past 32 bits", (1ull << 32) + 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The checks below compare the render's frame index with clock times directly, so each
        // case needs a clock that begins at zero.
        Restart(2, 16);
        if (c.start >> 32)
        {
            // The clock cannot be run that far here: the halves must make
            // one 64-bit time, so nothing plays now.
            AudioTestSound* sound = Ramp(5000);
            Channel* channel = Play(sound, true);
            channel->setDelay(DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(c.start >> 32),
                              static_cast<unsigned int>(c.start & 0xFFFFFFFF));
            unsigned int hi = 0, lo = 0;
            channel->getDelay(DELAYTYPE_DSPCLOCK_START, &hi, &lo);
            // The time (1 << 32) + 5 splits into a high half of 1 and a low half of 5. If the high
            // half were dropped, the sound would start at clock 5 and be heard within this render.
            EXPECT_EQ(hi, 1u);
            EXPECT_EQ(lo, 5u);
            channel->setPaused(false);
            std::vector<float> out = Render(2000);
            for (size_t k = 0; k < 2000; ++k)
                ASSERT_EQ(Left(out, k), 0.0f);
            continue;
        }
        AudioTestSound* sound = Ramp(5000);
        Channel* channel = Play(sound, true);
        if (c.start)
            channel->setDelay(DELAYTYPE_DSPCLOCK_START, 0, static_cast<unsigned int>(c.start));
        if (c.end)
            channel->setDelay(DELAYTYPE_DSPCLOCK_END, 0, static_cast<unsigned int>(c.end));
        channel->setPaused(false);
        std::vector<float> out = Render(2048);
        for (size_t k = 0; k < 2048; ++k)
        {
            float expected = 0.0f;
            bool started = c.start == 0 || k >= c.start;
            bool ended = c.end != 0 && k >= c.end;
            // The sound begins at its first frame when the start time comes, so the elapsed start
            // is subtracted. The started test also keeps the unsigned subtraction from wrapping
            // below zero.
            if (started && !ended)
                expected = static_cast<float>(k - (c.start ? c.start : 0)) / 1000.0f;
            ASSERT_FLOAT_EQ(Left(out, k), expected) << "frame " << k;
        }
        bool playing = true;
        Result result = channel->isPlaying(&playing);
        // Reaching the end time ends the channel and kills its handle. Without an end time at most
        // 2048 of the 5000 frames have played, so the handle is still live.
        EXPECT_EQ(result, c.end ? ERR_INVALID_HANDLE : OK);
    }
}

TEST_F(OfflineKit, EndedStoppedAndStolenHandlesAreInvalid)
{
    AudioTestSound* shortSound = Constant(0.5f, 100);
    Channel* ended = Play(shortSound);
    std::vector<float> out = Render(300);
    // A sound of 100 frames plays frames 0 to 99, and the rest of the render is silence.
    EXPECT_FLOAT_EQ(Left(out, 99), 0.5f);
    EXPECT_EQ(Left(out, 100), 0.0f);

    AudioTestSound* longSound = Constant(0.5f, 100000);
    Channel* stopped = Play(longSound);
    ASSERT_EQ(stopped->stop(), OK);

    Channel* released = Play(longSound);
    // Releasing a sound also ends the channel that is playing it.
    longSound->Release();

    struct Case
    {
        const char* name;
        Channel* channel;
    };
    const Case cases[] = {{"ended", ended}, {"stopped", stopped}, {"sound released", released}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // It starts as true so that the check for false proves that the failing call still writes
        // its result.
        bool playing = true;
        EXPECT_EQ(c.channel->isPlaying(&playing), ERR_INVALID_HANDLE);
        EXPECT_FALSE(playing);
        bool paused = false;
        EXPECT_EQ(c.channel->getPaused(&paused), ERR_INVALID_HANDLE);
        EXPECT_EQ(c.channel->setVolume(1.0f), ERR_INVALID_HANDLE);
    }
    // The slot is reused with a new generation: the old handle stays dead.
    Channel* again = Play(shortSound);
    // The new handle must differ from the old one even if both name the same slot, since that
    // difference is what lets the old one be refused.
    EXPECT_NE(again, ended);
    EXPECT_EQ(ended->setPaused(false), ERR_INVALID_HANDLE);
    EXPECT_EQ(again->setPaused(false), OK);
}

TEST_F(OfflineKit, LoopsWrapToTheStart)
{
    // Blocks inside the sample read it in place (when lent), blocks across
    // its end go through the pulled window.
    for (bool lend : {true, false})
    {
        SCOPED_TRACE(lend ? "read in place" : "pulled");
        AudioTestSound* sound = Ramp(1000, kRate, MODE_LOOP_NORMAL | MODE_2D);
        sound->SetLendFrames(lend);
        Channel* channel = Play(sound);
        std::vector<float> out = Render(2550);
        // Frame 1000 of the output is source frame 0 again, so frame 1001 must give 0.001 and not
        // 1.001.
        for (size_t k = 0; k < 2550; k += 7)
            ASSERT_FLOAT_EQ(Left(out, k), static_cast<float>(k % 1000) / 1000.0f) << "frame " << k;
        unsigned int position = 0;
        channel->getPosition(&position, TIMEUNIT_PCM);
        // Two whole passes take 2000 of the 2550 frames, which leaves the third pass at 550.
        EXPECT_EQ(position, 550u);
        // Loop off on the way: it ends at the end of this pass.
        channel->setMode(MODE_LOOP_OFF);
        // The current pass has 450 frames left, so its last source frame, 999, falls on output
        // frame 449 and silence follows.
        out = Render(500);
        EXPECT_FLOAT_EQ(Left(out, 449), 0.999f);
        EXPECT_EQ(Left(out, 450), 0.0f);
        bool playing = true;
        EXPECT_EQ(channel->isPlaying(&playing), ERR_INVALID_HANDLE);
        sound->Release();
    }
}

TEST_F(OfflineKit, SetPositionMovesByMillisecondsOrSamples)
{
    AudioTestSound* sound = Ramp(44100);
    Channel* channel = Play(sound, true);
    ASSERT_EQ(channel->setPosition(500, TIMEUNIT_MS), OK);
    unsigned int position = 0;
    channel->getPosition(&position, TIMEUNIT_PCM);
    // 500 ms at 44100 Hz is 500 * 44100 / 1000 = 22050 frames.
    EXPECT_EQ(position, 22050u);
    ASSERT_EQ(channel->setPosition(1234, TIMEUNIT_PCM), OK);
    channel->setPaused(false);
    EXPECT_FLOAT_EQ(Left(Render(1), 0), 1.234f);
    channel->getPosition(&position, TIMEUNIT_MS);
    // The one rendered frame moved the position from 1234 to 1235. Integer division makes that 28
    // ms, while 1234 would give 27, so a missed step would be noticed.
    EXPECT_EQ(position, 1235u * 1000 / 44100);
    // Valid positions run from 0 to 44099; the length itself is already out of range.
    EXPECT_EQ(channel->setPosition(44100, TIMEUNIT_PCM), ERR_INVALID_POSITION);
}

// The side panned towards stays at 1 and the other falls by a cosine: a pan of 0.5 leaves the left
// at cos(pi / 4), about 0.707, and a full pan takes it to 0.
TEST_F(OfflineKit, PanLawKeepsTheCentreAtFullLevel)
{
    struct Case
    {
        float pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, 1.0f},
        {-1.0f, 1.0f, 0.0f},
        {0.5f, std::cos(0.25f * 3.14159265f), 1.0f},
        {-0.5f, 1.0f, std::cos(0.25f * 3.14159265f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pan);
        AudioTestSound* sound = Constant(1.0f, 1000);
        Channel* channel = Play(sound, true);
        channel->setPan(c.pan);
        channel->setPaused(false);
        std::vector<float> out = Render(16);
        EXPECT_NEAR(Left(out, 4), c.left, 1e-6);
        EXPECT_NEAR(Right(out, 4), c.right, 1e-6);
        sound->Release();
    }
}

TEST_F(OfflineKit, StereoSoundsKeepTheirSidesAndMonoOutputAveragesThem)
{
    std::vector<float> frames;
    for (int i = 0; i < 500; ++i)
    {
        frames.push_back(0.5f);
        frames.push_back(-0.25f);
    }
    AudioTestSound* sound = AudioTestSound::Create(system, frames, 2, kRate);
    Play(sound);
    std::vector<float> out = Render(8);
    EXPECT_FLOAT_EQ(Left(out, 3), 0.5f);
    EXPECT_FLOAT_EQ(Right(out, 3), -0.25f);

    // From here the output has one channel, so a frame is a single value and is indexed directly,
    // without Left or Right. The two sides average to (0.5 - 0.25) / 2 = 0.125.
    Restart(1, 8);
    AudioTestSound* again = AudioTestSound::Create(system, frames, 2, kRate);
    Play(again);
    out = Render(8);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_FLOAT_EQ(out[3], 0.125f);
}
