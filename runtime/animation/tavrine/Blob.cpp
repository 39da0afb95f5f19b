// The stored-form allocator scope and the redirected-array skip.
#include "runtime/animation/tavrine/Blob.h"

#include "runtime/core/log/Log.h"

namespace tavrine
{
namespace memory
{
namespace
{
// Scopes nest like a stack on each thread: a scope saves the allocator it found, puts its own in
// place and restores the saved one when it ends, so blob reads on another thread see only their
// own.
thread_local Allocator* tCurrentTransferAllocator = nullptr;
}

TransferAllocatorScope::TransferAllocatorScope(Allocator* allocator) : m_Previous(tCurrentTransferAllocator)
{
    tCurrentTransferAllocator = allocator;
}

// Scopes on a thread must end in reverse order of their start, or an outlived allocator becomes
// current again.
TransferAllocatorScope::~TransferAllocatorScope() { tCurrentTransferAllocator = m_Previous; }

Allocator* TransferAllocatorScope::Current() { return tCurrentTransferAllocator; }
} // namespace memory

namespace detail
{
void SkipRedirectedArray(BinaryReadTransfer& transfer, size_t elementSize, const char* kind)
{
    int32_t count = 0;
    transfer.ReadResourceImageArray(elementSize, count);
    LogStringFormat(kLogModeError, 0, "Animation %s stored in a resource image is not supported; it is left empty", kind);
}
} // namespace detail
} // namespace tavrine
