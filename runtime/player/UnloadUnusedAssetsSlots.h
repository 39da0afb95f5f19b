// The collection of unreferenced assets, run by the unload operation on the
// main thread. Empty until its owner fills it; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct UnloadUnusedAssetsSlots
{
    void (*UnloadUnusedAssets)(bool followManagedReferences);
};

