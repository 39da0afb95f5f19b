// The memory-label constant table: one word per built-in label, holding the
// label's own value, for code that refers to a label by the address of its
// constant. The allocator router fills it before it is first built.
#pragma once

#include "runtime/core/memory/MemoryLabel.h"

// Entry i holds label i (0..85); filled by InitializeMemoryLabelConstants.
extern MemoryLabel gMemoryLabelConstants[kMemLabelCount];
