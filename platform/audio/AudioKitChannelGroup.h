// A channel group: a volume and a DSP chain that the channels and groups
// under it are summed through, on the way to the master group.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio
{

class ChannelGroup
{
public:
    // The channels and groups under it move to the master group.
    Result release();
    Result getSystemObject(System** system);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    // Hangs group under this one, taking it from where it hung (re-parents).
    Result addGroup(ChannelGroup* group);
    Result getParentGroup(ChannelGroup** group);
    Result getNumGroups(int* numgroups);
    Result getNumChannels(int* numchannels);
    // Puts dsp at the head of the group's chain (it runs last, after the
    // DSPs added before it), taking it from wherever it was.
    Result addDSP(DSP* dsp, void** connection);
    Result getName(char* name, int namelen);
    // What the group put out in its last block (after its DSPs and volume).
    Result getSpectrum(float* spectrumarray, int numvalues, int channeloffset, DSPFFTWindow windowtype);
    Result getWaveData(float* wavearray, int numvalues, int channeloffset);
    Result setUserData(void* userdata);
    Result getUserData(void** userdata);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
    ChannelGroup(const ChannelGroup&) = delete;
    ChannelGroup& operator=(const ChannelGroup&) = delete;
};

} // namespace qaudio
