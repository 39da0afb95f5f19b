// Targets whose reader is managed code: the embedded runtime is started over a
// Data folder of the target's own, and its harness class (a static class in the
// target's assembly) answers Prepare(), Read(byte[]), SeedCount() and
// Seed(int). Read may throw only the errors the reader is allowed to give; any
// other managed exception reaches here and aborts, so libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>

class MonoManager;

// Starts the runtime once over the Data folder with the engine assembly and
// the target's assembly (none when empty) loaded; later calls answer the same
// manager.
MonoManager& StartManagedFuzzRuntime(const char* dataFolder, const char* assembly);
// Starts the runtime once and loads the harness; later calls answer at once.
void StartManagedFuzzHarness(const char* dataFolder, const char* assembly, const char* harnessClass);
// Adds the harness's seeds as <prefix>0, <prefix>1, ...
void WriteManagedFuzzSeeds(const char* prefix);
// Hands one input to the harness's Read.
void RunManagedFuzzInput(const uint8_t* data, size_t size);
