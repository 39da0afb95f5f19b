// Fills the engine's slots for the shell's device identity, URL opening, web
// connections and capture authorization, and the shell's own player-settings
// slot from the engine's settings entry point.
#include "Classes/ShellAnswers.h"

#include "Classes/AdViews.h"
#include "Classes/CameraCapture.h"
#include "Classes/DeviceIdentity.h"
#include "Classes/FullScreenMovie.h"
#include "Classes/LocationService.h"
#include "Classes/MotionSensors.h"
#include "Classes/Qorta/WWWConnection.h"
#include "Classes/QortaView.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SplashScreen.h"
#include "Classes/SystemFontCatalogue.h"
#include "Classes/UI/Keyboard.h"
#include "runtime/bindings/BindingsRegistrations.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/LocalNotifications.h"
#include "runtime/ios/RemoteNotifications.h"
#include "runtime/ios/UserAuthorizationRequests.h"

#include <algorithm>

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
    // Scripts' Screen.dpi (and the canvases that keep physical sizes) read the
    // model's density; a model the table does not know reports none.
    Registered<ScreenSlots>().DeviceDPI = [] { return std::max(DeviceDPI(), 0.0f); };

    Registered<PlayerSettingsSlots>().GetTargetResolution = GetTargetResolution;
    // Scripts' Application.OpenURL goes through the shell's scheme check.
    Registered<ApplicationBindingSlots>().OpenURL = OpenURL;
    // The engine's downloads run over the shell's connection delegate.
    RegisterWWWConnection();
    // Scripts' camera and microphone requests ask the system through the view's
    // capture authorization, whose answers come back on the answering thread.
    Registered<CaptureAuthorizationSlots>() = {QueryCaptureAuthorization, RequestCaptureAuthorization};
    Registered<ShellServiceSlots>().CaptureAccessAnswered = OnCaptureAccessAnswered;
    // The scripts' on-screen keyboard and the controller's keyboard services.
    RegisterKeyboard();
    // The device's notifications reach the engine as the shell's handles.
    InstallLocalNotifications();
    InstallRemoteNotifications();
    // The motion sensors, controllers, location and compass the scripts read.
    RegisterMotionSensors();
    RegisterLocationService();
    // Scripts' full-screen movies, stopped when the application resigns.
    RegisterFullScreenMovie();
    // Scripts' web-cam textures open the device's cameras.
    RegisterCameraCapture();
    // The splash and loading indicator between launch and the first frame.
    RegisterSplashScreen();
    // The font layer knows the system's fonts without opening them.
    RegisterSystemFontCatalogue();
    // Scripts' ad banners and interstitials.
    RegisterAdViews();
}
