// The records of the seven statically linked modules. A module's record
// names its class list and internal-call registration; none of the seven
// modules is part of this build yet, so their records carry no callbacks and
// each fills its own as the module joins.
#include "runtime/core/modules/EngineModules.h"

void RegisterNavigationModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterAnimationModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterPhysicsModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterTerrainModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterPhysics2DModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterAudioModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterUIModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
