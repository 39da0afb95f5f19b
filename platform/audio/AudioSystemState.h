// Kit-internal: the state behind System, ChannelGroup, DSP and the channel
// slots, shared by the operation files and the mixer. One recursive mutex
// per system guards it all; the mixer holds it while it mixes a block.
#pragma once

#include "platform/audio/AudioKit.h"
#include "platform/audio/AudioKitMemory.h"
#include "platform/audio/AudioKitSoundCore.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qaudio::detail
{

class SystemImpl;
class AudioOutput;

template <typename T>
using KitVector = std::vector<T, KitAllocator<T>>;

// What a channel or group played last, kept from the first time someone
// asks for its wave data or spectrum.
struct OutputHistory
{
    static constexpr unsigned kFrames = 16384;
    float* samples = nullptr; // kFrames × channels, a ring
    int channels = 0;
    unsigned writeFrame = 0;

    bool enabled() const { return samples != nullptr; }
    void enable(int outputChannels);
    void release();
    void record(const float* block, unsigned frames);
    // The newest `count` samples of one channel, oldest first.
    void latest(float* out, unsigned count, int channel) const;
};

class DSPImpl final : public DSP
{
public:
    SystemImpl* m_System = nullptr;
    DSPDescription m_Description{};
    DSPState m_State{};
    bool m_Active = true;
    bool m_Bypass = false;
    class GroupImpl* m_Chain = nullptr; // the group whose chain holds it
    int m_PlayingSlot = -1;             // the channel that plays it (playDSP)
    float m_Parameters[16] = {};
};

class GroupImpl final : public ChannelGroup
{
public:
    SystemImpl* m_System = nullptr;
    char m_Name[64] = {};
    float m_Volume = 1.0f;
    bool m_Paused = false;
    bool m_Mute = false;
    GroupImpl* m_Parent = nullptr;
    KitVector<GroupImpl*> m_Children;
    // m_Chain[0] is the head: the last to run before the group's output.
    KitVector<DSPImpl*> m_Chain;
    void* m_UserData = nullptr;
    OutputHistory m_History;

    // Set per block by the mixer.
    bool m_Buffered = false;    // mixes into a buffer of its own (DSPs, history, master)
    GroupImpl* m_Target = nullptr; // the buffered group its input lands in
    float m_InGain = 1.0f;      // from its input to m_Target's buffer
    bool m_PausedPath = false;  // paused here or above
    float* m_Buffer = nullptr;  // block × output channels
};

// One mixer voice. A slot's generation advances whenever its channel ends,
// is stopped or stolen, so old handles stop matching.
struct ChannelSlot
{
    uint32_t generation = 0;
    bool inUse = false;
    uint64_t playOrder = 0; // older channels are stolen first among equals

    SoundCore* sound = nullptr;
    DSPImpl* dsp = nullptr;
    PullFormat format;
    GroupImpl* group = nullptr;

    float volume = 1.0f;
    float frequency = 44100.0f;
    float pan = 0.0f;
    bool paused = false;
    bool mute = false;
    int priority = 128;
    Mode mode = MODE_LOOP_OFF | MODE_2D;
    void* userData = nullptr;
    ReverbChannelProperties reverb{};

    bool hasStartDelay = false;
    bool hasEndDelay = false;
    uint64_t startClock = 0;
    uint64_t endClock = 0;

    // Playback position in source frames, 32.32 fixed point, counted from
    // the window's base (see the mixer).
    uint64_t position = 0;
    float* window = nullptr; // pulled source frames, interleaved
    uint32_t windowCapacity = 0;
    uint32_t windowFrames = 0;
    uint32_t windowBase = 0;   // sound frame of window[0]
    uint32_t nextPull = 0;     // sound frame the next pull starts at
    bool sourceEnded = false;  // no frames after window's end (not looping)
    uint32_t loopLength = 0;   // frames in one pass, once known (streams of unknown length)

    // 3D: set by the setters, gains by System::update.
    Vector position3D{};
    Vector velocity3D{};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float spread = 0.0f;
    float panLevel = 1.0f;
    float dopplerLevel = 1.0f;
    float gain3D = 1.0f;
    float pan3D = 0.0f;
    float doppler = 1.0f;

    OutputHistory history;
};

// Channel handles: the address of cell (slot × kGenerations + generation mod
// kGenerations) in a block the system reserves, so that a handle is a plain
// pointer yet carries its generation. A handle kept across kGenerations
// reuses of its slot would name the slot again.
constexpr uint32_t kGenerations = 4096;

// An opaque cell type: nothing is stored at the handles' addresses.
struct ChannelCell
{
    char unused;
};

// A 3D reverb: where it is heard in full (within min of the listener) and
// not at all (beyond max), and what it sounds like.
class ReverbImpl final : public Reverb
{
public:
    SystemImpl* m_System = nullptr;
    Vector m_Position{};
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    ReverbProperties m_Properties{};
    bool m_Active = true;
    // A zone is heard only once its properties came: made active with
    // zeroes, it would ring undelayed at full level until then.
    bool m_HasProperties = false;
};

// A recording in progress: the device writes into the sound's data from
// the DSP clock at start, one frame per frame of the sound's frequency.
struct Recording
{
    int device = -1;
    Sound* sound = nullptr;
    bool loop = false;
    uint64_t startClock = 0;
    uint64_t written = 0;      // recorded frames so far
    uint32_t lengthFrames = 0; // frames the sound holds
    int frequency = 0;
};

class SystemImpl final : public System
{
public:
    SystemImpl();
    ~SystemImpl();

    std::recursive_mutex m_Mutex;

    // Settings (before init).
    OutputType m_Output = OUTPUTTYPE_AUTODETECT;
    int m_Driver = 0;
    int m_SampleRate = 48000;
    int m_OutputChannels = 2;
    SpeakerMode m_SpeakerMode = SPEAKERMODE_STEREO;
    unsigned int m_BufferLength = 1024;
    int m_NumBuffers = 4;
    unsigned int m_StreamBufferSize = 16384;
    TimeUnit m_StreamBufferUnit = TIMEUNIT_RAWBYTES;
    SystemCallback m_Callback = nullptr;
    Cb3DRolloff m_RolloffCallback = nullptr;
    void* m_UserData = nullptr;

    // 3D.
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    Vector m_ListenerPosition{};
    Vector m_ListenerVelocity{};
    Vector m_ListenerForward{0, 0, 1};
    Vector m_ListenerUp{0, 1, 0};

    // Running.
    bool m_Initialized = false;
    OutputType m_ActiveOutput = OUTPUTTYPE_NOSOUND;
    int m_MaxChannels = 0;
    ChannelSlot* m_Slots = nullptr;
    ChannelCell* m_Cells = nullptr;
    uint64_t m_PlayCounter = 0;
    std::atomic<uint64_t> m_Clock{0};
    GroupImpl* m_Master = nullptr;
    KitVector<GroupImpl*> m_Groups;
    KitVector<DSPImpl*> m_DSPs;
    KitVector<SoundCore*> m_Sounds;
    KitVector<Recording> m_Recordings;
    KitVector<ReverbImpl*> m_Reverbs;
    // The reverb bus: channel sends by their room level, one reverb whose
    // properties blend the zones by listener distance (made by createReverb).
    float* m_ReverbSend = nullptr; // block × output channels
    void* m_ReverbBus = nullptr;
    float m_ReverbWeight = 0.0f;   // this block's blend weight (0: no send)

    // Mixer scratch, sized at init.
    float* m_Block = nullptr;      // block × output channels
    float* m_DSPScratch = nullptr; // block × output channels
    float* m_VoiceScratch = nullptr; // block × output channels
    float* m_Rendered = nullptr;   // the last render's frames
    unsigned int m_RenderedFrames = 0;
    unsigned int m_RenderedCapacity = 0;

    AudioOutput* m_Sink = nullptr;
    std::thread m_MixerThread;
    std::atomic<bool> m_StopMixer{false};

    bool offline() const { return m_ActiveOutput == OUTPUTTYPE_NOSOUND_NRT || m_ActiveOutput == OUTPUTTYPE_WAVWRITER_NRT; }

    // Handles.
    Channel* handleOf(int slot);
    ChannelSlot* slotOf(const Channel* channel, int* index = nullptr);

    // Channels (mutex held).
    void freeSlot(int slot);
    int claimSlot(int requested, int priority, Result* result);
    void stopChannelsOf(SoundCore* sound);
    void startChannel(int slot, SoundCore* sound, DSPImpl* dsp, bool paused);
    Result seekChannel(ChannelSlot& slot, uint32_t frame);

    // Groups and DSPs (mutex held).
    void detachGroup(GroupImpl* group);
    void detachDSP(DSPImpl* dsp);

    // The mixer: mixes `frames` (at most m_BufferLength) into out and
    // advances the clock. Mutex held by the caller.
    void mixBlock(float* out, unsigned int frames);
    void mixerThreadMain();
    // Recordings (mutex held): written up to the clock `clock`.
    void advanceRecordings(uint64_t clock);
    void stopRecordingsOf(SoundCore* sound);
    // Reverb (mutex held): the blend for this block, and the bus into out.
    void prepareReverb(unsigned int frames);
    void mixReverb(float* out, unsigned int frames);
    void releaseReverbBus();

    // 3D for one slot (mutex NOT held: may call the rolloff callback).
    void update3D(int slot);
    void compute3DAll();

    Result openOutput();
    void closeOutput();
};

SystemImpl* ImplOf(System* system);

// Which system a channel handle belongs to: systems enter their handle
// block at init and leave at close. Null for a handle of none.
void RegisterChannelCells(SystemImpl* system);
void UnregisterChannelCells(SystemImpl* system);
SystemImpl* SystemOfHandle(const Channel* channel);

void DeleteGroupObject(GroupImpl* group);

} // namespace qaudio::detail
