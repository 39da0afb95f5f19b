// The audio kit's system: output choice, software format, start and stop,
// the per-frame update (3D work), and the factory of sounds, channel groups
// and DSPs. One software mixer mixes up to the init'd number of channels
// through channel groups into the output.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio
{

// All kit memory goes through these callbacks once given (before any system
// exists; ERR_INITIALIZED after). Null callbacks go back to the C heap.
// poolmem/poollen must be null/0: the kit keeps no pool of its own.
Result Memory_Initialize(void* poolmem, int poollen, MemoryAllocCallback useralloc, MemoryReallocCallback userrealloc,
                         MemoryFreeCallback userfree, MemoryType memtypeflags);
Result System_Create(System** system);
Result Debug_SetLevel(unsigned int level);

class System
{
public:
    Result release();

    // Before init.
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result getNumDrivers(int* numdrivers);
    Result getDriverInfo(int id, char* name, int namelen);
    Result getDriverCaps(int id, Caps* caps, int* minfrequency, int* maxfrequency, SpeakerMode* controlpanelspeakermode);
    Result setDriver(int driver);
    Result getDriver(int* driver);
    // Rates 8000 to 96000 Hz; output channels 0 (speaker mode's), 1 or 2.
    Result setSoftwareFormat(int samplerate, SoundFormat format, int numoutputchannels, int maxinputchannels,
                             DSPResampler resamplemethod);
    Result getSoftwareFormat(int* samplerate, SoundFormat* format, int* numoutputchannels, int* maxinputchannels,
                             DSPResampler* resamplemethod, int* bits);
    Result setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    Result getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    Result setSpeakerMode(SpeakerMode speakermode);
    Result getSpeakerMode(SpeakerMode* speakermode);
    Result setCallback(SystemCallback callback);
    Result setStreamBufferSize(unsigned int filebuffersize, TimeUnit filebuffersizetype);
    Result getStreamBufferSize(unsigned int* filebuffersize, TimeUnit* filebuffersizetype);

    // Opens the output and starts the mixer (no mixer thread for the offline
    // outputs). extradriverdata is the platform's driver record; ignored here.
    Result init(int maxchannels, InitFlags flags, void* extradriverdata);
    // Stops every channel and the output; groups, DSPs and sounds stay until
    // released (release frees whatever is left).
    Result close();
    // Once a frame on the main thread: 3D gains and pans (the rolloff callback
    // runs here), ended channels, the device list. The mixer uses the result
    // from its next block.
    Result update();
    // Offline outputs only: mixes frames of output (written to the WAV file
    // for OUTPUTTYPE_WAVWRITER_NRT) and advances the DSP clock by them.
    Result render(unsigned int frames);
    // Offline outputs only: the last frames mixed by render (interleaved by
    // output channel), for tests that check what was heard.
    Result getRenderedOutput(const float** samples, unsigned int* frames, int* channels);

    Result set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    Result get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    Result set3DListenerAttributes(int listener, const Vector* pos, const Vector* vel, const Vector* forward,
                                   const Vector* up);
    Result get3DListenerAttributes(int listener, Vector* pos, Vector* vel, Vector* forward, Vector* up);
    Result set3DRolloffCallback(Cb3DRolloff callback);

    // name_or_data is a path (UTF-8, or UTF-16 with MODE_UNICODE), memory
    // (MODE_OPENMEMORY, MODE_OPENMEMORY_POINT) or unused (MODE_OPENUSER).
    Result createSound(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
    Result createStream(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(DSPType type, DSP** dsp);
    Result createChannelGroup(const char* name, ChannelGroup** channelgroup);
    Result createReverb(Reverb** reverb);

    // A channel for the sound (or DSP) at the sound's defaults, in the master
    // group. Streams play on one channel at a time: playing one again takes
    // its channel from the earlier play.
    Result playSound(ChannelIndex channelid, Sound* sound, bool paused, Channel** channel);
    Result playDSP(ChannelIndex channelid, DSP* dsp, bool paused, Channel** channel);
    Result getChannel(int channelid, Channel** channel);
    Result getChannelsPlaying(int* channels);
    Result getMasterChannelGroup(ChannelGroup** channelgroup);
    // Output frames mixed since init (the 64-bit clock that delays refer to).
    Result getDSPClock(unsigned int* hi, unsigned int* lo);

    // Recording: the devices of AudioKitRecord.h.
    Result getRecordNumDrivers(int* numdrivers);
    Result getRecordDriverInfo(int id, char* name, int namelen);
    Result getRecordDriverCaps(int id, Caps* caps, int* minfrequency, int* maxfrequency);
    Result getRecordPosition(int id, unsigned int* position);
    Result recordStart(int id, Sound* sound, bool loop);
    Result recordStop(int id);
    Result isRecording(int id, bool* recording);

    Result setUserData(void* userdata);
    Result getUserData(void** userdata);

protected:
    System() = default;
    ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;
};

} // namespace qaudio
