// Modules with global state register an initialize and a clean-up function
// from their static initializers; the player runs them at start-up and, in
// reverse order, at shut-down.
#pragma once

typedef void (*StartupShutdownFunction)();

void* AddStartupShutdownHook(void* tag, StartupShutdownFunction initialize, StartupShutdownFunction cleanup, int order);
void RunStartupHooks();
void RunShutdownHooks();
