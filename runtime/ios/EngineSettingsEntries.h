// The shell's entry points for the engine's settings, notifications, ads and
// device identity: plain C functions over plain values, called on the main
// thread. The life-cycle and frame entry points are declared with start-up.
#pragma once

extern "C"
{
    // Settings the shell reads. Before the player settings exist the shell
    // gets their defaults: every API allowed, flags off, values 0.
    bool EngineAllowsRenderingApi(int api);
    // Whether the engine has a graphics device for the API (2, 3, 4): the
    // shell selects only such an API.
    bool EngineHasRenderingApiDevice(int api);
    bool HasGLExtension(const char* name);
    bool GetUse32BitDisplayBuffer();
    bool GetUse24BitDepthBuffer();
    bool GetUseOSAutorotation();
    int GetTargetResolution();
    int GetAccelerometerFrequency();
    int GetActivityIndicatorStyle();
    // The current quality level's anti-aliasing samples, or defaultSamples
    // without quality settings; clamped to 0..4 either way.
    int GetAntiAliasingSamples(int defaultSamples);
    // The scripts' target frame rate as the display link can run it:
    // 30 when there is none (0 or less), at most 60.
    int GetDisplayLinkFrameRate();
    int GetSelectedRenderingApi();

    // Notifications: handles of the shell's notification objects.
    void NotifyLocalNotificationReceived(const void* notification);
    void NotifyRemoteNotificationReceived(const void* payload);
    void NotifyRemoteNotificationsRegistered(const void* deviceToken);
    void NotifyRemoteNotificationsFailed(const void* error);

    // Ads: raised now, delivered to the scripts at the next frame.
    void NotifyBannerClicked();
    void NotifyBannerLoaded();
    void NotifyInterstitialLoaded();

    // The device identity and the shell's activity indicator.
    const char* GetVendorIdentifierEntry();
    const char* GetAdvertisingIdentifierEntry();
    bool GetAdvertisingTrackingEnabledEntry();
    void StartActivityIndicatorEntry();
    void StopActivityIndicatorEntry();
    const char* GetLaunchStoryboardName();
}
