// The settings, notification, ad and device entry points: thin forwarders to
// the player and quality settings, the deferred script events and the slots
// of the services that own the rest.
#include "runtime/ios/EngineSettingsEntries.h"

#include "runtime/device/ApplicationFolders.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scripting/PendingScriptEvents.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>

namespace
{
    // Stands for no restriction. It is also the fallback used before the player settings exist, so
    // the API check lets everything through at that point.
    const int kAnyRenderingApi = -1;
    const int kDefaultDisplayLinkFrameRate = 30;
    const int kMaximumDisplayLinkFrameRate = 60;
    const int kMaximumAntiAliasingSamples = 4;

    // Reads one setting through a pointer to member, so the null check on the settings lives in
    // one place. T is deduced from both the field and the fallback, so a fallback of another type
    // than the field doesn't compile.
    template<class T>
    T PlayerSetting(T PlayerSettings::*field, T fallback)
    {
        const PlayerSettings* settings = PlayerSettingsPointer();
        return settings ? settings->*field : fallback;
    }

    // Calls a service's slot when something has been installed in it. With an empty slot the call
    // is dropped: nothing is queued for a service that is installed later.
    template<class Slot, class... Args>
    void CallIfFilled(Slot slot, Args... args)
    {
        if (slot)
            slot(args...);
    }
}

extern "C" bool EngineAllowsRenderingApi(int api)
{
    const int target = PlayerSetting(&PlayerSettings::m_TargetIOSGraphics, kAnyRenderingApi);
    // The target is the highest API allowed: a target of 3 accepts 2 and 3 and refuses 4, while -1
    // accepts any value.
    return target == kAnyRenderingApi || target >= api;
}

extern "C" bool EngineHasRenderingApiDevice(int api)
{
    const int kind = RendererKindForGraphicsApi(api);
    // Two conditions must hold: the API number maps to a renderer kind, and a factory for that
    // kind has been registered. A known kind without a factory still answers false.
    return kind != kGfxRendererNull && HasGfxDeviceFactory(kind);
}

extern "C" bool HasGLExtension(const char* name)
{
    bool (*hasExtension)(const char*) = Registered<GLExtensionSlots>().HasGLExtensionString;
    // The order matters: the slot and then the name are tested before the call, so an empty slot
    // or a null name answers false without reaching the back end.
    return hasExtension && name && hasExtension(name);
}

extern "C" bool GetUse32BitDisplayBuffer()
{
    return PlayerSetting(&PlayerSettings::m_Use32BitDisplayBuffer, false);
}

extern "C" bool GetUse24BitDepthBuffer()
{
    return PlayerSetting(&PlayerSettings::m_Use24BitDepthBuffer, false);
}

extern "C" bool GetUseOSAutorotation()
{
    return PlayerSetting(&PlayerSettings::m_UseOSAutorotation, false);
}

extern "C" int GetTargetResolution()
{
    return PlayerSetting(&PlayerSettings::m_TargetResolution, 0);
}

extern "C" int GetAccelerometerFrequency()
{
    return PlayerSetting(&PlayerSettings::m_AccelerometerFrequency, 0);
}

extern "C" int GetActivityIndicatorStyle()
{
    return PlayerSetting(&PlayerSettings::m_IOSShowActivityIndicatorOnLoading, 0);
}

extern "C" int GetAntiAliasingSamples(int defaultSamples)
{
    const QualitySettings* quality = QualitySettingsPointer();
    // The list of levels is tested before GetCurrent, so the current level is asked for only when
    // there is at least one. Otherwise the caller's default is used.
    const int samples = quality && !quality->m_QualitySettings.empty() ? quality->GetCurrent().antiAliasing : defaultSamples;
    // The caller's default passes through the clamp as well: 8 becomes 4, -1 becomes 0 and 2 stays
    // 2.
    return std::clamp(samples, 0, kMaximumAntiAliasingSamples);
}

extern "C" int GetDisplayLinkFrameRate()
{
    const int rate = GetTargetFrameRate();
    // Tested before the upper limit, since the minimum alone would let -1 through as a rate. So -1
    // gives 30, 45 stays 45 and 120 gives 60.
    if (rate <= 0)
        return kDefaultDisplayLinkFrameRate;
    return std::min(rate, kMaximumDisplayLinkFrameRate);
}

extern "C" int GetSelectedRenderingApi()
{
    int (*selected)() = Registered<ShellInterfaceSlots>().SelectedRenderingApi;
    // An empty slot answers 0, which is none of the API numbers 2, 3 and 4.
    return selected ? selected() : 0;
}

extern "C" void NotifyLocalNotificationReceived(const void* notification)
{
    CallIfFilled(Registered<NotificationServicesSlots>().AppendReceivedLocalNotification, notification);
}

extern "C" void NotifyRemoteNotificationReceived(const void* payload)
{
    CallIfFilled(Registered<NotificationServicesSlots>().AppendReceivedRemoteNotification, payload);
}

extern "C" void NotifyRemoteNotificationsRegistered(const void* deviceToken)
{
    CallIfFilled(Registered<NotificationServicesSlots>().DidRegisterForRemoteNotifications, deviceToken);
}

extern "C" void NotifyRemoteNotificationsFailed(const void* error)
{
    CallIfFilled(Registered<NotificationServicesSlots>().DidFailToRegisterForRemoteNotifications, error);
}

extern "C" void NotifyBannerClicked()
{
    RaiseBannerClickedEvent();
}

extern "C" void NotifyBannerLoaded()
{
    RaiseBannerLoadedEvent();
}

extern "C" void NotifyInterstitialLoaded()
{
    RaiseInterstitialLoadedEvent();
}

extern "C" const char* GetVendorIdentifierEntry()
{
    const char* (*answer)() = Registered<ShellDeviceIdentitySlots>().VendorIdentifier;
    // Null while the slot is empty, so the caller must be ready for a null string here and from
    // the advertising identifier.
    return answer ? answer() : nullptr;
}

extern "C" const char* GetAdvertisingIdentifierEntry()
{
    const char* (*answer)() = Registered<ShellDeviceIdentitySlots>().AdvertisingIdentifier;
    return answer ? answer() : nullptr;
}

extern "C" bool GetAdvertisingTrackingEnabledEntry()
{
    bool (*answer)() = Registered<ShellDeviceIdentitySlots>().AdvertisingTrackingEnabled;
    // Without an installed answer, tracking counts as not enabled.
    return answer && answer();
}

extern "C" void StartActivityIndicatorEntry()
{
    CallIfFilled(Registered<ShellInterfaceSlots>().StartActivityIndicator);
}

extern "C" void StopActivityIndicatorEntry()
{
    CallIfFilled(Registered<ShellInterfaceSlots>().StopActivityIndicator);
}

extern "C" const char* GetLaunchStoryboardName()
{
    return LaunchStoryboardName();
}
