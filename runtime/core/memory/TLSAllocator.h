// The per-thread temporary allocator ("ALLOC_TEMP_THREAD", label 78): a facade
// that forwards to the calling thread's own stack allocator.
#pragma once

#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/ThreadTempStack.h"
#include "runtime/core/threads/Mutex.h"

#include <atomic>

template<class Stack>
class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Only blocks of the calling thread's stack; null otherwise.
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // The calling thread's stack, or any attached thread's stack buffer.
    bool Contains(const void* pointer) override;
    bool IsUsable() override;
    size_t UsedBytes() const override;
    size_t UsedBytesWithOverhead() const override;
    size_t ReservedBytes() const override;
    size_t PeakUsedBytes() const override { return 0; }
    size_t BlockSize(const void* block) const override { return Stack::BlockSizeOf(block); }
    void AttachThread(void* stack) override;
    void DetachThread() override;

    // Frees the block only when the calling thread's stack owns it.
    bool TryDeallocate(void* block) override;
    static Stack* CurrentThreadStack() { return t_ThreadTempStack<Stack>; }
    // Replaces the calling thread's stack buffer; its stack must be empty.
    bool SetCurrentThreadCapacity(size_t capacity);

private:
    template<class Function>
    size_t Sum(Function function) const;

    static std::atomic<int> s_InstanceCount;

    // Attached stacks; guarded so that another thread can mark a block freed
    // while the owner can neither detach nor swap its buffer.
    mutable Mutex m_AttachedMutex;
    Stack* m_Attached = nullptr;
};
