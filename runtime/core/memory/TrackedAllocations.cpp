// The table of externally tracked allocations (GPU buffers), kept so that a
// buffer registered twice is noticed.
#include "runtime/core/memory/AllocatorRouter.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Mutex.h"

#include <functional>
#include <map>
#include <new>

namespace
{
struct TrackedAllocation
{
    size_t size;
    const void* owner;
    const char* file;
    int line;
};

typedef std::map<const void*, TrackedAllocation, std::less<const void*>,
                 StlAllocator<std::pair<const void* const, TrackedAllocation>, kMemMemoryProfiler>>
    TrackedAllocationMap;

TrackedAllocationMap* gTrackedAllocations = nullptr;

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
    auto found = gTrackedAllocations->find(key);
    if (found != gTrackedAllocations->end())
    {
        const TrackedAllocation& old = found->second;
        TempString text = FormatTempString("allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                                           key, old.file, old.line, int(old.size), file, line, int(size));
        EmitLogMessage(text.c_str(), 0, "", 1151, kLogModeError, 0, 0);
        return;
    }
    gTrackedAllocations->emplace(key, TrackedAllocation{size, owner ? owner : key, file, line});
}

void UnregisterTrackedAllocation(const void* key)
{
    if (!key)
        return;
    Mutex::AutoLock lock(TrackedAllocationMutex());
    if (gTrackedAllocations)
        gTrackedAllocations->erase(key);
}
