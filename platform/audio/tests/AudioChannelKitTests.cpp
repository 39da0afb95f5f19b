// Channels and the rest of the kit around the mixer: stealing by priority,
// DSP chains and played DSPs, spectra, streams that starve, 3D, memory
// callbacks, settings and results.
#include "AudioKitFixture.h"

#include "platform/audio/AudioSpectrum.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

using namespace qaudio;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Rendered audio is interleaved stereo, so frame n has its left sample at 2n and its right one at
// 2n + 1.
float Left(const std::vector<float>& out, size_t frame)
{
    return out[frame * 2];
}
float Right(const std::vector<float>& out, size_t frame)
{
    return out[frame * 2 + 1];
}

Result Times2(DSPState*, float* in, float* out, unsigned int length, int inchannels, int)
{
    for (unsigned int i = 0; i < length * inchannels; ++i)
        out[i] = in[i] * 2.0f;
    return OK;
}

// Paired with Times2 because the order of the two shows in the result: 0.5 doubled and then raised
// by 1 is 2, while raised first and then doubled it is 3.
Result PlusOne(DSPState*, float* in, float* out, unsigned int length, int inchannels, int)
{
    for (unsigned int i = 0; i < length * inchannels; ++i)
        out[i] = in[i] + 1.0f;
    return OK;
}

// Ignores its input, so it works as a generator when it is played as a sound of its own.
Result Quarter(DSPState*, float*, float* out, unsigned int length, int, int outchannels)
{
    for (unsigned int i = 0; i < length * outchannels; ++i)
        out[i] = 0.25f;
    return OK;
}

DSP* MakeDSP(System* system, DSPReadCallback read, void* userdata = nullptr)
{
    DSPDescription description{};
    description.read = read;
    description.userdata = userdata;
    DSP* dsp = nullptr;
    // An EXPECT and not an ASSERT: a fatal assertion returns without a value, which a function
    // that returns a pointer cannot do. A failed creation therefore hands back the null pointer.
    EXPECT_EQ(system->createDSP(&description, &dsp), OK);
    return dsp;
}
} // namespace

TEST_F(OfflineKit, FullKitStealsTheLeastImportantOldestChannel)
{
    Restart(2, 4);
    AudioTestSound* sound = Constant(0.1f, 100000);
    // A larger number means less important, so the two channels at 200 are the candidates and age
    // decides between them.
    const int priorities[] = {10, 200, 200, 50};
    Channel* channels[4];
    for (int i = 0; i < 4; ++i)
    {
        channels[i] = Play(sound, true);
        channels[i]->setPriority(priorities[i]);
    }
    // The oldest of the two at 200 goes.
    Channel* newcomer = Play(sound, true);
    ASSERT_NE(newcomer, nullptr);
    bool playing = false;
    // The stolen handle must turn invalid and not quietly refer to the newcomer, although the
    // newcomer sits in the same slot, index 1.
    EXPECT_EQ(channels[1]->isPlaying(&playing), ERR_INVALID_HANDLE);
    EXPECT_EQ(channels[2]->isPlaying(&playing), OK);
    int index = -1;
    newcomer->getIndex(&index);
    EXPECT_EQ(index, 1);

    // A sound less important than everything playing gets no channel.
    newcomer->setPriority(5);
    // With these the priorities are 10, 5, 5 and 5, all more important than the 100 the next play
    // starts with.
    channels[2]->setPriority(5);
    channels[3]->setPriority(5);
    sound->m_DefaultPriority = 100;
    Channel* refused = nullptr;
    EXPECT_EQ(system->playSound(CHANNEL_FREE, sound, false, &refused), ERR_CHANNEL_ALLOC);
    EXPECT_EQ(refused, nullptr);
    int count = 0;
    system->getChannelsPlaying(&count);
    // Still four: the refused play has not cost any channel its place.
    EXPECT_EQ(count, 4);
}

TEST_F(OfflineKit, DSPChainRunsTailToHeadAndBypassPassesThrough)
{
    ChannelGroup* group = nullptr;
    system->createChannelGroup("effects", &group);
    AudioTestSound* sound = Constant(0.5f, 100000);
    Channel* channel = Play(sound);
    channel->setChannelGroup(group);
    DSP* times2 = MakeDSP(system, Times2);
    DSP* plusOne = MakeDSP(system, PlusOne);

    struct Step
    {
        const char* name;
        DSP* add;       // added at the head first (null: none)
        DSP* bypass;    // bypassed (null: none)
        DSP* inactive;  // made inactive (null: none)
        DSP* removed;   // taken out (null: none)
        float expected;
    };
    // The steps build on each other, so their order matters. The source is a constant 0.5: 0.5 × 2
    // = 1, then + 1 = 2; with x2 at the head (0.5 + 1) × 2 = 3; without x2 1.5; without both 0.5;
    // with x2 alone 1.
    const Step steps[] = {
        {"x2", times2, nullptr, nullptr, nullptr, 1.0f},
        {"x2 then +1 at the head", plusOne, nullptr, nullptr, nullptr, 2.0f},
        {"x2 moved to the head", times2, nullptr, nullptr, nullptr, 3.0f},
        {"x2 bypassed", nullptr, times2, nullptr, nullptr, 1.5f},
        {"+1 inactive too", nullptr, nullptr, plusOne, nullptr, 0.5f},
        {"both back, +1 removed", nullptr, nullptr, nullptr, plusOne, 1.0f},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        if (s.add)
        {
            // Adding a DSP that is already in the chain has to move it, not add it twice: with x2
            // on both sides of +1 the third step would give 4 instead of 3.
            ASSERT_EQ(group->addDSP(s.add, nullptr), OK);
        }
        if (s.bypass)
            s.bypass->setBypass(true);
        if (s.inactive)
            s.inactive->setActive(false);
        if (s.removed)
        {
            // Both are switched on again before the removal. If +1 were still in the chain the
            // result would be 3, so the expected 1 shows that it is gone.
            times2->setBypass(false);
            plusOne->setActive(true);
            EXPECT_EQ(s.removed->remove(), OK);
        }
        std::vector<float> out = Render(kBlock);
        EXPECT_FLOAT_EQ(Left(out, 100), s.expected);
    }
    // A group's volume applies after its chain.
    group->setVolume(0.5f);
    EXPECT_FLOAT_EQ(Left(Render(kBlock), 10), 0.5f);
    times2->release();
    plusOne->release();
}

TEST_F(OfflineKit, PlayedDSPIsASoundOfItsOwn)
{
    // Never dereferenced; only the value has to come back unchanged.
    void* owner = reinterpret_cast<void*>(0x1234);
    DSP* dsp = MakeDSP(system, Quarter, owner);
    Channel* channel = nullptr;
    // Started paused so that the volume is in place before the first sample: 0.25 × 0.5 = 0.125.
    ASSERT_EQ(system->playDSP(CHANNEL_FREE, dsp, true, &channel), OK);
    channel->setVolume(0.5f);
    channel->setPaused(false);
    EXPECT_FLOAT_EQ(Left(Render(64), 10), 0.125f);
    void* userdata = nullptr;
    dsp->getUserData(&userdata);
    EXPECT_EQ(userdata, owner);
    // Bypassed, it plays silence; released, its channel ends.
    dsp->setBypass(true);
    // There is no sound in front of a played DSP, so passing its input through leaves nothing to
    // hear.
    EXPECT_EQ(Left(Render(64), 10), 0.0f);
    dsp->release();
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), ERR_INVALID_HANDLE);
}

TEST_F(OfflineKit, SpectrumPeaksAtTheToneInEveryWindow)
{
    // 1024 bins over 2048 samples: bin 64 is 64 × 44100 / 2048 Hz.
    const int bins = 1024;
    // This comes to 1378.125 Hz, which is exactly 64 cycles in 2048 samples. With a whole number
    // of cycles even the rectangular window keeps the tone in its own bin.
    const double frequency = 64.0 * kRate / (2.0 * bins);
    std::vector<float> tone(kRate);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * frequency * i / kRate));
    AudioTestSound* sound = AudioTestSound::Create(system, tone, 1, kRate);
    Channel* channel = Play(sound);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    std::vector<float> spectrum(bins);
    // Recording starts with the first question.
    ASSERT_EQ(channel->getSpectrum(spectrum.data(), bins, 0, DSP_FFT_WINDOW_RECT), OK);
    ASSERT_EQ(master->getSpectrum(spectrum.data(), bins, 0, DSP_FFT_WINDOW_RECT), OK);
    // Twice the 2048 samples that 1024 bins need, so the recorded history is full when the spectra
    // are taken.
    Render(4096);
    const DSPFFTWindow windows[] = {DSP_FFT_WINDOW_RECT,    DSP_FFT_WINDOW_TRIANGLE, DSP_FFT_WINDOW_HAMMING,
                                    DSP_FFT_WINDOW_HANNING, DSP_FFT_WINDOW_BLACKMAN, DSP_FFT_WINDOW_BLACKMANHARRIS};
    for (DSPFFTWindow window : windows)
    {
        SCOPED_TRACE(window);
        // Source 0 is the channel and source 1 the master group. With one sound at full volume
        // both must show the same peak.
        for (int source = 0; source < 2; ++source)
        {
            Result result = source == 0 ? channel->getSpectrum(spectrum.data(), bins, 1, window)
                                        : master->getSpectrum(spectrum.data(), bins, 1, window);
            ASSERT_EQ(result, OK);
            int peak = 0;
            for (int k = 1; k < bins; ++k)
                if (spectrum[k] > spectrum[peak])
                    peak = k;
            EXPECT_EQ(peak, 64);
            // The peak equals the tone's amplitude in every window, so the window's own loss has
            // to be made up for: a Hanning window averages 0.5 and would otherwise show 0.25.
            EXPECT_NEAR(spectrum[peak], 0.5f, 0.01f);
            // Far from bin 64, so this catches energy that leaks across the spectrum.
            EXPECT_LT(spectrum[200], 0.01f);
        }
    }
    std::vector<float> wave(8);
    ASSERT_EQ(channel->getWaveData(wave.data(), 8, 0), OK);
    // The wave data are the newest samples, oldest first: after 4096 rendered frames these are
    // frames 4088 to 4095.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(wave[i], tone[4096 - 8 + i]);
    // The buffer has room for 1000 values; it is the count, not a power of two, that is refused.
    EXPECT_EQ(channel->getSpectrum(spectrum.data(), 1000, 0, DSP_FFT_WINDOW_RECT), ERR_INVALID_PARAM);
    // The output is stereo, so the channel indices end at 1.
    EXPECT_EQ(channel->getSpectrum(spectrum.data(), bins, 2, DSP_FFT_WINDOW_RECT), ERR_INVALID_PARAM);
}

TEST_F(OfflineKit, StarvedStreamPlaysSilenceAndResumesWhereItWas)
{
    std::vector<float> data(2000);
    // A ramp, so that each sample's value tells which frame was played: 0.255 is frame 255.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<float>(i) / 1000.0f;
    AudioTestSound* stream = AudioTestSound::Create(system, data, 1, kRate, true);
    stream->SetStarved(true);
    Channel* channel = Play(stream);
    std::vector<float> out = Render(kBlock * 2);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    // Starts at 1 so that the expected 0 can only come from the call. Silence played while starved
    // must not count as progress.
    unsigned int position = 1;
    channel->getPosition(&position, TIMEUNIT_PCM);
    EXPECT_EQ(position, 0u);
    stream->SetStarved(false);
    out = Render(kBlock);
    EXPECT_FLOAT_EQ(Left(out, 0), 0.0f);
    EXPECT_FLOAT_EQ(Left(out, 255), 0.255f);
    // A stream of unknown length loops once its end has been seen.
    stream->SetLengthUnknown(true);
    channel->setMode(MODE_LOOP_NORMAL);
    out = Render(2000);
    // 256 frames have been played, so 1744 remain: output frame 1743 is the last sample, 1.999,
    // and frame 1744 is the first one again, with no gap between them.
    EXPECT_FLOAT_EQ(Left(out, 2000 - 256 - 1), 1.999f);
    EXPECT_FLOAT_EQ(Left(out, 2000 - 256), 0.0f);
    // Playing a stream again takes the channel of its earlier play.
    Channel* again = Play(stream);
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), ERR_INVALID_HANDLE);
    EXPECT_EQ(again->isPlaying(&playing), OK);
}

namespace
{
struct RolloffCall
{
    Channel* channel;
    float distance;
};
// Global because the rolloff callback gets only a channel and a distance, with no pointer of the
// caller's. A test has to clear the list before it counts.
std::vector<RolloffCall> g_RolloffCalls;
// Changed between updates to show when the kit asks for the gain again.
float g_RolloffGain = 0.5f;

float RecordingRolloff(Channel* channel, float distance)
{
    g_RolloffCalls.push_back({channel, distance});
    return g_RolloffGain;
}
} // namespace

TEST_F(OfflineKit, ThreeDGainsComeFromTheRolloffAndThePanFromTheDirection)
{
    g_RolloffCalls.clear();
    g_RolloffGain = 0.5f;
    system->set3DRolloffCallback(RecordingRolloff);
    Vector origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    // The listener stands at the origin looking along +z with +y up; the assertions below take +x
    // as its right.
    system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    AudioTestSound* sound = Constant(1.0f, 100000, 1, kRate, MODE_LOOP_OFF | MODE_3D | MODE_3D_CUSTOMROLLOFF);
    Channel* channel = Play(sound, true);
    Vector right{4, 0, 0};
    ASSERT_EQ(channel->set3DAttributes(&right, nullptr), OK);
    // Setting the position asks for the gain at once, without an update and while the channel is
    // still paused.
    ASSERT_EQ(g_RolloffCalls.size(), 1u);
    EXPECT_EQ(g_RolloffCalls[0].channel, channel);
    EXPECT_FLOAT_EQ(g_RolloffCalls[0].distance, 4.0f);
    channel->setPaused(false);
    std::vector<float> out = Render(16);
    // The source is straight to the right: the left side is silent and the right one carries the
    // whole rolloff gain.
    EXPECT_NEAR(Left(out, 8), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(Right(out, 8), 0.5f);

    // update recomputes; the mixer uses it from its next block.
    g_RolloffGain = 0.25f;
    Vector ahead{0, 0, 3};
    channel->set3DPanLevel(1.0f);
    // The listener now stands on the source. At distance 0 there is no direction, so both sides
    // get the full 0.25.
    system->set3DListenerAttributes(0, &right, nullptr, &forward, &up);
    // Cleared after the listener has moved, so that the one call counted below is the one update
    // makes.
    g_RolloffCalls.clear();
    ASSERT_EQ(system->update(), OK);
    EXPECT_EQ(g_RolloffCalls.size(), 1u);
    EXPECT_FLOAT_EQ(g_RolloffCalls[0].distance, 0.0f);
    out = Render(16);
    EXPECT_FLOAT_EQ(Left(out, 8), 0.25f);
    EXPECT_FLOAT_EQ(Right(out, 8), 0.25f);

    // Pan level 0 is a 2D sound: no rolloff, no pan.
    system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    channel->set3DAttributes(&ahead, nullptr);
    channel->set3DPanLevel(0.0f);
    out = Render(16);
    // The full 1.0 and not the callback's 0.25, and it takes effect without a call to update.
    EXPECT_FLOAT_EQ(Left(out, 8), 1.0f);

    // 2D channels never ask.
    g_RolloffCalls.clear();
    channel->setMode(MODE_2D);
    system->update();
    EXPECT_TRUE(g_RolloffCalls.empty());
}

TEST_F(OfflineKit, BuiltInRolloffsWithoutACallback)
{
    // The logarithmic gain is min / (min + scale × (distance - min)): at 4 that is 1 / (1 + 3) =
    // 0.25, and with scale 2 it is 1 / (1 + 6). The linear one is (max - distance) / (max - min):
    // at 250.5 that is 249.5 / 499 = 0.5. Nearer than the minimum the gain stays 1.
    struct Case
    {
        const char* name;
        Mode rolloff;
        float rolloffScale;
        float distance;
        float expected;
    };
    // Minimum 1, maximum 500.
    const Case cases[] = {
        {"log at 4", MODE_3D_LOGROLLOFF, 1.0f, 4.0f, 0.25f},
        {"log at 4, scale 2", MODE_3D_LOGROLLOFF, 2.0f, 4.0f, 1.0f / 7.0f},
        {"log inside the minimum", MODE_3D_LOGROLLOFF, 1.0f, 0.5f, 1.0f},
        {"linear halfway", MODE_3D_LINEARROLLOFF, 1.0f, 250.5f, 0.5f},
        {"linear beyond", MODE_3D_LINEARROLLOFF, 1.0f, 600.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        system->set3DSettings(1.0f, 1.0f, c.rolloffScale);
        AudioTestSound* sound = Constant(1.0f, 100000, 1, kRate, MODE_LOOP_OFF | MODE_3D | c.rolloff);
        Channel* channel = Play(sound, true);
        channel->set3DMinMaxDistance(1.0f, 500.0f);
        Vector ahead{0, 0, c.distance};
        channel->set3DAttributes(&ahead, nullptr);
        channel->setPaused(false);
        EXPECT_NEAR(Left(Render(16), 8), c.expected, 1e-6);
        // Released in each round so that its channel does not sound into the next case.
        sound->Release();
    }
}

TEST_F(OfflineKit, DopplerRaisesThePitchOfAnApproachingSource)
{
    AudioTestSound* sound = Ramp(10000, kRate, MODE_LOOP_OFF | MODE_3D | MODE_3D_LOGROLLOFF);
    Channel* channel = Play(sound, true);
    // The source at 100 is well inside this minimum, so rolloff leaves the level alone and only
    // the pitch can change the samples.
    channel->set3DMinMaxDistance(1000.0f, 10000.0f);
    // Moving towards the listener at a tenth of the speed of sound.
    Vector where{0, 0, 100}, velocity{0, 0, -34};
    channel->set3DAttributes(&where, &velocity);
    channel->setPaused(false);
    std::vector<float> out = Render(101);
    // The pitch rises by 340 / (340 - 34) = 1.111, so output frame 100 is read at ramp position
    // 111.1 and gives about 0.1111. Without Doppler it would be 0.1.
    EXPECT_NEAR(Left(out, 100), 100.0 * (340.0 / 306.0) / 1000.0, 1e-4);
    Vector got{}, gotVelocity{};
    channel->get3DAttributes(&got, &gotVelocity);
    EXPECT_EQ(gotVelocity.z, -34.0f);
}

TEST_F(OfflineKit, ChannelsOfAClosedSystemAreInvalid)
{
    AudioTestSound* sound = Constant(0.5f, 1000);
    Channel* channel = Play(sound);
    ASSERT_EQ(system->close(), OK);
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), ERR_INVALID_HANDLE);
    // close leaves the system object itself usable: it answers with an error instead of playing.
    EXPECT_EQ(system->playSound(CHANNEL_FREE, sound, false, &channel), ERR_UNINITIALIZED);
}

TEST(AudioKitResultTest, TextsCoverEveryCodeAndNothingMore)
{
    struct Case
    {
        int code;
        bool known;
    };
    // 96 and -1 lie outside the codes on either side and must get the fallback text.
    const Case cases[] = {{OK, true}, {ERR_INVALID_HANDLE, true}, {ERR_MUSIC_NOCALLBACK, true}, {96, false}, {-1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Compared as std::string, since two char pointers would be compared by address. A known
        // code must not have the fallback text, and an unknown one must have it.
        EXPECT_EQ(std::string(ErrorString(c.code)) == "Unknown error.", !c.known);
    }
    EXPECT_STRNE(ErrorString(ERR_FORMAT), ErrorString(ERR_NOTREADY));
}

TEST(AudioKitSystemTest, SettingsBeforeInitAreCheckedAndFixedAfter)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), OK);
    struct Case
    {
        const char* name;
        Result result;
        Result expected;
    };
    // The calls run while the array is being filled, in the order of its rows, because braced
    // initialisers are evaluated from left to right. A row's place therefore matters: those after
    // "init" meet an initialised system. The loop below only compares the results.
    const Case cases[] = {
        {"7 kHz", system->setSoftwareFormat(7000, SOUND_FORMAT_PCM16, 0, 8, DSP_RESAMPLER_LINEAR), ERR_FORMAT},
        {"97 kHz", system->setSoftwareFormat(97000, SOUND_FORMAT_PCM16, 0, 8, DSP_RESAMPLER_LINEAR), ERR_FORMAT},
        {"96 kHz", system->setSoftwareFormat(96000, SOUND_FORMAT_PCM16, 0, 8, DSP_RESAMPLER_LINEAR), OK},
        {"8 kHz", system->setSoftwareFormat(8000, SOUND_FORMAT_PCM16, 0, 8, DSP_RESAMPLER_LINEAR), OK},
        {"5.1", system->setSpeakerMode(SPEAKERMODE_5POINT1), ERR_INVALID_SPEAKER},
        {"matrix", system->setSpeakerMode(SPEAKERMODE_SRS5_1_MATRIX), ERR_INVALID_SPEAKER},
        {"mono", system->setSpeakerMode(SPEAKERMODE_MONO), OK},
        {"stereo", system->setSpeakerMode(SPEAKERMODE_STEREO), OK},
        {"buffer", system->setDSPBufferSize(512, 4), OK},
        {"reverb without a record", system->createReverb(nullptr), ERR_INVALID_PARAM},
        {"effect", system->createDSPByType(DSP_TYPE_FLANGE, nullptr), ERR_INVALID_PARAM},
        {"record without devices", system->recordStart(0, nullptr, false), ERR_INVALID_PARAM},
        {"output", system->setOutput(OUTPUTTYPE_NOSOUND_NRT), OK},
        {"init", system->init(100, INIT_NORMAL, nullptr), OK},
        {"after init", system->setSpeakerMode(SPEAKERMODE_MONO), ERR_INITIALIZED},
        {"memory after create", Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, MEMORY_ALL), ERR_INITIALIZED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    unsigned int length = 0;
    int buffers = 0;
    system->getDSPBufferSize(&length, &buffers);
    EXPECT_EQ(length, 512u);
    int rate = 0, channels = 0;
    system->getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr);
    // The last rate that was accepted. The channel count below is still 2 because the switch to
    // mono after init was refused.
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(channels, 2);
    int records = -1;
    system->getRecordNumDrivers(&records);
    EXPECT_EQ(records, 0);
    system->release();
}

TEST(AudioKitSystemTest, DeviceSettingChoosesTheDrivers)
{
    struct Case
    {
        const char* name;
        DeviceOutput output;
        OutputType set; // AUTODETECT: the device setting decides
        int drivers;
    };
    // The last row shows that an output chosen on the system wins over the device setting: None
    // alone has no driver, but the explicit choice has one.
    const Case cases[] = {
        {"none", DeviceOutput::None, OUTPUTTYPE_AUTODETECT, 0},
        {"wav", DeviceOutput::WavFile, OUTPUTTYPE_AUTODETECT, 1},
        {"no sound chosen", DeviceOutput::None, OUTPUTTYPE_NOSOUND, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the system is created. The path is for the WAV output, and /dev/null keeps
        // the test from leaving a file behind.
        AudioKitOutputSetting::Set(c.output, "/dev/null");
        System* system = nullptr;
        System_Create(&system);
        system->setOutput(c.set);
        int drivers = -1;
        // The system is never initialised here: drivers can be counted and asked about before
        // init.
        ASSERT_EQ(system->getNumDrivers(&drivers), OK);
        EXPECT_EQ(drivers, c.drivers);
        if (drivers > 0)
        {
            Caps caps = 0;
            // Starts at another mode, so that stereo can only come from the call.
            SpeakerMode mode = SPEAKERMODE_RAW;
            EXPECT_EQ(system->getDriverCaps(0, &caps, nullptr, nullptr, &mode), OK);
            EXPECT_EQ(mode, SPEAKERMODE_STEREO);
        }
        system->release();
    }
    // The setting outlives the systems made here, so it is put back for the tests that follow.
    AudioKitOutputSetting::Reset();
}

namespace
{
// Guards the map and the counter below, which all three callbacks change.
std::mutex g_MemoryMutex;
// Blocks handed out and not yet freed, with their sizes. It has to be empty once the system is
// gone.
std::map<void*, unsigned int> g_Live;
int g_Allocations = 0;

void* CountingAlloc(unsigned int size, MemoryType, const char*)
{
    void* p = std::malloc(size);
    std::lock_guard<std::mutex> lock(g_MemoryMutex);
    g_Live[p] = size;
    ++g_Allocations;
    return p;
}

void* CountingRealloc(void* ptr, unsigned int size, MemoryType, const char*)
{
    void* p = std::realloc(ptr, size);
    std::lock_guard<std::mutex> lock(g_MemoryMutex);
    // The old entry goes before the new one is added: realloc may return the same address, and
    // erasing last would delete the entry just made. A null ptr is a plain allocation with nothing
    // to erase.
    if (ptr)
        g_Live.erase(ptr);
    g_Live[p] = size;
    ++g_Allocations;
    return p;
}

void CountingFree(void* ptr, MemoryType, const char*)
{
    {
        // The entry is erased before the block is freed. Once freed, the address can be handed to
        // another thread, and a later erase would remove that thread's entry.
        std::lock_guard<std::mutex> lock(g_MemoryMutex);
        g_Live.erase(ptr);
    }
    std::free(ptr);
}
} // namespace

TEST(AudioKitMemoryTest, EverythingGoesThroughTheCallbacksAndComesBack)
{
    // Has to come before System_Create, because the callbacks cannot be changed while a system
    // exists.
    ASSERT_EQ(Memory_Initialize(nullptr, 0, CountingAlloc, CountingRealloc, CountingFree, MEMORY_ALL), OK);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), OK);
    system->setOutput(OUTPUTTYPE_NOSOUND_NRT);
    ASSERT_EQ(system->init(100, INIT_NORMAL, nullptr), OK);
    ChannelGroup* group = nullptr;
    system->createChannelGroup("g", &group);
    DSPDescription description{};
    description.read = Times2;
    DSP* dsp = nullptr;
    system->createDSP(&description, &dsp);
    group->addDSP(dsp, nullptr);
    AudioTestSound* sound = AudioTestSound::Create(system, std::vector<float>(5000, 0.1f), 1, 22050);
    Channel* channel = nullptr;
    system->playSound(CHANNEL_FREE, sound, false, &channel);
    channel->setChannelGroup(group);
    float spectrum[64];
    // Asked before rendering, so that the channel records during the render and that path is
    // covered too.
    channel->getSpectrum(spectrum, 64, 0, DSP_FFT_WINDOW_HANNING);
    system->render(3000);
    // Shows that the callbacks were really used; without this an empty g_Live at the end would
    // prove nothing.
    EXPECT_GT(g_Allocations, 5);
    // Groups, DSPs and sounds left over go with the system.
    system->release();
    EXPECT_TRUE(g_Live.empty()) << g_Live.size() << " blocks left";
    // Back to the default memory functions for later tests, possible only now that the system has
    // been released.
    ASSERT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, MEMORY_ALL), OK);
}
