// The table of externally tracked allocations (GPU buffers), kept so that a
// buffer registered twice is noticed.
#include "runtime/core/memory/AllocatorRouter.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Mutex.h"

#include <functional>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace
{
// Records allocations by address in one mutex-guarded map, made on the first registration.
// Registering a known address logs an error with both call sites and keeps the old record.
// Unregistering moves the map node to a spare list, from which a later registration takes it.
struct TrackedAllocation
{
    size_t size;
    const void* owner;
    // Kept as a pointer, not copied: the text must outlive the entry, as a string literal does.
    const char* file;
    int line;
};

typedef std::map<const void*, TrackedAllocation, std::less<const void*>,
                 StlAllocator<std::pair<const void* const, TrackedAllocation>, kMemMemoryProfiler>>
    TrackedAllocationMap;

TrackedAllocationMap* gTrackedAllocations = nullptr;
// Nodes of unregistered entries, reused by later registrations: a buffer
// whose storage is made again every frame then allocates nothing here.
typedef std::vector<TrackedAllocationMap::node_type, StlAllocator<TrackedAllocationMap::node_type, kMemMemoryProfiler>>
    SpareNodeList;
SpareNodeList* gSpareNodes = nullptr;
const size_t kMaxSpareNodes = 256;

// The function-local static is built on first use, so a registration made during static
// initialization finds the mutex ready.
Mutex& TrackedAllocationMutex()
{
    static Mutex mutex;
    return mutex;
}
} // namespace

void RegisterTrackedAllocation(const void* key, size_t size, const void* owner, const char* file, int line)
{
    Mutex::AutoLock lock(TrackedAllocationMutex());
    if (!gTrackedAllocations)
    {
        void* memory = LabelAllocAligned(sizeof(TrackedAllocationMap), alignof(TrackedAllocationMap), kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
        if (!memory)
            return;
        gTrackedAllocations = new (memory) TrackedAllocationMap();
    }
    // Tested apart from the map: if an earlier call made the map but got no memory for this list,
    // the next call tries again.
    if (!gSpareNodes)
    {
        void* memory = LabelAllocAligned(sizeof(SpareNodeList), alignof(SpareNodeList), kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
        if (!memory)
            return;
        gSpareNodes = new (memory) SpareNodeList();
    }
    auto found = gTrackedAllocations->find(key);
    if (found != gTrackedAllocations->end())
    {
        const TrackedAllocation& old = found->second;
        TempString text = FormatTempString("allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                                           key, old.file, old.line, int(old.size), file, line, int(size));
        EmitLogMessage(text.c_str(), 0, "", 1151, kLogModeError, 0, 0);
        return;
    }
    const TrackedAllocation record{size, owner ? owner : key, file, line};
    if (gSpareNodes->empty())
    {
        gTrackedAllocations->emplace(key, record);
        return;
    }
    TrackedAllocationMap::node_type node = std::move(gSpareNodes->back());
    gSpareNodes->pop_back();
    // The key can be changed here because the node is outside the map, where no ordering depends
    // on it.
    node.key() = key;
    node.mapped() = record;
    // Cannot meet a duplicate, since the find above ran under the same lock.
    gTrackedAllocations->insert(std::move(node));
}

void UnregisterTrackedAllocation(const void* key)
{
    if (!key)
        return;
    Mutex::AutoLock lock(TrackedAllocationMutex());
    if (!gTrackedAllocations)
        return;
    auto found = gTrackedAllocations->find(key);
    if (found == gTrackedAllocations->end())
        return;
    // extract unlinks the node without freeing it. With 255 spares the node is kept as the 256th;
    // with 256 the entry is erased and its node freed.
    if (gSpareNodes && gSpareNodes->size() < kMaxSpareNodes)
        gSpareNodes->push_back(gTrackedAllocations->extract(found));
    else
        gTrackedAllocations->erase(found);
}
