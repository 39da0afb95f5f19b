// The allocator router: label lookup, the temporary label's per-thread stacks,
// the owner search for frees under a foreign label, and the memory reports.
// The router and its allocators live in a static arena, since they must exist
// before anything can be allocated.
#include "runtime/core/memory/AllocatorRouter.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/DynamicHeapAllocator.h"
#include "runtime/core/memory/IphoneNewLabelAllocator.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/QortaDefaultAllocator.h"
#include "runtime/core/memory/StackAllocator.h"
#include "runtime/core/memory/SystemLabelAllocator.h"
#include "runtime/core/memory/TLSAllocator.h"
#include "runtime/core/memory/ThreadHeapCache.h"
#include "runtime/core/threads/ThreadID.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>

namespace
{
// The address-sanitizer build gives every label a system-heap allocator, so
// that the sanitizer sees each block; the labels, names and statistics stay.
#if QORTA_SYSTEM_ALLOCATOR
typedef SystemLabelAllocator DefaultHeap;
typedef SystemLabelAllocator FallbackHeap;
typedef SystemLabelAllocator NewDeleteHeap;
#else
typedef QortaDefaultAllocator<LowLevelAllocator> DefaultHeap;
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackHeap;
typedef IphoneNewLabelAllocator NewDeleteHeap;
#endif
typedef TLSAllocator<StackAllocator> TempAllocator;

const size_t kFallbackPoolSize = 0x100000;
const int kMainThreadTempSize = 0x80000;
const int kWorkerThreadTempSize = 0x10000;

constexpr size_t kArenaAlignment = 64; // the heaps keep cache-line counters
constexpr size_t ArenaSlot(size_t bytes) { return (bytes + kArenaAlignment - 1) & ~(kArenaAlignment - 1); }

// Exactly the fixed set of objects the router ever makes.
constexpr size_t kArenaBytes = ArenaSlot(sizeof(AllocatorRouter)) + ArenaSlot(sizeof(FallbackHeap)) +
                               ArenaSlot(sizeof(TempAllocator)) + 4 * ArenaSlot(sizeof(DefaultHeap)) +
                               ArenaSlot(sizeof(NewDeleteHeap));

alignas(kArenaAlignment) unsigned char gArena[kArenaBytes];
size_t gArenaUsed = 0;

template<class T, class... Arguments>
T* ArenaNew(Arguments... arguments)
{
    if (gArenaUsed + ArenaSlot(sizeof(T)) > kArenaBytes)
    {
        fputs("Fatal: the allocator router's arena is exhausted\n", stderr);
        abort();
    }
    void* memory = gArena + gArenaUsed;
    gArenaUsed += ArenaSlot(sizeof(T));
    return new (memory) T(arguments...);
}

pthread_once_t gRouterOnce = PTHREAD_ONCE_INIT;
} // namespace

// Constant-initialised, so it is valid for allocations made by static
// constructors that run before this file's own.
constinit std::atomic<AllocatorRouter*> AllocatorRouter::s_Instance{nullptr};

AllocatorRouter* AllocatorRouter::Build()
{
    pthread_once(&gRouterOnce, [] {
        InitializeMemoryLabelConstants();
        s_Instance.store(ArenaNew<AllocatorRouter>(), std::memory_order_release);
    });
    return s_Instance.load(std::memory_order_acquire);
}

int AllocatorRouter::RoundAlignment(int alignment)
{
    if (alignment == 16)
        return 16;
    const int64_t largest = int64_t(1) << 30;
    if (alignment <= 0)
        return 16;
    int64_t rounded = ((int64_t(alignment) - 1) | 15) + 1;
    int64_t power = 16;
    while (power < rounded && power < largest)
        power <<= 1;
    return int(power);
}

AllocatorRouter::AllocatorRouter()
{
#if QORTA_SYSTEM_ALLOCATOR
    m_Fallback = ArenaNew<FallbackHeap>("ALLOC_FALLBACK");
#else
    m_Fallback = ArenaNew<FallbackHeap>(kFallbackPoolSize, size_t(0), true, "ALLOC_FALLBACK");
#endif
    for (auto& entry : m_LabelTable)
        entry.store(m_Fallback, std::memory_order_relaxed);
}

BaseAllocator* AllocatorRouter::FallbackAllocator() const { return m_Fallback; }
BaseAllocator* AllocatorRouter::TemporaryAllocator() const { return m_TempAllocator; }

BaseAllocator* AllocatorRouter::AllocatorForLabel(MemoryLabel label) const
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelTable[label].load(std::memory_order_relaxed);
    for (int i = 0; i < m_CustomLabelCount; ++i)
    {
        if (m_CustomLabels[i].label == label)
            return m_CustomLabels[i].allocator;
    }
    return nullptr;
}

bool AllocatorRouter::RegisterCustomLabel(MemoryLabel label, BaseAllocator* allocator)
{
    if (label <= kMemNoLabel)
        return false;
    int index = 0;
    while (index < m_CustomLabelCount && m_CustomLabels[index].label < label)
        ++index;
    bool present = index < m_CustomLabelCount && m_CustomLabels[index].label == label;
    if (!allocator)
    {
        if (present)
        {
            memmove(&m_CustomLabels[index], &m_CustomLabels[index + 1], sizeof(CustomLabel) * size_t(m_CustomLabelCount - index - 1));
            --m_CustomLabelCount;
        }
        return true;
    }
    if (present)
    {
        m_CustomLabels[index].allocator = allocator;
        return true;
    }
    if (m_CustomLabelCount == kMaxCustomLabels)
        return false;
    // Kept in label order, the order in which the owner search asks them.
    memmove(&m_CustomLabels[index + 1], &m_CustomLabels[index], sizeof(CustomLabel) * size_t(m_CustomLabelCount - index));
    m_CustomLabels[index] = CustomLabel{label, allocator};
    ++m_CustomLabelCount;
    return true;
}

void* AllocatorRouter::Allocate(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    alignment = RoundAlignment(alignment);
    if (!IsActive())
        return m_Fallback->Allocate(size, alignment);
    if (label == kMemTempAlloc)
    {
        if (StackAllocator* stack = TempAllocator::CurrentThreadStack())
        {
            if (void* block = stack->TryAllocateInBuffer(size, size_t(alignment)))
                return block;
            if (void* block = stack->Allocate(size, alignment))
                return block;
        }
        label = kMemDefault;
    }
    BaseAllocator* allocator = AllocatorForLabel(label);
    void* block = allocator ? allocator->Allocate(size, alignment) : nullptr;
    if (!block && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        ReportOutOfMemory(size, alignment, label, line, file);
    return block;
}

void AllocatorRouter::Deallocate(void* pointer, MemoryLabel label)
{
    if (!pointer)
        return;
    if (!IsActive())
    {
        DeallocateUnlabelled(pointer);
        return;
    }
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = TempAllocator::CurrentThreadStack();
        if (stack && (stack->TryPopTop(pointer) || m_TempAllocator->TryDeallocate(pointer)))
            return;
        label = kMemDefault;
    }
    BaseAllocator* allocator = AllocatorForLabel(label);
    if (!allocator || !allocator->TryDeallocate(pointer))
        DeallocateUnlabelled(pointer);
}

void AllocatorRouter::DeallocateUnlabelled(void* pointer)
{
    if (!pointer)
        return;
    if (BaseAllocator* owner = FindAllocatorOwningPointer(pointer))
        owner->Deallocate(pointer);
    else if (IsActive())
        free(pointer);
}

BaseAllocator* AllocatorRouter::FindAllocatorOwningPointer(const void* pointer)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        if (m_Allocators[i]->IsUsable() && m_Allocators[i]->Contains(pointer))
            return m_Allocators[i];
    }
    if (m_Fallback->Contains(pointer))
        return m_Fallback;
    for (int i = 0; i < m_CustomLabelCount; ++i)
    {
        if (m_CustomLabels[i].allocator->Contains(pointer))
            return m_CustomLabels[i].allocator;
    }
    if (m_TempAllocator && m_TempAllocator->Contains(pointer))
        return m_TempAllocator;
    return nullptr;
}

void* AllocatorRouter::Reallocate(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    if (!pointer)
        return Allocate(size, alignment, label, options, file, line);
    alignment = RoundAlignment(alignment);
    bool active = IsActive();
    if (active && label == kMemTempAlloc)
    {
        if (void* block = m_TempAllocator->Reallocate(pointer, size, alignment))
            return block;
        label = kMemDefault;
    }
    // While inactive the fallback heap serves, but blocks of the retired label
    // allocators may still come back here after shut-down.
    BaseAllocator* allocator = active ? AllocatorForLabel(label) : m_Fallback;
    if (allocator && allocator->Contains(pointer))
    {
        void* block = allocator->Reallocate(pointer, size, alignment);
        if (!block && !(options & kAllocateOptionReturnNullIfOutOfMemory))
            ReportOutOfMemory(size, alignment, label, line, file);
        return block;
    }

    BaseAllocator* owner = FindAllocatorOwningPointer(pointer);
    if (!owner)
        return nullptr; // no allocator knows the old block's size
    void* block = Allocate(size, alignment, label, options, file, line);
    if (!block)
        return nullptr;
    size_t oldSize = owner->BlockSize(pointer);
    memcpy(block, pointer, oldSize < size ? oldSize : size);
    owner->Deallocate(pointer);
    return block;
}

void AllocatorRouter::MapDefaultLabels()
{
    BaseAllocator* defaultHeap = m_Allocators[0];
    for (auto& entry : m_LabelTable)
        entry.store(defaultHeap, std::memory_order_relaxed);
    m_LabelTable[kMemTempAlloc].store(m_TempAllocator, std::memory_order_relaxed);
    m_LabelTable[kMemStaticString].store(m_Fallback, std::memory_order_relaxed);
    m_LabelTable[kMemNewDelete].store(m_NewDeleteAllocator, std::memory_order_relaxed);
    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        m_LabelTable[label].store(m_GfxAllocator, std::memory_order_relaxed);
    m_LabelTable[kMemBaseObject].store(m_GameObjectAllocator, std::memory_order_relaxed);
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelTable[label].store(m_ProfilerAllocator, std::memory_order_relaxed);
    m_Active.store(true, std::memory_order_release);
}

void AllocatorRouter::InitializeDefaultAllocators()
{
    m_TempAllocator = ArenaNew<TempAllocator>("ALLOC_TEMP_THREAD");
    m_Allocators[m_AllocatorCount++] = ArenaNew<DefaultHeap>("ALLOC_DEFAULT");
    m_Allocators[m_AllocatorCount++] = m_NewDeleteAllocator = ArenaNew<NewDeleteHeap>("IOS new_delete");
    m_Allocators[m_AllocatorCount++] = m_GameObjectAllocator = ArenaNew<DefaultHeap>("ALLOC_GAMEOBJECT");
    m_Allocators[m_AllocatorCount++] = m_GfxAllocator = ArenaNew<DefaultHeap>("ALLOC_GFX");
    m_Allocators[m_AllocatorCount++] = m_ProfilerAllocator = ArenaNew<DefaultHeap>("ALLOC_PROFILER");
    m_Initialized = true;
    MapDefaultLabels();
}

void AllocatorRouter::AttachThread(int tempAllocatorSize)
{
    int stackSize = kWorkerThreadTempSize;
    if (CurrentThreadIsMainThread())
    {
        if (!m_Initialized)
            InitializeDefaultAllocators();
        else if (!IsActive())
            MapDefaultLabels();
        stackSize = kMainThreadTempSize;
    }
    if (tempAllocatorSize > 0)
        stackSize = tempAllocatorSize;
    if (IsActive())
        ThreadHeapCache::AttachCurrentThread();
    // Workers that start before the main thread attached, or after it
    // detached, get no stack: their temporary memory comes from label 0 or the
    // fallback heap. So a thread that has a stack knows the router is active.
    if (!m_TempAllocator || !IsActive() || m_TempAllocator->CurrentThreadStack())
        return;
    StackAllocator* stack = QORTA_NEW(StackAllocator, kMemManager)(size_t(stackSize), "ALLOC_TEMP_THREAD");
    if (stack)
        m_TempAllocator->AttachThread(stack);
}

// The main thread's detach keeps the label allocators (they live in the arena)
// so that blocks freed by static destructors after shut-down still find their
// owner instead of leaking; only the label table returns to the fallback heap.
void AllocatorRouter::DetachThread()
{
    ThreadHeapCache::DetachCurrentThread();
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->DetachThread();
    if (m_TempAllocator)
        m_TempAllocator->DetachThread();
    if (!CurrentThreadIsMainThread())
        return;
    m_Active.store(false, std::memory_order_release);
    for (auto& entry : m_LabelTable)
        entry.store(m_Fallback, std::memory_order_relaxed);
}

void AllocatorRouter::SetThreadTempAllocatorSize(int size)
{
    if (m_TempAllocator && size > 0)
        m_TempAllocator->SetCurrentThreadCapacity(size_t(size));
}

void AllocatorRouter::FrameMaintenance(int argument)
{
    if (m_TempAllocator && m_TempAllocator->HasPerFrameUpdate())
        m_TempAllocator->PerFrameUpdate(argument);
    for (int i = 0; i < m_AllocatorCount; ++i)
        if (m_Allocators[i]->HasPerFrameUpdate())
            m_Allocators[i]->PerFrameUpdate(argument);
}

uint64_t AllocatorRouter::TotalUsedBytes() const
{
    uint64_t total = m_TempAllocator ? m_TempAllocator->UsedBytes() : 0;
    for (int i = 0; i < m_AllocatorCount; ++i)
        total += m_Allocators[i]->UsedBytes();
    return total;
}

uint64_t AllocatorRouter::TotalReservedBytes() const
{
    uint64_t total = m_TempAllocator ? m_TempAllocator->ReservedBytes() : 0;
    for (int i = 0; i < m_AllocatorCount; ++i)
        total += m_Allocators[i]->ReservedBytes();
    return total;
}

namespace
{
const char kOverviewTitle[] = "Memory overview\n\n";
const char kOverviewLine[] = "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n";

// Text appended into a caller's fixed buffer; what does not fit is cut.
struct FixedText
{
    char* data;
    size_t capacity;
    size_t length;

    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (length + 1 >= capacity)
            return;
        va_list arguments;
        va_start(arguments, format);
        int written = vsnprintf(data + length, capacity - length, format, arguments);
        va_end(arguments);
        if (written > 0)
            length += size_t(written) < capacity - length ? size_t(written) : capacity - length - 1;
    }
};

// The report is written where exhaustion cannot reach it: a static buffer, one
// report at a time. An allocation that fails while the report is being written
// (by the console or the log) must not start another report on this thread.
const size_t kReportCapacity = 30720;
char gReportText[kReportCapacity];
pthread_mutex_t gReportMutex = PTHREAD_MUTEX_INITIALIZER;
thread_local bool t_Reporting = false;
// A report that finds the static buffer taken is formatted on the stack: the
// thread writing the other report may be waiting for a lock this one holds
// (a log listener that ran out of memory), so it is never waited for. The
// report's lines and the overview fit in this.
const size_t kLocalReportCapacity = 4096;
} // namespace

void AllocatorRouter::DumpMemoryOverview(TempString& text) const
{
    text += kOverviewTitle;
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        const BaseAllocator* allocator = m_Allocators[i];
        text += FormatTempString(kOverviewLine, allocator->Name(), allocator->UsedBytes(), allocator->PeakUsedBytes(), allocator->ReservedBytes());
    }
}

void AllocatorRouter::DumpMemoryOverview(char* text, size_t capacity, size_t& length) const
{
    FixedText fixed{text, capacity, length};
    fixed.Append("%s", kOverviewTitle);
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        const BaseAllocator* allocator = m_Allocators[i];
        fixed.Append(kOverviewLine, allocator->Name(), allocator->UsedBytes(), allocator->PeakUsedBytes(), allocator->ReservedBytes());
    }
    length = fixed.length;
}

namespace
{
size_t FormatReport(char* buffer, size_t capacity, size_t size, int alignment, MemoryLabel label, int line, const char* file)
{
    FixedText text{buffer, capacity, 0};
    buffer[0] = '\0';
    text.Append("Could not allocate memory: System out of memory!\n");
    text.Append("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment, MemoryLabelName(label));
    text.Append("Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    AllocatorRouterInstance()->DumpMemoryOverview(text.data, text.capacity, text.length);
    return text.length;
}

void WriteReport(const char* text)
{
    PrintConsole("%s", text);
    EmitLogMessage(text, 0, "", 920, kLogModeFatal, 0, 0);
}
} // namespace

bool ReportOutOfMemory(size_t size, int alignment, MemoryLabel label, int line, const char* file)
{
    if (t_Reporting)
        return false;
    t_Reporting = true;
    if (pthread_mutex_trylock(&gReportMutex) == 0)
    {
        FormatReport(gReportText, kReportCapacity, size, alignment, label, line, file);
        WriteReport(gReportText);
        pthread_mutex_unlock(&gReportMutex);
    }
    else
    {
        char text[kLocalReportCapacity];
        FormatReport(text, sizeof(text), size, alignment, label, line, file);
        WriteReport(text);
    }
    t_Reporting = false;
    return true;
}

void AbortOutOfMemory(size_t size, int alignment, MemoryLabel label, int line, const char* file)
{
    ReportOutOfMemory(size, alignment, label, line, file);
    // The text again, for stderr: the static buffer may be another thread's
    // by now, and waiting for it could wait for this thread.
    char text[kLocalReportCapacity];
    size_t length = FormatReport(text, sizeof(text), size, alignment, label, line, file);
    fwrite(text, 1, length, stderr);
    fflush(stderr);
    abort();
}
