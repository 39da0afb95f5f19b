// The shared sensor calls over the engine's records and the shell's slots.
#include "runtime/bindings/SensorBindingCalls.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/scripting/ScriptingGlue.h"

AccelerationEvent ScriptAccelerationEvent(int index)
{
    AccelerationEvent event{};
    if (!GetAccelerationEvent(index, &event))
    {
        // The failed call had the address of event, so it is zeroed again to keep the returned
        // value independent of what was written there.
        event = AccelerationEvent{};
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Index out of bounds."), event);
    }
    return event;
}

LocationRecord ScriptLastLocation()
{
    // 2 is the one status that counts as running. For the others the message is only a warning: no
    // exception is raised and the last stored location is still returned.
    if (ScriptLocationServiceStatus() != 2)
        PrintConsole("Location service updates are not enabled. Check Handheld.locationServiceStatus before querying "
                     "last location.\n");
    return GetLastLocation();
}

// Without the shell's function the answer is false, the same as when the user has switched the
// service off.
bool ScriptLocationServiceEnabledByUser()
{
    const ShellSensorSlots& shell = Registered<ShellSensorSlots>();
    return shell.IsLocationServiceEnabledByUser != nullptr && shell.IsLocationServiceEnabledByUser();
}

// Answers 0 when the shell supplies no function, which ScriptLastLocation then treats as not
// running.
int ScriptLocationServiceStatus()
{
    const ShellSensorSlots& shell = Registered<ShellSensorSlots>();
    return shell.GetLocationServiceStatus != nullptr ? shell.GetLocationServiceStatus() : 0;
}

void ScriptStartLocationService(float desiredAccuracy, float updateDistance)
{
    const ShellSensorSlots& shell = Registered<ShellSensorSlots>();
    // Accuracy and distance go in before the start, so that the service begins with these values
    // and not with those of an earlier call.
    CallSlot(shell.SetLocationDesiredAccuracy, desiredAccuracy);
    CallSlot(shell.SetLocationDistanceFilter, updateDistance);
    CallSlot(shell.StartLocationService);
}

void ScriptStopLocationService() { CallSlot(Registered<ShellSensorSlots>().StopLocationService); }
