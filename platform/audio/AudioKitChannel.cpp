// Channel operations. Each resolves its handle to a live slot of its system
// under the system's lock; a handle whose slot has moved on answers
// ERR_INVALID_HANDLE.
#include "platform/audio/AudioKitChannel.h"

#include "platform/audio/AudioSpectrum.h"
#include "platform/audio/AudioSystemState.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace qaudio
{

namespace detail
{

namespace
{
// Resolves opaque Channel pointers to live mixer slots and carries out the channel calls on them.
// A Channel pointer is really the address of a cell in its system's cell array, used for its
// position alone and not read through. Each system enters its array in a shared table;
// SystemOfHandle finds the system by address range, and slotOf turns the offset into a slot and a
// generation. ChannelAccess joins the two steps and keeps the system locked while a call works on
// the slot. Handles resolve only between RegisterChannelCells and UnregisterChannelCells.
struct CellRange
{
    const ChannelCell* begin;
    const ChannelCell* end;
    SystemImpl* system;
};

constexpr int kMaxSystems = 64;
std::mutex g_CellsMutex;
CellRange g_Ranges[kMaxSystems];
int g_RangeCount = 0;
} // namespace

// The range is computed once, here, so the system's cell array and channel count have to be set
// before this call and stay unchanged while it is registered.
void RegisterChannelCells(SystemImpl* system)
{
    std::lock_guard<std::mutex> lock(g_CellsMutex);
    // With the table full the system is not entered, and calls on its handles answer
    // ERR_INVALID_HANDLE.
    if (g_RangeCount == kMaxSystems)
        return;
    // Each channel owns kGenerations consecutive cells, and the end is one past the last. The
    // widening comes before the multiplication, so the product is not computed in int.
    g_Ranges[g_RangeCount++] = {system->m_Cells, system->m_Cells + static_cast<size_t>(system->m_MaxChannels) * kGenerations,
                                system};
}

void UnregisterChannelCells(SystemImpl* system)
{
    std::lock_guard<std::mutex> lock(g_CellsMutex);
    for (int i = 0; i < g_RangeCount; ++i)
        if (g_Ranges[i].system == system)
        {
            // The last entry fills the gap, so the order is not kept: removing A from A, B, C
            // leaves C, B. Removing the last entry just copies it onto itself.
            g_Ranges[i] = g_Ranges[--g_RangeCount];
            return;
        }
}

// The table's lock is released on return, before ChannelAccess takes the system's own lock, so the
// two are not held together here.
SystemImpl* SystemOfHandle(const Channel* channel)
{
    const ChannelCell* cell = reinterpret_cast<const ChannelCell*>(channel);
    std::lock_guard<std::mutex> lock(g_CellsMutex);
    for (int i = 0; i < g_RangeCount; ++i)
        if (cell >= g_Ranges[i].begin && cell < g_Ranges[i].end)
            return g_Ranges[i].system;
    return nullptr;
}

// The caller has to hold the system's lock, since the result points into the live slots. Cells are
// laid out slot by slot: if kGenerations were 4, offset 9 would name slot 2 (9 / 4) at generation
// 1 (9 % 4). On failure index is left as it was.
ChannelSlot* SystemImpl::slotOf(const Channel* channel, int* index)
{
    if (channel == nullptr || m_Cells == nullptr)
        return nullptr;
    const ChannelCell* cell = reinterpret_cast<const ChannelCell*>(channel);
    // Tested before the subtraction, so the offset cannot be negative when it is cast to an
    // unsigned type.
    if (cell < m_Cells)
        return nullptr;
    size_t offset = static_cast<size_t>(cell - m_Cells);
    size_t slot = offset / kGenerations;
    if (slot >= static_cast<size_t>(m_MaxChannels))
        return nullptr;
    ChannelSlot& found = m_Slots[slot];
    // A free slot fails, and so does one whose generation has moved on. Generations are compared
    // modulo kGenerations, because a slot has only that many cells.
    if (!found.inUse || found.generation % kGenerations != offset % kGenerations)
        return nullptr;
    if (index)
        *index = static_cast<int>(slot);
    return &found;
}

} // namespace detail

using namespace detail;

namespace
{
// Holds the system's lock for one call and finds the live slot.
class ChannelAccess
{
public:
    // The slot is looked up after the lock is taken, so that the liveness test and the caller's
    // work see the same state. For a pointer outside all registered ranges no lock is taken and
    // the slot stays null.
    explicit ChannelAccess(const Channel* channel) : m_System(SystemOfHandle(channel))
    {
        if (m_System == nullptr)
            return;
        m_Lock = std::unique_lock<std::recursive_mutex>(m_System->m_Mutex);
        m_Slot = m_System->slotOf(channel, &m_Index);
    }
    // Test this first: slot(), system() and index() have meaning only when it is true.
    explicit operator bool() const { return m_Slot != nullptr; }
    ChannelSlot& slot() { return *m_Slot; }
    SystemImpl& system() { return *m_System; }
    int index() const { return m_Index; }
    void unlock() { m_Lock.unlock(); }

private:
    SystemImpl* m_System;
    // Released by the destructor, so references from slot() must not outlive this object.
    std::unique_lock<std::recursive_mutex> m_Lock;
    ChannelSlot* m_Slot = nullptr;
    int m_Index = -1;
};

// Copies one slot field, chosen by member pointer, while the lock is held. A null out is reported
// before the handle is looked at, and a failed call writes nothing.
template <typename T>
Result Get(const Channel* channel, T* out, T ChannelSlot::*field)
{
    if (out == nullptr)
        return ERR_INVALID_PARAM;
    ChannelAccess access(channel);
    if (!access)
        return ERR_INVALID_HANDLE;
    *out = access.slot().*field;
    return OK;
}

// Stores the value exactly as given, so range checks and clamping belong in the caller, before
// this call.
template <typename T>
Result Set(Channel* channel, T value, T ChannelSlot::*field)
{
    ChannelAccess access(channel);
    if (!access)
        return ERR_INVALID_HANDLE;
    access.slot().*field = value;
    return OK;
}

// False for NaN and both infinities. The setters need it because comparisons with NaN are false,
// so their clamps would let it through.
bool Finite(float value)
{
    return std::isfinite(value);
}
} // namespace

Result Channel::getSystemObject(System** system)
{
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    *system = &access.system();
    return OK;
}

Result Channel::stop()
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    // Done while the lock is still held, so the index still names the slot that the handle
    // resolved to.
    access.system().freeSlot(access.index());
    return OK;
}

Result Channel::setPaused(bool paused)
{
    return Set(this, paused, &ChannelSlot::paused);
}

Result Channel::getPaused(bool* paused)
{
    return Get(this, paused, &ChannelSlot::paused);
}

Result Channel::setVolume(float volume)
{
    if (!Finite(volume))
        return ERR_INVALID_FLOAT;
    // Negative volumes become 0, but there is no upper limit: 2.5 is stored as 2.5.
    return Set(this, volume < 0.0f ? 0.0f : volume, &ChannelSlot::volume);
}

Result Channel::getVolume(float* volume)
{
    return Get(this, volume, &ChannelSlot::volume);
}

Result Channel::setFrequency(float frequency)
{
    if (!Finite(frequency))
        return ERR_INVALID_FLOAT;
    // A negative rate becomes 0 and is not taken as reverse playback.
    return Set(this, frequency < 0.0f ? 0.0f : frequency, &ChannelSlot::frequency);
}

Result Channel::getFrequency(float* frequency)
{
    return Get(this, frequency, &ChannelSlot::frequency);
}

Result Channel::setPan(float pan)
{
    if (!Finite(pan))
        return ERR_INVALID_FLOAT;
    // Values out of range are clamped, not refused: 1.5 is stored as 1.
    return Set(this, pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan), &ChannelSlot::pan);
}

Result Channel::getPan(float* pan)
{
    return Get(this, pan, &ChannelSlot::pan);
}

// Sets the clock at which the channel starts or ends, given as two 32-bit halves: delayhi 1 and
// delaylo 5 make 4294967301.
Result Channel::setDelay(DelayType delaytype, unsigned int delayhi, unsigned int delaylo)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    uint64_t clock = (static_cast<uint64_t>(delayhi) << 32) | delaylo;
    ChannelSlot& slot = access.slot();
    switch (delaytype)
    {
    case DELAYTYPE_DSPCLOCK_START:
        // A clock of 0 removes the delay, so 0 cannot be used as a start or end time.
        slot.hasStartDelay = clock != 0;
        slot.startClock = clock;
        return OK;
    case DELAYTYPE_DSPCLOCK_END:
        slot.hasEndDelay = clock != 0;
        slot.endClock = clock;
        return OK;
    default:
        return ERR_UNSUPPORTED;
    }
}

// A removed delay reads back as 0, because setDelay stores the zero too. Either half may be null
// when the caller does not need it.
Result Channel::getDelay(DelayType delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    uint64_t clock = 0;
    if (delaytype == DELAYTYPE_DSPCLOCK_START)
        clock = access.slot().startClock;
    else if (delaytype == DELAYTYPE_DSPCLOCK_END)
        clock = access.slot().endClock;
    else
        return ERR_UNSUPPORTED;
    if (delayhi)
        *delayhi = static_cast<unsigned int>(clock >> 32);
    if (delaylo)
        *delaylo = static_cast<unsigned int>(clock & 0xFFFFFFFFu);
    return OK;
}

Result Channel::setMute(bool mute)
{
    return Set(this, mute, &ChannelSlot::mute);
}

Result Channel::getMute(bool* mute)
{
    return Get(this, mute, &ChannelSlot::mute);
}

Result Channel::setPriority(int priority)
{
    // Out-of-range priorities are refused, not clamped; both 0 and 256 are accepted.
    if (priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    return Set(this, priority, &ChannelSlot::priority);
}

Result Channel::getPriority(int* priority)
{
    return Get(this, priority, &ChannelSlot::priority);
}

// Seeks in frames. Milliseconds are converted at the sound's own rate, not the channel's playback
// frequency: 1500 ms at 44100 Hz is frame 66150.
Result Channel::setPosition(unsigned int position, TimeUnit postype)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    ChannelSlot& slot = access.slot();
    uint32_t frame = 0;
    if (postype == TIMEUNIT_PCM)
        frame = position;
    else if (postype == TIMEUNIT_MS)
    {
        // Past 2^32 frames it would wrap onto an early frame: the last one
        // that can be named is past every sound's end instead.
        double frames = static_cast<double>(position) * slot.format.frequency / 1000.0;
        // Compared as a double before the cast, since converting a value too large for uint32_t is
        // undefined. At 48000 Hz, 90000000 ms would be 4320000000 frames and is capped.
        frame = frames < 4294967295.0 ? static_cast<uint32_t>(frames) : 0xFFFFFFFFu;
    }
    else
        return ERR_FORMAT;
    return access.system().seekChannel(slot, frame);
}

Result Channel::getPosition(unsigned int* position, TimeUnit postype)
{
    if (position == nullptr)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    ChannelSlot& slot = access.slot();
    // The position is 32.32 fixed point counted from windowBase: the upper half holds whole
    // frames, the lower half the fraction, which is dropped here.
    uint64_t frame = static_cast<uint64_t>(slot.windowBase) + (slot.position >> 32);
    // A length of 0xFFFFFFFF is not taken as a real length; the loop length stands in for it.
    uint32_t length = slot.format.lengthFrames != 0xFFFFFFFFu ? slot.format.lengthFrames : slot.loopLength;
    // Brings a looping channel back inside the sound: with a length of 1000, frame 2300 reads as
    // 300. A length of 0 skips the division.
    if (length > 0)
        frame %= length;
    // Milliseconds are rounded down, and a sound rate of 0 gives 0 instead of dividing by it.
    if (postype == TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(frame);
    else if (postype == TIMEUNIT_MS)
        *position = slot.format.frequency > 0
                        ? static_cast<unsigned int>(static_cast<double>(frame) * 1000.0 / slot.format.frequency)
                        : 0;
    else
        return ERR_FORMAT;
    return OK;
}

Result Channel::setReverbProperties(const ReverbChannelProperties* prop)
{
    if (prop == nullptr)
        return ERR_INVALID_PARAM;
    // The structure is copied into the slot, so the caller's own need not outlive the call.
    return Set(this, *prop, &ChannelSlot::reverb);
}

Result Channel::getReverbProperties(ReverbChannelProperties* prop)
{
    return Get(this, prop, &ChannelSlot::reverb);
}

Result Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    GroupImpl* group = static_cast<GroupImpl*>(channelgroup);
    // A null group means the system's master group, so this call cannot leave the channel without
    // one.
    access.slot().group = group ? group : access.system().m_Master;
    return OK;
}

Result Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    *channelgroup = access.slot().group;
    return OK;
}

// A null pos or vel keeps the stored value. Non-finite vectors are stored as given; update3D
// replaces any non-finite gain, pan or doppler that comes of them.
Result Channel::set3DAttributes(const Vector* pos, const Vector* vel)
{
    int index = -1;
    SystemImpl* system = nullptr;
    {
        // This scope ends before update3D is called, which releases the lock. The mutex is
        // recursive, so if it were still held here, the rolloff callback would run with the system
        // locked.
        ChannelAccess access(this);
        if (!access)
            return ERR_INVALID_HANDLE;
        if (pos)
            access.slot().position3D = *pos;
        if (vel)
            access.slot().velocity3D = *vel;
        index = access.index();
        system = &access.system();
    }
    // Gains follow at once on the calling thread, so a channel placed
    // before it is unpaused starts at the right level.
    system->update3D(index);
    return OK;
}

Result Channel::get3DAttributes(Vector* pos, Vector* vel)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    if (pos)
        *pos = access.slot().position3D;
    if (vel)
        *vel = access.slot().velocity3D;
    return OK;
}

Result Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    if (!Finite(mindistance) || !Finite(maxdistance))
        return ERR_INVALID_FLOAT;
    // Keeps 0 <= minimum <= maximum, which std::clamp in update3D depends on. Equal distances are
    // allowed, and linear rolloff then gives full gain.
    if (mindistance < 0 || maxdistance < mindistance)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    // Only stored here: unlike set3DAttributes, this does not recompute the gain, which follows at
    // the next update3D.
    access.slot().minDistance = mindistance;
    access.slot().maxDistance = maxdistance;
    return OK;
}

Result Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    if (mindistance)
        *mindistance = access.slot().minDistance;
    if (maxdistance)
        *maxdistance = access.slot().maxDistance;
    return OK;
}

// Valid arguments on a live channel answer OK, but nothing is stored.
Result Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    // Cones are not modelled: every channel is omnidirectional.
    if (insideconeangle < 0 || outsideconeangle < insideconeangle || outsidevolume < 0)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    return access ? OK : ERR_INVALID_HANDLE;
}

Result Channel::set3DSpread(float angle)
{
    // Non-finite values answer ERR_INVALID_PARAM here, not the ERR_INVALID_FLOAT of setVolume; the
    // pan level and doppler level setters do the same.
    if (!Finite(angle) || angle < 0 || angle > 360)
        return ERR_INVALID_PARAM;
    return Set(this, angle, &ChannelSlot::spread);
}

Result Channel::get3DSpread(float* angle)
{
    return Get(this, angle, &ChannelSlot::spread);
}

Result Channel::set3DPanLevel(float level)
{
    if (!Finite(level) || level < 0 || level > 1)
        return ERR_INVALID_PARAM;
    return Set(this, level, &ChannelSlot::panLevel);
}

Result Channel::get3DPanLevel(float* level)
{
    return Get(this, level, &ChannelSlot::panLevel);
}

Result Channel::set3DDopplerLevel(float level)
{
    if (!Finite(level) || level < 0 || level > 5)
        return ERR_INVALID_PARAM;
    // A level of 0 turns doppler off for this channel: update3D then leaves the pitch factor at 1.
    return Set(this, level, &ChannelSlot::dopplerLevel);
}

Result Channel::get3DDopplerLevel(float* level)
{
    return Get(this, level, &ChannelSlot::dopplerLevel);
}

// Tells whether the handle still names a live slot, so a paused channel counts as playing. A stale
// handle gives both false and ERR_INVALID_HANDLE.
Result Channel::isPlaying(bool* isplaying)
{
    if (isplaying == nullptr)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    *isplaying = static_cast<bool>(access);
    return access ? OK : ERR_INVALID_HANDLE;
}

// Unlike the other pointer getters, this one also writes null for a stale handle.
Result Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    if (!access)
    {
        *sound = nullptr;
        return ERR_INVALID_HANDLE;
    }
    *sound = access.slot().sound;
    return OK;
}

Result Channel::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, DSPFFTWindow windowtype)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    // The lock is held for the whole analysis, so the history belongs to this channel throughout.
    // The array, count and offset are passed on, and the helper's result is returned.
    return HistorySpectrum(access.slot().history, access.system().m_OutputChannels, spectrumarray, numvalues,
                           channeloffset, windowtype);
}

Result Channel::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    return HistoryWaveData(access.slot().history, access.system().m_OutputChannels, wavearray, numvalues,
                           channeloffset);
}

// Replaces a group of bits only when mode names at least one bit of it: MODE_LOOP_NORMAL alone
// changes looping and keeps the dimension and rolloff. Bits outside the three groups are ignored.
Result Channel::setMode(Mode mode)
{
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    ChannelSlot& slot = access.slot();
    // Only the loop and 2D/3D groups of bits change on a playing channel.
    constexpr Mode loopBits = MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI;
    constexpr Mode dimensionBits = MODE_2D | MODE_3D;
    constexpr Mode rolloffBits = MODE_3D_LOGROLLOFF | MODE_3D_LINEARROLLOFF | MODE_3D_CUSTOMROLLOFF;
    // Kept so that a real change of looping can be told from setting the same loop bits again,
    // which needs no seek.
    Mode before = slot.mode;
    if (mode & loopBits)
        slot.mode = (slot.mode & ~loopBits) | (mode & loopBits);
    if (mode & dimensionBits)
        slot.mode = (slot.mode & ~dimensionBits) | (mode & dimensionBits);
    if (mode & rolloffBits)
        slot.mode = (slot.mode & ~rolloffBits) | (mode & rolloffBits);
    // A sample's pulled frames may already run past its end (wrapped or
    // not): pull again from where the channel is, keeping the fraction.
    if ((before & loopBits) != (slot.mode & loopBits) && slot.sound && !slot.format.stream &&
        slot.format.lengthFrames > 0)
    {
        // The modulo undoes any wrapping in the pulled frames: with a length of 1000, a window
        // base of 900 and 250 whole frames played, the channel is at frame 150.
        uint32_t frame =
            static_cast<uint32_t>((static_cast<uint64_t>(slot.windowBase) + (slot.position >> 32)) % slot.format.lengthFrames);
        // Saved before the seek, which is given whole frames only. Writing it back as the entire
        // position means zero whole frames past the new window start, plus the old fraction.
        uint64_t fraction = slot.position & 0xFFFFFFFFu;
        access.system().seekChannel(slot, frame);
        slot.position = fraction;
    }
    return OK;
}

Result Channel::getMode(Mode* mode)
{
    return Get(this, mode, &ChannelSlot::mode);
}

Result Channel::setUserData(void* userdata)
{
    // Only the pointer is stored; what it points to stays the caller's to manage.
    return Set(this, userdata, &ChannelSlot::userData);
}

Result Channel::getUserData(void** userdata)
{
    return Get(this, userdata, &ChannelSlot::userData);
}

// Gives the slot number without the generation, so channels that use the same slot one after
// another report the same index.
Result Channel::getIndex(int* index)
{
    if (index == nullptr)
        return ERR_INVALID_PARAM;
    ChannelAccess access(this);
    if (!access)
        return ERR_INVALID_HANDLE;
    *index = access.index();
    return OK;
}

} // namespace qaudio
