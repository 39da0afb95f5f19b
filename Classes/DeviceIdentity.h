// The shell's answers about the device itself: identifiers, names, the model
// and its generation code, the screen density, and the render size that the
// player setting targetResolution asks for. Main thread only; the texts stay
// valid for the run unless stated otherwise.
#pragma once

// The vendor identifier, fixed for the run at first use. (Identifiers derived
// from hardware addresses follow the device across owners and are not used.)
const char* DeviceIdentifier();
// Null when the device has none.
const char* VendorIdentifier();
// Null while the advertising framework never was present; a new text on each
// call while it is (the previous one is released).
const char* AdvertisingIdentifier();
// The last answer of the advertising framework, false while it never was present.
bool AdvertisingTrackingEnabled();

// Null when the device does not tell.
const char* DeviceName();
const char* SystemName();
const char* SystemVersion();
// The hardware model string, e.g. "iPhone7,2".
const char* DeviceModel();

// The script API's device-generation code of the model (0: a model the
// table does not know); cached once it is not 0.
int DeviceGeneration();
// Dots per inch, -1 for an unknown generation; cached once known.
float DeviceDPI();
void TargetRenderResolution(int* width, int* height);

// The tables behind the cached answers.
int DeviceGenerationForModel(const char* model);
float DeviceDPIForGeneration(int generation);
// A null screen size (no main display) is 0 x 0.
void TargetRenderResolutionFor(int targetResolution, int generation, const int* screenSize, int* width, int* height);

// Entry points that managed code calls by name.
extern "C"
{
    // Only http, https and itms-apps URLs are opened; others are refused with a log line.
    bool OpenURL(const char* url);
    // A copy of the bundle identifier that the caller frees; null when the bundle has none.
    char* _GetCFBundleID();
    // True unless the advertising framework is present and the user allows tracking.
    bool _GetNoTrackFlag();
}
