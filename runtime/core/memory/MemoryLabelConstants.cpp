// Filled at run time rather than as a constant initialiser: the router calls
// this from its one-time construction, and what it fills must not depend on
// the order in which static constructors run.
#include "runtime/core/memory/MemoryLabelConstants.h"

MemoryLabel gMemoryLabelConstants[kMemLabelCount];

void InitializeMemoryLabelConstants()
{
    for (MemoryLabel label = 0; label < kMemLabelCount; ++label)
        gMemoryLabelConstants[label] = label;
}
