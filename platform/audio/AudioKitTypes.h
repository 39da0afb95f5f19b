// Values, records and callback types of the audio kit: mode bits, time units,
// formats, outputs, speaker modes and the records passed to creation calls.
// Numbers are the ones the engine stores and passes (mode bits, sound types,
// sample formats, delay types), so they are written out.
#pragma once

#include "platform/audio/AudioKitResult.h"

#include <cstdint>

namespace qaudio
{

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class Reverb;

// Sound and channel mode bits.
using Mode = unsigned int;
constexpr Mode MODE_DEFAULT = 0x0;
constexpr Mode MODE_LOOP_OFF = 0x1;
constexpr Mode MODE_LOOP_NORMAL = 0x2;
constexpr Mode MODE_LOOP_BIDI = 0x4;
constexpr Mode MODE_2D = 0x8;
constexpr Mode MODE_3D = 0x10;
constexpr Mode MODE_HARDWARE = 0x20;
constexpr Mode MODE_SOFTWARE = 0x40;
constexpr Mode MODE_CREATESTREAM = 0x80;
constexpr Mode MODE_CREATESAMPLE = 0x100;
constexpr Mode MODE_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr Mode MODE_OPENUSER = 0x400;
constexpr Mode MODE_OPENMEMORY = 0x800;
constexpr Mode MODE_OPENRAW = 0x1000;
constexpr Mode MODE_OPENONLY = 0x2000;
constexpr Mode MODE_ACCURATETIME = 0x4000;
constexpr Mode MODE_MPEGSEARCH = 0x8000;
constexpr Mode MODE_NONBLOCKING = 0x10000;
constexpr Mode MODE_UNIQUE = 0x20000;
constexpr Mode MODE_3D_HEADRELATIVE = 0x40000;
constexpr Mode MODE_3D_WORLDRELATIVE = 0x80000;
constexpr Mode MODE_3D_LOGROLLOFF = 0x100000;
constexpr Mode MODE_3D_LINEARROLLOFF = 0x200000;
constexpr Mode MODE_UNICODE = 0x1000000;
constexpr Mode MODE_IGNORETAGS = 0x2000000;
constexpr Mode MODE_3D_CUSTOMROLLOFF = 0x4000000;
constexpr Mode MODE_OPENMEMORY_POINT = 0x10000000;

// Units of positions and lengths.
using TimeUnit = unsigned int;
constexpr TimeUnit TIMEUNIT_MS = 0x1;
constexpr TimeUnit TIMEUNIT_PCM = 0x2;
constexpr TimeUnit TIMEUNIT_PCMBYTES = 0x4;
constexpr TimeUnit TIMEUNIT_RAWBYTES = 0x8;

// Container kinds, as getFormat reports and suggestedsoundtype asks.
enum SoundType : int
{
    SOUND_TYPE_UNKNOWN = 0,
    SOUND_TYPE_AIFF = 1,
    SOUND_TYPE_ASF = 2,
    SOUND_TYPE_AT3 = 3,
    SOUND_TYPE_CDDA = 4,
    SOUND_TYPE_DLS = 5,
    SOUND_TYPE_FLAC = 6,
    SOUND_TYPE_FSB = 7,
    SOUND_TYPE_GCADPCM = 8,
    SOUND_TYPE_IT = 10,
    SOUND_TYPE_MIDI = 11,
    SOUND_TYPE_MOD = 12,
    SOUND_TYPE_MPEG = 13,
    SOUND_TYPE_OGGVORBIS = 14,
    SOUND_TYPE_PLAYLIST = 15,
    SOUND_TYPE_RAW = 16,
    SOUND_TYPE_S3M = 17,
    SOUND_TYPE_SF2 = 18,
    SOUND_TYPE_USER = 19,
    SOUND_TYPE_WAV = 20,
    SOUND_TYPE_XM = 21,
    SOUND_TYPE_XMA = 22,
    SOUND_TYPE_VAG = 23,
    // The platform's audio-queue codec: not on this host, every request answers
    // ERR_FORMAT so that callers fall back to SOUND_TYPE_MPEG.
    SOUND_TYPE_AUDIOQUEUE = 24,
};

// Sample formats, as stored by samples and reported by getFormat.
enum SoundFormat : int
{
    SOUND_FORMAT_NONE = 0,
    SOUND_FORMAT_PCM8 = 1,
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCM24 = 3,
    SOUND_FORMAT_PCM32 = 4,
    SOUND_FORMAT_PCMFLOAT = 5,
    SOUND_FORMAT_GCADPCM = 6,
    SOUND_FORMAT_IMAADPCM = 7,
    SOUND_FORMAT_VAG = 8,
    SOUND_FORMAT_XMA = 9,
    SOUND_FORMAT_MPEG = 10,
    SOUND_FORMAT_CELT = 11,
};

// Where the mix goes. AUTODETECT follows the device setting (AudioKitOutputSetting.h).
// The two _NRT outputs are the offline mode: no mixer thread, System::render
// mixes and advances the clock.
enum OutputType : int
{
    OUTPUTTYPE_AUTODETECT = 0,
    OUTPUTTYPE_UNKNOWN = 1,
    OUTPUTTYPE_NOSOUND = 2,
    OUTPUTTYPE_WAVWRITER = 3,
    OUTPUTTYPE_NOSOUND_NRT = 4,
    OUTPUTTYPE_WAVWRITER_NRT = 5,
    OUTPUTTYPE_OPENAL = 6,
};

// Speaker modes. Only mono and stereo mix on this host; setSpeakerMode
// refuses the others with ERR_INVALID_SPEAKER.
enum SpeakerMode : int
{
    SPEAKERMODE_RAW = 0,
    SPEAKERMODE_MONO = 1,
    SPEAKERMODE_STEREO = 2,
    SPEAKERMODE_QUAD = 3,
    SPEAKERMODE_SURROUND = 4,
    SPEAKERMODE_5POINT1 = 5,
    SPEAKERMODE_7POINT1 = 6,
    SPEAKERMODE_SRS5_1_MATRIX = 7,
    SPEAKERMODE_MYEARS = 8,
};

// Driver capability bits (getDriverCaps, getRecordDriverCaps).
using Caps = unsigned int;
constexpr Caps CAPS_NONE = 0x0;
constexpr Caps CAPS_HARDWARE = 0x1;
constexpr Caps CAPS_HARDWARE_EMULATED = 0x2;
constexpr Caps CAPS_OUTPUT_MULTICHANNEL = 0x4;
constexpr Caps CAPS_OUTPUT_FORMAT_PCM8 = 0x8;
constexpr Caps CAPS_OUTPUT_FORMAT_PCM16 = 0x10;
constexpr Caps CAPS_OUTPUT_FORMAT_PCM24 = 0x20;
constexpr Caps CAPS_OUTPUT_FORMAT_PCM32 = 0x40;
constexpr Caps CAPS_OUTPUT_FORMAT_PCMFLOAT = 0x80;
constexpr Caps CAPS_REVERB_LIMITED = 0x2000;

// init flags.
using InitFlags = unsigned int;
constexpr InitFlags INIT_NORMAL = 0x0;
constexpr InitFlags INIT_ENABLE_PROFILE = 0x20;

// Resamplers of setSoftwareFormat; the mixer always interpolates linearly.
enum DSPResampler : int
{
    DSP_RESAMPLER_NOINTERP = 0,
    DSP_RESAMPLER_LINEAR = 1,
    DSP_RESAMPLER_CUBIC = 2,
    DSP_RESAMPLER_SPLINE = 3,
};

// Windows of getSpectrum.
enum DSPFFTWindow : int
{
    DSP_FFT_WINDOW_RECT = 0,
    DSP_FFT_WINDOW_TRIANGLE = 1,
    DSP_FFT_WINDOW_HAMMING = 2,
    DSP_FFT_WINDOW_HANNING = 3,
    DSP_FFT_WINDOW_BLACKMAN = 4,
    DSP_FFT_WINDOW_BLACKMANHARRIS = 5,
};

// Built-in effect types of createDSPByType: low-pass, high-pass, echo,
// distortion, chorus and SFX reverb (AudioKitEffects.cpp); the others answer
// ERR_UNSUPPORTED.
enum DSPType : int
{
    DSP_TYPE_UNKNOWN = 0,
    DSP_TYPE_MIXER = 1,
    DSP_TYPE_OSCILLATOR = 2,
    DSP_TYPE_LOWPASS = 3,
    DSP_TYPE_ITLOWPASS = 4,
    DSP_TYPE_HIGHPASS = 5,
    DSP_TYPE_ECHO = 6,
    DSP_TYPE_FLANGE = 7,
    DSP_TYPE_DISTORTION = 8,
    DSP_TYPE_NORMALIZE = 9,
    DSP_TYPE_PARAMEQ = 10,
    DSP_TYPE_PITCHSHIFT = 11,
    DSP_TYPE_CHORUS = 12,
    DSP_TYPE_REVERB = 13,
    DSP_TYPE_VSTPLUGIN = 14,
    DSP_TYPE_WINAMPPLUGIN = 15,
    DSP_TYPE_ITECHO = 16,
    DSP_TYPE_SFXREVERB = 17,
    DSP_TYPE_COMPRESSOR = 18,
    DSP_TYPE_LOWPASS_SIMPLE = 19,
    DSP_TYPE_DELAY = 20,
    DSP_TYPE_TREMOLO = 21,
};

// Channel::setDelay kinds: a channel starts (or ends) exactly at a sample of
// the 64-bit DSP clock, given as two 32-bit halves.
enum DelayType : int
{
    DELAYTYPE_END_MS = 0,
    DELAYTYPE_DSPCLOCK_START = 1,
    DELAYTYPE_DSPCLOCK_END = 2,
    DELAYTYPE_DSPCLOCK_PAUSE = 3,
};

// playSound/playDSP channel index: any free channel (stealing the lowest
// priority one when none is free), or reuse the given handle's slot.
enum ChannelIndex : int
{
    CHANNEL_FREE = -1,
    CHANNEL_REUSE = -2,
};

// Memory type bits passed to the memory callbacks.
using MemoryType = unsigned int;
constexpr MemoryType MEMORY_NORMAL = 0x0;
constexpr MemoryType MEMORY_STREAM_FILE = 0x1;
constexpr MemoryType MEMORY_STREAM_DECODE = 0x2;
constexpr MemoryType MEMORY_SAMPLEDATA = 0x4;
constexpr MemoryType MEMORY_DSP_OUTPUTBUFFER = 0x8;
constexpr MemoryType MEMORY_XBOX360_PHYSICAL = 0x100000;
constexpr MemoryType MEMORY_PERSISTENT = 0x200000;
constexpr MemoryType MEMORY_SECONDARY = 0x400000;
constexpr MemoryType MEMORY_ALL = 0xFFFFFFFF;

using MemoryAllocCallback = void* (*)(unsigned int size, MemoryType type, const char* sourcestr);
using MemoryReallocCallback = void* (*)(void* ptr, unsigned int size, MemoryType type, const char* sourcestr);
using MemoryFreeCallback = void (*)(void* ptr, MemoryType type, const char* sourcestr);

// System callback kinds; only the first is ever sent on this host.
enum SystemCallbackType : int
{
    SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
    SYSTEM_CALLBACKTYPE_DEVICELOST = 1,
    SYSTEM_CALLBACKTYPE_MEMORYALLOCATIONFAILED = 2,
    SYSTEM_CALLBACKTYPE_THREADCREATED = 3,
    SYSTEM_CALLBACKTYPE_BADDSPCONNECTION = 4,
    SYSTEM_CALLBACKTYPE_BADDSPLEVEL = 5,
};
using SystemCallback = Result (*)(System* system, SystemCallbackType type, void* commanddata1, void* commanddata2);

// Distance to gain for channels in 3D with custom rolloff; called from
// System::update on the thread that calls it.
using Cb3DRolloff = float (*)(Channel* channel, float distance);

// File callbacks of a sound read through the caller (createSound's extended
// information). Answers: OK, ERR_NOTREADY (nothing yet: the stream plays
// silence and asks again), ERR_FILE_EOF (ends), ERR_FILE_COULDNOTSEEK.
using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
using FileCloseCallback = Result (*)(void* handle, void* userdata);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
using FileSeekCallback = Result (*)(void* handle, unsigned int pos, void* userdata);

// Samples of a user sound (MODE_OPENUSER): the kit asks for datalen bytes in
// the sound's format.
using SoundPCMReadCallback = Result (*)(Sound* sound, void* data, unsigned int datalen);
using SoundPCMSetPosCallback = Result (*)(Sound* sound, int subsound, unsigned int position, TimeUnit postype);

struct Vector
{
    float x;
    float y;
    float z;
};

// The engine fills this record with cbsize = kCreateSoundExInfoSize (the size
// the record has on the devices the data comes from); the kit accepts that or
// sizeof(CreateSoundExInfo). Zero fields mean "not given".
constexpr int kCreateSoundExInfoSize = 136;
struct CreateSoundExInfo
{
    int cbsize;
    unsigned int length;           // bytes of memory data or user sound; bytes to read from a file
    unsigned int fileoffset;       // where the sound starts in the file
    int numchannels;               // raw and user sounds
    int defaultfrequency;          // raw and user sounds
    SoundFormat format;            // raw and user sounds
    unsigned int decodebuffersize; // stream decode block in PCM frames
    SoundPCMReadCallback pcmreadcallback;
    SoundPCMSetPosCallback pcmsetposcallback;
    void* userdata;                // Sound::getUserData of the new sound
    SoundType suggestedsoundtype;
    FileOpenCallback useropen;
    FileCloseCallback userclose;
    FileReadCallback userread;
    FileSeekCallback userseek;
    int audioqueuepolicy;          // 0 hardware first, 1 software only
    unsigned int initialseekposition;
    TimeUnit initialseekpostype;
};

// A user DSP. read is called on the mixer thread for each block with the
// group's mix in inbuffer (inchannels interleaved) to be written to outbuffer
// (outchannels interleaved, same length in frames).
struct DSPState
{
    DSP* instance;
    void* plugindata;
    unsigned short speakermask;
};
using DSPCreateCallback = Result (*)(DSPState* state);
using DSPReleaseCallback = Result (*)(DSPState* state);
using DSPResetCallback = Result (*)(DSPState* state);
using DSPReadCallback = Result (*)(DSPState* state, float* inbuffer, float* outbuffer, unsigned int length,
                                   int inchannels, int outchannels);
using DSPSetPositionCallback = Result (*)(DSPState* state, unsigned int pos);
using DSPSetParamCallback = Result (*)(DSPState* state, int index, float value);
using DSPGetParamCallback = Result (*)(DSPState* state, int index, float* value, char* valuestr);

struct DSPParameterDesc
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

struct DSPDescription
{
    char name[32];
    unsigned int version;
    int channels; // 0: any
    DSPCreateCallback create;
    DSPReleaseCallback release;
    DSPResetCallback reset;
    DSPReadCallback read;
    DSPSetPositionCallback setposition;
    int numparameters;
    DSPParameterDesc* paramdesc;
    DSPSetParamCallback setparameter;
    DSPGetParamCallback getparameter;
    void* userdata; // DSP::getUserData
};

// A channel's send to the reverb: kept, not mixed until reverb exists here.
struct ReverbChannelProperties
{
    int Direct;
    int Room;
    unsigned int Flags;
    DSP* ConnectionPoint;
};

// Reverb settings: stored by Reverb objects (createReverb), which are heard
// only once they were given these.
struct ReverbProperties
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};

} // namespace qaudio
