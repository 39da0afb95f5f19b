// The process arguments, kept for the whole run: whether a flag ("-name",
// any letter case) was given and which values follow it; and whether the
// player runs interactively.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <vector>

typedef std::vector<EngineString, StlAllocator<EngineString, kMemUtility>> CommandLineValues;

// Called once by the platform start-up; the arguments are not copied and
// must stay alive.
void SetupCommandLine(int argc, const char* const* argv);

bool HasCommandLineFlag(const char* name);
// The arguments after the first occurrence of the flag, up to the next one
// that begins with "-".
CommandLineValues CommandLineValuesForFlag(const char* name);
// The first of those values, or an empty string.
EngineString CommandLineValueForFlag(const char* name);

// False when "-batchmode" or "-automated" was given.
bool IsInteractiveMode();
bool IsBatchMode();
bool IsAutomated();
