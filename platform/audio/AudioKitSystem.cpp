// The system's operations: settings before init, start and stop of the
// output and mixer thread, the factory of groups and DSPs, playing sounds
// on channels, and release of everything left over.
#include "platform/audio/AudioKitSystem.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSystemState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace qaudio
{

namespace detail
{
// Raised in the SystemImpl constructor and lowered in its destructor, so it counts systems that
// exist, whether or not init has run on them.
extern std::atomic<int> g_LiveSystems;

// The cast is unchecked. It holds because System_Create makes each System as a SystemImpl; a
// System built in another way would break every caller here.
SystemImpl* ImplOf(System* system)
{
    return static_cast<SystemImpl*>(system);
}

SystemImpl::SystemImpl()
{
    g_LiveSystems.fetch_add(1);
}

SystemImpl::~SystemImpl()
{
    g_LiveSystems.fetch_sub(1);
}

// Sets the back pointer and lists the sound under one lock. The list is what System::release walks
// to destroy sounds that the caller still holds.
void SoundCreated(System* system, SoundCore* sound)
{
    SystemImpl* impl = ImplOf(system);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    sound->m_System = system;
    impl->m_Sounds.push_back(sound);
}

// Cuts the ties to a sound that is about to go. Channels and recordings are stopped under the
// mutex the mixer thread also takes for mixing, so no block can be mixed from the sound once this
// returns.
void SoundReleasing(System* system, SoundCore* sound)
{
    SystemImpl* impl = ImplOf(system);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    impl->stopChannelsOf(sound);
    impl->stopRecordingsOf(sound);
    auto& sounds = impl->m_Sounds;
    // When System::release has already popped the sound from the list, remove finds nothing and
    // the erase does no work.
    sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
}

bool IsOffline(System* system)
{
    return ImplOf(system)->offline();
}

// Turns a size in milliseconds into bytes at 4 bytes per frame, using the output rate. For 400 ms
// at 44100 Hz: 400 * 44100 / 1000 = 17640 frames, times 4 = 70560 bytes. Dividing before the last
// multiplication drops any part of a frame, so the result is a multiple of 4. Sizes in other units
// are returned unscaled.
unsigned int StreamBufferBytes(System* system)
{
    SystemImpl* impl = ImplOf(system);
    if (impl->m_StreamBufferUnit == TIMEUNIT_MS)
        return impl->m_StreamBufferSize * static_cast<unsigned int>(impl->m_SampleRate) / 1000 * 4;
    return impl->m_StreamBufferSize;
}

int OutputRate(System* system)
{
    return ImplOf(system)->m_SampleRate;
}

// Allocates a zeroed ring of kFrames interleaved frames. A second call keeps the existing ring and
// its channel count. If the allocation fails, samples stays null, and a caller must test for that
// before record or latest, since both index it unchecked.
void OutputHistory::enable(int outputChannels)
{
    if (samples)
        return;
    samples = static_cast<float*>(KitAlloc(sizeof(float) * kFrames * outputChannels, MEMORY_NORMAL, "history"));
    if (samples)
        std::memset(samples, 0, sizeof(float) * kFrames * outputChannels);
    channels = outputChannels;
    writeFrame = 0;
}

// Clearing the pointer lets enable allocate again and makes a second release pass null instead of
// a freed address.
void OutputHistory::release()
{
    KitFree(samples, MEMORY_NORMAL, "history");
    samples = nullptr;
}

// Copies frame by frame so the write position can wrap in the middle of a block. The block must
// have the channel count given to enable. After each step writeFrame names the oldest frame, which
// is the next to be overwritten.
void OutputHistory::record(const float* block, unsigned int frames)
{
    for (unsigned int i = 0; i < frames; ++i)
    {
        std::memcpy(samples + static_cast<size_t>(writeFrame) * channels, block + static_cast<size_t>(i) * channels,
                    sizeof(float) * channels);
        writeFrame = (writeFrame + 1) % kFrames;
    }
}

// Copies one channel of the newest count frames, oldest first. With writeFrame at 10 and count 4
// it reads frames 6, 7, 8 and 9. count must not exceed kFrames, or frames would repeat.
void OutputHistory::latest(float* out, unsigned int count, int channel) const
{
    // kFrames is added before the subtraction because these are unsigned values: with writeFrame 2
    // and count 5 a plain difference would wrap below zero.
    unsigned int start = (writeFrame + kFrames - count) % kFrames;
    for (unsigned int i = 0; i < count; ++i)
        out[i] = samples[static_cast<size_t>((start + i) % kFrames) * channels + channel];
}

// A handle is an address inside m_Cells and not a real Channel object, so it must not be
// dereferenced. Each slot owns kGenerations cells in a row, and the generation picks one. If
// kGenerations were 4, slot 2 at generation 5 would give cell 2 * 4 + 5 % 4 = 9. A reused slot
// therefore yields a different address, until the generations wrap round and the address comes
// back.
Channel* SystemImpl::handleOf(int slot)
{
    return reinterpret_cast<Channel*>(m_Cells + static_cast<size_t>(slot) * kGenerations +
                                      m_Slots[slot].generation % kGenerations);
}

// Returns a slot to its idle state and moves its generation on, so that handles given out for the
// old sound differ from later ones. An idle slot is left alone and keeps its generation. Callers
// hold m_Mutex, as the mixer reads the same slots.
void SystemImpl::freeSlot(int index)
{
    ChannelSlot& slot = m_Slots[index];
    if (!slot.inUse)
        return;
    // The unit forgets the slot only if it still names this one, so a unit that has moved to
    // another slot keeps its new index.
    if (slot.dsp && slot.dsp->m_PlayingSlot == index)
        slot.dsp->m_PlayingSlot = -1;
    // Must come before the reset below, which overwrites the pointer to the history buffer.
    slot.history.release();
    // Three things survive the reset: the window buffer and its capacity, so the next sound in
    // this slot can use the allocation again, and the generation, which has to keep rising. close
    // frees the window in the end.
    float* window = slot.window;
    uint32_t capacity = slot.windowCapacity;
    uint32_t generation = slot.generation + 1;
    slot = ChannelSlot();
    slot.window = window;
    slot.windowCapacity = capacity;
    slot.generation = generation;
}

// Chooses the slot for a new sound and returns its index, or -1 with the reason in result. The
// returned slot is idle, either untouched or just freed, and it is not marked in use here:
// startChannel must follow under the same lock, or another caller could be given the same index.
int SystemImpl::claimSlot(int requested, int priority, Result* result)
{
    *result = OK;
    // A caller who names a slot gets it whatever it is playing; priorities are not compared on
    // this path.
    if (requested >= 0)
    {
        if (requested >= m_MaxChannels)
        {
            *result = ERR_INVALID_PARAM;
            return -1;
        }
        freeSlot(requested);
        return requested;
    }
    for (int i = 0; i < m_MaxChannels; ++i)
        if (!m_Slots[i].inUse)
            return i;
    // All busy: take the least important (the highest priority number), the
    // oldest among equals, unless it matters more than the new sound.
    int victim = -1;
    // Example: priorities 10, 200, 200 with play orders 5, 9, 3 make slot 2 the victim, as it is
    // the older of the two at 200.
    for (int i = 0; i < m_MaxChannels; ++i)
    {
        const ChannelSlot& slot = m_Slots[i];
        if (victim < 0 || slot.priority > m_Slots[victim].priority ||
            (slot.priority == m_Slots[victim].priority && slot.playOrder < m_Slots[victim].playOrder))
            victim = i;
    }
    // Equal priority is enough to take the victim's place. Against a victim at 200, a new sound at
    // 128 or 200 gets the slot and one at 220 is refused.
    if (victim < 0 || m_Slots[victim].priority < priority)
    {
        *result = ERR_CHANNEL_ALLOC;
        return -1;
    }
    freeSlot(victim);
    return victim;
}

// Called with m_Mutex held. A sound may occupy several slots at once, so the scan goes on after a
// match.
void SystemImpl::stopChannelsOf(SoundCore* sound)
{
    for (int i = 0; i < m_MaxChannels; ++i)
        if (m_Slots[i].inUse && m_Slots[i].sound == sound)
            freeSlot(i);
}

// Fills in a slot that claimSlot returned. Exactly one source is expected: with a sound the
// defaults come from it, otherwise dsp must not be null. Fields not set here keep the values from
// the slot's reset.
void SystemImpl::startChannel(int index, SoundCore* sound, DSPImpl* dsp, bool paused)
{
    ChannelSlot& slot = m_Slots[index];
    slot.inUse = true;
    // The counter rises with each start, which lets claimSlot tell the older of two channels with
    // equal priority.
    slot.playOrder = ++m_PlayCounter;
    // Every new channel starts in the master group, so init must have created m_Master.
    slot.group = m_Master;
    slot.paused = paused;
    slot.windowFrames = 0;
    slot.position = 0;
    if (sound)
    {
        slot.sound = sound;
        slot.format = sound->pullFormat();
        slot.frequency = sound->m_DefaultFrequency;
        slot.volume = sound->m_DefaultVolume;
        slot.pan = sound->m_DefaultPan;
        slot.priority = sound->m_DefaultPriority;
        slot.mode = sound->m_Mode;
        // A stream has one decoding position, which may stand anywhere after earlier play, so it
        // is wound back to the start.
        if (slot.format.stream)
            sound->pullSeek(0);
    }
    else
    {
        // A DSP source is given the output's own channel count and rate, so its frequency matches
        // the mix.
        slot.dsp = dsp;
        slot.format.channels = m_OutputChannels;
        slot.format.frequency = static_cast<float>(m_SampleRate);
        slot.frequency = static_cast<float>(m_SampleRate);
        slot.mode = MODE_LOOP_OFF | MODE_2D;
        // The link back lets playDSP find and stop the unit's present channel; freeSlot undoes it.
        dsp->m_PlayingSlot = index;
    }
}

// Moves a channel to a frame of its sound. A slot without a sound has nothing to move and reports
// OK.
Result SystemImpl::seekChannel(ChannelSlot& slot, uint32_t frame)
{
    if (slot.sound == nullptr)
        return OK;
    // The limit applies only when the length is known: 0xFFFFFFFF and 0 both turn the check off.
    // With a length of 1000, frame 999 is accepted and 1000 is refused.
    if (slot.format.lengthFrames != 0xFFFFFFFFu && frame >= slot.format.lengthFrames && slot.format.lengthFrames > 0)
        return ERR_INVALID_POSITION;
    if (slot.format.stream)
    {
        // The stream is moved before the slot is touched, so a failed seek leaves the slot's own
        // position and window as they were.
        Result seek = slot.sound->pullSeek(frame);
        if (seek != OK)
            return seek;
    }
    // Frames already in the window belong to the old place and are dropped. The base and the next
    // pull both restart at frame, and position returns to 0. Clearing sourceEnded lets a channel
    // that had reached its end pull again.
    slot.windowFrames = 0;
    slot.windowBase = frame;
    slot.nextPull = frame;
    slot.position = 0;
    slot.sourceEnded = false;
    return OK;
}

// Unlinks both directions together, the parent's child list and the group's parent pointer. The
// group's own children stay attached to it. A group without a parent is left as it is.
void SystemImpl::detachGroup(GroupImpl* group)
{
    if (group->m_Parent)
    {
        auto& siblings = group->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
        group->m_Parent = nullptr;
    }
}

// Same two-way unlinking for a DSP and the chain that holds it; a unit in no chain is left as it
// is.
void SystemImpl::detachDSP(DSPImpl* dsp)
{
    if (dsp->m_Chain)
    {
        auto& chain = dsp->m_Chain->m_Chain;
        chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
        dsp->m_Chain = nullptr;
    }
}

// Resolves the output type, opens the sink and, for outputs that run in real time, starts the
// mixer thread. m_Output keeps what the caller asked for while m_ActiveOutput holds what was
// chosen, and getOutput reports the latter once init is done.
Result SystemImpl::openOutput()
{
    OutputType output = m_Output;
    std::string wavPath = AudioKitOutputSetting::WavPath();
    if (output == OUTPUTTYPE_AUTODETECT)
    {
        switch (AudioKitOutputSetting::Output())
        {
        case DeviceOutput::OpenAL:
            // Autodetect falls back to silence when no device is found. An explicit
            // OUTPUTTYPE_OPENAL takes no such fallback and fails with ERR_OUTPUT_INIT if the sink
            // cannot be opened.
            output = OpenALDeviceCount() > 0 ? OUTPUTTYPE_OPENAL : OUTPUTTYPE_NOSOUND;
            break;
        case DeviceOutput::WavFile:
            output = OUTPUTTYPE_WAVWRITER;
            break;
        case DeviceOutput::None:
            output = OUTPUTTYPE_NOSOUND;
            break;
        }
    }
    m_ActiveOutput = output;
    switch (output)
    {
    case OUTPUTTYPE_NOSOUND:
        m_Sink = OpenNullOutput(m_SampleRate, m_OutputChannels, m_BufferLength, m_NumBuffers);
        break;
    case OUTPUTTYPE_WAVWRITER:
        m_Sink = OpenWavOutput(wavPath, m_SampleRate, m_OutputChannels, m_BufferLength, m_NumBuffers, true);
        break;
    case OUTPUTTYPE_OPENAL:
        m_Sink = OpenOpenALOutput(nullptr, m_SampleRate, m_OutputChannels, m_BufferLength, m_NumBuffers);
        break;
    case OUTPUTTYPE_NOSOUND_NRT:
        // This type has no sink at all. It returns ahead of the null check below, and render then
        // just keeps its blocks in memory.
        return OK;
    case OUTPUTTYPE_WAVWRITER_NRT:
        // Without a path the offline writer also runs with no sink, which render allows for.
        if (wavPath.empty())
            return OK;
        m_Sink = OpenWavOutput(wavPath, m_SampleRate, m_OutputChannels, m_BufferLength, m_NumBuffers, false);
        break;
    default:
        return ERR_OUTPUT_INIT;
    }
    if (m_Sink == nullptr)
        return ERR_OUTPUT_INIT;
    if (!offline())
    {
        // Reset before the thread starts, because a previous closeOutput leaves the flag true and
        // the new thread would end at once.
        m_StopMixer = false;
        m_MixerThread = std::thread([this] { mixerThreadMain(); });
    }
    return OK;
}

// Stops the mixer and then closes the sink. The join has to come first, since the thread uses
// m_Sink without a lock. Do not call this with m_Mutex held while the mixer runs: the thread may
// be waiting for that mutex, and the join would never finish.
void SystemImpl::closeOutput()
{
    if (m_MixerThread.joinable())
    {
        m_StopMixer = true;
        m_MixerThread.join();
    }
    CloseOutput(m_Sink);
    m_Sink = nullptr;
}

// Loop of the mixer thread: wait for room in the sink, mix one block, write it. Here the thread
// paces itself by the sink, while offline outputs have no such thread and mix inside render.
void SystemImpl::mixerThreadMain()
{
    while (!m_StopMixer.load())
    {
        m_Sink->waitForRoom(m_StopMixer);
        // The stop flag may have been raised during the wait, so it is read again before another
        // block is mixed.
        if (m_StopMixer.load())
            break;
        {
            // The lock covers the mixing alone. Waiting and writing happen outside it, so a slow
            // sink does not hold up callers that need the mutex. m_Block can be written unlocked
            // because render, the other place that fills it, refuses to run unless the system is
            // offline.
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            mixBlock(m_Block, m_BufferLength);
        }
        m_Sink->write(m_Block, m_BufferLength);
    }
}

namespace
{
// Builds a group with a mix buffer for one full block, or returns null with nothing left
// allocated. The group is not linked to a parent or listed; the caller does that. Block size and
// channel count must be settled first, which is why the setters refuse changes after init.
GroupImpl* NewGroup(SystemImpl* system, const char* name)
{
    GroupImpl* group = KitNew<GroupImpl>(MEMORY_NORMAL);
    if (group == nullptr)
        return nullptr;
    group->m_System = system;
    // Copies at most one byte less than the array holds. The last byte is not written here, so it
    // must already be zero for long names to end properly.
    if (name)
        std::strncpy(group->m_Name, name, sizeof(group->m_Name) - 1);
    size_t values = static_cast<size_t>(system->m_BufferLength) * system->m_OutputChannels;
    group->m_Buffer = static_cast<float*>(KitAlloc(values * sizeof(float), MEMORY_NORMAL, "group buffer"));
    if (group->m_Buffer == nullptr)
    {
        KitDelete(group, MEMORY_NORMAL);
        return nullptr;
    }
    return group;
}

// Frees the group and its buffers but follows no links. Parent, children and DSPs must be unlinked
// by the caller, or they keep a pointer to freed memory.
void DeleteGroup(GroupImpl* group)
{
    group->m_History.release();
    KitFree(group->m_Buffer, MEMORY_NORMAL, "group buffer");
    KitDelete(group, MEMORY_NORMAL);
}

// Copies a name into a caller's buffer, cut to fit and always terminated. With namelen 5, "No
// sound" becomes "No s". A null buffer or a length below 1 is ignored.
void CopyName(const char* from, char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return;
    std::strncpy(name, from, static_cast<size_t>(namelen) - 1);
    name[namelen - 1] = '\0';
}
} // namespace

// Makes the file-local DeleteGroup reachable from outside the unnamed namespace; the same
// unlinking duty falls on the caller.
void DeleteGroupObject(GroupImpl* group)
{
    DeleteGroup(group);
}

} // namespace detail

using namespace detail;

// Creates the object only; the output, slots and master group appear in init. On failure the
// caller's pointer is set to null.
Result System_Create(System** system)
{
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    *system = KitNew<SystemImpl>(MEMORY_NORMAL);
    return *system ? OK : ERR_MEMORY;
}

// Closes the system, destroys the sounds, DSPs, reverbs and groups still listed, then deletes the
// object itself. Every pointer obtained from this system is dead afterwards.
Result System::release()
{
    SystemImpl* impl = ImplOf(this);
    // Runs before the lock is taken, because closing joins the mixer thread, which needs the same
    // mutex.
    close();
    {
        std::unique_lock<std::recursive_mutex> lock(impl->m_Mutex);
        // Sounds take themselves off the list as they go.
        while (!impl->m_Sounds.empty())
        {
            SoundCore* sound = impl->m_Sounds.back();
            // Popped before destroy, so the list shrinks on each pass even apart from what the
            // sound does itself. The mutex is recursive, so a destroy that comes back through
            // SoundReleasing can lock it again.
            impl->m_Sounds.pop_back();
            sound->destroy();
        }
        for (DSPImpl* dsp : impl->m_DSPs)
        {
            // The plugin's release callback runs while the unit and its state still exist;
            // deleting the unit first would hand it freed memory.
            if (dsp->m_Description.release)
                dsp->m_Description.release(&dsp->m_State);
            KitDelete(dsp, MEMORY_NORMAL);
        }
        impl->m_DSPs.clear();
        for (ReverbImpl* reverb : impl->m_Reverbs)
            KitDelete(reverb, MEMORY_NORMAL);
        impl->m_Reverbs.clear();
        // Clearing keeps a vector's capacity, so the storage is given up by a separate request,
        // here and for the other lists.
        impl->m_Reverbs.shrink_to_fit();
        for (GroupImpl* group : impl->m_Groups)
            DeleteGroup(group);
        impl->m_Groups.clear();
        impl->m_Groups.shrink_to_fit();
        impl->m_DSPs.shrink_to_fit();
        impl->m_Sounds.shrink_to_fit();
    }
    // Outside the block above, so the lock has let go of m_Mutex before the object that contains
    // it is destroyed.
    KitDelete(impl, MEMORY_NORMAL);
    return OK;
}

Result System::setOutput(OutputType output)
{
    SystemImpl* impl = ImplOf(this);
    if (impl->m_Initialized)
        return ERR_INITIALIZED;
    if (output < OUTPUTTYPE_AUTODETECT || output > OUTPUTTYPE_OPENAL || output == OUTPUTTYPE_UNKNOWN)
        return ERR_OUTPUT_INIT;
    impl->m_Output = output;
    return OK;
}

Result System::getOutput(OutputType* output)
{
    if (output == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    *output = impl->m_Initialized ? impl->m_ActiveOutput : impl->m_Output;
    return OK;
}

// The count depends on the output chosen by setOutput. Autodetect asks the application's setting;
// every type other than autodetect and OpenAL reports one driver.
Result System::getNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    switch (impl->m_Output)
    {
    case OUTPUTTYPE_AUTODETECT:
        switch (AudioKitOutputSetting::Output())
        {
        case DeviceOutput::OpenAL:
            *numdrivers = OpenALDeviceCount();
            break;
        case DeviceOutput::WavFile:
            *numdrivers = 1;
            break;
        case DeviceOutput::None:
            *numdrivers = 0;
            break;
        }
        break;
    case OUTPUTTYPE_OPENAL:
        *numdrivers = OpenALDeviceCount();
        break;
    default:
        *numdrivers = 1;
        break;
    }
    return OK;
}

Result System::getDriverInfo(int id, char* name, int namelen)
{
    int count = 0;
    // getNumDrivers can fail only for a null pointer, so its result is not checked here.
    getNumDrivers(&count);
    SystemImpl* impl = ImplOf(this);
    if (id < 0 || id >= count)
        return ERR_INVALID_PARAM;
    std::string text = "No sound";
    OutputType output = impl->m_Output;
    // The setting None needs no case of its own: it yields a count of 0, and each id has been
    // refused by now.
    if (output == OUTPUTTYPE_AUTODETECT)
        output = AudioKitOutputSetting::Output() == DeviceOutput::WavFile ? OUTPUTTYPE_WAVWRITER : OUTPUTTYPE_OPENAL;
    if (output == OUTPUTTYPE_OPENAL)
        text = OpenALDeviceName();
    else if (output == OUTPUTTYPE_WAVWRITER || output == OUTPUTTYPE_WAVWRITER_NRT)
        text = "WAV file";
    CopyName(text.c_str(), name, namelen);
    return OK;
}

// The id is checked against the driver count, but the answers are the same for every driver. Each
// output pointer may be null.
Result System::getDriverCaps(int id, Caps* caps, int* minfrequency, int* maxfrequency, SpeakerMode* controlpanelspeakermode)
{
    int count = 0;
    getNumDrivers(&count);
    if (id < 0 || id >= count)
        return ERR_INVALID_PARAM;
    if (caps)
        *caps = CAPS_OUTPUT_FORMAT_PCM16 | CAPS_OUTPUT_FORMAT_PCMFLOAT;
    if (minfrequency)
        *minfrequency = 8000;
    if (maxfrequency)
        *maxfrequency = 96000;
    if (controlpanelspeakermode)
        *controlpanelspeakermode = SPEAKERMODE_STEREO;
    return OK;
}

// Accepts -1 and stores it as 0. Because of the max, 0 is accepted even when no driver is present;
// with two drivers the range is -1 to 1.
Result System::setDriver(int driver)
{
    SystemImpl* impl = ImplOf(this);
    int count = 0;
    getNumDrivers(&count);
    if (driver < -1 || driver >= std::max(count, 1))
        return ERR_INVALID_PARAM;
    impl->m_Driver = driver < 0 ? 0 : driver;
    return OK;
}

Result System::getDriver(int* driver)
{
    if (driver == nullptr)
        return ERR_INVALID_PARAM;
    *driver = ImplOf(this)->m_Driver;
    return OK;
}

// Takes the rate and, if not 0, the channel count. The unnamed arguments are ignored and
// maxinputchannels is only checked for being negative. Nothing is stored unless all the checks
// pass.
Result System::setSoftwareFormat(int samplerate, SoundFormat, int numoutputchannels, int maxinputchannels, DSPResampler)
{
    SystemImpl* impl = ImplOf(this);
    if (impl->m_Initialized)
        return ERR_INITIALIZED;
    if (samplerate < 8000 || samplerate > 96000 || numoutputchannels < 0 || numoutputchannels > 2 || maxinputchannels < 0)
        return ERR_FORMAT;
    impl->m_SampleRate = samplerate;
    if (numoutputchannels > 0)
        impl->m_OutputChannels = numoutputchannels;
    return OK;
}

Result System::getSoftwareFormat(int* samplerate, SoundFormat* format, int* numoutputchannels, int* maxinputchannels,
                                 DSPResampler* resamplemethod, int* bits)
{
    SystemImpl* impl = ImplOf(this);
    if (samplerate)
        *samplerate = impl->m_SampleRate;
    if (format)
        *format = SOUND_FORMAT_PCMFLOAT;
    if (numoutputchannels)
        *numoutputchannels = impl->m_OutputChannels;
    if (maxinputchannels)
        *maxinputchannels = 2;
    if (resamplemethod)
        *resamplemethod = DSP_RESAMPLER_LINEAR;
    if (bits)
        *bits = 32;
    return OK;
}

// Refused after init, since the block, scratch and group buffers are sized from bufferlength and
// would be overrun by a larger value.
Result System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    SystemImpl* impl = ImplOf(this);
    if (impl->m_Initialized)
        return ERR_INITIALIZED;
    if (bufferlength < 16 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 16)
        return ERR_INVALID_PARAM;
    impl->m_BufferLength = bufferlength;
    impl->m_NumBuffers = numbuffers;
    return OK;
}

Result System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    SystemImpl* impl = ImplOf(this);
    if (bufferlength)
        *bufferlength = impl->m_BufferLength;
    if (numbuffers)
        *numbuffers = impl->m_NumBuffers;
    return OK;
}

// Also sets the output channel count, overriding one given earlier through setSoftwareFormat.
Result System::setSpeakerMode(SpeakerMode speakermode)
{
    SystemImpl* impl = ImplOf(this);
    if (impl->m_Initialized)
        return ERR_INITIALIZED;
    if (speakermode != SPEAKERMODE_MONO && speakermode != SPEAKERMODE_STEREO)
        return ERR_INVALID_SPEAKER;
    impl->m_SpeakerMode = speakermode;
    impl->m_OutputChannels = speakermode == SPEAKERMODE_MONO ? 1 : 2;
    return OK;
}

Result System::getSpeakerMode(SpeakerMode* speakermode)
{
    if (speakermode == nullptr)
        return ERR_INVALID_PARAM;
    *speakermode = ImplOf(this)->m_SpeakerMode;
    return OK;
}

Result System::setCallback(SystemCallback callback)
{
    ImplOf(this)->m_Callback = callback;
    return OK;
}

Result System::setStreamBufferSize(unsigned int filebuffersize, TimeUnit filebuffersizetype)
{
    if (filebuffersize == 0 || (filebuffersizetype != TIMEUNIT_MS && filebuffersizetype != TIMEUNIT_RAWBYTES &&
                                filebuffersizetype != TIMEUNIT_PCMBYTES && filebuffersizetype != TIMEUNIT_PCM))
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    impl->m_StreamBufferSize = filebuffersize;
    impl->m_StreamBufferUnit = filebuffersizetype;
    return OK;
}

Result System::getStreamBufferSize(unsigned int* filebuffersize, TimeUnit* filebuffersizetype)
{
    SystemImpl* impl = ImplOf(this);
    if (filebuffersize)
        *filebuffersize = impl->m_StreamBufferSize;
    if (filebuffersizetype)
        *filebuffersizetype = impl->m_StreamBufferUnit;
    return OK;
}

// Allocates the slots, handle cells and work buffers, creates the master group, then opens the
// output. On failure everything made so far is undone, so init can be tried again. The flags and
// the last argument are ignored.
Result System::init(int maxchannels, InitFlags, void*)
{
    SystemImpl* impl = ImplOf(this);
    if (impl->m_Initialized)
        return ERR_INITIALIZED;
    if (maxchannels <= 0 || maxchannels > 4093)
        return ERR_INVALID_PARAM;
    {
        std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
        impl->m_MaxChannels = maxchannels;
        impl->m_Slots = static_cast<ChannelSlot*>(KitAlloc(sizeof(ChannelSlot) * maxchannels, MEMORY_NORMAL, "slots"));
        // The handle cells are never touched: only their addresses are used.
        impl->m_Cells = static_cast<ChannelCell*>(
            KitAlloc(sizeof(ChannelCell) * kGenerations * maxchannels, MEMORY_NORMAL, "channel handles"));
        size_t values = static_cast<size_t>(impl->m_BufferLength) * impl->m_OutputChannels;
        impl->m_Block = static_cast<float*>(KitAlloc(values * sizeof(float), MEMORY_DSP_OUTPUTBUFFER, "block"));
        impl->m_DSPScratch = static_cast<float*>(KitAlloc(values * sizeof(float), MEMORY_DSP_OUTPUTBUFFER, "dsp"));
        impl->m_VoiceScratch = static_cast<float*>(KitAlloc(values * sizeof(float), MEMORY_DSP_OUTPUTBUFFER, "voice"));
        // All allocations are tested together. The slots are still raw memory at this point, so
        // they are freed without running destructors, unlike in close.
        if (!impl->m_Slots || !impl->m_Cells || !impl->m_Block || !impl->m_DSPScratch || !impl->m_VoiceScratch)
        {
            KitFree(impl->m_Slots, MEMORY_NORMAL, "slots");
            KitFree(impl->m_Cells, MEMORY_NORMAL, "channel handles");
            KitFree(impl->m_Block, MEMORY_DSP_OUTPUTBUFFER, "block");
            KitFree(impl->m_DSPScratch, MEMORY_DSP_OUTPUTBUFFER, "dsp");
            KitFree(impl->m_VoiceScratch, MEMORY_DSP_OUTPUTBUFFER, "voice");
            // The pointers are cleared so that neither close nor a later init meets freed
            // addresses.
            impl->m_Slots = nullptr;
            impl->m_Cells = nullptr;
            impl->m_Block = impl->m_DSPScratch = impl->m_VoiceScratch = nullptr;
            impl->m_MaxChannels = 0;
            return ERR_MEMORY;
        }
        // KitAlloc gives raw memory, so each slot is constructed in place before freeSlot or
        // claimSlot may read it. close runs the matching destructors.
        for (int i = 0; i < maxchannels; ++i)
            new (&impl->m_Slots[i]) ChannelSlot();
        impl->m_Clock = 0;
        impl->m_Master = NewGroup(impl, "master");
        if (impl->m_Master == nullptr)
        {
            // close returns at once on a system that is not initialized, so the flag is set for it
            // to do the cleaning up. No mixer thread exists yet, so the join that would deadlock
            // under this lock is skipped.
            impl->m_Initialized = true;
            close();
            return ERR_MEMORY;
        }
        impl->m_Groups.push_back(impl->m_Master);
        impl->m_Initialized = true;
        RegisterChannelCells(impl);
    }
    // Runs after the lock is dropped. The slots, block buffer and master group must all be in
    // place by now, because the mixer thread may start mixing before openOutput returns.
    Result opened = impl->openOutput();
    if (opened != OK)
    {
        close();
        return opened;
    }
    return OK;
}

// Stops the output and frees what init allocated. Sounds, DSPs and groups other than the master
// survive, and init may be called again. Closing a system that is not initialized does nothing and
// returns OK.
Result System::close()
{
    SystemImpl* impl = ImplOf(this);
    if (!impl->m_Initialized)
        return OK;
    // Comes first and without the lock: the mixer must have ended before its buffers go, and it
    // may need m_Mutex to finish its last block.
    impl->closeOutput();
    // Done before m_Cells is freed below, so the cells are not left registered once their memory
    // is gone.
    UnregisterChannelCells(impl);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    impl->m_Recordings.clear();
    impl->releaseReverbBus();
    if (impl->m_Slots)
    {
        for (int i = 0; i < impl->m_MaxChannels; ++i)
        {
            // freeSlot ends the channel but keeps its window for reuse, so the window is freed
            // separately, and only after that is the slot destroyed.
            impl->freeSlot(i);
            KitFree(impl->m_Slots[i].window, MEMORY_NORMAL, "window");
            impl->m_Slots[i].~ChannelSlot();
        }
    }
    KitFree(impl->m_Slots, MEMORY_NORMAL, "slots");
    KitFree(impl->m_Cells, MEMORY_NORMAL, "channel handles");
    KitFree(impl->m_Block, MEMORY_DSP_OUTPUTBUFFER, "block");
    KitFree(impl->m_DSPScratch, MEMORY_DSP_OUTPUTBUFFER, "dsp");
    KitFree(impl->m_VoiceScratch, MEMORY_DSP_OUTPUTBUFFER, "voice");
    impl->m_VoiceScratch = nullptr;
    KitFree(impl->m_Rendered, MEMORY_NORMAL, "rendered");
    impl->m_Slots = nullptr;
    impl->m_Cells = nullptr;
    impl->m_Block = nullptr;
    impl->m_DSPScratch = nullptr;
    impl->m_Rendered = nullptr;
    // m_RenderedCapacity counts frames, not samples, so it holds for one channel count only.
    // Zeroing it makes render allocate afresh if the next init uses another count.
    impl->m_RenderedCapacity = impl->m_RenderedFrames = 0;
    impl->m_MaxChannels = 0;
    // The master group goes with the output; other groups stay until
    // released, with what hung under the master now hanging nowhere.
    if (impl->m_Master)
    {
        for (GroupImpl* child : impl->m_Master->m_Children)
            child->m_Parent = nullptr;
        // Without this a DSP from the master's chain would keep a pointer to the deleted group,
        // and detachDSP would later follow it.
        for (DSPImpl* dsp : impl->m_Master->m_Chain)
            dsp->m_Chain = nullptr;
        auto& groups = impl->m_Groups;
        groups.erase(std::remove(groups.begin(), groups.end(), impl->m_Master), groups.end());
        DeleteGroup(impl->m_Master);
        impl->m_Master = nullptr;
    }
    impl->m_Initialized = false;
    return OK;
}

Result System::update()
{
    SystemImpl* impl = ImplOf(this);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    impl->compute3DAll();
    return OK;
}

// Mixes the given number of frames right away on the calling thread, for offline outputs only, and
// keeps them for getRenderedOutput. Each call replaces the frames of the one before. The lock is
// held for the whole run.
Result System::render(unsigned int frames)
{
    SystemImpl* impl = ImplOf(this);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    if (!impl->offline())
        return ERR_UNSUPPORTED;
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    int channels = impl->m_OutputChannels;
    // The buffer grows but does not shrink between calls. Growing may move it, so a pointer from
    // getRenderedOutput must be fetched again after each render.
    if (frames > impl->m_RenderedCapacity)
    {
        void* grown = KitRealloc(impl->m_Rendered, sizeof(float) * frames * channels, MEMORY_NORMAL, "rendered");
        if (grown == nullptr)
            return ERR_MEMORY;
        impl->m_Rendered = static_cast<float*>(grown);
        impl->m_RenderedCapacity = frames;
    }
    impl->m_RenderedFrames = frames;
    unsigned int done = 0;
    while (done < frames)
    {
        // m_Block holds m_BufferLength frames, so long requests are cut up. With a length of 1024,
        // 2500 frames are mixed as 1024, 1024 and 452.
        unsigned int block = std::min(frames - done, impl->m_BufferLength);
        impl->mixBlock(impl->m_Block, block);
        std::memcpy(impl->m_Rendered + static_cast<size_t>(done) * channels, impl->m_Block,
                    sizeof(float) * block * channels);
        if (impl->m_Sink)
            impl->m_Sink->write(impl->m_Block, block);
        done += block;
    }
    return OK;
}

// Hands out the internal buffer, not a copy. It stays owned by the system and is freed by close;
// before the first render the pointer is null or the frame count 0.
Result System::getRenderedOutput(const float** samples, unsigned int* frames, int* channels)
{
    SystemImpl* impl = ImplOf(this);
    if (samples)
        *samples = impl->m_Rendered;
    if (frames)
        *frames = impl->m_RenderedFrames;
    if (channels)
        *channels = impl->m_OutputChannels;
    return OK;
}

Result System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    // Tested ahead of the ranges, because every comparison with NaN is false and NaN would slip
    // through the checks below.
    if (!std::isfinite(dopplerscale) || !std::isfinite(distancefactor) || !std::isfinite(rolloffscale))
        return ERR_INVALID_FLOAT;
    // Zero is allowed for the Doppler and rolloff scales but not for the distance factor.
    if (dopplerscale < 0 || distancefactor <= 0 || rolloffscale < 0)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    impl->m_DopplerScale = dopplerscale;
    impl->m_DistanceFactor = distancefactor;
    impl->m_RolloffScale = rolloffscale;
    return OK;
}

Result System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    SystemImpl* impl = ImplOf(this);
    if (dopplerscale)
        *dopplerscale = impl->m_DopplerScale;
    if (distancefactor)
        *distancefactor = impl->m_DistanceFactor;
    if (rolloffscale)
        *rolloffscale = impl->m_RolloffScale;
    return OK;
}

// There is one listener, number 0. A null vector leaves that attribute as it was, so a caller can
// move the listener without restating its orientation.
Result System::set3DListenerAttributes(int listener, const Vector* pos, const Vector* vel, const Vector* forward,
                                       const Vector* up)
{
    if (listener != 0)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    if (pos)
        impl->m_ListenerPosition = *pos;
    if (vel)
        impl->m_ListenerVelocity = *vel;
    if (forward)
        impl->m_ListenerForward = *forward;
    if (up)
        impl->m_ListenerUp = *up;
    return OK;
}

Result System::get3DListenerAttributes(int listener, Vector* pos, Vector* vel, Vector* forward, Vector* up)
{
    if (listener != 0)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    if (pos)
        *pos = impl->m_ListenerPosition;
    if (vel)
        *vel = impl->m_ListenerVelocity;
    if (forward)
        *forward = impl->m_ListenerForward;
    if (up)
        *up = impl->m_ListenerUp;
    return OK;
}

Result System::set3DRolloffCallback(Cb3DRolloff callback)
{
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    impl->m_RolloffCallback = callback;
    return OK;
}

// Builds a unit from a copy of the description, so the caller's struct need not outlive the call.
// It needs no init, and the unit stays listed until it is released or the system is.
Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    DSPImpl* made = KitNew<DSPImpl>(MEMORY_NORMAL);
    if (made == nullptr)
        return ERR_MEMORY;
    made->m_System = impl;
    made->m_Description = *description;
    // Set before the create callback runs, so the callback can reach its unit through the state.
    made->m_State.instance = made;
    // A missing create callback counts as success. If create fails, the release callback is not
    // called, since nothing was set up for it to undo.
    if (made->m_Description.create && made->m_Description.create(&made->m_State) != OK)
    {
        KitDelete(made, MEMORY_NORMAL);
        return ERR_PLUGIN;
    }
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    try
    {
        impl->m_DSPs.push_back(made);
    }
    catch (const std::bad_alloc&)
    {
        // Here create has succeeded, or there was none, so release is called to balance it before
        // the unit is deleted.
        if (made->m_Description.release)
            made->m_Description.release(&made->m_State);
        KitDelete(made, MEMORY_NORMAL);
        return ERR_MEMORY;
    }
    *dsp = made;
    return OK;
}

// Needs an initialized system, because the new group is placed under the master, which exists only
// between init and close.
Result System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    GroupImpl* group = NewGroup(impl, name);
    if (group == nullptr)
        return ERR_MEMORY;
    // A new group hangs under the master until addGroup moves it. Room in
    // both lists comes first, so running out leaves neither holding it.
    try
    {
        impl->m_Master->m_Children.reserve(impl->m_Master->m_Children.size() + 1);
        impl->m_Groups.reserve(impl->m_Groups.size() + 1);
    }
    catch (const std::bad_alloc&)
    {
        DeleteGroupObject(group);
        return ERR_MEMORY;
    }
    group->m_Parent = impl->m_Master;
    impl->m_Master->m_Children.push_back(group);
    impl->m_Groups.push_back(group);
    *channelgroup = group;
    return OK;
}


// Starts a sound on a channel chosen by claimSlot and returns its handle if one is asked for. The
// lock spans claiming and starting, so the mixer does not see a half-filled slot. The handle is
// null on every failure that follows the first lines.
Result System::playSound(ChannelIndex channelid, Sound* sound, bool paused, Channel** channel)
{
    if (channel)
        *channel = nullptr;
    if (sound == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    SoundCore* core = static_cast<SoundCore*>(sound);
    // A stream decodes for one channel: playing it again takes that channel.
    if (core->pullFormat().stream)
        impl->stopChannelsOf(core);
    int requested = channelid;
    if (channelid == CHANNEL_REUSE)
    {
        ChannelSlot* slot = channel ? impl->slotOf(*channel, &requested) : nullptr;
        if (slot == nullptr)
            requested = CHANNEL_FREE;
    }
    Result result = OK;
    int index = impl->claimSlot(requested, core->m_DefaultPriority, &result);
    if (index < 0)
        return result;
    impl->startChannel(index, core, nullptr, paused);
    if (channel)
        *channel = impl->handleOf(index);
    return OK;
}

// Plays a DSP as the source of a channel. A unit remembers a single slot, so playing it again
// first ends the channel it was on.
Result System::playDSP(ChannelIndex channelid, DSP* dsp, bool paused, Channel** channel)
{
    if (channel)
        *channel = nullptr;
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    DSPImpl* unit = static_cast<DSPImpl*>(dsp);
    if (unit->m_PlayingSlot >= 0)
        impl->freeSlot(unit->m_PlayingSlot);
    Result result = OK;
    // Any negative id becomes CHANNEL_FREE, so a request for reuse simply searches for a slot. A
    // DSP competes with priority 128: when all slots are busy it fails if even the least important
    // one has a number below 128.
    int index = impl->claimSlot(channelid >= 0 ? channelid : CHANNEL_FREE, 128, &result);
    if (index < 0)
        return result;
    impl->startChannel(index, nullptr, unit, paused);
    if (channel)
        *channel = impl->handleOf(index);
    return OK;
}

// Works for idle slots too. Starting a sound does not change the generation, so the handle of an
// idle slot is the same one playSound returns when it next uses that slot.
Result System::getChannel(int channelid, Channel** channel)
{
    if (channel == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    if (channelid < 0 || channelid >= impl->m_MaxChannels)
        return ERR_INVALID_PARAM;
    *channel = impl->handleOf(channelid);
    return OK;
}

// Counts the slots in use, so paused channels are included.
Result System::getChannelsPlaying(int* channels)
{
    if (channels == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    int count = 0;
    for (int i = 0; i < impl->m_MaxChannels; ++i)
        count += impl->m_Slots[i].inUse ? 1 : 0;
    *channels = count;
    return OK;
}

Result System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return ERR_INVALID_PARAM;
    SystemImpl* impl = ImplOf(this);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    *channelgroup = impl->m_Master;
    return OK;
}

// The clock is loaded once, so both halves come from the same moment. A clock of 4294967301 gives
// hi 1 and lo 5. A caller who reads lo alone must expect it to wrap to 0.
Result System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    uint64_t clock = ImplOf(this)->m_Clock.load();
    if (hi)
        *hi = static_cast<unsigned int>(clock >> 32);
    if (lo)
        *lo = static_cast<unsigned int>(clock & 0xFFFFFFFFu);
    return OK;
}

Result System::setUserData(void* userdata)
{
    ImplOf(this)->m_UserData = userdata;
    return OK;
}

Result System::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = ImplOf(this)->m_UserData;
    return OK;
}

} // namespace qaudio
