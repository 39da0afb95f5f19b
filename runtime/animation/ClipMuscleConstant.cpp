// The allocator scope of the clip constant's transfer.
#include "runtime/animation/ClipMuscleConstant.h"

namespace
{
thread_local tavrine::memory::ChainedAllocator* tCurrentClipAllocator = nullptr;
}

ClipAllocatorScope::ClipAllocatorScope(tavrine::memory::ChainedAllocator* allocator)
    : m_Previous(tCurrentClipAllocator)
{
    tCurrentClipAllocator = allocator;
}

ClipAllocatorScope::~ClipAllocatorScope() { tCurrentClipAllocator = m_Previous; }

tavrine::memory::ChainedAllocator* ClipAllocatorScope::Current() { return tCurrentClipAllocator; }

size_t ClipMuscleConstant::FixedMemoryBound()
{
    // Five arrays and two records, each padded to at most 16 bytes.
    return sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(ValueArrayConstant) + 7 * 16;
}
