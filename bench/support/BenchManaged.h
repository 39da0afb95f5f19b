// Set-up that the scripting benchmarks share: the managed runtime started over
// the fixtures' Data folder, a fixture assembly loaded by a script manager,
// and the classes a scene of script components needs.
#pragma once

#include <mono/metadata/object.h>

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

// The Data folder of a benchmark whose assemblies stand apart from the
// fixtures': `folder`/Data beside the fixtures' folder.
std::string BenchDataFolderBeside(const char* folder);

// The static method `name` of a fixture class taking `arguments` arguments
// (null when there is none).
MonoMethod* BenchFixtureMethod(MonoClass* fixture, const char* name, int arguments = 1);

// Calls a static `int Method(int)`; -1 when the method is null, throws or
// returns nothing.
int CallBenchInt(MonoMethod* method, int argument);
