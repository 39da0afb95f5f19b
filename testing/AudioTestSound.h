// An in-memory float PCM sound for the audio kit's tests and benchmarks: the
// frames are given by the caller and played as a sample, or as a stream
// whose pulls a test can starve (nothing ready) or end early.
#pragma once

#include "platform/audio/AudioKitSoundCore.h"

#include <vector>

class AudioTestSound final : public qaudio::detail::SoundCore
{
public:
    // Joins the system's sound list like a decoded sound; Release leaves it.
    static AudioTestSound* Create(qaudio::System* system, std::vector<float> frames, int channels, float frequency,
                                  bool stream = false, qaudio::Mode mode = qaudio::MODE_LOOP_OFF | qaudio::MODE_2D);
    void Release();

    // Streams: while starved every pull answers NotReady.
    void SetStarved(bool starved) { m_Starved = starved; }
    // Streams: the length is unknown until the end is pulled.
    void SetLengthUnknown(bool unknown) { m_LengthUnknown = unknown; }
    int SeekCount() const { return m_Seeks; }

    qaudio::detail::PullFormat pullFormat() const override;
    uint32_t pull(uint32_t position, float* out, uint32_t frames, qaudio::detail::PullStatus* status) override;
    qaudio::Result pullSeek(uint32_t position) override;
    const float* pullFrames() const override { return m_Stream || !m_Lend ? nullptr : m_Frames.data(); }
    // Samples lend their frames to the mixer unless told not to.
    void SetLendFrames(bool lend) { m_Lend = lend; }
    void destroy() override;

private:
    AudioTestSound() = default;
    std::vector<float> m_Frames;
    int m_Channels = 1;
    float m_Frequency = 44100.0f;
    bool m_Stream = false;
    bool m_Starved = false;
    bool m_LengthUnknown = false;
    bool m_Lend = true;
    uint32_t m_StreamPosition = 0;
    int m_Seeks = 0;
};
