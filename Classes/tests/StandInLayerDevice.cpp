// The layer's device behind the test program's exported Metal device look-up
// (kept apart: the exported C function shares the layer's function name).
#include "platform/gpu/metal/MetalLayer.h"

void* StandInLayerDevice()
{
    static MTLDevice* device = MTLCreateSystemDefaultDevice();
    return device;
}
