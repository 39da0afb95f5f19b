// Kit-internal: the pull interface by which a channel reads frames from a
// sound, and what a sound asks of the system that made it. Decoders
// implement SoundCore (samples and streams); the mixer calls it.
#pragma once

#include "platform/audio/AudioKitSound.h"

#include <cstdint>

namespace qaudio::detail
{

// What a pull gave.
enum class PullStatus
{
    Ok,       // all frames asked for were written
    NotReady, // a stream with nothing buffered yet: the mixer plays silence and asks again next block
    End,      // the sound ends after the frames written (length reached, a stream's end of file)
};

// The frames a channel reads from a sound: float, interleaved by channel.
struct PullFormat
{
    int channels = 0;            // 1 or 2 on this host
    float frequency = 0;         // the rate at pitch 1
    uint32_t lengthFrames = 0;   // 0xFFFFFFFF: not known (a stream still arriving)
    bool stream = false;         // sequential reads from one channel at a time
};

class SoundCore : public Sound
{
public:
    // What the Sound operations keep (setMode, setDefaults, setUserData) and
    // the mixer reads when a channel starts playing the sound.
    System* m_System = nullptr;
    Mode m_Mode = MODE_LOOP_OFF | MODE_2D;
    float m_DefaultFrequency = 44100.0f;
    float m_DefaultVolume = 1.0f;
    float m_DefaultPan = 0.0f;
    int m_DefaultPriority = 128;
    void* m_UserData = nullptr;

    virtual PullFormat pullFormat() const = 0;

    // Writes up to `frames` frames starting at frame `position` into `out`
    // (pullFormat().channels floats each) and answers how many it wrote.
    // Samples: any position below lengthFrames, no wrapping (the mixer wraps
    // loops itself). Streams: `position` is always where the last pull or
    // pullSeek left off. Runs on the mixer thread (or in System::render on
    // its caller's thread), under the mixer lock: it must not block on the
    // decoder; a stream with frames missing answers NotReady.
    virtual uint32_t pull(uint32_t position, float* out, uint32_t frames, PullStatus* status) = 0;

    // Streams: the next pull starts at frame `position` (a play starts at 0,
    // a loop goes back to 0, setPosition moves). ERR_FILE_COULDNOTSEEK when
    // the source refuses; samples answer OK without doing anything. Called
    // under the mixer lock on the main thread or the mixer thread.
    virtual Result pullSeek(uint32_t position) = 0;

    // A sample whose frames are float already may lend them all (lengthFrames
    // frames, interleaved) so that the mixer reads them in place instead of
    // pulling a copy each block. Null, the default, means pull.
    virtual const float* pullFrames() const { return nullptr; }

    // Frees the sound as Sound::release does after SoundReleasing; the
    // system's release calls it for each sound left over.
    virtual void destroy() = 0;
};

// What sounds need of their system. All take the System the sound was made by.
// The sound joins the system's list: System::release releases what is left.
void SoundCreated(System* system, SoundCore* sound);
// Before a sound frees anything: stops every channel playing it and takes it
// off the list, under the mixer lock; the mixer never touches it after.
void SoundReleasing(System* system, SoundCore* sound);
// True for the offline outputs: streams should fill synchronously in pull so
// that renders do not depend on thread timing.
bool IsOffline(System* system);
// setStreamBufferSize's value, in raw bytes.
unsigned int StreamBufferBytes(System* system);
// The output rate in Hz (software format).
int OutputRate(System* system);

} // namespace qaudio::detail
