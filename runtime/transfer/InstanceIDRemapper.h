// Hands out the instance IDs of stored objects and maps each to its file and
// local identifier and back. Whole-file loads use an active block instead:
// a run of IDs computed from local identifiers with no map entry per object.
#pragma once

#include "runtime/core/memory/MemoryPool.h"
#include "runtime/transfer/MemoryPoolAllocator.h"

#include <map>
#include <vector>

// A stored object's place: the file index (global, -1 for none) and its local
// identifier inside that file.
struct SerializedObjectIdentifier
{
    int serializedFileIndex;
    int localIdentifierInFile;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};

class InstanceIDRemapper
{
public:
    InstanceIDRemapper();
    ~InstanceIDRemapper();
    InstanceIDRemapper(const InstanceIDRemapper&) = delete;
    InstanceIDRemapper& operator=(const InstanceIDRemapper&) = delete;

    // The ID of (file, local ID), handing out a new one for a new pair; 0 for
    // file -1, and 0 for a local ID whose ID would leave the active block or
    // the positive ID range.
    int InstanceIDFor(int serializedFileIndex, int localIdentifierInFile);
    // False (with (-1, 0)) for an ID that no map and no active block knows.
    bool FileReferenceFor(int instanceID, SerializedObjectIdentifier& identifier) const;
    // Forgets every mapping of the file and lists the IDs it held.
    void RemoveFile(int serializedFileIndex, std::vector<int>& removedInstanceIDs);
    void RemoveInstanceID(int instanceID);
    // The mapped IDs of one file, in local-ID order.
    void InstanceIDsOfFile(int serializedFileIndex, std::vector<int>& instanceIDs) const;

    // Starts a block for the file covering local IDs 0 to highestLocalID;
    // false (and no block) when those IDs would leave the positive range.
    bool BeginActiveBlock(int serializedFileIndex, int highestLocalID);
    void EndActiveBlock();
    bool HasActiveBlock() const { return m_ActiveBlockFile != -1; }
    bool IsInActiveBlock(int instanceID) const;
    int GetActiveBlockBase() const { return m_ActiveBlockBase; }
    int GetActiveBlockEnd() const { return m_ActiveBlockEnd; }

    int GetHighestInstanceID() const { return m_HighestInstanceID; }
    // Raises the highest ID to at least the value; never lowers it.
    void RaiseHighestInstanceID(int instanceID);

private:
    typedef std::pair<const SerializedObjectIdentifier, int> ForwardEntry;
    typedef std::pair<const int, SerializedObjectIdentifier> ReverseEntry;
    typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>, MemoryPoolAllocator<ForwardEntry>> ForwardMap;
    typedef std::map<int, SerializedObjectIdentifier, std::less<int>, MemoryPoolAllocator<ReverseEntry>> ReverseMap;

    MemoryPool m_Pool;
    ForwardMap m_Forward;
    ReverseMap m_Reverse;
    int m_HighestInstanceID;
    int m_ActiveBlockBase;
    int m_ActiveBlockEnd;
    int m_ActiveBlockFile;
};
