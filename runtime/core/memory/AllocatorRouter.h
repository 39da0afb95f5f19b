// The process-wide router from memory labels to allocators.
#pragma once

#include "runtime/core/memory/MemoryLabel.h"

class AllocatorRouter
{
public:
    // Every engine thread attaches at its start (temporary stack size, 0 for
    // the default) and detaches at its end.
    void AttachThread(int tempAllocatorSize);
    void DetachThread();
};

AllocatorRouter* AllocatorRouterInstance();
