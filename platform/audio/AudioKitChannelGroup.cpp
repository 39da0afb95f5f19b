// Channel group operations: volume, pause and mute along the tree,
// re-parenting, and the group's DSP chain.
#include "platform/audio/AudioKitChannelGroup.h"

#include "platform/audio/AudioSpectrum.h"
#include "platform/audio/AudioSystemState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qaudio
{

using namespace detail;

namespace
{
// Implements the operations on a tree of groups whose nodes, channel slots and DSP chains all
// belong to one system object. Every public method casts itself to GroupImpl, and those that edit
// the tree hold the system's mutex while they do. A link is stored at both ends, in the child's
// m_Parent and the parent's m_Children, so re-parenting and release have to change both. Channels
// name their group in the slot table and a DSP names its group in m_Chain, so these must be
// redirected before a group is deleted.
GroupImpl* Impl(ChannelGroup* group)
{
    return static_cast<GroupImpl*>(group);
}

using Lock = std::lock_guard<std::recursive_mutex>;

// The walk starts at group itself, so a group counts as its own ancestor. With C under B under A,
// IsAncestor(A, C) visits C, B and A and answers true. It ends at the null parent of the topmost
// group.
bool IsAncestor(const GroupImpl* maybeAncestor, const GroupImpl* group)
{
    for (const GroupImpl* g = group; g; g = g->m_Parent)
        if (g == maybeAncestor)
            return true;
    return false;
}
} // namespace

Result ChannelGroup::release()
{
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->m_System;
    Lock lock(system->m_Mutex);
    // The master inherits what other groups leave behind, so releasing it would make it its own
    // heir.
    if (group == system->m_Master)
        return ERR_INVALID_PARAM;
    // What hung under it goes to the master, channels included.
    GroupImpl* heir = system->m_Master;
    for (GroupImpl* child : group->m_Children)
    {
        child->m_Parent = heir;
        if (heir)
            heir->m_Children.push_back(child);
    }
    group->m_Children.clear();
    // A slot still naming this group would dangle after the delete below, so each one in use is
    // handed to the heir.
    for (int i = 0; i < system->m_MaxChannels; ++i)
        if (system->m_Slots[i].inUse && system->m_Slots[i].group == group)
            system->m_Slots[i].group = heir;
    // The DSPs are unlinked, not deleted; they outlive the group and must not keep a pointer to
    // it.
    for (DSPImpl* dsp : group->m_Chain)
        dsp->m_Chain = nullptr;
    group->m_Chain.clear();
    system->detachGroup(group);
    auto& groups = system->m_Groups;
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
    // Deletion comes last, once children, slots, DSPs and the system's list have let go of the
    // group. The lock holds the system's mutex, not one in the group, so it can still unlock on
    // return.
    DeleteGroupObject(group);
    return OK;
}

Result ChannelGroup::getSystemObject(System** system)
{
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    *system = Impl(this)->m_System;
    return OK;
}

Result ChannelGroup::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return ERR_INVALID_FLOAT;
    GroupImpl* group = Impl(this);
    Lock lock(group->m_System->m_Mutex);
    // Negative volumes become silence and there is no upper limit: -0.5 is stored as 0, 2.0 stays
    // 2.0.
    group->m_Volume = volume < 0.0f ? 0.0f : volume;
    return OK;
}

Result ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return ERR_INVALID_PARAM;
    *volume = Impl(this)->m_Volume;
    return OK;
}

Result ChannelGroup::setPaused(bool paused)
{
    GroupImpl* group = Impl(this);
    Lock lock(group->m_System->m_Mutex);
    group->m_Paused = paused;
    return OK;
}

Result ChannelGroup::getPaused(bool* paused)
{
    if (paused == nullptr)
        return ERR_INVALID_PARAM;
    *paused = Impl(this)->m_Paused;
    return OK;
}

Result ChannelGroup::setMute(bool mute)
{
    GroupImpl* group = Impl(this);
    Lock lock(group->m_System->m_Mutex);
    group->m_Mute = mute;
    return OK;
}

Result ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return ERR_INVALID_PARAM;
    *mute = Impl(this)->m_Mute;
    return OK;
}

Result ChannelGroup::addGroup(ChannelGroup* child)
{
    if (child == nullptr)
        return ERR_INVALID_PARAM;
    GroupImpl* parent = Impl(this);
    GroupImpl* group = Impl(child);
    SystemImpl* system = parent->m_System;
    Lock lock(system->m_Mutex);
    // A group under itself would never reach the output.
    if (group == system->m_Master || IsAncestor(group, parent))
        return ERR_INVALID_PARAM;
    // Detaching first keeps a child that already hangs here from being listed twice.
    system->detachGroup(group);
    group->m_Parent = parent;
    parent->m_Children.push_back(group);
    return OK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    *group = Impl(this)->m_Parent;
    return OK;
}

Result ChannelGroup::getNumGroups(int* numgroups)
{
    if (numgroups == nullptr)
        return ERR_INVALID_PARAM;
    GroupImpl* group = Impl(this);
    Lock lock(group->m_System->m_Mutex);
    *numgroups = static_cast<int>(group->m_Children.size());
    return OK;
}

Result ChannelGroup::getNumChannels(int* numchannels)
{
    if (numchannels == nullptr)
        return ERR_INVALID_PARAM;
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->m_System;
    Lock lock(system->m_Mutex);
    int count = 0;
    // Only channels placed directly in this group count; those in its child groups are left out.
    for (int i = 0; i < system->m_MaxChannels; ++i)
        count += system->m_Slots[i].inUse && system->m_Slots[i].group == group ? 1 : 0;
    *numchannels = count;
    return OK;
}

Result ChannelGroup::addDSP(DSP* dsp, void** connection)
{
    // No connection object is handed out: the caller's pointer becomes null, even when the call
    // then fails.
    if (connection)
        *connection = nullptr;
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    GroupImpl* group = Impl(this);
    DSPImpl* unit = static_cast<DSPImpl*>(dsp);
    SystemImpl* system = group->m_System;
    Lock lock(system->m_Mutex);
    // A DSP has one home at a time, so it leaves its chain, and any slot playing it, before
    // joining this chain.
    system->detachDSP(unit);
    if (unit->m_PlayingSlot >= 0)
        system->freeSlot(unit->m_PlayingSlot);
    group->m_Chain.insert(group->m_Chain.begin(), unit);
    unit->m_Chain = group;
    return OK;
}

Result ChannelGroup::getName(char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return ERR_INVALID_PARAM;
    // strncpy adds no terminator when it cuts the name, so the next line writes one. With namelen
    // 4, a name "music" comes out as "mus".
    std::strncpy(name, Impl(this)->m_Name, static_cast<size_t>(namelen) - 1);
    name[namelen - 1] = '\0';
    return OK;
}

Result ChannelGroup::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, DSPFFTWindow windowtype)
{
    GroupImpl* group = Impl(this);
    Lock lock(group->m_System->m_Mutex);
    return HistorySpectrum(group->m_History, group->m_System->m_OutputChannels, spectrumarray, numvalues,
                           channeloffset, windowtype);
}

Result ChannelGroup::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    GroupImpl* group = Impl(this);
    Lock lock(group->m_System->m_Mutex);
    return HistoryWaveData(group->m_History, group->m_System->m_OutputChannels, wavearray, numvalues, channeloffset);
}

Result ChannelGroup::setUserData(void* userdata)
{
    Impl(this)->m_UserData = userdata;
    return OK;
}

Result ChannelGroup::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = Impl(this)->m_UserData;
    return OK;
}

} // namespace qaudio
