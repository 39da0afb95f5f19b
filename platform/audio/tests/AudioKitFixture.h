// An offline kit for the mixer tests: no mixer thread, System::render mixes
// on the test's thread, so every frame of output is known.
#pragma once

#include "platform/audio/AudioKit.h"
#include "testing/AudioTestSound.h"

#include <gtest/gtest.h>

#include <vector>

// The fixture owns `system`: SetUp starts it and TearDown releases it. Tests that need a clean
// mixer midway call Restart.
class OfflineKit : public ::testing::Test
{
protected:
    static constexpr int kRate = 44100;
    static constexpr unsigned int kBlock = 256;

    void SetUp() override { Start(2, 100); }

    void TearDown() override
    {
        // Null when System_Create failed in Start, as TearDown still runs then.
        if (system)
            system->release();
    }

    // Output type, format and block size are set before init. A failed ASSERT returns from this
    // helper only, so the caller's next statement still runs.
    void Start(int outputChannels, int maxChannels)
    {
        ASSERT_EQ(qaudio::System_Create(&system), qaudio::OK);
        ASSERT_EQ(system->setOutput(qaudio::OUTPUTTYPE_NOSOUND_NRT), qaudio::OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, qaudio::SOUND_FORMAT_PCM16, outputChannels, 2,
                                            qaudio::DSP_RESAMPLER_LINEAR),
                  qaudio::OK);
        ASSERT_EQ(system->setDSPBufferSize(kBlock, 4), qaudio::OK);
        ASSERT_EQ(system->init(maxChannels, qaudio::INIT_NORMAL, nullptr), qaudio::OK);
    }

    void Restart(int outputChannels, int maxChannels)
    {
        system->release();
        // Cleared first, so that if creation fails TearDown doesn't release the old system twice.
        // Channels and sounds taken from the old system must not be used after this.
        system = nullptr;
        Start(outputChannels, maxChannels);
    }

    // Renders frames and gives them back interleaved.
    std::vector<float> Render(unsigned int frames)
    {
        EXPECT_EQ(system->render(frames), qaudio::OK);
        const float* samples = nullptr;
        unsigned int count = 0;
        int channels = 0;
        system->getRenderedOutput(&samples, &count, &channels);
        // The copy stays valid across later renders. Its size is frames times channels: 256 stereo
        // frames give 512 floats, with frame i's left sample at 2 * i.
        return std::vector<float>(samples, samples + static_cast<size_t>(count) * channels);
    }

    AudioTestSound* Constant(float value, unsigned int frames, int channels = 1, float rate = kRate,
                             qaudio::Mode mode = qaudio::MODE_LOOP_OFF | qaudio::MODE_2D)
    {
        return AudioTestSound::Create(system, std::vector<float>(static_cast<size_t>(frames) * channels, value),
                                      channels, rate, false, mode);
    }

    // Mono: frame i holds i / 1000.
    AudioTestSound* Ramp(unsigned int frames, float rate = kRate, qaudio::Mode mode = qaudio::MODE_LOOP_OFF | qaudio::MODE_2D,
                         bool stream = false)
    {
        std::vector<float> data(frames);
        // Each frame's value tells its position: 0.25 is frame 250. Past frame 1000 the values
        // exceed 1.0.
        for (unsigned int i = 0; i < frames; ++i)
            data[i] = static_cast<float>(i) / 1000.0f;
        return AudioTestSound::Create(system, std::move(data), 1, rate, stream, mode);
    }

    qaudio::Channel* Play(qaudio::Sound* sound, bool paused = false)
    {
        // Stays null if playSound fails without writing it. Pass `paused` to set the channel up
        // before its first frame is mixed.
        qaudio::Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(qaudio::CHANNEL_FREE, sound, paused, &channel), qaudio::OK);
        return channel;
    }

    uint64_t Clock()
    {
        unsigned int hi = 0, lo = 0;
        system->getDSPClock(&hi, &lo);
        // Widened before the shift, since shifting a 32-bit value by 32 is undefined. hi 1 and lo
        // 5 give 4294967301.
        return (static_cast<uint64_t>(hi) << 32) | lo;
    }

    qaudio::System* system = nullptr;
};
