// Set-up that the scripting benchmarks share: the managed runtime started over
// the fixtures' Data folder, a fixture assembly loaded by a script manager,
// and the classes a scene of script components needs.
#pragma once

#include <string>

class MonoManager;

// Points the base directory at the fixtures' Data folder and starts the
// managed runtime over its Managed folder; false when the runtime is missing.
bool StartBenchScriptingRuntime();

// The same over another Data folder, for a benchmark whose assemblies must
// not join the fixtures' folder (its contents are checked by name).
bool StartBenchScriptingRuntimeOver(const std::string& data);

// Makes a script manager and loads the engine assembly and this fixture
// assembly with it.
MonoManager* LoadBenchFixtureAssembly(const char* assembly);

// The scene classes, the script classes and the script manager registered,
// every class initialized and the component requirements built.
void RegisterScriptComponentClasses();

// For benchmarks that call managed code without a scene: the main thread and
// allocator router set up here and only the script manager class registered.
void RegisterScriptManagerClassOnly();
