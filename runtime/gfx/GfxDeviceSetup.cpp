// Device creation at start-up and the back ends' factory table.
#include "runtime/gfx/GfxDeviceSetup.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/CommandLine.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/threaded/GfxDeviceClient.h"

namespace
{
// Turns the shell's graphics API number into a renderer kind, finds the factory registered for
// that kind and makes the resulting device current. Back ends have to register before start-up
// runs, because an empty slot yields no device. CreateClientGfxDevice either calls the factory
// directly or puts a recording client in front of the real device. The factories, the threading
// request and the threading mode are plain globals without a lock.
const int kDefaultGraphicsApi = 2;
// What the stored player settings ask for until they are read.
const int kDefaultThreadingRequest = 3;

GfxDeviceFactory gFactoryGLES20 = nullptr;
GfxDeviceFactory gFactoryGLES30 = nullptr;
GfxDeviceFactory gFactoryMetal = nullptr;
int gThreadingRequest = kDefaultThreadingRequest;
int gThreadingMode = kGfxThreadingFailed;

// Returns the slot's address, so one lookup serves both registering and creating. Null means that
// the kind has no slot at all, which includes kGfxRendererNull.
GfxDeviceFactory* FactorySlot(int rendererKind)
{
    switch (rendererKind)
    {
    case kGfxRendererOpenGLES20: return &gFactoryGLES20;
    case kGfxRendererOpenGLES30: return &gFactoryGLES30;
    case kGfxRendererMetal: return &gFactoryMetal;
    default: return nullptr;
    }
}
} // namespace

bool RegisterGfxDeviceFactory(int rendererKind, GfxDeviceFactory factory)
{
    GfxDeviceFactory* slot = FactorySlot(rendererKind);
    if (slot == nullptr)
        return false;
    *slot = factory;
    // True says that the kind is known, also when a null factory has just emptied the slot.
    return true;
}

GfxDevice* CreateGfxDeviceOfKind(int rendererKind)
{
    GfxDeviceFactory* slot = FactorySlot(rendererKind);
    return slot != nullptr && *slot != nullptr ? (*slot)() : nullptr;
}

bool HasGfxDeviceFactory(int rendererKind)
{
    GfxDeviceFactory* slot = FactorySlot(rendererKind);
    return slot != nullptr && *slot != nullptr;
}

GfxDevice* CreateClientGfxDevice(int rendererKind, int flags, int bufferSize, StreamQueue* memory)
{
    // The direct flag overrides the others: the threaded and no-worker flags, bufferSize and
    // memory are then ignored.
    if (flags & kGfxCreateDirect)
        return CreateGfxDeviceOfKind(rendererKind);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    const bool noWorker = (flags & kGfxCreateNoWorker) != 0;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreaded : kGfxNotThreaded);
    GfxDeviceClient* client = QORTA_NEW(GfxDeviceClient, kMemGfxDevice)(
        threaded, noWorker, bufferSize > 0 ? bufferSize : kGfxClientDefaultBufferSize, memory);
    // Without a worker no real device is started here, and rendererKind goes unused on this path.
    if (noWorker)
    {
        client->AssumeReaderConventions();
        client->FetchCapsFromWorker();
        return client;
    }
    if (rendererKind == kGfxRendererOpenGLES30)
        SetCurrentGfxDevice(client);
    if (!client->StartWorker(rendererKind))
    {
        SetGfxThreadingMode(kGfxThreadingFailed);
        // For kind 11 the client became current before the worker started, so it is withdrawn
        // through SetCurrentGfxDevice; a client that is not current is deleted directly.
        if (HasCurrentGfxDevice() && &CurrentGfxDeviceUnchecked() == client)
            SetCurrentGfxDevice(nullptr);
        else
            QORTA_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    // Has to follow a successful StartWorker, since the capabilities come from the real device.
    client->CopyCapsFromRealDevice();
    // The worker thread owns the real device from here on.
    client->AcquireContextOnThread();
    client->GetRealDevice()->NotifyWorkerThreadOwnership(false);
    client->ReleaseContextOnThread();
    return client;
}

int RendererKindForGraphicsApi(int api)
{
    switch (api)
    {
    case 2: return kGfxRendererOpenGLES20;
    case 3: return kGfxRendererOpenGLES30;
    case 4: return kGfxRendererMetal;
    // Kind 4 has no factory slot, so creating it by kind gives null and not a GfxDeviceNull.
    default: return kGfxRendererNull;
    }
}

int SelectedGraphicsApi()
{
    int (*selected)() = Registered<ShellInterfaceSlots>().SelectedRenderingApi;
    return selected != nullptr ? selected() : kDefaultGraphicsApi;
}

void SetGfxThreadingRequest(int request) { gThreadingRequest = request; }
int GetGfxThreadingRequest() { return gThreadingRequest; }
void SetGfxThreadingMode(int mode) { gThreadingMode = mode; }
int GetGfxThreadingMode() { return gThreadingMode; }

bool CreateStartupGfxDevice()
{
    gThreadingRequest = 0;
    const bool threaded =
        gThreadingRequest == 1 || (ProcessorCount() > 1 && IsInteractiveMode() && gThreadingRequest != 2);
    const int kind = RendererKindForGraphicsApi(SelectedGraphicsApi());
    // Every real back end is made directly; with the request just reset to 0
    // so is every other kind, so no recording client is ever made here.
    const bool direct = kind == kGfxRendererOpenGLES20 || kind == kGfxRendererOpenGLES30 ||
                        kind == kGfxRendererMetal || gThreadingRequest == 0;
    // With API 3 on an interactive machine with four processors, kind is 11 and the flags are 1 |
    // 4 = 5; the direct flag wins and the factory's device is returned.
    GfxDevice* device = CreateClientGfxDevice(kind, (threaded ? kGfxCreateThreaded : 0) | (direct ? kGfxCreateDirect : 0));
    SetCurrentGfxDevice(device);
    // Runs after the switch, so the hook sees the new current device. It is also called when
    // creation failed, so it has to cope with having none.
    if (void (*refresh)() = Registered<GfxCapsSlots>().UpdateDeferredLightingSupport)
        refresh();
    return device != nullptr;
}
