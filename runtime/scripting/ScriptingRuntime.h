// Starting and stopping the embedded managed runtime: its root domain, the
// assembly search path, the main managed thread and the internal calls.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <vector>

typedef std::vector<EngineString, StlAllocator<EngineString, kMemString>> ScriptingDirectoryList;

// Starts the runtime with the given assembly directories (the data folder's
// "Managed" folder first) and configuration directory, and registers every
// internal call of the engine (ScriptingRuntimeRegistration, ScriptingRegistrations.h). False when the runtime
// cannot start; the caller then reports "mono intialization failed".
bool InitializeScriptingRuntime(const ScriptingDirectoryList& directories, const EngineString& configDirectory);
void CleanupScriptingRuntime();
bool IsScriptingRuntimeRunning();
// A full collection of the managed heap; nothing while the runtime is not running.
void CollectAllManagedGarbage();

// The directories given at start-up; null before and after the runtime runs.
const ScriptingDirectoryList* ScriptingAssemblyDirectories();

// Answers whether an assembly lies in one of the start-up directories.
bool PlatformAssemblyCallback(const char* assemblyFileName);

// The host's installation of the runtime: the class library folder (which a
// start-up adds to its directory list), the root the runtime finds its native
// helpers and class library under, and the folder holding its "mono/config".
struct ScriptingHostInstallation
{
    EngineString classLibraryDirectory;
    EngineString assemblyRoot;
    EngineString configRoot;
};
const ScriptingHostInstallation& GetScriptingHostInstallation();
// Lets a test point the runtime at another installation (a missing class library).
void SetScriptingHostInstallation(const ScriptingHostInstallation& installation);

// Installs the platform-assembly callback; run at every assembly reload.
void ConfigureRuntimeAssemblyPolicy();
