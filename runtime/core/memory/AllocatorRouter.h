// The process-wide router from memory labels to allocators. It builds itself
// on first use (before main, for static constructors), serves everything from
// the fallback heap until the main thread attaches, and gives every attached
// thread its own temporary stack (label 78).
#pragma once

#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/memory/StlAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator;
class StackAllocator;
struct LowLevelAllocator;
template<class Stack> class TLSAllocator;

class AllocatorRouter
{
public:
    AllocatorRouter();

    // The process's router, built on first use.
    static AllocatorRouter* Instance()
    {
        AllocatorRouter* router = s_Instance.load(std::memory_order_acquire);
        return __builtin_expect(router != nullptr, 1) ? router : Build();
    }
    // The router when it is built and active, else null: the entry points'
    // fast paths serve only an active router.
    static AllocatorRouter* ActiveInstance()
    {
        AllocatorRouter* router = s_Instance.load(std::memory_order_acquire);
        return router && router->IsActive() ? router : nullptr;
    }

    void* Allocate(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
    void Deallocate(void* pointer, MemoryLabel label);
    void* Reallocate(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
    // Frees a block whose allocator is unknown: the owner search decides.
    void DeallocateUnlabelled(void* pointer);

    BaseAllocator* AllocatorForLabel(MemoryLabel label) const;
    // The entry points' label lookup: a built-in label (0 to 85) only.
    BaseAllocator* BuiltinLabelAllocator(MemoryLabel label) const { return m_LabelTable[label].load(std::memory_order_relaxed); }
    BaseAllocator* FindAllocatorOwningPointer(const void* pointer);

    // Every engine thread attaches at its start (temporary stack size, 0 for
    // the default) and detaches at its end. The main thread's first attach
    // creates the label allocators; its detach retires them.
    void AttachThread(int tempAllocatorSize);
    void DetachThread();
    // Resizes the calling thread's temporary stack; its stack must be empty.
    void SetThreadTempAllocatorSize(int size);
    void FrameMaintenance(int argument);

    uint64_t TotalUsedBytes() const;
    uint64_t TotalReservedBytes() const;
    uint64_t TotalUnusedReservedBytes() const { return TotalReservedBytes() - TotalUsedBytes(); }
    void DumpMemoryOverview(TempString& text) const;
    // The same into a fixed buffer (cut when full): the out-of-memory report
    // must not need memory.
    void DumpMemoryOverview(char* text, size_t capacity, size_t& length) const;

    // Labels above 86 reach the allocator registered for them here (null
    // removes it); the engine itself registers none.
    bool RegisterCustomLabel(MemoryLabel label, BaseAllocator* allocator);

    bool IsActive() const { return m_Active.load(std::memory_order_relaxed); }
    BaseAllocator* FallbackAllocator() const;
    BaseAllocator* TemporaryAllocator() const;

    // Every request's alignment: a power of two, at least 16 (0 or less too).
    static int RoundAlignment(int alignment);

private:
    static AllocatorRouter* Build();
    static std::atomic<AllocatorRouter*> s_Instance;

    void InitializeDefaultAllocators();
    void MapDefaultLabels();

    static const int kMaxAllocators = 16;
    static const int kMaxCustomLabels = 16;

    struct CustomLabel
    {
        MemoryLabel label;
        BaseAllocator* allocator;
    };

    int m_AllocatorCount = 0;
    bool m_Initialized = false;
    std::atomic<bool> m_Active{false};
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    BaseAllocator* m_Fallback = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    BaseAllocator* m_GfxAllocator = nullptr;
    BaseAllocator* m_GameObjectAllocator = nullptr;
    BaseAllocator* m_ProfilerAllocator = nullptr;
    BaseAllocator* m_NewDeleteAllocator = nullptr;
    std::atomic<BaseAllocator*> m_LabelTable[kMemLabelCount];
    int m_CustomLabelCount = 0;
    CustomLabel m_CustomLabels[kMaxCustomLabels] = {};
};

inline AllocatorRouter* AllocatorRouterInstance() { return AllocatorRouter::Instance(); }

// Writes the out-of-memory report (with the memory overview) to the console and
// the log; the process goes on. The text is formatted in a static buffer; a
// failure while a report is being written on the same thread writes none
// (false), so that a report cannot recurse.
bool ReportOutOfMemory(size_t size, int alignment, MemoryLabel label, int line, const char* file);
// For the allocations that must not return null (throwing operator new, the
// standard-library allocator): the report, then its text on stderr and abort.
[[noreturn]] void AbortOutOfMemory(size_t size, int alignment, MemoryLabel label, int line, const char* file);

// Memory the engine does not allocate itself (GPU buffers), by a key that need
// not be an address. Registering a key twice warns and keeps the first entry.
void RegisterTrackedAllocation(const void* key, size_t size, const void* owner, const char* file, int line);
void UnregisterTrackedAllocation(const void* key);
