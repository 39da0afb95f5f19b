// A real-time system's mixer thread mixes while other threads set channels
// and groups up, play, stop and release them: nothing it reads may be freed
// or half-written under it, and every handle stays answerable.
#include "platform/audio/tests/SoundTestSupport.h"

#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qaudio;

TEST(AudioMixerConcurrency, SettersPlaysAndReleasesRaceTheMixerThread)
{
    soundtest::OfflineSystem kit(OUTPUTTYPE_NOSOUND);
    const std::string wav = BuildWavFile(MakeSineTone(440, 0.5f, 22050, 2, 4000), 2, 22050, WavSampleFormat::kPcm16);
    std::atomic<bool> stop{false};
    ChannelGroup* master = nullptr;
    ASSERT_EQ(OK, kit.system->getMasterChannelGroup(&master));

    // Plays, moves and stops channels, and makes and drops groups under them.
    auto player = [&](int seed) {
        unsigned int n = 0;
        while (!stop.load())
        {
            Sound* sound = nullptr;
            if (soundtest::CreateFromMemory(kit.system, wav, MODE_CREATESAMPLE | MODE_3D | MODE_LOOP_NORMAL, &sound) !=
                OK)
                continue;
            ChannelGroup* group = nullptr;
            kit.system->createChannelGroup("race", &group);
            Channel* channel = nullptr;
            kit.system->playSound(CHANNEL_FREE, sound, true, &channel);
            channel->setChannelGroup(group);
            Vector where{float(seed), 0, float(n % 7)}, velocity{float(n % 50), 0, 0};
            channel->set3DAttributes(&where, &velocity);
            channel->setFrequency(22050.0f * (1 + n % 3));
            channel->setVolume(0.5f);
            channel->setPaused(false);
            group->setVolume(float(n % 4) / 4.0f);
            float volume = 0;
            group->getVolume(&volume);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            kit.system->update();
            // The group goes first while the channel plays under it, then the
            // playing sound.
            group->release();
            if (n % 2)
                channel->stop();
            sound->release();
            bool playing = true;
            EXPECT_EQ(ERR_INVALID_HANDLE, channel->isPlaying(&playing));
            ++n;
        }
    };
    std::thread a(player, 1), b(player, -1);
    for (int i = 0; i < 50; ++i)
    {
        master->setVolume(float(i % 3) / 2.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    a.join();
    b.join();
    unsigned int hi = 0, lo = 0;
    kit.system->getDSPClock(&hi, &lo);
    EXPECT_GT((uint64_t(hi) << 32) | lo, 0u) << "the mixer thread ran";
}
