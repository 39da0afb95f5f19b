// Internal calls through which the managed tests of the sensor, keyboard and
// movie bindings feed the engine's sensor records and stand in for the
// shell's sensor, keyboard and movie services.
#include "managed/host/TestInternalCalls.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/LocationRecords.h"
#include "runtime/ios/MotionSensors.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdio>
#include <string>

#include <mono/metadata/loader.h>

namespace
{
// Gives managed tests a pretend device shell for sensors, keyboard, movies and ads. The Use calls
// fill the engine's registered slot tables with lambdas that capture nothing and work on the
// file-level records, so what the engine asks for ends up in those records. Tests then read it
// back through the Last calls, or change a record to play the user or the device. Acceleration,
// motion, location and heading samples skip the slots and go straight into the engine's own
// stores. Records outlive the test that filled them, so a test starts with ResetSensors or the
// matching Use call.
struct ShellStandIn
{
    bool compensate = true;
    int joysticks = 0;
    int locationStatus = 0;
    float accuracy = 0, distance = 0;
    int starts = 0;
    bool compass = false;
};

ShellStandIn s_SensorShell;

void ResetSensors()
{
    ResetMotionSensorsForTests();
    ResetLocationRecordsForTests();
    ResetInputState();
    s_SensorShell = ShellStandIn();
    Registered<ShellSensorSlots>() = {};
}

// Sets only the joystick count in the record. Compensation, location and compass values carry over
// from an earlier use unless ResetSensors ran first.
void UseSensorShell(int joysticks)
{
    s_SensorShell.joysticks = joysticks;
    ShellSensorSlots& slots = Registered<ShellSensorSlots>();
    slots.GetCompensateSensors = [] { return s_SensorShell.compensate; };
    slots.SetCompensateSensors = [](bool compensate) { s_SensorShell.compensate = compensate; };
    slots.JoystickCount = [] { return s_SensorShell.joysticks; };
    // The index counts from 0 but the name from 1: index 0 gives "[basic,wired] joystick 1 by
    // Test". The name is cut to fit size, terminator included.
    slots.JoystickName = [](int index, char* buffer, int size) {
        std::snprintf(buffer, size_t(size), "[basic,wired] joystick %d by Test", index + 1);
    };
    slots.IsLocationServiceEnabledByUser = [] { return true; };
    slots.GetLocationServiceStatus = [] { return s_SensorShell.locationStatus; };
    slots.SetLocationDesiredAccuracy = [](float metres) { s_SensorShell.accuracy = metres; };
    slots.SetLocationDistanceFilter = [](float metres) { s_SensorShell.distance = metres; };
    // The status becomes 1 at once, with no wait for a device; SetLocationStatus moves it on from
    // there. Stopping sets the status to 0 but leaves the count of starts.
    slots.StartLocationService = [] {
        ++s_SensorShell.starts;
        s_SensorShell.locationStatus = 1;
    };
    slots.StopLocationService = [] { s_SensorShell.locationStatus = 0; };
    slots.SetCompassEnabled = [](bool enabled) { s_SensorShell.compass = enabled; };
    slots.IsCompassEnabled = [] { return s_SensorShell.compass; };
}

void PushAcceleration(float x, float y, float z, double timestamp) { AppendAccelerationSample(x, y, z, timestamp); }
void NextInputFrame() { AdvanceTouchFrame(); }

// Puts each vector's value on a different axis, so a binding that mixes up two readings shows.
// With rate 2 and gravity -1 the rotation rate is (2, 0, 0), the unbiased rate (0, 2, 0), gravity
// (0, -1, 0) and user acceleration (0, 0, 2). The attitude is passed on without normalizing: it is
// a unit quaternion only if z and w are given so.
void SetDeviceMotion(float rate, float gravity, float attitudeZ, float attitudeW)
{
    StoreMotionRotationRate(rate, 0, 0);
    StoreMotionRotationRateUnbiased(0, rate, 0);
    StoreMotionGravity(0, gravity, 0);
    StoreMotionUserAcceleration(0, 0, rate);
    StoreMotionAttitude(0, 0, attitudeZ, attitudeW);
}

void SetLocationStatus(int status) { s_SensorShell.locationStatus = status; }
// Accuracy and distance are the last values the engine set, 0 if it set none; starts adds up since
// the last ResetSensors.
void LastLocationRequest(float* accuracy, float* distance, int* starts)
{
    *accuracy = s_SensorShell.accuracy;
    *distance = s_SensorShell.distance;
    *starts = s_SensorShell.starts;
}

void StoreTestLocation(double timestamp, float latitude, float longitude)
{
    StoreLocation(timestamp, latitude, longitude, 30.0f, 5.0f, 8.0f);
}
// The timestamp goes last here, while StoreTestLocation takes it first; both follow the engine
// call beneath them.
void StoreTestHeading(float magnetic, float trueHeading, double timestamp)
{
    StoreHeading(magnetic, trueHeading, 1.0f, 2.0f, 3.0f, timestamp);
}

struct KeyboardStandIn
{
    int shows = 0;
    // Stays -1 until the first Show, so a request for type 0 differs from no request.
    int type = -1;
    bool flags[4] = {false, false, false, false};
    std::string text, placeholder;
    // Moves with every change of the text; reads counts the text's copies.
    int changes = 0;
    int reads = 0;
    bool active = false;
    bool hidden = false;
    bool canceled = false;
};

KeyboardStandIn s_Keyboard;

struct MovieRequest
{
    std::string path;
    uint8_t color[4] = {0, 0, 0, 0};
    int controlMode = -1;
    int scalingMode = -1;
};

MovieRequest s_Movie;

// Starts from fresh records, so shows, changes and reads count from zero for each test that calls
// this.
void UseShellKeyboardAndMovies()
{
    s_Keyboard = KeyboardStandIn();
    s_Movie = MovieRequest();
    OnScreenKeyboardSlots& keyboard = Registered<OnScreenKeyboardSlots>();
    keyboard.Show = [](int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                       const char* placeholder) {
        ++s_Keyboard.shows;
        s_Keyboard.type = type;
        s_Keyboard.flags[0] = autocorrection;
        s_Keyboard.flags[1] = multiline;
        s_Keyboard.flags[2] = secure;
        s_Keyboard.flags[3] = alert;
        // A std::string cannot be assigned from a null pointer, so a null text or placeholder is
        // kept as empty.
        s_Keyboard.text = text != nullptr ? text : "";
        // Counts even when the new text equals the old one.
        ++s_Keyboard.changes;
        s_Keyboard.placeholder = placeholder != nullptr ? placeholder : "";
        s_Keyboard.active = true;
        s_Keyboard.canceled = false;
    };
    keyboard.Hide = [] { s_Keyboard.active = false; };
    keyboard.SetText = [](const char* text) {
        s_Keyboard.text = text;
        ++s_Keyboard.changes;
    };
    keyboard.GetText = [](EngineString* text) {
        ++s_Keyboard.reads;
        *text = EngineString(s_Keyboard.text.c_str());
    };
    keyboard.TextChangeCount = [] { return s_Keyboard.changes; };
    keyboard.IsActive = [] { return s_Keyboard.active; };
    // Being inactive is not enough: before the first Show the keyboard is inactive but not done.
    // After a Show, hiding, finishing and cancelling all make it done; WasCanceled tells the last
    // apart.
    keyboard.IsDone = [] { return !s_Keyboard.active && s_Keyboard.shows > 0; };
    keyboard.WasCanceled = [] { return s_Keyboard.canceled; };
    keyboard.SetInputHidden = [](bool hidden) { s_Keyboard.hidden = hidden; };
    keyboard.IsInputHidden = [] { return s_Keyboard.hidden; };
    Registered<ShellMovieSlots>().PlayFullScreenMovie = [](const char* path, size_t length, const uint8_t color[4],
                                                          int controlMode, int scalingMode) {
        // Copies exactly length bytes, so the path needs no terminator and may be released after
        // the call.
        s_Movie.path.assign(path, length);
        for (int i = 0; i < 4; ++i)
            s_Movie.color[i] = color[i];
        s_Movie.controlMode = controlMode;
        s_Movie.scalingMode = scalingMode;
        return true;
    };
}

// Empties the slots only. The records remain, so the last requests can still be read afterwards.
void DropShellKeyboardAndMovies()
{
    Registered<OnScreenKeyboardSlots>() = {};
    Registered<ShellMovieSlots>() = {};
}

// "type autocorrection multiline secure alert [placeholder] shows".
MonoString* LastKeyboardRequest()
{
    char line[256];
    // The flags print as 0 or 1, and the brackets keep an empty placeholder visible. Type 0 with
    // autocorrection alone, shown once, gives "0 1000 [] 1".
    std::snprintf(line, sizeof line, "%d %d%d%d%d [%s] %d", s_Keyboard.type, s_Keyboard.flags[0], s_Keyboard.flags[1],
                  s_Keyboard.flags[2], s_Keyboard.flags[3], s_Keyboard.placeholder.c_str(), s_Keyboard.shows);
    return ScriptStringNewUTF8(line);
}

// Ends input without the cancel mark, as opposed to CancelKeyboard.
void FinishKeyboard() { s_Keyboard.active = false; }

// The user typing: the shown keyboard's whole text becomes this.
void TypeOnKeyboard(MonoString* text)
{
    s_Keyboard.text = ScriptStringToUTF8String(text).c_str();
    // Without this step, code that watches TextChangeCount would not notice the typing.
    ++s_Keyboard.changes;
}

int KeyboardTextReads() { return s_Keyboard.reads; }

// The user dismissing the keyboard with its cancel key.
void CancelKeyboard()
{
    s_Keyboard.active = false;
    s_Keyboard.canceled = true;
}

// Reads the record directly, so a test's look at the text does not add to KeyboardTextReads.
MonoString* KeyboardText() { return ScriptStringNewUTF8(s_Keyboard.text.c_str()); }

// "path r g b a control scaling".
MonoString* LastMovieRequest()
{
    char line[512];
    // The colour bytes are promoted to int and print as numbers. A red, opaque request for "a.mp4"
    // with modes 1 and 2 gives "a.mp4 255 0 0 255 1 2"; modes of -1 mean that no movie was
    // requested.
    std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d", s_Movie.path.c_str(), s_Movie.color[0], s_Movie.color[1],
                  s_Movie.color[2], s_Movie.color[3], s_Movie.controlMode, s_Movie.scalingMode);
    return ScriptStringNewUTF8(line);
}

// A stand-in for the shell's ads: one banner whose moves are kept, placed at
// a quarter across and half down, a tenth of the screen high.
struct AdStandIn
{
    // Creations minus destructions, so 0 at the end means that each banner created was destroyed.
    int banners = 0;
    float movedX = -1, movedY = -1;
    int layout = 0;
} s_Ads;
// Only its address matters, as a non-null banner handle. Every creation returns the same one, and
// the callbacks ignore it.
int s_BannerHandle = 0;

void UseShellAds()
{
    s_Ads = AdStandIn();
    ShellAdSlots& ads = Registered<ShellAdSlots>();
    ads.BannerTypeAvailable = [](int type) { return type == 0; };
    ads.CreateBanner = [](int, int layout) -> void* {
        ++s_Ads.banners;
        s_Ads.layout = layout;
        return &s_BannerHandle;
    };
    ads.DestroyBanner = [](void*) { --s_Ads.banners; };
    ads.MoveBanner = [](void*, float x, float y) {
        s_Ads.movedX = x;
        s_Ads.movedY = y;
    };
    // Position and size are fixed: a move is recorded but does not change the position reported
    // here.
    ads.GetBannerPosition = [](void*, float* x, float* y) {
        *x = 0.25f;
        *y = 0.5f;
    };
    ads.GetBannerSize = [](void*, float* width, float* height) {
        *width = 1.0f;
        *height = 0.1f;
    };
    ads.LayoutBanner = [](void*, int layout) { s_Ads.layout = layout; };
    ads.InterstitialAvailable = [] { return false; };
}

void DropShellAds() { Registered<ShellAdSlots>() = {}; }

// "banners layout movedX movedY".
MonoString* LastBannerRequest()
{
    char line[128];
    // %g drops trailing zeros: one banner of layout 2 gives "1 2 -1 -1" before a move and "1 2
    // 0.25 0.5" after a move to a quarter and a half.
    std::snprintf(line, sizeof line, "%d %d %g %g", s_Ads.banners, s_Ads.layout, s_Ads.movedX, s_Ads.movedY);
    return ScriptStringNewUTF8(line);
}

// The shell's ad events, delivered at the player loop's next step.
void RaiseAdEvents(MonoBoolean clicked, MonoBoolean bannerLoaded, MonoBoolean interstitialLoaded)
{
    if (clicked)
        NotifyBannerClicked();
    if (bannerLoaded)
        NotifyBannerLoaded();
    if (interstitialLoaded)
        NotifyInterstitialLoaded();
}

struct SensorTestCall
{
    const char* name;
    const void* function;
};

// The names carry no parameter types and the casts discard them, so nothing checks a signature
// here. Each function must match its managed declaration in parameters and result.
const SensorTestCall kSensorTestCalls[] = {
    {"QortaEngine.Tests.SensorTestCalls::ResetSensors", (const void*)ResetSensors},
    {"QortaEngine.Tests.SensorTestCalls::UseSensorShell", (const void*)UseSensorShell},
    {"QortaEngine.Tests.SensorTestCalls::PushAcceleration", (const void*)PushAcceleration},
    {"QortaEngine.Tests.SensorTestCalls::NextInputFrame", (const void*)NextInputFrame},
    {"QortaEngine.Tests.SensorTestCalls::SetDeviceMotion", (const void*)SetDeviceMotion},
    {"QortaEngine.Tests.SensorTestCalls::SetLocationStatus", (const void*)SetLocationStatus},
    {"QortaEngine.Tests.SensorTestCalls::LastLocationRequest", (const void*)LastLocationRequest},
    {"QortaEngine.Tests.SensorTestCalls::StoreTestLocation", (const void*)StoreTestLocation},
    {"QortaEngine.Tests.SensorTestCalls::StoreTestHeading", (const void*)StoreTestHeading},
    {"QortaEngine.Tests.SensorTestCalls::UseShellKeyboardAndMovies", (const void*)UseShellKeyboardAndMovies},
    {"QortaEngine.Tests.SensorTestCalls::DropShellKeyboardAndMovies", (const void*)DropShellKeyboardAndMovies},
    {"QortaEngine.Tests.SensorTestCalls::LastKeyboardRequest", (const void*)LastKeyboardRequest},
    {"QortaEngine.Tests.SensorTestCalls::FinishKeyboard", (const void*)FinishKeyboard},
    {"QortaEngine.Tests.SensorTestCalls::TypeOnKeyboard", (const void*)TypeOnKeyboard},
    {"QortaEngine.Tests.SensorTestCalls::CancelKeyboard", (const void*)CancelKeyboard},
    {"QortaEngine.Tests.SensorTestCalls::KeyboardText", (const void*)KeyboardText},
    {"QortaEngine.Tests.SensorTestCalls::KeyboardTextReads", (const void*)KeyboardTextReads},
    {"QortaEngine.Tests.SensorTestCalls::LastMovieRequest", (const void*)LastMovieRequest},
    {"QortaEngine.Tests.SensorTestCalls::UseShellAds", (const void*)UseShellAds},
    {"QortaEngine.Tests.SensorTestCalls::DropShellAds", (const void*)DropShellAds},
    {"QortaEngine.Tests.SensorTestCalls::LastBannerRequest", (const void*)LastBannerRequest},
    {"QortaEngine.Tests.SensorTestCalls::RaiseAdEvents", (const void*)RaiseAdEvents},
};
} // namespace

// Must run before a test first calls one of these methods. It fills no slots; those change only
// when a test asks.
void RegisterSensorBindingTestCalls()
{
    for (const SensorTestCall& call : kSensorTestCalls)
        mono_add_internal_call(call.name, call.function);
}
