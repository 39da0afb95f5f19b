// Per-thread temporary allocator. The owning thread works on its stack without
// a lock; a block freed by another thread is found among the attached stacks
// and only marked freed, for its owner to reclaim.
#include "runtime/core/memory/TLSAllocator.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/StackAllocator.h"

// Serves temporary memory from the calling thread's own stack, reached through a thread-local
// pointer, so the owner's allocations and frees take no list lock. AttachThread sets that pointer
// and links the stack into a shared list; DetachThread undoes both and deletes the stack. The
// list, guarded by m_AttachedMutex, serves frees from other threads, ownership checks and the
// statistics.
template<class Stack>
std::atomic<int> TLSAllocator<Stack>::s_InstanceCount{0};

template<class Stack>
TLSAllocator<Stack>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // fetch_add returns the old count, so a second live instance gives 1 + 1 = 2 and is reported;
    // construction still goes on. Instances with the same Stack type share one thread-local slot.
    if (s_InstanceCount.fetch_add(1) + 1 > 1)
        EmitLogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", 18, kLogModeError, 0, 0);
}

template<class Stack>
TLSAllocator<Stack>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1);
}

template<class Stack>
bool TLSAllocator<Stack>::IsUsable()
{
    return t_ThreadTempStack<Stack> != nullptr;
}

template<class Stack>
void* TLSAllocator<Stack>::Allocate(size_t size, int alignment)
{
    Stack* stack = t_ThreadTempStack<Stack>;
    return stack ? stack->Allocate(size, alignment) : nullptr;
}

template<class Stack>
void* TLSAllocator<Stack>::Reallocate(void* block, size_t size, int alignment)
{
    Stack* stack = t_ThreadTempStack<Stack>;
    if (!stack || !stack->Contains(block))
        return nullptr;
    return stack->Reallocate(block, size, alignment);
}

template<class Stack>
bool TLSAllocator<Stack>::TryDeallocate(void* block)
{
    Stack* stack = t_ThreadTempStack<Stack>;
    if (!stack || !stack->Contains(block))
        return false;
    stack->Deallocate(block);
    return true;
}

template<class Stack>
void TLSAllocator<Stack>::Deallocate(void* block)
{
    if (!block || TryDeallocate(block))
        return;
    Mutex::AutoLock lock(m_AttachedMutex);
    for (Stack* stack = m_Attached; stack; stack = stack->m_NextAttached)
    {
        if (stack->InBuffer(block))
        {
            // Runs with the lock held: DetachThread needs the same lock to unlink this stack
            // before deleting it.
            stack->DeallocateFromOtherThread(block);
            return;
        }
    }
}

template<class Stack>
bool TLSAllocator<Stack>::Contains(const void* pointer)
{
    Stack* stack = t_ThreadTempStack<Stack>;
    if (stack && stack->Contains(pointer))
        return true;
    Mutex::AutoLock lock(m_AttachedMutex);
    for (Stack* other = m_Attached; other; other = other->m_NextAttached)
    {
        if (other->InBuffer(pointer))
            return true;
    }
    return false;
}

template<class Stack>
template<class Function>
size_t TLSAllocator<Stack>::Sum(Function function) const
{
    // Keeps the stacks alive during the walk. Owners allocate without this lock, so the total may
    // already be out of date on return.
    Mutex::AutoLock lock(m_AttachedMutex);
    size_t total = 0;
    for (Stack* stack = m_Attached; stack; stack = stack->m_NextAttached)
        total += function(stack);
    return total;
}

template<class Stack>
size_t TLSAllocator<Stack>::UsedBytes() const
{
    return Sum([](Stack* stack) { return stack->UsedBytes(); });
}

template<class Stack>
size_t TLSAllocator<Stack>::UsedBytesWithOverhead() const
{
    return Sum([](Stack* stack) { return stack->UsedBytesWithOverhead(); });
}

template<class Stack>
size_t TLSAllocator<Stack>::ReservedBytes() const
{
    return Sum([](Stack* stack) { return stack->ReservedBytes(); });
}

// Takes over the stack, which DetachThread later deletes under kMemManager. The cast is unchecked,
// so data must point to a Stack.
template<class Stack>
void TLSAllocator<Stack>::AttachThread(void* data)
{
    Stack* stack = static_cast<Stack*>(data);
    t_ThreadTempStack<Stack> = stack;
    Mutex::AutoLock lock(m_AttachedMutex);
    stack->m_NextAttached = m_Attached;
    m_Attached = stack;
}

template<class Stack>
void TLSAllocator<Stack>::DetachThread()
{
    Stack* stack = t_ThreadTempStack<Stack>;
    if (!stack)
        return;
    t_ThreadTempStack<Stack> = nullptr;
    {
        Mutex::AutoLock lock(m_AttachedMutex);
        // link is the address of the pointer that leads to the current stack, at first m_Attached
        // itself, so removing the head needs no separate case.
        for (Stack** link = &m_Attached; *link; link = &(*link)->m_NextAttached)
        {
            if (*link == stack)
            {
                *link = stack->m_NextAttached;
                break;
            }
        }
    }
    // Comes after the unlinking, when no other thread can reach the stack through the list.
    QORTA_DELETE(stack, kMemManager);
}

template<class Stack>
bool TLSAllocator<Stack>::SetCurrentThreadCapacity(size_t capacity)
{
    Stack* stack = t_ThreadTempStack<Stack>;
    if (!stack)
        return false;
    // Other threads call InBuffer under this lock, so the buffer must not be swapped without it.
    Mutex::AutoLock lock(m_AttachedMutex);
    return stack->SetCapacity(capacity);
}

// The method bodies are in this source file, so another Stack type needs its own line here to
// link.
template class TLSAllocator<StackAllocator>;
