// An operation of the loading thread's queue: a half that runs on the loading
// thread, and a half that the main thread runs before the operation counts as
// complete, when it asks for one.
#pragma once

#include "runtime/scene/object/AsyncOperation.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    virtual void RunOnLoadingThread() = 0;
    virtual void FinishOnMainThread() = 0;
    virtual bool NeedsMainThreadFinish() = 0;
    // A queued operation that answers true makes the frame wait until the
    // queue is idle.
    virtual bool MustFinishThisFrame() { return false; }
};
