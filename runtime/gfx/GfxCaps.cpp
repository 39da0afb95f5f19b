// The capability record's defaults and the flags derived from it once the
// device exists.
#include "runtime/gfx/GfxCaps.h"

#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxRegistrations.h"

#include <cstring>

namespace
{
// Formats 7 and 9 stand for the device's default and default HDR render
// formats, which every device can render to.
const int kDefaultRenderTextureFormat = 7;
const int kDefaultHDRRenderTextureFormat = 9;
// Formats 0..14 are the uncompressed and DXT formats every device starts with.
const int kDefaultTextureFormatCount = 15;
const int kDeferredShaderLevel = 30;
// The deferred path's buffers do not fit beside a game on devices below this.
const int kDeferredMinimumMemoryMB = 450;

GfxCaps gGfxCaps;
SystemMemoryQuery gMemoryQuery = nullptr;

void UpdateDeferredLightingOfRecord() { GetGfxCaps().UpdateDeferredLightingSupport(); }
} // namespace

GfxCaps::GfxCaps()
{
    std::memset(supportsTextureFormat, 0, sizeof(supportsTextureFormat));
    std::memset(supportsTextureFormat, 1, kDefaultTextureFormatCount);
    std::memset(supportsRenderTextureFormat, 0, sizeof(supportsRenderTextureFormat));
    supportsRenderTextureFormat[kDefaultRenderTextureFormat] = 1;
    supportsRenderTextureFormat[kDefaultHDRRenderTextureFormat] = 1;
}

void GfxCaps::ResetToDefaults()
{
    // Destroying and constructing in place keeps the one static instance
    // (the record is never copied) while every field gets its default.
    this->~GfxCaps();
    new (this) GfxCaps();
}

void GfxCaps::CheckGPUSupported(std::string& message) const { message.clear(); }

void GfxCaps::UpdateDeferredLightingSupport()
{
    const int memoryMB = GfxCapsSystemMemoryMB();
    const bool enoughMemory = memoryMB == 0 || memoryMB >= kDeferredMinimumMemoryMB;
    supportsDeferredLighting = graphicsShaderLevel >= kDeferredShaderLevel && hasRenderTextures && hasDepthTextures &&
                               hasStencil && hasDepthStencilTextures && enoughMemory;
}

GfxCaps& GetGfxCaps() { return gGfxCaps; }

void SetGfxCapsMemoryQuery(SystemMemoryQuery query) { gMemoryQuery = query; }

int GfxCapsSystemMemoryMB() { return gMemoryQuery != nullptr ? gMemoryQuery() : SystemMemoryMB(); }

void RegisterGfxCapsSlots() { Registered<GfxCapsSlots>().UpdateDeferredLightingSupport = UpdateDeferredLightingOfRecord; }
