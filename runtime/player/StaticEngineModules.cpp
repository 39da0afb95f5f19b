// The records of the seven statically linked modules. A module's record
// names its class list and internal-call registration; modules that are not
// part of this build yet carry no callbacks and each fills its own as the
// module joins.
#include "runtime/player/StaticEngineModules.h"

#include "runtime/scene/modules/EngineModules.h"

#include "runtime/audio/AudioModule.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

namespace
{
// The UI module's classes that exist so far: the rectangle transform that
// game objects and transforms already deal with.
void RegisterUIModuleClasses(void*) { RegisterClass_RectTransform(); }
} // namespace

void RegisterNavigationModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterAnimationModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterPhysicsModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterTerrainModule() { RegisterEngineModule(EngineModuleRecord{nullptr, nullptr}); }
void RegisterPhysics2DModule() { RegisterEngineModule(EngineModuleRecord{RegisterPhysics2DModuleClasses, nullptr}); }
// The audio bindings are registered with all others at start-up, so the
// module's own internal-call entry has nothing to do.
void RegisterAudioModule()
{
    RegisterEngineModule(EngineModuleRecord{RegisterAudioClassCallbacks, RegisterAudioInternalCalls});
    SetIAudioInstance(NewAudioModule());
}
void RegisterUIModule() { RegisterEngineModule(EngineModuleRecord{RegisterUIModuleClasses, nullptr}); }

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
