// The collection of unreferenced assets, run by the unload operation on the
// main thread. Empty until its owner fills it; an empty slot is skipped.
#pragma once

struct UnloadUnusedAssetsSlots
{
    void (*UnloadUnusedAssets)(bool followManagedReferences);
};

UnloadUnusedAssetsSlots& GetUnloadUnusedAssetsSlots();
