// What the sound tests share: an offline kit system, sounds made from bytes,
// reading a sound's frames through the mixer's pull interface, and measuring
// a tone's frequency and level.
#pragma once

#include "platform/audio/AudioKit.h"
#include "platform/audio/AudioKitSoundCore.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace soundtest
{
// A system on the offline no-sound output: streams fill on the pulling thread.
struct OfflineSystem
{
    explicit OfflineSystem(qaudio::OutputType output = qaudio::OUTPUTTYPE_NOSOUND_NRT)
    {
        qaudio::System_Create(&system);
        system->setOutput(output);
        system->init(100, qaudio::INIT_NORMAL, nullptr);
    }
    ~OfflineSystem() { system->release(); }
    qaudio::System* system = nullptr;
};

inline qaudio::CreateSoundExInfo ExInfo(uint32_t length = 0, qaudio::SoundType suggested = qaudio::SOUND_TYPE_UNKNOWN)
{
    qaudio::CreateSoundExInfo info{};
    info.cbsize = qaudio::kCreateSoundExInfoSize;
    info.length = length;
    info.suggestedsoundtype = suggested;
    return info;
}

inline qaudio::Result CreateFromMemory(qaudio::System* system, const std::string& bytes, qaudio::Mode mode,
                                       qaudio::Sound** sound,
                                       qaudio::SoundType suggested = qaudio::SOUND_TYPE_UNKNOWN)
{
    qaudio::CreateSoundExInfo info = ExInfo(uint32_t(bytes.size()), suggested);
    return system->createSound(bytes.data(), mode | qaudio::MODE_OPENMEMORY, &info, sound);
}

inline qaudio::detail::SoundCore* Core(qaudio::Sound* sound)
{
    return static_cast<qaudio::detail::SoundCore*>(sound);
}

// Frames from the sound's current position until it ends (or maxFrames, or a
// stream that stays not ready), interleaved.
inline std::vector<float> PullAll(qaudio::Sound* sound, uint32_t maxFrames = 10000000, uint32_t block = 1024)
{
    qaudio::detail::SoundCore* core = Core(sound);
    const int channels = core->pullFormat().channels;
    std::vector<float> out;
    std::vector<float> buffer(size_t(block) * channels);
    uint32_t position = 0;
    while (position < maxFrames)
    {
        qaudio::detail::PullStatus status;
        uint32_t n = core->pull(position, buffer.data(), block, &status);
        out.insert(out.end(), buffer.begin(), buffer.begin() + size_t(n) * channels);
        position += n;
        if (status != qaudio::detail::PullStatus::Ok)
            break;
    }
    return out;
}

// The tone's frequency from its rising zero crossings, and its RMS level, on
// one channel of interleaved frames, over `span` frames after the first `skip`
// (the quiet ends of lossy files would add crossings of their noise).
inline double ToneFrequency(const std::vector<float>& frames, int channels, int rate, size_t skip, size_t span)
{
    size_t first = 0, last = 0, count = 0;
    const size_t end = std::min(frames.size() / channels, skip + span);
    for (size_t f = skip + 1; f < end; ++f)
    {
        if (frames[(f - 1) * channels] < 0.0f && frames[f * channels] >= 0.0f)
        {
            if (count == 0)
                first = f;
            last = f;
            ++count;
        }
    }
    return count > 1 ? double(count - 1) * rate / double(last - first) : 0.0;
}

inline double RmsLevel(const std::vector<float>& frames, int channels, size_t skip, size_t span)
{
    double sum = 0.0;
    size_t n = 0;
    const size_t end = std::min(frames.size() / channels, skip + span);
    for (size_t f = skip; f < end; ++f, ++n)
        sum += double(frames[f * channels]) * frames[f * channels];
    return n > 0 ? std::sqrt(sum / double(n)) : 0.0;
}
} // namespace soundtest
