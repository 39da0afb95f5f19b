// The stream thread decodes ahead of a real-time system's pulls: what the
// puller reads is the sound, frame for frame, while seeks and releases race
// the decoding.
#include "platform/audio/tests/SoundTestSupport.h"

#include "testing/AudioTestEncoders.h"
#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qaudio;

namespace
{
std::vector<float> PullWaiting(Sound* sound, size_t frames, uint32_t block)
{
    detail::SoundCore* core = soundtest::Core(sound);
    const int channels = core->pullFormat().channels;
    std::vector<float> out;
    std::vector<float> buffer(size_t(block) * channels);
    // However long a loaded machine takes the decoder thread to fill it.
    while (out.size() < frames * channels)
    {
        detail::PullStatus status;
        uint32_t n = core->pull(uint32_t(out.size() / channels), buffer.data(), block, &status);
        out.insert(out.end(), buffer.begin(), buffer.begin() + size_t(n) * channels);
        if (status == detail::PullStatus::End)
            break;
        if (status == detail::PullStatus::NotReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}
} // namespace

TEST(SoundStreamConcurrency, StreamThreadKeepsAheadOfThePuller)
{
    soundtest::OfflineSystem kit(OUTPUTTYPE_NOSOUND);
    const std::string wav = BuildWavFile(MakeSineTone(440, 0.5f, 44100, 2, 50000), 2, 44100, WavSampleFormat::kPcm16);
    const std::string ogg = EncodeOggVorbis(MakeSineTone(440, 0.5f, 44100, 1, 30000), 1, 44100);
    for (const std::string* bytes : {&wav, &ogg})
    {
        Sound* sample = nullptr;
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, *bytes, MODE_CREATESAMPLE, &sample));
        const std::vector<float> whole = soundtest::PullAll(sample);

        // Three streams of the same bytes at once, on the one stream thread.
        Sound* streams[3] = {};
        for (Sound*& stream : streams)
        {
            CreateSoundExInfo info = soundtest::ExInfo(uint32_t(bytes->size()));
            info.decodebuffersize = 1024;
            ASSERT_EQ(OK, kit.system->createSound(bytes->data(), MODE_OPENMEMORY | MODE_CREATESTREAM, &info, &stream));
        }
        const int channels = soundtest::Core(sample)->pullFormat().channels;
        const size_t frames = whole.size() / channels;
        for (Sound* stream : streams)
            EXPECT_EQ(whole, PullWaiting(stream, frames, 777));
        // A seek while the thread decodes: the next frames are the new place's.
        ASSERT_EQ(OK, soundtest::Core(streams[0])->pullSeek(1000));
        std::vector<float> tail = PullWaiting(streams[0], frames - 1000, 500);
        EXPECT_EQ(std::vector<float>(whole.begin() + 1000 * channels, whole.end()), tail);
        // Released while the thread may be decoding them.
        for (Sound* stream : streams)
            EXPECT_EQ(OK, stream->release());
        sample->release();
    }
}
