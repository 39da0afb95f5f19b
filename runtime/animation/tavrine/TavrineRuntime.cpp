// The runtime's start-up: its tables are filled here, on the main thread,
// before any loading thread can ask for them.
#include "runtime/animation/tavrine/TavrineRuntime.h"

#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/GenericBindings.h"
#include "runtime/animation/tavrine/PlugNames.h"
#include "runtime/animation/tavrine/StateMachine.h"

namespace tavrine
{
void RegisterTavrineRuntime()
{
    InitPlugNameHashes();
    InitGenericBindingNames();
    RegisterAvatarConstantRenames();
    RegisterControllerConstantFieldRenames();
    RegisterStateConstantFieldRenames();
}
} // namespace tavrine
