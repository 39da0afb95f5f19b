// The tables through which the engine's entry points call the application shell's services. The
// shell fills them; an empty entry is skipped.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/utility/Registration.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The screens the shell's display manager knows, for the scripts' list of
// displays. Filled by the display manager; while empty there are no screens.
struct DisplayListSlots
{
    int (*ScreenCount)();
    // The screen's native handle, in the system's order (the built-in screen
    // first).
    void* (*ScreenAt)(int index);
    // Whether the screen has a display connection.
    bool (*IsDisplayAvailable)(void* screen);
};

// What the shell's motion-sensor entries hand to the owner of the motion
// values and the acceleration events, and what they ask of the shell's
// gyroscope. Filled by that owner; while empty the values go nowhere, the
// interval reads 0 and the gyroscope reads as absent.
struct MotionSensorSlots
{
    // Device motion, sampled once a frame on the main thread.
    void (*SetRotationRate)(float x, float y, float z);
    void (*SetRotationRateUnbiased)(float x, float y, float z);
    void (*SetGravity)(float x, float y, float z);
    void (*SetUserAcceleration)(float x, float y, float z);
    void (*SetAttitude)(float x, float y, float z, float w);
    // Called on the sensor queue's thread; the timestamp is in seconds.
    void (*PushAccelerationSample)(float x, float y, float z, double timestamp);
    void (*SetGyroUpdateInterval)(float seconds);
    float (*GetGyroUpdateInterval)();
    bool (*IsGyroEnabled)();
    bool (*IsGyroAvailable)();
    // Stops gyroscope and device-motion updates; the accelerometer runs on.
    void (*StopGyroUpdates)();
};

// The shell's sensor services the script API reads beside the stored values:
// sensor compensation, the game controllers, and the location service and
// compass (status 0 stopped, 1 initializing, 2 running, 3 failed). Filled by
// the shell; while empty compensation reads off, there are no controllers,
// location services read as switched off and stopped, and starting does
// nothing.
struct ShellSensorSlots
{
    bool (*GetCompensateSensors)();
    void (*SetCompensateSensors)(bool compensate);
    int (*JoystickCount)();
    // Writes at most size bytes, terminated.
    void (*JoystickName)(int index, char* buffer, int size);
    bool (*IsLocationServiceEnabledByUser)();
    int (*GetLocationServiceStatus)();
    void (*SetLocationDesiredAccuracy)(float metres);
    void (*SetLocationDistanceFilter)(float metres);
    void (*StartLocationService)();
    void (*StopLocationService)();
    void (*SetCompassEnabled)(bool enabled);
    bool (*IsCompassEnabled)();
};

// The shell's ad banner and interstitial, for the scripts' ad views. Handles
// are the shell's objects. Filled by the shell; while empty no banner or
// interstitial is available and creating one gives null.
struct ShellAdSlots
{
    bool (*BannerTypeAvailable)(int type);
    void* (*CreateBanner)(int type, int layout);
    void (*DestroyBanner)(void* banner);
    void (*ShowBanner)(void* banner, bool show);
    void (*MoveBanner)(void* banner, float x, float y);
    void (*GetBannerPosition)(void* banner, float* x, float* y);
    void (*GetBannerSize)(void* banner, float* width, float* height);
    void (*LayoutBanner)(void* banner, int layout);
    bool (*BannerAdLoaded)(void* banner);
    bool (*BannerAdVisible)(void* banner);
    bool (*InterstitialAvailable)();
    void* (*CreateInterstitial)(bool autoReload);
    void (*DestroyInterstitial)(void* interstitial);
    void (*ShowInterstitial)(void* interstitial);
    void (*ReloadInterstitial)(void* interstitial);
    bool (*InterstitialAdLoaded)(void* interstitial);
};

// The shell's full-screen movie player. The path or URL comes with its
// length (a script's text may hold a NUL, which the shell refuses); the colour
// is four bytes r, g, b, a. Filled by the shell; while empty nothing plays.
struct ShellMovieSlots
{
    bool (*PlayFullScreenMovie)(const char* path, size_t length, const uint8_t color[4], int controlMode,
                                int scalingMode);
};

// The local and remote notification services, which join the engine later.
// The shell hands over its notification objects as opaque handles (a
// DeviceLocalNotification; the payload, token and error as DeviceValues);
// while a slot is empty the call is dropped.
struct NotificationServicesSlots
{
    void (*AppendReceivedLocalNotification)(const void* notification);
    void (*AppendReceivedRemoteNotification)(const void* payload);
    void (*DidRegisterForRemoteNotifications)(const void* deviceToken);
    void (*DidFailToRegisterForRemoteNotifications)(const void* error);
};

// The shell's camera and microphone authorization, per kind (1 camera, 2
// microphone): the status (0 not determined, 1 authorized, 2 denied or
// unavailable) and the access request, whose arrival the shell reports
// through OnCaptureAccessAnswered. Filled by the shell; while empty every kind
// reads as authorized and nothing is asked.
struct CaptureAuthorizationSlots
{
    int (*QueryCaptureAuthorization)(int kind);
    void (*RequestCaptureAuthorization)(int kind);
};

// The shell's on-screen keyboard, through its QortaKeyboard_ entry points.
// Filled by the shell; while empty there is no keyboard: nothing shows and
// every query answers false, empty or zero.
struct OnScreenKeyboardSlots
{
    void (*Show)(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                 const char* placeholder);
    void (*Hide)();
    void (*SetText)(const char* text);
    void (*GetText)(EngineString* text);
    bool (*IsActive)();
    bool (*IsDone)();
    bool (*WasCanceled)();
    void (*SetInputHidden)(bool hidden);
    bool (*IsInputHidden)();
    int (*GetRect)(float* x, float* y, float* width, float* height);
    // A count that moves whenever the text GetText gives may have changed, so
    // that a field polling the keyboard copies the text only then.
    int (*TextChangeCount)();
};

// Calls from the engine's entry points back into the application shell.
// Filled by the shell; an empty slot is skipped (a player without the full shell).
struct ShellCallbackSlots
{
    // The application delegate's graphics-initialised callback.
    void (*GraphicsInitialized)();
    // The devices' present step: the shell presents its displays. The
    // argument is a ShellPresentFrame (EnginePresentEntry.h), valid for the call.
    void (*Present)(const void* frameStats);
    // A script's quit ends the process after its frame: before the engine
    // goes, the shell finishes what its devices still owe (frames a GPU
    // thread has yet to write) and gives the exit status, which is not 0
    // when a presented frame was lost. Empty: 0.
    int (*QuitExitStatus)();
};

// What the touch layer needs from services that are not built yet: the
// engine's main view, the GUI event queue, and the motion and joystick steps
// that share the per-frame input pass. Filled by their owners; an empty slot
// is skipped (the main view then reads as none).
class DeviceView;

// The mouse fields of a GUI event record, as the touch layer fills them; the
// queue's owner copies them into its own records. A default one is what a
// freshly constructed record holds.
struct TouchMouseEvent
{
    int type = 0; // 0 mouse down, 1 mouse up, 2 mouse move, 3 mouse drag
    int button = 0;
    Vector2f position{0.0f, 0.0f};
    Vector2f delta{0.0f, 0.0f};
    float pressure = 0.0f;
    int clickCount = 0;
};

struct TouchInputSlots
{
    DeviceView* (*MainView)();
    void (*QueueGuiEvent)(const TouchMouseEvent& event);
    void (*ClearAccelerationEvents)();
    void (*PollJoysticks)();
};

// The shell's web-request connection as the engine's download object reaches
// it: seven plain functions that the shell fills at start. The connection is
// opaque here; every call is made on the main thread. An empty slot means no
// shell is present: downloads then fail at once.
// Request header fields in the order they are sent.
typedef std::vector<std::pair<std::string, std::string>> WWWHeaderFields;

struct WWWConnectionSlots
{
    // Start a transfer whose reports go to `download` (the first argument of
    // the WWWConnectionReports callbacks); the connection returned is owned by
    // the caller and ended with Destroy.
    void* (*StartGet)(void* download, const WWWHeaderFields& headers, const char* url);
    void* (*StartPost)(void* download, const WWWHeaderFields& headers, const char* url, const void* body,
                       int length);
    // Cancels a running transfer; no report arrives after it.
    void (*Destroy)(void* connection);
    // The body received so far (null before the first packet) and its length.
    const uint8_t* (*GetData)(void* connection);
    size_t (*GetDataLength)(void* connection);
    // The URL requested, without user information.
    const char* (*GetUrl)(void* connection);
    // Stops the transfer when the next packet arrives.
    void (*Abort)(void* connection);
};
