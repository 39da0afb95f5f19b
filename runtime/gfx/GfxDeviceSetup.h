// Making the device at start-up: the shell's graphics API chooses a renderer
// kind, the back end registered for that kind makes the device, and it becomes
// current. Back ends register their factories by kind; a kind without one
// gives no device. Start-up always creates the device directly on the main
// thread: the recording client is never chosen here.
#pragma once

#include "runtime/gfx/GfxDeviceTypes.h"

class GfxDevice;
class StreamQueue;

enum GfxThreadingMode
{
    kGfxThreadingFailed = 0,
    kGfxThreaded = 1,
    kGfxNotThreaded = 2,
};

// Flags of CreateClientGfxDevice.
enum
{
    kGfxCreateThreaded = 1,
    kGfxCreateDirect = 4,
    kGfxCreateNoWorker = 8, // the stream is read by a reader of the creator's
};

typedef GfxDevice* (*GfxDeviceFactory)();

// For kinds 8, 11 and 16; null unregisters. Other kinds are refused (false).
bool RegisterGfxDeviceFactory(int rendererKind, GfxDeviceFactory factory);
// The registered back end's new device, or null.
GfxDevice* CreateGfxDeviceOfKind(int rendererKind);
// Whether a back end is registered for the kind (without making a device).
bool HasGfxDeviceFactory(int rendererKind);
// With kGfxCreateDirect the device of that kind (nothing printed, threading
// mode unchanged); otherwise the recording client in front of it (bufferSize 0:
// 8 MiB), or null when no real device could be made. Without a worker the
// client writes into the creator's ring, whose reader must run meanwhile.
GfxDevice* CreateClientGfxDevice(int rendererKind, int flags, int bufferSize = 0, StreamQueue* memory = nullptr);

// The renderer kind for the shell's graphics API: 2 -> 8, 3 -> 11, 4 -> 16, other -> 4.
int RendererKindForGraphicsApi(int api);
// The shell's chosen API; 2 (OpenGL ES 2.0) while the shell does not say.
int SelectedGraphicsApi();
// The stored player settings' threading request; start-up resets it to 0.
void SetGfxThreadingRequest(int request);
int GetGfxThreadingRequest();
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();

// Makes the device for the shell's API and makes it current; false when no
// device could be made (no device is current then).
bool CreateStartupGfxDevice();
