// The engine's allocation entry points. All engine allocations go through
// these (and the global operator new/delete), which route them by label.
#pragma once

#include "runtime/core/memory/AddressSanitizerMode.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/memory/StackAllocator.h"
#include "runtime/core/memory/ThreadTempStack.h"

#include <cstddef>
#include <new>
#include <utility>

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1, // "may fail": no out-of-memory report
};

void* LabelAllocAligned(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
void* LabelRealloc(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
// The entry points' bodies behind the inline temporary-label fast path below.
void* LabelAllocRouted(size_t size, MemoryLabel label, int alignment, const char* file, int line);
void* LabelAllocOrAbortRouted(size_t size, MemoryLabel label, int alignment, const char* file, int line);
void LabelFreeRouted(void* pointer, MemoryLabel label);

// Temporary memory (label 78) is a bump of the calling thread's stack and its
// free a pop of the top block, inline at call sites that name the label as a
// constant (QORTA_MALLOC, TempString): the common short-lived scratch block
// costs no call. Everything else (other labels, labels only known at run time,
// a thread without a stack, a full stack, blocks below the top) takes the
// routed path, which keeps every check and adds no test of its own to it. The
// sanitizer build routes all labels to the system.
inline void* TryAllocateTemporaryInline(size_t size, MemoryLabel label, int alignment)
{
#if !QORTA_SYSTEM_ALLOCATOR
    if (__builtin_constant_p(label) && label == kMemTempAlloc && alignment <= 16)
    {
        if (StackAllocator* stack = t_ThreadTempStack<StackAllocator>)
            return stack->TryAllocateInBuffer(size, 16);
    }
#endif
    (void)size, (void)label, (void)alignment;
    return nullptr;
}

inline void* LabelAlloc(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    if (void* block = TryAllocateTemporaryInline(size, label, alignment))
        return block;
    return LabelAllocRouted(size, label, alignment, file, line);
}

// For callers that cannot handle null (the standard-library allocator): on
// failure the out-of-memory report is written and the process aborts.
inline void* LabelAllocOrAbort(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    if (void* block = TryAllocateTemporaryInline(size, label, alignment))
        return block;
    return LabelAllocOrAbortRouted(size, label, alignment, file, line);
}

inline void LabelFree(void* pointer, MemoryLabel label)
{
#if !QORTA_SYSTEM_ALLOCATOR
    if (__builtin_constant_p(label) && label == kMemTempAlloc)
    {
        StackAllocator* stack = t_ThreadTempStack<StackAllocator>;
        if (stack && stack->TryPopTop(pointer))
            return;
    }
#endif
    LabelFreeRouted(pointer, label);
}

#define QORTA_MALLOC(label, size) LabelAlloc((size), (label), 16, __FILE__, __LINE__)
#define QORTA_MALLOC_ALIGNED(label, size, align) LabelAlloc((size), (label), (align), __FILE__, __LINE__)
#define QORTA_REALLOC(label, pointer, size) LabelRealloc((pointer), (size), 16, (label), 0, __FILE__, __LINE__)
#define QORTA_FREE(label, pointer) LabelFree((pointer), (label))

// Constructs a T in memory of the given label: QORTA_NEW(Foo, kMemManager)(args...).
// Placement new would construct into a null block, so a failed allocation
// writes the out-of-memory report and aborts, as operator new does.
#define QORTA_NEW(type, label) new (LabelAllocOrAbort(sizeof(type), (label), alignof(type), __FILE__, __LINE__)) type

template<class T>
inline void QortaDelete(T* object, MemoryLabel label)
{
    if (object == nullptr)
        return;
    object->~T();
    LabelFree(const_cast<void*>(static_cast<const volatile void*>(object)), label);
}
#define QORTA_DELETE(object, label) QortaDelete((object), (label))

// Process start and end on the main thread (after SetCurrentThreadAsMain):
// attach creates the label allocators, detach retires them.
void StartupAttachAllocatorRouter();
void ShutdownDetachAllocatorRouter();
