// The engine's allocation entry points and the replacements of the global
// operator new and delete. The common requests (alignment 16, a built-in label,
// the temporary label's bump) are served here without the router's full path;
// everything else goes through the router. operator new lives in this file,
// which every engine program links, because a sanitizer runtime's own operator
// new would otherwise satisfy the linker before a separate file got pulled in.
#include "runtime/core/memory/MemoryManager.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/IphoneNewLabelAllocator.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/QortaDefaultAllocator.h"
#include "runtime/core/memory/StackAllocator.h"
#include "runtime/core/memory/TLSAllocator.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace
{
typedef QortaDefaultAllocator<LowLevelAllocator> DefaultHeap;

// The router's own steps for a request of alignment 16 (or less, which rounds
// to 16) under a built-in label while the router is active; anything else
// takes the router's full path. Kept out of line so that the fast paths in the
// entry points need no stack frame.
__attribute__((noinline)) void* AllocateLabelled(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    AllocatorRouter* router = AllocatorRouterInstance();
    if (alignment <= 16 && uint32_t(label) < uint32_t(kMemLabelCount) && label != kMemTempAlloc && router->IsActive())
    {
        void* block = router->BuiltinLabelAllocator(label)->Allocate(size, 16);
        if (__builtin_expect(block == nullptr, 0) && !(options & kAllocateOptionReturnNullIfOutOfMemory))
            ReportOutOfMemory(size, 16, label, line, file);
        return block;
    }
    return router->Allocate(size, alignment, label, options, file, line);
}

// The heaps' cached blocks: a built-in label while the router is active.
__attribute__((noinline)) void* AllocateFromHeap(size_t size, MemoryLabel label, int options, const char* file, int line)
{
    if (AllocatorRouter* router = AllocatorRouter::ActiveInstance())
    {
        BaseAllocator* allocator = router->BuiltinLabelAllocator(label);
        void* block = nullptr;
        if (allocator->GetFastPath() == BaseAllocator::kDefaultHeapFastPath)
            block = static_cast<DefaultHeap*>(allocator)->TryAllocateFast(size);
        else if (allocator->GetFastPath() == BaseAllocator::kNewDeleteFastPath)
            block = static_cast<IphoneNewLabelAllocator*>(allocator)->TryAllocateFast(size);
        if (block)
            return block;
    }
    return AllocateLabelled(size, 16, label, options, file, line);
}

// The temporary label's bump, inline here so that it needs no stack frame; a
// thread has a stack only while the router is active (threads attach after
// the main thread and detach before it).
__attribute__((always_inline)) inline void* AllocateInline(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    if (alignment <= 16)
    {
        if (label == kMemTempAlloc)
        {
            if (StackAllocator* stack = TLSAllocator<StackAllocator>::CurrentThreadStack())
            {
                if (void* block = stack->TryAllocateInBuffer(size, 16))
                    return block;
            }
        }
        else if (uint32_t(label) < uint32_t(kMemLabelCount))
            return AllocateFromHeap(size, label, options, file, line);
    }
    return AllocateLabelled(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void FreeLabelled(void* pointer, MemoryLabel label)
{
    AllocatorRouter* router = AllocatorRouterInstance();
    if (label != kMemTempAlloc && uint32_t(label) < uint32_t(kMemLabelCount) && router->IsActive())
    {
        if (!router->BuiltinLabelAllocator(label)->TryDeallocate(pointer))
            router->DeallocateUnlabelled(pointer);
        return;
    }
    router->Deallocate(pointer, label);
}

// A built-in label's heap frees its own cached blocks in one step; a block it
// certainly does not own goes to the owner search, as the router's free does.
__attribute__((noinline)) void FreeToHeap(void* pointer, MemoryLabel label)
{
    if (AllocatorRouter* router = AllocatorRouter::ActiveInstance())
    {
        BaseAllocator* allocator = router->BuiltinLabelAllocator(label);
        BaseAllocator::FastFree result = BaseAllocator::kFastFreeUnknown;
        if (allocator->GetFastPath() == BaseAllocator::kDefaultHeapFastPath)
            result = static_cast<DefaultHeap*>(allocator)->TryDeallocateFast(pointer);
        else if (allocator->GetFastPath() == BaseAllocator::kNewDeleteFastPath)
            result = static_cast<IphoneNewLabelAllocator*>(allocator)->TryDeallocateFast(pointer);
        if (result == BaseAllocator::kFastFreeDone)
            return;
        if (result == BaseAllocator::kFastFreeNotOwned)
            return router->DeallocateUnlabelled(pointer);
    }
    FreeLabelled(pointer, label);
}
} // namespace

void* LabelAllocRouted(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    return AllocateInline(size, alignment, label, kAllocateOptionNone, file, line);
}

void* LabelAllocAligned(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    return AllocateInline(size, alignment, label, options, file, line);
}

void* LabelRealloc(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    return AllocatorRouterInstance()->Reallocate(pointer, size, alignment, label, options, file, line);
}

// The temporary label's top block is popped at once: only the calling thread's
// stack can own it, whether or not the router is active. A built-in label's
// allocator frees its own blocks in one step; a block it does not own goes to
// the owner search, as the router's free does.
void LabelFreeRouted(void* pointer, MemoryLabel label)
{
    if (!pointer)
        return;
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = TLSAllocator<StackAllocator>::CurrentThreadStack();
        if (stack && stack->TryPopTop(pointer))
            return;
        return FreeLabelled(pointer, label);
    }
    if (uint32_t(label) < uint32_t(kMemLabelCount))
        return FreeToHeap(pointer, label);
    FreeLabelled(pointer, label);
}

void StartupAttachAllocatorRouter()
{
    AllocatorRouterInstance()->AttachThread(0);
}

void ShutdownDetachAllocatorRouter()
{
    AllocatorRouterInstance()->DetachThread();
}

TempString FormatTempString(const char* format, ...)
{
    char buffer[10240];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return TempString(buffer);
}

// Every form of the global operator new and delete goes through the router
// under label 2 ("NewDelete"). A throwing form never returns null (the caller
// would use it): a failure writes the out-of-memory report and aborts with its
// text. The non-throwing forms report and return null.
namespace
{
const char kOverloadedNew[] = "Overloaded New";
const char kOverloadedNewArray[] = "Overloaded New[]";

inline void* NewBlock(size_t size, int alignment, const char* file)
{
    return LabelAllocAligned(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}
inline void* NewBlockOrAbort(size_t size, int alignment, const char* file)
{
    void* block = LabelAllocAligned(size, alignment, kMemNewDelete, kAllocateOptionReturnNullIfOutOfMemory, file, 0);
    if (__builtin_expect(block == nullptr, 0))
        AbortOutOfMemory(size, AllocatorRouter::RoundAlignment(alignment), kMemNewDelete, 0, file);
    return block;
}
inline void DeleteBlock(void* pointer)
{
    LabelFree(pointer, kMemNewDelete);
}
} // namespace

void* LabelAllocOrAbortRouted(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    void* block = LabelAllocAligned(size, alignment, label, kAllocateOptionReturnNullIfOutOfMemory, file, line);
    if (__builtin_expect(block == nullptr, 0))
        AbortOutOfMemory(size, AllocatorRouter::RoundAlignment(alignment), label, line, file);
    return block;
}

void* operator new(size_t size) { return NewBlockOrAbort(size ? size : 4, 16, kOverloadedNew); }
void* operator new[](size_t size) { return NewBlockOrAbort(size ? size : 4, 16, kOverloadedNewArray); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, kOverloadedNew); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, kOverloadedNewArray); }
void* operator new(size_t size, std::align_val_t alignment) { return NewBlockOrAbort(size ? size : 4, int(alignment), kOverloadedNew); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewBlockOrAbort(size ? size : 4, int(alignment), kOverloadedNewArray); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewBlock(size, int(alignment), kOverloadedNew); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewBlock(size, int(alignment), kOverloadedNewArray); }

void operator delete(void* pointer) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, size_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, size_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
