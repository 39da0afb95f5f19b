// The shared dictionary buffer is made on first use and freed at shut-down.
#include "runtime/serialize/LzmaBuffer.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

namespace
{
// Serves the decoder's large dictionary requests from one lazily made buffer and passes other
// requests to the labelled allocator. Allocation and release meet in one shared record, whose
// mutex guards both the pointer and the in-use flag. A request that finds the buffer taken falls
// through to an ordinary allocation, so a second decoder never waits for the first. Release tells
// the two kinds apart by comparing pointers.
struct SharedLzmaBuffer
{
    Mutex mutex;
    void* buffer = nullptr;
    bool inUse = false;
};

SharedLzmaBuffer& Shared()
{
    // Allocated with new and not deleted, so the mutex is still valid for calls made while static
    // objects are being destroyed.
    static SharedLzmaBuffer* shared = new SharedLzmaBuffer;
    return *shared;
}

void FreeSharedLzmaBuffer()
{
    SharedLzmaBuffer& shared = Shared();
    Mutex::AutoLock lock(shared.mutex);
    // A buffer that a decoder still holds is left alone, since freeing it would pull memory from
    // under that decoder.
    if (shared.buffer != nullptr && !shared.inUse)
    {
        QORTA_FREE(kMemSerialization, shared.buffer);
        shared.buffer = nullptr;
    }
}

void* gLzmaBufferHook = AddStartupShutdownHook(&gLzmaBufferHook, nullptr, FreeSharedLzmaBuffer, 0);

bool IsSharedDictionaryRequest(size_t size)
{
    // Accepts 8388608 up to and including 8392704 bytes. Smaller dictionaries go to the ordinary
    // path rather than occupy the big buffer.
    return size >= kLzmaSharedDictionarySize && size <= kLzmaSharedDictionarySize + kLzmaSharedBufferSlack;
}
} // namespace

void* LzmaBufferAlloc(size_t size)
{
    if (IsSharedDictionaryRequest(size))
    {
        SharedLzmaBuffer& shared = Shared();
        Mutex::AutoLock lock(shared.mutex);
        if (!shared.inUse)
        {
            // Made at the full upper bound, not at the requested size, because later requests
            // anywhere in the accepted range reuse it.
            if (shared.buffer == nullptr)
                shared.buffer = LabelAllocAligned(kLzmaSharedDictionarySize + kLzmaSharedBufferSlack, 16,
                                                  kMemSerialization, kAllocateOptionReturnNullIfOutOfMemory,
                                                  __FILE__, __LINE__);
            if (shared.buffer != nullptr)
            {
                shared.inUse = true;
                return shared.buffer;
            }
        }
    }
    // Also reached when the shared buffer could not be allocated. A zero size becomes one byte,
    // and null means out of memory.
    return LabelAllocAligned(size == 0 ? 1 : size, 16, kMemSerialization, kAllocateOptionReturnNullIfOutOfMemory,
                             __FILE__, __LINE__);
}

void LzmaBufferFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    SharedLzmaBuffer& shared = Shared();
    {
        Mutex::AutoLock lock(shared.mutex);
        if (pointer == shared.buffer)
        {
            // The memory stays allocated for the next decoder; just the claim on it ends.
            shared.inUse = false;
            return;
        }
    }
    QORTA_FREE(kMemSerialization, pointer);
}

bool LzmaSharedBufferInUse()
{
    SharedLzmaBuffer& shared = Shared();
    Mutex::AutoLock lock(shared.mutex);
    return shared.inUse;
}
