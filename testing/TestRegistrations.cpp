// Linked whole into the test programs of the object model and the modules
// above it: their tests start the managed runtime and the module table, so the
// engine's registrations are installed before main, as a program start does.
#include "runtime/bindings/InstallEngineRegistrations.h"

namespace
{
[[maybe_unused]] const bool gInstalled = (InstallEngineRegistrations(), true);
} // namespace
