/*
 * Switches the Metal path on from the environment, which is read again on each call and not
 * cached. Installing marks the framework present, registers the device factory and fills the shell
 * slots; creating a device and stopping test the same variable, so its value has to stay the same
 * from start to shutdown. Without the request, the calls do nothing or answer null.
 */
#include "Classes/MetalLayerSelection.h"

#include "Classes/QortaAppController.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "platform/ios/DeviceFrameworks.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"

#include <cstdlib>
#include <cstring>

bool MetalLayerRequested()
{
    // The match is exact and case-sensitive: "Layer", an empty value or an unset variable leaves
    // Metal off.
    const char* value = std::getenv("QORTA_METAL");
    return value != nullptr && std::strcmp(value, "layer") == 0;
}

void* CreateMetalLayerDeviceIfRequested()
{
    return MetalLayerRequested() ? MTLCreateSystemDefaultDevice() : nullptr;
}

void InstallMetalLayerIfRequested()
{
    if (!MetalLayerRequested())
        return;
    DeviceFrameworks::SetPresent("Metal", true);
    RegisterGfxDeviceMetal();
    MetalShellSlots& slots = Registered<MetalShellSlots>();
    slots.SharedMetalDevice = [] { return static_cast<MTLDevice*>(SharedMetalDevice()); };
    slots.MetalFrameworkBundle = [] { return MetalFrameworkBundle() != nullptr ? MetalLayerFrameworkBundle() : nullptr; };
    // The main display's queue comes with the Metal display surfaces; until
    // then callers hand the device one.
    slots.ReinitMainDisplayRendering = [](int& width, int& height) { ReinitMainDisplayRendering(&width, &height); };
    slots.MainDisplayCommandQueue = [] { return static_cast<MTLCommandQueue*>(MainDisplayCommandQueue()); };
}

void StopMetalLayerIfRequested()
{
    if (MetalLayerRequested())
        MetalLayerStopGpuThread();
}
