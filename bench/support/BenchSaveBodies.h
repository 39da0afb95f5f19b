// Set-up that the save benchmarks share: the managed runtime started over the
// save assemblies' own Data folder and a fixture class's bodies, static
// methods that take nothing and return an Int32, called through thunks.
#pragma once

#include <cstdint>

#include <mono/metadata/object.h>

typedef int32_t (*SaveBodyThunk)(MonoException** exception);

// Starts the runtime, finds the class in SaveBenchFixture.dll, looks up the
// named bodies into bodies[0..count) and runs the class's Prepare body, which
// must answer 1. False when any of that is missing or fails.
bool StartSaveBench(const char* className, const char* const* names, int count, SaveBodyThunk* bodies);

// False when the body raised.
bool CallSaveBody(SaveBodyThunk body);
