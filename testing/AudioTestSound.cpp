// The in-memory float PCM sound of the audio kit's tests.
#include "testing/AudioTestSound.h"

#include <algorithm>
#include <cstring>

using namespace qaudio;
using namespace qaudio::detail;

// Builds the sound in two steps: the fields are filled first and SoundCreated comes last, so the
// system is never handed a half-set sound. The frames are moved in. Channels must not be zero,
// because pull and pullFormat divide by it.
AudioTestSound* AudioTestSound::Create(System* system, std::vector<float> frames, int channels, float frequency,
                                       bool stream, Mode mode)
{
    AudioTestSound* sound = new AudioTestSound();
    sound->m_Frames = std::move(frames);
    sound->m_Channels = channels;
    sound->m_Frequency = frequency;
    sound->m_Stream = stream;
    sound->m_Mode = mode;
    sound->m_DefaultFrequency = frequency;
    SoundCreated(system, sound);
    return sound;
}

void AudioTestSound::Release()
{
    destroy();
}

void AudioTestSound::destroy()
{
    // The system is told while the object is still whole; after the delete, no member may be
    // touched, and callers of Release or destroy must drop their pointer.
    SoundReleasing(m_System, this);
    delete this;
}

PullFormat AudioTestSound::pullFormat() const
{
    PullFormat format;
    format.channels = m_Channels;
    format.frequency = m_Frequency;
    // Lengths count frames, not floats: 8 floats in 2 channels are 4 frames. The all-ones value
    // stands for an unknown length and is given for streams alone.
    format.lengthFrames = m_Stream && m_LengthUnknown ? 0xFFFFFFFFu
                                                     : static_cast<uint32_t>(m_Frames.size() / m_Channels);
    format.stream = m_Stream;
    return format;
}

uint32_t AudioTestSound::pull(uint32_t position, float* out, uint32_t frames, PullStatus* status)
{
    *status = PullStatus::Ok;
    if (m_Stream)
    {
        // Starvation returns before the cursor is read or moved, so the next successful pull goes
        // on without a gap.
        if (m_Starved)
        {
            *status = PullStatus::NotReady;
            return 0;
        }
        // A stream ignores the caller's position and reads on from its own cursor, which pull and
        // pullSeek move.
        position = m_StreamPosition;
    }
    uint32_t length = static_cast<uint32_t>(m_Frames.size() / m_Channels);
    // The comparison keeps the unsigned subtraction from wrapping when the position lies past the
    // end.
    uint32_t count = position < length ? std::min(frames, length - position) : 0;
    std::memcpy(out, m_Frames.data() + static_cast<size_t>(position) * m_Channels,
                sizeof(float) * count * m_Channels);
    // End arrives together with the last frames: with length 10, position 6 and 4 frames asked,
    // count is 4 and the status is already End.
    if (count < frames || position + count == length)
        *status = PullStatus::End;
    if (m_Stream)
        m_StreamPosition = position + count;
    return count;
}

Result AudioTestSound::pullSeek(uint32_t position)
{
    ++m_Seeks;
    if (m_Stream)
        m_StreamPosition = position;
    return OK;
}
