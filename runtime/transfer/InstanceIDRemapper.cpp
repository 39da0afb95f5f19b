// The two maps between instance IDs and stored places, and the arithmetic of
// the active block. Stored objects get positive even IDs.
#include "runtime/transfer/InstanceIDRemapper.h"

#include "runtime/core/log/Log.h"

#include <climits>

namespace
{
// The largest positive even ID: beyond it the next ID would wrap negative and
// collide with the run-time objects' IDs.
const int kHighestStoredInstanceID = INT_MAX - 1;
}

// Ties stored places to instance IDs with a forward and a reverse map that must change together,
// both taking nodes from one pool. New IDs come from a single counter that rises by 2. An active
// block reserves a run of that counter for one file and translates by arithmetic, leaving the maps
// alone. Ending the block drops the translation but not the counter, so its IDs are not handed out
// again.
InstanceIDRemapper::InstanceIDRemapper()
    : m_Pool(false, "Remapper pool", kMemoryPoolNodeSize, kMemoryPoolLargeBlockSize, kMemSerialization),
      m_Forward(std::less<SerializedObjectIdentifier>(), MemoryPoolAllocator<ForwardEntry>(&m_Pool)),
      m_Reverse(std::less<int>(), MemoryPoolAllocator<ReverseEntry>(&m_Pool)), m_HighestInstanceID(0),
      m_ActiveBlockBase(0), m_ActiveBlockEnd(0), m_ActiveBlockFile(-1)
{
}

InstanceIDRemapper::~InstanceIDRemapper()
{
    // The maps give their nodes back before the pool frees its blocks.
    m_Forward.clear();
    m_Reverse.clear();
}

int InstanceIDRemapper::InstanceIDFor(int serializedFileIndex, int localIdentifierInFile)
{
    // Must precede the block test: without an active block m_ActiveBlockFile is also -1 and would
    // match.
    if (serializedFileIndex == -1)
        return 0;
    if (serializedFileIndex == m_ActiveBlockFile)
    {
        // Stored local IDs are any 32-bit value: one outside the block would
        // name an ID handed out to another object.
        long long instanceID = (long long)m_ActiveBlockBase + 2LL * localIdentifierInFile;
        // With base 102 and end 122, local ID 10 gives 122 and fits, while 11 gives 124 and is
        // refused. The 64-bit sum keeps a large local ID from wrapping back into the block.
        if (localIdentifierInFile < 0 || instanceID > m_ActiveBlockEnd)
            return 0;
        return (int)instanceID;
    }

    SerializedObjectIdentifier key = {serializedFileIndex, localIdentifierInFile};
    ForwardMap::const_iterator found = m_Forward.find(key);
    if (found != m_Forward.end())
        return found->second;
    // Checked before the counter moves, so a refusal changes nothing. A counter of 2147483644 can
    // still give 2147483646, the last ID.
    if (m_HighestInstanceID > kHighestStoredInstanceID - 2)
        return 0;
    m_HighestInstanceID += 2;
    m_Forward.insert(ForwardEntry(key, m_HighestInstanceID));
    m_Reverse.insert(ReverseEntry(m_HighestInstanceID, key));
    return m_HighestInstanceID;
}

bool InstanceIDRemapper::IsInActiveBlock(int instanceID) const
{
    return m_ActiveBlockFile != -1 && instanceID >= m_ActiveBlockBase && instanceID <= m_ActiveBlockEnd;
}

bool InstanceIDRemapper::FileReferenceFor(int instanceID, SerializedObjectIdentifier& identifier) const
{
    if (IsInActiveBlock(instanceID))
    {
        identifier.serializedFileIndex = m_ActiveBlockFile;
        // Inverts the block arithmetic: with base 102, ID 110 is local ID 4.
        identifier.localIdentifierInFile = (instanceID - m_ActiveBlockBase) / 2;
        return true;
    }
    ReverseMap::const_iterator found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
    {
        identifier.serializedFileIndex = -1;
        identifier.localIdentifierInFile = 0;
        return false;
    }
    identifier = found->second;
    return true;
}

void InstanceIDRemapper::RemoveFile(int serializedFileIndex, std::vector<int>& removedInstanceIDs)
{
    // Keys sort by file first, so the smallest and largest local IDs bracket exactly this file's
    // entries.
    SerializedObjectIdentifier lowest = {serializedFileIndex, INT_MIN};
    SerializedObjectIdentifier highest = {serializedFileIndex, INT_MAX};
    ForwardMap::iterator begin = m_Forward.lower_bound(lowest);
    ForwardMap::iterator end = m_Forward.upper_bound(highest);
    for (ForwardMap::iterator i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != serializedFileIndex)
            LogString(kLogModeError, "i->first.serializedFileIndex != serializedFileIndex");
        // The reverse entry is found through the ID in the forward entry, so the forward range is
        // erased only after the loop.
        m_Reverse.erase(i->second);
        removedInstanceIDs.push_back(i->second);
    }
    m_Forward.erase(begin, end);
}

void InstanceIDRemapper::InstanceIDsOfFile(int serializedFileIndex, std::vector<int>& instanceIDs) const
{
    SerializedObjectIdentifier lowest = {serializedFileIndex, INT_MIN};
    for (ForwardMap::const_iterator i = m_Forward.lower_bound(lowest);
         i != m_Forward.end() && i->first.serializedFileIndex == serializedFileIndex; ++i)
        instanceIDs.push_back(i->second);
}

void InstanceIDRemapper::RemoveInstanceID(int instanceID)
{
    ReverseMap::iterator found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
        return;
    // The key passed here lives inside the reverse entry, which therefore has to be erased second.
    m_Forward.erase(found->second);
    m_Reverse.erase(found);
}

bool InstanceIDRemapper::BeginActiveBlock(int serializedFileIndex, int highestLocalID)
{
    // With the counter at 100 and highestLocalID 10, the block runs from 102 to 122. A negative
    // highestLocalID counts as 0 and reserves one ID. The 64-bit sums let the range test see an
    // overflow.
    long long base = (long long)m_HighestInstanceID + 2;
    long long end = base + 2LL * (highestLocalID < 0 ? 0 : highestLocalID);
    if (serializedFileIndex == -1 || end > kHighestStoredInstanceID)
        return false;
    m_ActiveBlockBase = (int)base;
    m_ActiveBlockEnd = (int)end;
    m_ActiveBlockFile = serializedFileIndex;
    // Claims the whole run at once, so IDs mapped for other files during the block start after it.
    m_HighestInstanceID = (int)end;
    return true;
}

void InstanceIDRemapper::EndActiveBlock()
{
    m_ActiveBlockBase = 0;
    m_ActiveBlockEnd = 0;
    m_ActiveBlockFile = -1;
}

// Later mapped IDs and blocks start above the given value, since both add 2 to this counter.
void InstanceIDRemapper::RaiseHighestInstanceID(int instanceID)
{
    if (m_HighestInstanceID < instanceID)
        m_HighestInstanceID = instanceID;
}
