// The device base's shared operations, the null device and the process's
// current device.
#include "runtime/gfx/GfxDevice.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/RenderPluginSlots.h"
#include "runtime/ios/DeviceInfo.h"
#include "runtime/player/SettingsSlots.h"

namespace
{
GfxDevice* gCurrentGfxDevice = nullptr;
RenderPluginSlots gRenderPluginSlots{};

class GfxDeviceNull final : public GfxDevice
{
public:
    GfxDeviceNull() : GfxDevice(kGfxRendererNull) {}
    bool IsDeviceUsable() override { return true; }
    bool CanRenderFrame() override { return true; }
    void PresentFrameFromLoop(bool) override {}
    void WaitForGpuIdle() override {}
    void InvalidateState() override {}
};
} // namespace

GfxDevice::~GfxDevice() = default;

void GfxDevice::StartFrameStatsTimer() { m_FrameStatsTimerStart = MonotonicSeconds(); }

void GfxDevice::DispatchPluginEvent(int eventID)
{
    if (void (*invoke)(int) = gRenderPluginSlots.InvokeRenderPluginEvents)
    {
        // A plug-in draws with the API directly: whatever state it leaves,
        // the device cannot know it.
        InvalidateState();
        invoke(eventID);
        InvalidateState();
    }
}

RenderPluginSlots& GetRenderPluginSlots() { return gRenderPluginSlots; }

GfxDevice& CurrentGfxDevice() { return *gCurrentGfxDevice; }

bool HasCurrentGfxDevice() { return gCurrentGfxDevice != nullptr; }

void SetCurrentGfxDevice(GfxDevice* device)
{
    if (device == gCurrentGfxDevice)
        return;
    GfxDevice* old = gCurrentGfxDevice;
    gCurrentGfxDevice = device;
    GetGfxDeviceSlots().HasCurrentGfxDevice = device != nullptr ? HasCurrentGfxDevice : nullptr;
    if (old != nullptr)
        QORTA_DELETE(old, kMemGfxDevice);
}

GfxDevice* CreateNullGfxDevice() { return QORTA_NEW(GfxDeviceNull, kMemGfxDevice)(); }

bool InitializeGfxDevice(int apiCode)
{
    (void)apiCode; // the OpenGL ES and Metal back ends join later
    SetCurrentGfxDevice(CreateNullGfxDevice());
    return HasCurrentGfxDevice();
}
