#include "Classes/tests/StandInGfxDevices.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"

namespace
{
bool s_MetalDeviceAvailable = false;
} // namespace

// Our Metal layer's device (StandInLayerDevice.cpp): a real device, so the
// shell's Metal records can make their queues and textures from it.
void* StandInLayerDevice();

void RegisterStandInGfxDevices(std::initializer_list<int> apis)
{
    for (int api : {2, 3, 4})
        RegisterGfxDeviceFactory(RendererKindForGraphicsApi(api), nullptr);
    for (int api : apis)
        RegisterGfxDeviceFactory(RendererKindForGraphicsApi(api), &CreateNullGfxDevice);
}

void UnregisterGfxDevices() { RegisterStandInGfxDevices({}); }

void SetStandInMetalDeviceAvailable(bool available) { s_MetalDeviceAvailable = available; }

// Found by the shell's look-up in the process: the test program exports its symbols.
extern "C" void* MTLCreateSystemDefaultDevice() { return s_MetalDeviceAvailable ? StandInLayerDevice() : nullptr; }
