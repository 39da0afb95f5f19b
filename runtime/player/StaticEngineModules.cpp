// The records of the seven statically linked modules. A module's record
// names its class list and internal-call registration; modules that are not
// part of this build yet carry no callbacks and each fills its own as the
// module joins.
#include "runtime/player/StaticEngineModules.h"

#include "runtime/scene/modules/EngineModules.h"

#include "runtime/animation/AnimationModule.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/gui/canvas/UIModule.h"
#include "runtime/navigation/NavigationModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/terrain/TerrainModule.h"

// The navigation internal calls are registered with all others at start-up.
void RegisterNavigationModule() { RegisterEngineModule(EngineModuleRecord{RegisterNavigationClassCallbacks, nullptr}); }
void RegisterAnimationModule() { RegisterEngineModule(EngineModuleRecord{RegisterAnimationModuleClasses, nullptr}); }
void RegisterPhysicsModule() { RegisterEngineModule(EngineModuleRecord{RegisterPhysicsClassCallbacks, nullptr}); }
void RegisterTerrainModule() { RegisterEngineModule(EngineModuleRecord{RegisterTerrainModuleClasses, nullptr}); }
void RegisterPhysics2DModule() { RegisterEngineModule(EngineModuleRecord{RegisterPhysics2DModuleClasses, nullptr}); }
// The audio bindings are registered with all others at start-up, so the
// module's own internal-call entry has nothing to do.
// The module lives as long as the process and is owned here, not by the
// interface pointer, which tests swap for stand-ins and put back.
void RegisterAudioModule()
{
    static IAudio* const audioModule = NewAudioModule();
    RegisterEngineModule(EngineModuleRecord{RegisterAudioClassCallbacks, RegisterAudioInternalCalls});
    SetIAudioInstance(audioModule);
}
// The canvas internal calls are registered with all others at start-up.
void RegisterUIModule() { RegisterEngineModule(EngineModuleRecord{RegisterUIClassCallbacks, nullptr}); }

void RegisterStaticEngineModules()
{
    RegisterNavigationModule();
    RegisterAnimationModule();
    RegisterPhysicsModule();
    RegisterTerrainModule();
    RegisterPhysics2DModule();
    RegisterAudioModule();
    RegisterUIModule();
}

void InstallStaticEngineModules()
{
    Registered<StaticEngineModuleRegistration>().RegisterStaticEngineModules = RegisterStaticEngineModules;
}
