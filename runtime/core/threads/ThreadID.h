// Thread identity: the main thread is recorded once at start-up and compared
// against from everywhere.
#pragma once

#include <pthread.h>

typedef pthread_t ThreadID;

ThreadID CurrentThreadID();
void SetCurrentThreadAsMain();
ThreadID MainThreadID();
bool CurrentThreadIsMainThread();
