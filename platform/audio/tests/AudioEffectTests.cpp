// The built-in effects measured on offline renders through the master group:
// filter attenuation of tones, the echo's repeat, the distortion's third
// harmonic, the reverb's tail, and bypass.
#include "platform/audio/tests/AudioKitFixture.h"

#include <cmath>
#include <vector>

namespace
{
using namespace qaudio;

// Amplitude of one frequency in the left channel (a single-bin DFT over whole frames).
double ToneAmplitude(const std::vector<float>& stereo, double hz, size_t first, size_t count, int rate)
{
    // Correlating with both a cosine and a sine makes the result independent of the tone's phase,
    // so the phase can count from 0 wherever `first` lies.
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i)
    {
        double phase = 2 * M_PI * hz * double(i) / rate;
        double s = stereo[2 * (first + i)];
        re += s * std::cos(phase);
        im += s * std::sin(phase);
    }
    // Over whole cycles a sine of amplitude A gives a vector of length A * count / 2, so 2 / count
    // restores A. With count 4400, a 0.5 tone sums to 1100 and comes back as 0.5.
    return 2.0 * std::sqrt(re * re + im * im) / double(count);
}

// Takes an amplitude ratio, not a power ratio: 0.1 gives -20 dB and 0.5 about -6 dB. A ratio of 0
// gives minus infinity.
double Db(double ratio) { return 20.0 * std::log10(ratio); }

class EffectKit : public OfflineKit
{
protected:
    DSP* Effect(DSPType type, std::initializer_list<std::pair<int, float>> parameters)
    {
        DSP* dsp = nullptr;
        EXPECT_EQ(system->createDSPByType(type, &dsp), OK);
        for (auto [index, value] : parameters)
            EXPECT_EQ(dsp->setParameter(index, value), OK);
        ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        // On the master group the effect hears everything played later in the test, and it stays
        // there until Restart replaces the system.
        EXPECT_EQ(master->addDSP(dsp, nullptr), OK);
        return dsp;
    }
    // A looping sine of amplitude 0.5 (whole cycles in its length).
    void PlayTone(double hz)
    {
        // One second of frames holds a whole number of cycles for any whole hz, so the loop joins
        // without a click that would add other frequencies.
        const unsigned frames = kRate;
        std::vector<float> data(frames);
        for (unsigned i = 0; i < frames; ++i)
            data[i] = float(0.5 * std::sin(2 * M_PI * hz * i / kRate));
        Play(AudioTestSound::Create(system, std::move(data), 1, kRate, false, MODE_LOOP_NORMAL | MODE_2D));
    }
    double Heard(double hz)
    {
        // Each call moves the mix on by 22050 frames. The first 11025 are skipped and the next
        // 4400 measured.
        std::vector<float> out = Render(kRate / 2);
        return ToneAmplitude(out, hz, kRate / 4, 4400, kRate); // after the filter settled
    }
};

TEST_F(EffectKit, FiltersCutAndKeepTones)
{
    struct Case
    {
        DSPType type;
        double tone;
        double minDb, maxDb; // gain heard
    };
    const Case cases[] = {
        {DSP_TYPE_LOWPASS, 10000, -200, -20},
        {DSP_TYPE_LOWPASS, 200, -1, 1},
        {DSP_TYPE_HIGHPASS, 200, -200, -20},
        {DSP_TYPE_HIGHPASS, 10000, -1, 1},
    };
    for (const Case& c : cases)
    {
        // A new system drops the previous case's filter and its looping tone, which would
        // otherwise still be in the mix.
        Restart(2, 100);
        Effect(c.type, {{0, 1000.0f}, {1, 1.0f}});
        PlayTone(c.tone);
        // 0.5 is the amplitude PlayTone writes, so an untouched tone reads 0 dB. One heard at
        // 0.025 reads about -26 dB and counts as cut.
        double gain = Db(Heard(c.tone) / 0.5);
        EXPECT_GE(gain, c.minDb) << c.type << " " << c.tone;
        EXPECT_LE(gain, c.maxDb) << c.type << " " << c.tone;
    }
}

TEST_F(EffectKit, EchoRepeatsAfterItsDelayAtTheDecayGain)
{
    Effect(DSP_TYPE_ECHO, {{0, 500.0f}, {1, 0.5f}, {3, 1.0f}, {4, 1.0f}});
    // A single frame of 1.0 makes each repeat one sample whose value is the gain itself.
    Play(Constant(1.0f, 1));
    // The second repeat falls on frame 44100, so the render has to run a little past one second.
    std::vector<float> out = Render(kRate + 16);
    EXPECT_NEAR(out[0], 1.0f, 1e-6);
    // Output is interleaved stereo, so 2 * frame is the left sample. The frame just before the
    // repeat must be silent, which pins the delay to the exact frame.
    EXPECT_NEAR(out[2 * 22049], 0.0f, 1e-6);
    EXPECT_NEAR(out[2 * 22050], 0.5f, 1e-6) << "the first repeat, 500 ms later";
    EXPECT_NEAR(out[2 * 44100], 0.25f, 1e-6) << "the second";
}

TEST_F(EffectKit, DistortionAddsTheThirdHarmonic)
{
    PlayTone(441);
    // 1323 is 3 * 441. A 441 Hz cycle is 100 frames, so the 4400 measured hold 44 whole cycles of
    // the tone and 132 of the harmonic, and neither leaks into the other's reading.
    double clean = Heard(1323) / Heard(441);
    Restart(2, 100);
    Effect(DSP_TYPE_DISTORTION, {{0, 0.5f}});
    PlayTone(441);
    std::vector<float> out = Render(kRate / 2);
    // Dividing by the fundamental keeps the result independent of any level change the effect
    // makes.
    double third = ToneAmplitude(out, 1323, kRate / 4, 4400, kRate) / ToneAmplitude(out, 441, kRate / 4, 4400, kRate);
    EXPECT_LT(clean, 1e-3);
    EXPECT_GT(third, 0.1);
}

TEST_F(EffectKit, ReverbLeavesATailAndBypassPassesTheInput)
{
    DSP* reverb = Effect(DSP_TYPE_SFXREVERB, {{0, 0.0f}, {1, 0.0f}, {3, 1.5f}, {7, 0.0f}});
    Play(Constant(1.0f, 441));
    std::vector<float> out = Render(kRate / 2);
    double tail = 0;
    // The burst ends at frame 441, so frames 4410 to 8819 hold only the reverb. Absolute values
    // stop positive and negative swings from cancelling.
    for (size_t i = 4410; i < 8820; ++i)
        tail += std::fabs(out[2 * i]);
    EXPECT_GT(tail, 1.0) << "sound after the input ended";
    reverb->setBypass(true);
    Play(Constant(0.25f, 64));
    out = Render(64);
    // The match is tight enough that a remainder of the earlier tail in the output would fail it
    // too.
    EXPECT_NEAR(out[0], 0.25f, 1e-6);
}

TEST_F(EffectKit, HostileParametersStayFiniteAndUnknownTypesAreRefused)
{
    DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSPByType(DSP_TYPE_FLANGE, &dsp), ERR_UNSUPPORTED);
    // The refused call must leave the caller's pointer as it was.
    EXPECT_EQ(dsp, nullptr);
    const DSPType types[] = {DSP_TYPE_LOWPASS, DSP_TYPE_HIGHPASS, DSP_TYPE_ECHO, DSP_TYPE_DISTORTION, DSP_TYPE_CHORUS,
                             DSP_TYPE_SFXREVERB};
    for (DSPType type : types)
    {
        Restart(2, 100);
        int count = 0;
        DSP* effect = Effect(type, {});
        effect->getNumParameters(&count);
        // Results are not checked here: a value may be refused or accepted, as long as the render
        // below stays finite.
        for (int i = 0; i < count; ++i)
            for (float value : {NAN, INFINITY, -INFINITY, 1e30f, -1e30f})
                effect->setParameter(i, value);
        Play(Constant(1.0f, 4096));
        std::vector<float> out = Render(4096);
        // ASSERT ends the test at the first bad sample instead of reporting thousands.
        for (float s : out)
            ASSERT_TRUE(std::isfinite(s)) << type;
        // Valid indices run from 0 to count - 1, so count is the first one past the end.
        EXPECT_EQ(effect->setParameter(count, 1.0f), ERR_INVALID_PARAM) << type;
    }
}
} // namespace

namespace
{
using namespace qaudio;

class ZoneKit : public OfflineKit
{
protected:
    // The tail after a short burst, with the listener `distance` from a zone
    // of min 10 and max 15 at the origin (a hall, unless `withProperties` is
    // false: the zone is left as made).
    double Tail(float distance, int room = 0, bool withProperties = true)
    {
        // Each call starts from a new system, so no earlier zone or tail adds to the sum and
        // results can be compared.
        Restart(2, 100);
        Reverb* zone = nullptr;
        EXPECT_EQ(system->createReverb(&zone), OK);
        Vector at{0, 0, 0};
        EXPECT_EQ(zone->set3DAttributes(&at, 10.0f, 15.0f), OK);
        ReverbProperties hall{0, -1, 1.0f, 0, 0, 0, 2.0f, 0.8f, 1.0f, -10000, 0.0f, 0, 0.01f,
                              0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f};
        if (withProperties)
            EXPECT_EQ(zone->setProperties(&hall), OK);
        Vector listener{distance, 0, 0}, still{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
        system->set3DListenerAttributes(0, &listener, &still, &forward, &up);
        // Started paused so that the reverb send is set before the first frame is mixed.
        Channel* channel = Play(Constant(1.0f, 441), true);
        ReverbChannelProperties send{0, room, 0, nullptr};
        channel->setReverbProperties(&send);
        channel->setPaused(false);
        std::vector<float> out = Render(kRate / 2);
        double tail = 0;
        // Starts well after the 441-frame burst, so the direct sound adds nothing and a silent
        // zone sums to exactly 0.
        for (size_t i = 4410; i < size_t(kRate / 2); ++i)
            tail += std::fabs(out[2 * i]);
        return tail;
    }
};

TEST_F(ZoneKit, TheTailIsFullInsideMinHalfWayBetweenAndNoneBeyondMax)
{
    double inside = Tail(5.0f);
    EXPECT_GT(inside, 1.0);
    // 12.5 lies midway from 10 to 15: (15 - 12.5) / (15 - 10) = 0.5. Dividing by the inside tail
    // removes the reverb's own level.
    EXPECT_NEAR(Tail(12.5f) / inside, 0.5, 1e-3);
    EXPECT_EQ(Tail(20.0f), 0.0);
    EXPECT_EQ(Tail(5.0f, -10000), 0.0) << "a channel that sends nothing";
}

// A zone is made active but without settings: until its properties come, it
// sends nothing on (made with zeroes it would ring, undelayed and at full level).
TEST_F(ZoneKit, AZoneIsSilentUntilItsPropertiesAreSet)
{
    EXPECT_EQ(Tail(5.0f, 0, false), 0.0);
    // The same setup with properties does ring, so the zero above comes from the unset zone.
    EXPECT_GT(Tail(5.0f), 1.0);
}

TEST_F(ZoneKit, AReleasedOrInactiveZoneIsSilentAndHostileValuesAreRefused)
{
    Reverb* zone = nullptr;
    ASSERT_EQ(system->createReverb(&zone), OK);
    Vector nan{NAN, 0, 0};
    EXPECT_EQ(zone->set3DAttributes(&nan, 1.0f, 2.0f), ERR_INVALID_FLOAT);
    // The distances are checked even when no position is given.
    EXPECT_EQ(zone->set3DAttributes(nullptr, INFINITY, 2.0f), ERR_INVALID_FLOAT);
    EXPECT_EQ(zone->setActive(false), OK);
    Play(Constant(1.0f, 441));
    std::vector<float> out = Render(8820);
    EXPECT_EQ(out[2 * 5000], 0.0f);
    EXPECT_EQ(zone->release(), OK);
    // Mixing must carry on after the zone is released.
    Render(256);
}
} // namespace
