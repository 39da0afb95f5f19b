// Routes the lower modules' registrations to the bindings and the player.
#include "runtime/bindings/InstallEngineRegistrations.h"

#include "runtime/bindings/CurveGradientBindings.h"
#include "runtime/bindings/EventBindings.h"
#include "runtime/bindings/GUIStyleBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/ios/GameCenterService.h"
#include "runtime/ios/HardwareStatsReport.h"
#include "runtime/ios/KeyboardOnScreen.h"
#include "runtime/ios/MotionSensors.h"
#include "runtime/ios/UserAuthorizationRequests.h"
#include "runtime/player/StaticEngineModules.h"

// Links the lower modules to the bindings and the player. The first call only stores
// RegisterAllInternalCalls in the runtime's registration; the rows are registered when the runtime
// starts, so this has to run before that.
void InstallEngineRegistrations()
{
    InstallInternalCallTable();
    // RegisterAllInternalCalls makes this same call again at runtime start, before the modules'
    // own calls are registered.
    InstallStaticEngineModules();
    InstallGuiEventQueueSlots();
    InstallGUIStyleFieldSlots();
    InstallScriptFieldRecordCheck();
    InstallUserAuthorizationRequests();
    InstallKeyboardOnScreen();
    InstallHardwareStatsReport();
    InstallGameCenterService();
    InstallMotionSensors();
}
