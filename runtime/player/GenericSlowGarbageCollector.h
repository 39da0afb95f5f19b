// The unused-asset collection: a mark-and-sweep pass over every live engine
// object that destroys the assets and run-time objects nothing reachable
// refers to any more. Roots are components, stored asset bundles, objects
// flagged to survive, the global managers and, when asked, what the scripts
// still reach through the managed heap; references are followed through the
// instance-ID map only, never by loading.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/IntKeyHashMap.h"
#include "runtime/transfer/GenerateIDFunctor.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"

#include <cstdint>
#include <vector>

class MonoBehaviour;
class Object;

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(bool followManagedReferences);

    // What the reference pass of every object calls for each reference it holds.
    int VisitReference(int instanceID);
    int GenerateInstanceID(int instanceID, uint32_t) override { return VisitReference(instanceID); }

    // The pass's steps in order; see UnloadUnusedAssets.
    void BuildObjectTable();
    void MarkRoots();
    void MapInstanceIDs();
    // False when the managed references could not be walked; nothing may be
    // destroyed then.
    bool MarkReachable();
    void DeleteUnmarked();

    void MarkInstanceID(int instanceID);
    void MarkObject(Object* object);
    static void MarkManagedObjects(const int* instanceIDs, int count, void* collector);

    int EntryCount() const { return (int)m_Objects.size(); }
    int MarkedCount() const;

private:
    struct Entry
    {
        Object* object;
        uint32_t bits; // class ID in bits 0-28, marked 29, stored in a file 30
    };
    enum : uint32_t
    {
        kClassIDMask = (1u << 29) - 1,
        kMarkedBit = 1u << 29,
        kStoredBit = 1u << 30,
    };

    void MarkIndex(int index);
    void MarkReferencesOf(int index);
    void DrainWorkStack();
    bool WalkManagedReferences();
    static void AddLiveObject(Object* object, void* collector);

    bool m_FollowManagedReferences;
    IntKeyHashMap<int, kMemTempAlloc> m_IDToIndex;
    std::vector<int> m_IndexOfPositiveID;
    std::vector<Entry> m_Objects;
    std::vector<int> m_WorkStack;
    // Marked behaviours whose managed instances and coroutines are walked.
    std::vector<MonoBehaviour*> m_Behaviours;
    ReferenceRemapTransfer m_Remap;
};

// One complete pass with its summary and timings printed to the console.
void UnloadUnusedAssets(bool followManagedReferences);
