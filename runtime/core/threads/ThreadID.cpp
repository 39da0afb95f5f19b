// The main thread's identity, recorded once at start-up before other threads
// exist and only read afterwards.
#include "runtime/core/threads/ThreadID.h"

static ThreadID gMainThreadID;

ThreadID CurrentThreadID()
{
    return pthread_self();
}

void SetCurrentThreadAsMain()
{
    gMainThreadID = pthread_self();
}

ThreadID MainThreadID()
{
    return gMainThreadID;
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), gMainThreadID) != 0;
}
