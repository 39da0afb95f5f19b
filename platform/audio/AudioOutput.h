// Kit-internal: where the mixer's blocks go. Every output keeps real-time
// pace (waitForRoom returns when the device would take the next block)
// except the offline ones, which System::render drives.
#pragma once

#include <atomic>
#include <string>

namespace qaudio::detail
{

class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    // Blocks until the next block is due, or stop is set.
    virtual void waitForRoom(const std::atomic<bool>& stop) = 0;
    // Interleaved frames at the rate and channel count the output opened with.
    virtual void write(const float* frames, unsigned int count) = 0;
};

// No sound: only the pace.
AudioOutput* OpenNullOutput(int rate, int channels, unsigned int blockFrames, int numBuffers);
// 16-bit PCM WAV file; paced unless offline. Null when the file cannot be made.
AudioOutput* OpenWavOutput(const std::string& path, int rate, int channels, unsigned int blockFrames, int numBuffers,
                           bool paced);
// A streaming OpenAL source on the default device (opened and owned by the
// output), or on a loopback device (ALC_SOFT_loopback) that the caller
// renders: an ALCdevice*, kept opaque here as OpenAL's releases name its type
// differently. Null when OpenAL cannot play.
AudioOutput* OpenOpenALOutput(void* device, int rate, int channels, unsigned int blockFrames, int numBuffers);
void CloseOutput(AudioOutput* output);

// Output devices OpenAL Soft offers: 0 when it has none but its null back end.
int OpenALDeviceCount();
std::string OpenALDeviceName();

} // namespace qaudio::detail
