/*
 * Queues the request on the preload manager; its main-thread finish runs the registered unload,
 * then marks the operation done, which also happens when the slot is empty and nothing was
 * unloaded.
 */
#include "runtime/player/UnloadUnusedAssetsOperation.h"

#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadManager.h"

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    PreloadManagerInstance().Enqueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::FinishOnMainThread()
{
    // Managed references count: the scripts asked while their objects live.
    if (void (*unload)(bool) = Registered<UnloadUnusedAssetsSlots>().UnloadUnusedAssets)
        unload(true);
    MarkDone(1.0f);
}
