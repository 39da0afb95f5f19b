// The statically linked engine modules (navigation, animation, 3D physics,
// terrain, 2D physics, audio, UI): each makes itself known through one record
// whose callbacks register its classes and its internal calls.
#pragma once

#include "runtime/scene/SceneRegistrations.h"

struct EngineModuleRecord
{
    void (*registerClasses)(void* context); // may be null
    void (*registerInternalCalls)();        // may be null
};

enum { kMaxEngineModules = 10 };

// Appends the record and returns the new count; a full table refuses the
// record and returns the count unchanged.
int RegisterEngineModule(const EngineModuleRecord& record);
int EngineModuleCount();

// Either entry fills an empty table with the static modules first (the
// player's list, reached through StaticEngineModuleRegistration); records
// appended by a callback are run as well.
void RegisterModuleClasses(void* context);
void RegisterModuleInternalCalls();
