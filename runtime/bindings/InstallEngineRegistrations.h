// The registrations that only the top of the engine can make: the internal
// calls of the bindings and the list of statically linked modules. Every
// program that starts the managed runtime (the player, the test programs of
// the object model and above, the managed test host, the managed benchmarks
// and fuzz targets) calls this once at start-up, before the runtime or the
// module table is first used; a program that only registers classes calls
// InstallStaticEngineModules (runtime/player/StaticEngineModules.h).
#pragma once

void InstallEngineRegistrations();
