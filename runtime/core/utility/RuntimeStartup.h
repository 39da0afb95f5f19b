// The process-wide start and end of the engine runtime, shared by the player,
// the test programs and the benchmarks: the main thread is recorded and
// attached to the allocator router, the start-up hooks run, and the reverse
// happens once at the end (also from the C library's exit handlers).
#pragma once

// Once per process; later calls do nothing.
void RuntimeStartupOnce();
// Does nothing unless the runtime was started; registered with atexit, so a
// process that ends through exit() shuts the runtime down too.
void RuntimeShutdownAtExit();
bool IsRuntimeStarted();
