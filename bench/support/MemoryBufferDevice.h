// A null device whose dynamic vertex buffer keeps its chunks in memory: the
// copies into it are real, its draws are only counted. Defined in its own
// file, so that a benchmark calls it as the engine calls any device, through
// the buffer's virtual functions, on both of its sides.
#pragma once

#include <cstdint>

class GfxDeviceNull;

GfxDeviceNull* NewMemoryBufferDevice();
// The draws the device's buffer has had (a device this file made).
int64_t MemoryBufferDrawCount(GfxDeviceNull& device);
