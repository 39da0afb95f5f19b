// The outputs: the OpenAL sink on a loopback device gives back what it was
// fed, the offline WAV writer writes 16-bit frames, and the paced outputs
// run the clock on the mixer thread while the main thread plays; every float
// a mix can hold has a 16-bit sample.
#include "AudioKitFixture.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/OutputSampleConversion.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

using namespace qaudio;

TEST(AudioOutputTest, OpenALSinkOnALoopbackDeviceReturnsWhatItQueued)
{
    ASSERT_TRUE(alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"));
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ASSERT_NE(openLoopback, nullptr);
    ASSERT_NE(renderSamples, nullptr);
    ALCdevice* device = openLoopback(nullptr);
    ASSERT_NE(device, nullptr);

    const int rate = 44100;
    const unsigned int block = 512;
    detail::AudioOutput* output = detail::OpenOpenALOutput(device, rate, 2, block, 4);
    ASSERT_NE(output, nullptr);
    std::vector<float> fed;
    for (int b = 0; b < 3; ++b)
    {
        std::vector<float> frames(block * 2);
        for (unsigned int i = 0; i < block; ++i)
        {
            double t = static_cast<double>(b * block + i) / rate;
            frames[2 * i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 440 * t));
            frames[2 * i + 1] = static_cast<float>(0.25 * std::sin(2 * 3.14159265358979 * 1000 * t));
        }
        output->write(frames.data(), block);
        fed.insert(fed.end(), frames.begin(), frames.end());
    }
    std::vector<float> heard(block * 3 * 2);
    renderSamples(device, heard.data(), block * 3);
    for (size_t i = 0; i < heard.size(); i += 11)
        ASSERT_NEAR(heard[i], fed[i], 1e-4) << "value " << i;
    detail::CloseOutput(output);
    alcCloseDevice(device);
}

// Every float has a 16-bit sample: full scale saturates, and a NaN the mix
// carries plays as silence (converting it to an integer has no defined result).
TEST(AudioOutputTest, EveryMixedValueHasASixteenBitSample)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const struct
    {
        float mixed;
        int16_t sample;
    } cases[] = {{0.0f, 0},         {0.5f, 16384},     {-0.5f, -16384},    {1.0f, 32767},
                 {-1.0f, -32767},   {2.0f, 32767},     {-2.0f, -32767},    {kInf, 32767},
                 {-kInf, -32767},   {std::numeric_limits<float>::quiet_NaN(), 0},
                 {-std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(detail::ToPcm16Sample(c.mixed), c.sample) << c.mixed;
}

TEST_F(OfflineKit, OfflineWavWriterWritesSixteenBitFrames)
{
    std::string path = ::testing::TempDir() + "audiokit-offline.wav";
    AudioKitOutputSetting::Set(DeviceOutput::WavFile, path);
    system->release();
    ASSERT_EQ(System_Create(&system), OK);
    system->setOutput(OUTPUTTYPE_WAVWRITER_NRT);
    system->setSoftwareFormat(22050, SOUND_FORMAT_PCM16, 2, 2, DSP_RESAMPLER_LINEAR);
    ASSERT_EQ(system->init(8, INIT_NORMAL, nullptr), OK);
    AudioTestSound* sound = Constant(0.5f, 100, 1, 22050);
    Channel* channel = Play(sound, true);
    channel->setPan(1.0f);
    channel->setPaused(false);
    Render(300);
    system->release();
    system = nullptr;
    AudioKitOutputSetting::Reset();

    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 300 * 4);
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
    auto s16 = [&](size_t at) { return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 1200);
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u32(40), 1200u);
    struct Case
    {
        int frame;
        int16_t left;
        int16_t right;
    };
    const Case cases[] = {{0, 0, 16384}, {99, 0, 16384}, {100, 0, 0}, {299, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(s16(44 + c.frame * 4), c.left);
        EXPECT_EQ(s16(44 + c.frame * 4 + 2), c.right);
    }
    std::remove(path.c_str());
}

TEST(AudioMixerConcurrency, ClockRunsOnTheMixerThreadWhileTheMainThreadPlays)
{
    AudioKitOutputSetting::Set(DeviceOutput::None);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), OK);
    int drivers = -1;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 0);
    // No driver: the no-sound output, whose clock keeps real-time pace.
    ASSERT_EQ(system->setOutput(OUTPUTTYPE_NOSOUND), OK);
    system->setSoftwareFormat(48000, SOUND_FORMAT_PCM16, 2, 2, DSP_RESAMPLER_LINEAR);
    system->setDSPBufferSize(256, 2);
    // The clock starts with the mixer thread, at init: the wall clock is
    // measured from there, not from after the slower set-up below.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(system->init(32, INIT_NORMAL, nullptr), OK);
    AudioTestSound* sound = AudioTestSound::Create(system, std::vector<float>(480, 0.1f), 1, 48000);
    ChannelGroup* group = nullptr;
    system->createChannelGroup("group", &group);

    std::vector<Channel*> channels;
    for (int i = 0; i < 200; ++i)
    {
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
        channel->setChannelGroup(group);
        channel->setVolume(0.5f);
        channels.push_back(channel);
        float wave[64];
        group->getWaveData(wave, 64, 0);
        system->update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Every sound lasts 10 ms: give them time to end on the mixer thread.
    unsigned int hi = 0, lo = 0;
    for (int wait = 0; wait < 200; ++wait)
    {
        system->getDSPClock(&hi, &lo);
        if (lo > 48000 / 5)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    system->getDSPClock(&hi, &lo);
    EXPECT_GT(lo, 0u);
    // Never ahead of the wall clock by more than the queued buffers.
    EXPECT_LE(lo, elapsed * 48000 + 2 * 256);
    bool playing = true;
    EXPECT_EQ(channels.front()->isPlaying(&playing), ERR_INVALID_HANDLE);
    system->release();
    AudioKitOutputSetting::Reset();
}
