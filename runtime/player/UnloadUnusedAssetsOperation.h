// The scripts' asynchronous request to unload unreferenced assets: queued
// behind the loads picked before it, it runs the unload on the main thread.
#pragma once

#include "runtime/player/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queued; the caller holds the creator's reference.
    static UnloadUnusedAssetsOperation* Create();

    void RunOnLoadingThread() override {}
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }

private:
    UnloadUnusedAssetsOperation() = default;
    ~UnloadUnusedAssetsOperation() override = default;
};
