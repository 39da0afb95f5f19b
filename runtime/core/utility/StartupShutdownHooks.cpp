// Provisional hook table; replaced by the full version.
#include "runtime/core/utility/StartupShutdownHooks.h"

void* AddStartupShutdownHook(void* tag, StartupShutdownFunction, StartupShutdownFunction, int) { return tag; }
void RunStartupHooks() {}
void RunShutdownHooks() {}
