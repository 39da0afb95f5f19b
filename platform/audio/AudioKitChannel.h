// A channel: one playing instance of a sound or a DSP. A Channel* is a handle
// that names a mixer slot and its generation: once the channel ends, is
// stopped, is stolen for another sound or its system closes, every call on
// the old handle answers ERR_INVALID_HANDLE.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio
{

class Channel
{
public:
    Result getSystemObject(System** system);
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    // Playback rate in Hz; the sound's default frequency plays at pitch 1.
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    // -1 left .. 1 right, for 2D channels.
    Result setPan(float pan);
    Result getPan(float* pan);
    Result setDelay(DelayType delaytype, unsigned int delayhi, unsigned int delaylo);
    Result getDelay(DelayType delaytype, unsigned int* delayhi, unsigned int* delaylo);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    // 0 most important .. 256 least: the highest number is stolen first.
    Result setPriority(int priority);
    Result getPriority(int* priority);
    Result setPosition(unsigned int position, TimeUnit postype);
    Result getPosition(unsigned int* position, TimeUnit postype);
    Result setReverbProperties(const ReverbChannelProperties* prop);
    Result getReverbProperties(ReverbChannelProperties* prop);
    Result setChannelGroup(ChannelGroup* channelgroup);
    Result getChannelGroup(ChannelGroup** channelgroup);

    Result set3DAttributes(const Vector* pos, const Vector* vel);
    Result get3DAttributes(Vector* pos, Vector* vel);
    Result set3DMinMaxDistance(float mindistance, float maxdistance);
    Result get3DMinMaxDistance(float* mindistance, float* maxdistance);
    Result set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    Result set3DSpread(float angle);
    Result get3DSpread(float* angle);
    Result set3DPanLevel(float level);
    Result get3DPanLevel(float* level);
    Result set3DDopplerLevel(float level);
    Result get3DDopplerLevel(float* level);

    Result isPlaying(bool* isplaying);
    Result getCurrentSound(Sound** sound);
    // What the channel played last (its own output before groups), as a
    // magnitude spectrum of numvalues bins (a power of two, 64 .. 8192) or
    // as numvalues samples of one output channel.
    Result getSpectrum(float* spectrumarray, int numvalues, int channeloffset, DSPFFTWindow windowtype);
    Result getWaveData(float* wavearray, int numvalues, int channeloffset);
    Result setMode(Mode mode);
    Result getMode(Mode* mode);
    Result setUserData(void* userdata);
    Result getUserData(void** userdata);
    Result getIndex(int* index);

private:
    Channel() = default;
    friend class ChannelTable;
};

} // namespace qaudio
