// Fills the engine's slots for the shell's device identity, URL opening and
// web connections, and the shell's own player-settings slot from the engine's
// settings entry point.
#include "Classes/ShellAnswers.h"

#include "Classes/DeviceIdentity.h"
#include "Classes/Qorta/WWWConnection.h"
#include "Classes/ShellRegistrations.h"
#include "runtime/bindings/BindingsRegistrations.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/ios/EngineSettingsEntries.h"

void RegisterShellAnswers()
{
    ShellDeviceIdentitySlots identity{};
    identity.DeviceIdentifier = DeviceIdentifier;
    identity.VendorIdentifier = VendorIdentifier;
    identity.AdvertisingIdentifier = AdvertisingIdentifier;
    identity.AdvertisingTrackingEnabled = AdvertisingTrackingEnabled;
    identity.DeviceName = DeviceName;
    identity.SystemName = SystemName;
    identity.SystemVersion = SystemVersion;
    identity.DeviceModel = DeviceModel;
    identity.DeviceGeneration = DeviceGeneration;
    Registered<ShellDeviceIdentitySlots>() = identity;

    Registered<PlayerSettingsSlots>().GetTargetResolution = GetTargetResolution;
    // Scripts' Application.OpenURL goes through the shell's scheme check.
    Registered<ApplicationBindingSlots>().OpenURL = OpenURL;
    // The engine's downloads run over the shell's connection delegate.
    RegisterWWWConnection();
}
