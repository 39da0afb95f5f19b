// Work handed to the main thread from any thread: it runs on the main run
// loop's next turn. Objects that live on the main thread (connections,
// views) are ended this way when their owner goes away elsewhere.
#pragma once

#include <functional>

void PerformOnMainThread(std::function<void()> work);
