// The registrations that only the top of the engine can make: the internal
// calls of the bindings and the list of statically linked modules. Every
// program that runs the engine (the player, the test programs, the managed
// test host, the benchmarks and the fuzz targets) calls this once at start-up,
// before the managed runtime or the module table is first used.
#pragma once

void InstallEngineRegistrations();
