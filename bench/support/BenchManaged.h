// Set-up that the scripting benchmarks share: the managed runtime started over
// the fixtures' Data folder, a fixture assembly loaded by a script manager,
// and the classes a scene of script components needs.
#pragma once

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <string>

class MonoManager;

// Points the base directory at the fixtures' Data folder and starts the
// managed runtime over its Managed folder; false when the runtime is missing.
bool StartBenchScriptingRuntime();

// The same over another Data folder, for a benchmark whose assemblies must
// not join the fixtures' folder (its contents are checked by name).
bool StartBenchScriptingRuntimeOver(const std::string& data);

// The engine as the player brings it up before a scene: the class registry
// with the script manager's class, every class initialized and
// post-initialized, the message handler table, and the tag manager with the
// default tags and layers. The caller adds its other global managers.
void StartBenchPlayerEngine();

// After a benchmark's own classes: the script manager's class, the message
// handler table, every class registered and initialized, the table built.
void FinishBenchClassRegistration();

// Starts the managed runtime over BenchDataFolderBeside(folder) and loads the
// engine assembly, the game assembly and `assembly` there: the class
// `nameSpace`.Fixture of `assembly`, null when the runtime or it is missing.
MonoClass* LoadBenchGameFixture(const char* folder, const char* assembly, const char* nameSpace);

// A benchmark's world, started once a process by `start` (its fixture class,
// null when something is missing): later calls return the first one's answer.
// One per lambda type, so one per benchmark's start-up.
template<class Start>
MonoClass* BenchWorldOnce(Start&& start)
{
    static MonoClass* const fixture = start();
    return fixture;
}

// The fixture, or null with the benchmark skipped for `missing` (what its
// world lacks).
MonoClass* BenchFixtureOrSkip(benchmark::State& state, MonoClass* fixture, const char* missing);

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
