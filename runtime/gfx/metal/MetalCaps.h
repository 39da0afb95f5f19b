#pragma once

struct GfxCaps;
class MTLDevice;

// What the Metal device can do, written into the capability record once at
// creation; members it does not name keep their defaults.
void InitMetalGraphicsCaps(GfxCaps& caps, const MTLDevice& device);
